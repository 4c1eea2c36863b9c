// OS/2 paths to host paths. Both separators are accepted; `X:\a\b` goes through the drive
// map, `\a` is on the current drive, a relative path is relative to the current
// directory, and a host path `/a/b` is `Z:\a\b`. Names are matched as the platform
// matches them: exactly first, then without regard to case, so `Quince.dat` finds
// `QUINCE.DAT`; a name that matches nothing keeps the case it was given.
//
// Each folder is read once per process and what was read is kept: the names found in it
// exactly, or all its names once a name had to be looked for without regard to case. The
// process's own changes drop what was kept of the folders they touch: every platform call
// that makes, renames or removes an entry calls ForgetFolderOf. A reading is used again
// only while the folder's modification time is unchanged, so that names other programs
// made since are found as well.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace quince {

// The host path of an OS/2 path. 0, ERROR_INVALID_DRIVE for a drive with no mapping, or
// ERROR_PATH_NOT_FOUND for an empty path. ".." never climbs above the drive's root.
int ResolvePath(std::string_view os2Path, std::filesystem::path* host);

// What a person reads for a path (messages, window titles, dialog fields, --help): the host
// path it resolves to, `/home/ann/quince/HTML/Day.htm` for `C:\QUINCE\HTML\Day.htm` and
// `/tmp/x` for `Z:\tmp\x`. A path that does not resolve (a drive with no mapping, an empty
// path) is shown as it was given. Profiles, response files and pods keep drive paths; this
// is only for showing them.
std::string HostPathText(std::string_view os2Path);

// What a person typed for a path, as the path the system keeps (in a request, a profile):
// a host path `/home/ann/quince/HTML/Mine.htm` becomes the drive path it lies under
// (`C:\QUINCE\HTML\Mine.htm`, or `Z:\...` outside every drive's folder); a drive path or a
// relative path stays as it was typed.
std::string Os2PathOfTyped(std::string_view typed);

// The drive letter (upper case) an OS/2 path lies on: its own, or the current drive.
char DriveLetterOfPath(std::string_view os2Path);

// The names in the folder at an OS/2 path (without "." and ".."), sorted in byte order, as
// the resolver keeps them. 0, ERROR_INVALID_DRIVE, or ERROR_PATH_NOT_FOUND when the
// folder cannot be read.
int ListFolder(std::string_view os2Path, std::vector<std::string>* names);

// The process made, renamed or removed the entry at a host path: what the resolver kept of
// the folder holding it, and of the entry and the folders below it, goes.
void ForgetFolderOf(const std::filesystem::path& host);

}  // namespace quince
