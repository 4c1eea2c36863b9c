// Open, read, write and close files with the platform's calls, flags and return codes.
// Sharing modes are kept among the programs of the system with advisory locks: an open
// that denies writing excludes every open for writing (and every other denying open).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string_view>

namespace os2 {

using HFILE = int;
inline constexpr HFILE kNoFile = -1;

// File attributes.
inline constexpr std::uint32_t FILE_NORMAL = 0x0000;
inline constexpr std::uint32_t FILE_READONLY = 0x0001;
inline constexpr std::uint32_t FILE_DIRECTORY = 0x0010;
inline constexpr std::uint32_t FILE_ARCHIVED = 0x0020;

// Open actions: the low nibble says what to do when the file exists, the next one when
// it does not.
inline constexpr std::uint32_t OPEN_ACTION_FAIL_IF_EXISTS = 0x0000;
inline constexpr std::uint32_t OPEN_ACTION_OPEN_IF_EXISTS = 0x0001;
inline constexpr std::uint32_t OPEN_ACTION_REPLACE_IF_EXISTS = 0x0002;
inline constexpr std::uint32_t OPEN_ACTION_FAIL_IF_NEW = 0x0000;
inline constexpr std::uint32_t OPEN_ACTION_CREATE_IF_NEW = 0x0010;

// Open modes: access, sharing and flags.
inline constexpr std::uint32_t OPEN_ACCESS_READONLY = 0x0000;
inline constexpr std::uint32_t OPEN_ACCESS_WRITEONLY = 0x0001;
inline constexpr std::uint32_t OPEN_ACCESS_READWRITE = 0x0002;
inline constexpr std::uint32_t OPEN_SHARE_DENYREADWRITE = 0x0010;
inline constexpr std::uint32_t OPEN_SHARE_DENYWRITE = 0x0020;
inline constexpr std::uint32_t OPEN_SHARE_DENYREAD = 0x0030;
inline constexpr std::uint32_t OPEN_SHARE_DENYNONE = 0x0040;
inline constexpr std::uint32_t OPEN_FLAGS_NOINHERIT = 0x0080;
inline constexpr std::uint32_t OPEN_FLAGS_FAIL_ON_ERROR = 0x2000;
inline constexpr std::uint32_t OPEN_FLAGS_WRITE_THROUGH = 0x4000;

// What DosOpen did.
inline constexpr std::uint32_t FILE_EXISTED = 1;
inline constexpr std::uint32_t FILE_CREATED = 2;
inline constexpr std::uint32_t FILE_TRUNCATED = 3;

// Origins of DosSetFilePtr.
inline constexpr std::uint32_t FILE_BEGIN = 0;
inline constexpr std::uint32_t FILE_CURRENT = 1;
inline constexpr std::uint32_t FILE_END = 2;

// Opens the file at an OS/2 path. `size` is the size of a file created or replaced,
// `attributes` those of a created file (FILE_READONLY makes it read-only). Codes: 2 or 3
// when it (or its directory) is missing, 5 for a directory or a read-only file opened for
// writing, 15 for an unmapped drive, 32 when a sharing mode forbids it, 110 when the
// action says to fail.
int DosOpen(std::string_view path, HFILE* file, std::uint32_t* action, std::uint32_t size,
            std::uint32_t attributes, std::uint32_t openFlags, std::uint32_t openMode);

// Reads up to `length` bytes; `*actual` 0 at the end of the file.
int DosRead(HFILE file, void* buffer, std::uint32_t length, std::uint32_t* actual);

// Writes all `length` bytes unless the host refuses (disk full: 112).
int DosWrite(HFILE file, const void* buffer, std::uint32_t length, std::uint32_t* actual);

// Moves the file pointer; `*position` receives the new one.
int DosSetFilePtr(HFILE file, std::int32_t distance, std::uint32_t origin, std::uint32_t* position);

int DosClose(HFILE file);

}  // namespace os2

namespace quince {

// Owns an open file and closes it when it goes.
class ScopedFile {
 public:
  ScopedFile() = default;
  explicit ScopedFile(os2::HFILE file) : file_(file) {}
  ~ScopedFile() { Close(); }
  ScopedFile(ScopedFile&& other) noexcept : file_(other.Release()) {}
  ScopedFile& operator=(ScopedFile&& other) noexcept {
    if (this != &other) {
      Close();
      file_ = other.Release();
    }
    return *this;
  }
  ScopedFile(const ScopedFile&) = delete;
  ScopedFile& operator=(const ScopedFile&) = delete;

  os2::HFILE get() const { return file_; }
  os2::HFILE* out() {
    Close();
    return &file_;
  }
  os2::HFILE Release() {
    const os2::HFILE file = file_;
    file_ = os2::kNoFile;
    return file;
  }
  void Close() {
    if (file_ != os2::kNoFile) os2::DosClose(Release());
  }

 private:
  os2::HFILE file_ = os2::kNoFile;
};

// How OpenFileStream opens a file.
enum class StreamMode { kRead, kReplace };

// Opens the file at an OS/2 path as a stream, through the platform's open: for reading, or
// for writing from empty (made when missing). 0 or the platform's code; the stream is the
// caller's to close.
int OpenFileStream(std::string_view path, StreamMode mode, std::FILE** stream);

// Opens the file at an OS/2 path for writing at its end, made when missing, shared with
// every other writer: each write goes whole to the end of the file, so that what processes
// write into it at once is never mixed within one write. A file longer than `restartAbove`
// bytes is emptied first. 0 or the platform's code.
int OpenAppendingFile(std::string_view path, std::uint64_t restartAbove, os2::HFILE* file);

}  // namespace quince
