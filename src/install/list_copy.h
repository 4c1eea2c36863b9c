// Copying the files a list file names, from a directory or from diskettes, and the file
// routines of the installation run: the free-space check, making a directory path, and
// the small file operations.
#pragma once

#include <cstdint>
#include <string>

#include "install/install_state.h"

namespace quince {

// Copies the files of the list `listName` (which travels in `from`) from `from` to `to`
// as its directives say. 0 or the first failure's code.
int CopyByList(RunVariables* run, InstallUi* ui, const std::string& listName,
               const std::string& from, const std::string& to);

// 0 when the drive of `path` has at least `neededBytes` free; the space query's error
// (15: no such drive), or -1 when there is too little.
int CheckFreeSpace(const std::string& path, std::uint32_t neededBytes);

// Makes every directory of `path` that is missing. 0, -1 (the path names a file), or the
// first directory-creation error.
int CreatePath(const std::string& path);

// 1 when the file can be opened for reading, else 0.
int InstallFileExists(const std::string& name);

// Copies `name` from `from` to `to`, replacing a target even when it is read-only, and
// leaves the copy writable. The copy's result.
int CopyListedFile(const std::string& name, const std::string& from, const std::string& to);

// `text` followed by as much of `name` as keeps the whole within 75 characters.
std::string TextWithName(const char* text, const std::string& name);

}  // namespace quince
