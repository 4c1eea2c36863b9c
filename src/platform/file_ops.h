// Whole-file operations with the platform's names and codes: copy, move, delete, make a
// directory, and the path information calls (size, time, attributes; read-only).
#pragma once

#include <cstdint>
#include <string_view>

namespace os2 {

// DosCopy option: replace a target that exists.
inline constexpr std::uint32_t DCPY_EXISTING = 0x0001;

// What DosQueryPathInfo tells of a file or directory.
struct FileStatus {
  std::uint32_t lastWrite = 0;   // seconds since 1970, UTC
  std::uint32_t size = 0;        // bytes (at most 4 GiB - 1 is shown)
  std::uint32_t attributes = 0;  // FILE_READONLY, FILE_DIRECTORY, FILE_ARCHIVED
};

// Copies a file. Without DCPY_EXISTING an existing target is refused (5); a read-only
// target is refused in any case (5). The target is written beside itself and renamed
// into place, so it is never left half copied; it takes the source's attributes.
int DosCopy(std::string_view source, std::string_view target, std::uint32_t options);

// Renames a file or directory. An existing target is refused (5), another drive gives 17.
int DosMove(std::string_view oldPath, std::string_view newPath);

// Deletes a file: 5 for a directory or a read-only file.
int DosDelete(std::string_view path);

// Makes one directory: 5 when something of that name exists, 3 when its parent is missing.
int DosCreateDir(std::string_view path);

int DosQueryPathInfo(std::string_view path, FileStatus* status);

// Sets the attributes of a file; of them only FILE_READONLY has an effect here.
int DosSetPathInfo(std::string_view path, std::uint32_t attributes);

}  // namespace os2
