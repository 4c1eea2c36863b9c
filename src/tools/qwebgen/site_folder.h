// The folder of a published site, replaced whole: the new site is written into a fresh
// folder beside it, compared with the current one file by file, and swapped in with one
// rename, so that a reader never sees half a site. Files that did not change are the
// current files themselves (linked into the new folder), so their modification times stay
// and a web server's caches and sync tools see no change; when nothing changed, nothing is
// swapped at all.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace quince {

// The file that marks a folder as a site made here: a folder that holds files but not this
// one is not replaced (its files would be lost).
inline constexpr const char kSiteMarker[] = ".qwebgen-site";

// Removes the fresh folders beside site that runs which ended before their swap left (a
// run killed outright cannot remove its own): those that hold the marker and whose process
// is gone. The folders of runs still going are theirs.
void RemoveLeftFreshFolders(const std::filesystem::path& site);

// Makes the fresh folder beside site (which need not exist yet) with its marker, after
// removing the ones that ended runs left. Its path, or empty with error set.
std::filesystem::path MakeFreshSiteFolder(const std::filesystem::path& site, std::string* error);

// Writes bytes into a new file at path (replacing one there). 0, or the host's errno of the
// failure (the file is then removed): a full disk is ENOSPC, however late it says so.
int WriteFileBytes(const std::filesystem::path& path, std::string_view bytes);

// Puts fresh in the place of site. changed receives the files (relative paths, sorted)
// that are new, different or gone. 0, or 1 with error set (site stays as it was and fresh
// is removed).
int PublishSiteFolder(const std::filesystem::path& fresh, const std::filesystem::path& site,
                      std::vector<std::string>* changed, std::string* error);

}  // namespace quince
