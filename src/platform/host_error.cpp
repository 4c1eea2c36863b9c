// errno to platform return codes.
#include "platform/host_error.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "platform/os2_codes.h"

namespace os2 {
namespace {

// Two switches turn errno values into platform codes, one for files and one for queue sockets,
// because the same errno differs between them: ENOENT gives 2 or 3 for a file but 343 for a queue.
// Both first store a nonzero errno in this per-thread slot, which LastHostErrorText renders as
// text. A later success leaves it in place until ClearLastHostError resets it.
thread_local int t_lastErrno = 0;

}  // namespace

std::string LastHostErrorText() {
  if (t_lastErrno == 0) return {};
  char buffer[128];
  // The GNU strerror_r returns its text, which need not be in the buffer.
  return strerror_r(t_lastErrno, buffer, sizeof buffer);
}

void ClearLastHostError() { t_lastErrno = 0; }

int Os2CodeFromErrno(int error, const std::filesystem::path* subject) {
  if (error != 0) t_lastErrno = error;
  switch (error) {
    case 0:
      return NO_ERROR;
    case ENOENT: {
      if (subject != nullptr) {
        struct stat info {};
        const std::filesystem::path parent = subject->parent_path();
        // With /a/b missing, /a/b/c.txt gives 3; a bare c.txt has an empty parent and gives 2.
        // This stat may change errno, but the original value is already stored.
        if (!parent.empty() && (stat(parent.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)))
          return ERROR_PATH_NOT_FOUND;
      }
      return ERROR_FILE_NOT_FOUND;
    }
    case ENOTDIR:
    case ELOOP:
      return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EEXIST:
    case ENOTEMPTY:
      return ERROR_ACCESS_DENIED;
    case EMFILE:
    case ENFILE:
      return ERROR_TOO_MANY_OPEN_FILES;
    case EBADF:
      return ERROR_INVALID_HANDLE;
    case ENOMEM:
      return ERROR_NOT_ENOUGH_MEMORY;
    case EXDEV:
      return ERROR_NOT_SAME_DEVICE;
    case EROFS:
      return ERROR_WRITE_PROTECT;
    case EBUSY:
    case ETXTBSY:
    // On Linux this is the same value as EAGAIN, so a second case label for that would not
    // compile.
    case EWOULDBLOCK:
      return ERROR_SHARING_VIOLATION;
    case EINVAL:
      return ERROR_INVALID_PARAMETER;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return ERROR_DISK_FULL;
    case ENAMETOOLONG:
      return ERROR_FILENAME_EXCED_RANGE;
    default:
      return ERROR_GEN_FAILURE;
  }
}

int Os2QueueCodeFromErrno(int error) {
  if (error != 0) t_lastErrno = error;
  switch (error) {
    case ENOENT:
    case ECONNREFUSED:
    case ENOTDIR:
      return ERROR_QUE_NAME_NOT_EXIST;
    case EACCES:
    case EPERM:
      return ERROR_ACCESS_DENIED;
    case ENOMEM:
    case ENOBUFS:
      return ERROR_NOT_ENOUGH_MEMORY;
    case EMFILE:
    case ENFILE:
      return ERROR_TOO_MANY_OPEN_FILES;
    // Zero lands here too, so call this only after a failure.
    default:
      return ERROR_INVALID_PARAMETER;
  }
}

}  // namespace os2
