// File handles over POSIX descriptors.
#include "platform/file_io.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "platform/host_error.h"
#include "platform/os2_codes.h"
#include "platform/path_resolve.h"

namespace os2 {
namespace {

namespace fs = std::filesystem;

// The advisory lock that stands for a sharing mode, or 0 for none. Denying writes to
// others takes the exclusive lock; opening for writing takes the shared one, so the two
// exclude each other while plain readers never wait.
int SharingLock(std::uint32_t openMode) {
  // The mode packs its parts in bit fields: 0x00A1 gives share 0x20 (deny write) and access 1
  // (write only), with 0x80 left for the no-inherit flag. That mode ends in LOCK_EX, since the
  // share test comes before the access test.
  const std::uint32_t share = openMode & 0x0070;
  const std::uint32_t access = openMode & 0x0007;
  if (share == OPEN_SHARE_DENYREADWRITE || share == OPEN_SHARE_DENYWRITE) return LOCK_EX;
  // Shared locks do not exclude one another, so several writers that deny nothing can hold the
  // file together, and one holder of the exclusive lock keeps them all out.
  if (access != OPEN_ACCESS_READONLY) return LOCK_SH;
  return 0;
}

int HostAccessFlags(std::uint32_t openMode) {
  switch (openMode & 0x0007) {
    case OPEN_ACCESS_READONLY:
      return O_RDONLY;
    case OPEN_ACCESS_WRITEONLY:
      return O_WRONLY;
    case OPEN_ACCESS_READWRITE:
      return O_RDWR;
    default:
      // O_RDONLY is 0, so failure needs a negative value; DosOpen turns it into
      // ERROR_INVALID_PARAMETER before it looks at the path.
      return -1;
  }
}

}  // namespace

int DosOpen(std::string_view path, HFILE* file, std::uint32_t* action, std::uint32_t size,
            std::uint32_t attributes, std::uint32_t openFlags, std::uint32_t openMode) {
  *file = kNoFile;
  if (action != nullptr) *action = 0;
  const int access = HostAccessFlags(openMode);
  if (access < 0) return ERROR_INVALID_PARAMETER;
  const std::uint32_t ifExists = openFlags & 0x000F;
  const std::uint32_t ifNew = openFlags & 0x00F0;

  fs::path host;
  if (int rc = quince::ResolvePath(path, &host); rc != NO_ERROR) return rc;

  int flags = access;
  if (openMode & OPEN_FLAGS_NOINHERIT) flags |= O_CLOEXEC;
  if (openMode & OPEN_FLAGS_WRITE_THROUGH) flags |= O_DSYNC;

  struct stat info {};
  const bool exists = stat(host.c_str(), &info) == 0;
  std::uint32_t done = FILE_EXISTED;
  int fd = -1;
  if (exists) {
    if (S_ISDIR(info.st_mode)) return ERROR_ACCESS_DENIED;
    if (ifExists == OPEN_ACTION_FAIL_IF_EXISTS) return ERROR_OPEN_FAILED;
    // The read-only attribute holds for every user, the host's superuser included.
    const bool readOnly = (info.st_mode & S_IWUSR) == 0;
    if (readOnly && (access != O_RDONLY || ifExists == OPEN_ACTION_REPLACE_IF_EXISTS))
      return ERROR_ACCESS_DENIED;
    fd = open(host.c_str(), flags);
    if (fd < 0) return Os2CodeFromErrno(errno, &host);
    if (ifExists == OPEN_ACTION_REPLACE_IF_EXISTS) done = FILE_TRUNCATED;
  } else {
    if (ifNew != OPEN_ACTION_CREATE_IF_NEW) {
      const int missing = Os2CodeFromErrno(ENOENT, &host);
      return missing == ERROR_PATH_NOT_FOUND ? missing : ERROR_OPEN_FAILED;
    }
    const mode_t mode = (attributes & FILE_READONLY) ? 0444 : 0666;
    fd = open(host.c_str(), flags | O_CREAT | O_EXCL, mode);
    if (fd < 0) return Os2CodeFromErrno(errno, &host);
    quince::ForgetFolderOf(host);
    done = FILE_CREATED;
  }

  if (const int lock = SharingLock(openMode); lock != 0 && flock(fd, lock | LOCK_NB) != 0) {
    const int error = errno;
    close(fd);
    if (done == FILE_CREATED) {
      unlink(host.c_str());
      quince::ForgetFolderOf(host);
    }
    return error == EWOULDBLOCK ? ERROR_SHARING_VIOLATION : Os2CodeFromErrno(error);
  }
  // Truncate only once the sharing mode is granted, so that a refused open never
  // empties a file that another holder protects. A file just created and opened for
  // reading is empty already, and the host refuses to size a read-only descriptor.
  const bool sized = done == FILE_TRUNCATED || size != 0 || (openMode & 0x0007) != OPEN_ACCESS_READONLY;
  if (done != FILE_EXISTED && sized && ftruncate(fd, static_cast<off_t>(size)) != 0) {
    const int error = errno;
    close(fd);
    return Os2CodeFromErrno(error);
  }
  *file = fd;
  if (action != nullptr) *action = done;
  return NO_ERROR;
}

int DosRead(HFILE file, void* buffer, std::uint32_t length, std::uint32_t* actual) {
  *actual = 0;
  // Only an interrupted read is repeated; a short count is returned as it is, so callers that need
  // all `length` bytes must call again.
  for (;;) {
    const ssize_t got = read(file, buffer, length);
    if (got >= 0) {
      *actual = static_cast<std::uint32_t>(got);
      return NO_ERROR;
    }
    if (errno != EINTR) return Os2CodeFromErrno(errno);
  }
}

int DosWrite(HFILE file, const void* buffer, std::uint32_t length, std::uint32_t* actual) {
  std::uint32_t written = 0;
  const char* bytes = static_cast<const char*>(buffer);
  // The host may take fewer bytes than offered: of 10000 with 4096 accepted, the next turn offers
  // 5904 from offset 4096. On an error `*actual` still tells how many bytes went out.
  while (written < length) {
    const ssize_t put = write(file, bytes + written, length - written);
    if (put < 0) {
      if (errno == EINTR) continue;
      if (actual != nullptr) *actual = written;
      return Os2CodeFromErrno(errno);
    }
    written += static_cast<std::uint32_t>(put);
  }
  if (actual != nullptr) *actual = written;
  return NO_ERROR;
}

int DosSetFilePtr(HFILE file, std::int32_t distance, std::uint32_t origin,
                  std::uint32_t* position) {
  int whence = SEEK_SET;
  switch (origin) {
    case FILE_BEGIN:
      whence = SEEK_SET;
      break;
    case FILE_CURRENT:
      whence = SEEK_CUR;
      break;
    case FILE_END:
      whence = SEEK_END;
      break;
    default:
      return ERROR_INVALID_PARAMETER;
  }
  // A distance of -10 from the end of a 100-byte file gives 90. A result before the start of the
  // file fails and leaves the pointer where it was.
  const off_t now = lseek(file, distance, whence);
  if (now < 0) return Os2CodeFromErrno(errno);
  if (position != nullptr) *position = static_cast<std::uint32_t>(now);
  return NO_ERROR;
}

int DosClose(HFILE file) {
  if (file < 0) return ERROR_INVALID_HANDLE;
  // The descriptor is gone even when close reports an interruption, so never retry.
  if (close(file) != 0 && errno != EINTR) return Os2CodeFromErrno(errno);
  return NO_ERROR;
}

}  // namespace os2

