// Drive letters as host directories. A letter X is $QUINCE_HOME/drives/x, made on first
// use, unless QUINCE_DRIVE_X names another directory (or, set empty, takes the drive
// away); Z: is the host's root. The current drive and directory follow the process's
// working directory: inside a drive's directory it is that drive, anywhere else Z:.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace quince {

// Whether looking up a drive may create its default directory.
enum class DriveUse { kLookOnly, kCreate };

// The root of the drive map: QUINCE_HOME, else $XDG_DATA_HOME/quince, else
// ~/.local/share/quince.
std::filesystem::path QuinceHome();

// The boot drive letter (upper case): QUINCE_BOOT_DRIVE, else C.
char BootDriveLetter();

// The host directory of a drive letter (either case). 0, or ERROR_INVALID_DRIVE when the
// letter is not a drive letter or maps to nothing.
int DriveRoot(char letter, std::filesystem::path* root, DriveUse use = DriveUse::kCreate);

// The drives that exist now, as the platform's bit map: bit 0 A, bit 1 B, ... bit 25 Z.
std::uint32_t MappedDrives();

// Whether a host path may hold symbolic links or is known to be free of them (as the
// system gives the running program's path).
enum class HostPathForm { kAsGiven, kCanonical };

// The drive of a host path and the path inside it, as the platform would show it:
// `C:\QUINCE\QWEB` under a drive's directory, `Z:\usr\bin\qweb` anywhere else. The path
// should be absolute; names keep their case. The links of a path given as it is are
// followed first, so that a drive reached through a link still counts as that drive.
std::string Os2PathOfHost(const std::filesystem::path& host,
                          HostPathForm form = HostPathForm::kAsGiven);

// The current drive letter and the current directory on it (without drive and leading
// backslash, components separated by backslashes, empty at the root). 0 or a platform
// code when the working directory cannot be read.
int CurrentDriveAndDirectory(char* drive, std::string* directory);

}  // namespace quince
