// The temporary files of writers that replace a file whole: they write "NAME.<kind><pid>-<n>"
// beside the file and rename it into place. A writer that is killed before the rename
// leaves its temporary behind; the name says whose it was, so the next writer of the same
// file removes the temporaries of writers that are gone, and never those of one that runs.
#pragma once

#include <filesystem>
#include <string>

namespace quince {

// Creates a new temporary for `target` ("NAME.<kind><pid>-<n>", with `mode` less the umask)
// and gives its path. The open descriptor, or -1 with errno set.
int CreateWriterTemporary(const std::filesystem::path& target, const char* kind, unsigned mode,
                          std::string* temporary);

// Removes the temporaries of `target` of this kind whose writer is no longer running.
void RemoveStaleTemporaries(const std::filesystem::path& target, const char* kind);

}  // namespace quince