namespace quince {

int OpenFileStream(std::string_view path, StreamMode mode, std::FILE** stream) {
  *stream = nullptr;
  const bool reading = mode == StreamMode::kRead;
  const std::uint32_t action =
      reading ? os2::OPEN_ACTION_OPEN_IF_EXISTS | os2::OPEN_ACTION_FAIL_IF_NEW
              : os2::OPEN_ACTION_REPLACE_IF_EXISTS | os2::OPEN_ACTION_CREATE_IF_NEW;
  const std::uint32_t access = reading ? os2::OPEN_ACCESS_READONLY : os2::OPEN_ACCESS_WRITEONLY;
  ScopedFile file;
  std::uint32_t done = 0;
  // Denying nothing means a reading stream takes no lock, while a writing one takes the shared
  // lock and is refused while another open denies writes.
  const int code = os2::DosOpen(path, file.out(), &done, 0, os2::FILE_NORMAL, action,
                                access | os2::OPEN_SHARE_DENYNONE | os2::OPEN_FLAGS_NOINHERIT);
  if (code != os2::NO_ERROR) return code;
  *stream = fdopen(file.get(), reading ? "rb" : "wb");
  // The code is worked out from errno before `file` is destroyed, so the close in its destructor
  // cannot change the result.
  if (*stream == nullptr) return os2::Os2CodeFromErrno(errno);
  // From here fclose closes the descriptor; without the release it would be closed a second time
  // when `file` goes.
  file.Release();
  return os2::NO_ERROR;
}

int OpenAppendingFile(std::string_view path, std::uint64_t restartAbove, os2::HFILE* file) {
  *file = os2::kNoFile;
  std::filesystem::path host;
  if (int rc = ResolvePath(path, &host); rc != os2::NO_ERROR) return rc;
  constexpr int kFlags = O_WRONLY | O_APPEND | O_CLOEXEC;
  // The file is there on every run but the first: opened as it is, made only when missing
  // (by this process or, meanwhile, by another).
  int fd = open(host.c_str(), kFlags);
  if (fd < 0 && errno == ENOENT) {
    fd = open(host.c_str(), kFlags | O_CREAT | O_EXCL, 0666);
    if (fd >= 0) ForgetFolderOf(host);
    else if (errno == EEXIST) fd = open(host.c_str(), kFlags);
  }
  if (fd < 0) return os2::Os2CodeFromErrno(errno, &host);
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    return os2::ERROR_ACCESS_DENIED;
  }
  // Writers that have it open go on at its new end.
  if (static_cast<std::uint64_t>(info.st_size) > restartAbove) ftruncate(fd, 0);
  *file = fd;
  return os2::NO_ERROR;
}

}  // namespace quince
