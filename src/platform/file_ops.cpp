// Copy, move, delete, create directory and path information over POSIX calls.
#include "platform/file_ops.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <filesystem>
#include <string>

#include "platform/file_io.h"
#include "platform/host_error.h"
#include "platform/path_resolve.h"
#include "platform/os2_codes.h"
#include "platform/writer_temporary.h"

namespace os2 {
namespace {

namespace fs = std::filesystem;

// Only the owner's write bit counts: 0444 is read-only, 0644 is not. Looking at the mode rather
// than asking for access gives the same answer for the superuser.
bool IsReadOnly(const struct stat& info) { return (info.st_mode & S_IWUSR) == 0; }

// Writes every byte of the source descriptor to the target descriptor.
int CopyBytes(int from, int to) {
  // The kernel copies by itself where it can (and shares the blocks where the file
  // system allows). Where it cannot, or finds nothing to copy at once (files of the
  // system's own file systems give a size of 0 and read otherwise), the bytes go through
  // here.
  for (bool first = true;; first = false) {
    // Null offsets make the call use and advance both file positions, so each turn goes on where
    // the last ended, with at most 1 GiB per call.
    const ssize_t copied = copy_file_range(from, nullptr, to, nullptr, 1 << 30, 0);
    if (copied > 0) continue;
    if (copied == 0) {
      if (first) break;
      return NO_ERROR;
    }
    if (errno == EINTR) continue;
    // These errors mean that the kernel cannot copy this pair of files. They lead to the loop
    // below only on the first call, when both positions are still at the start; later, an error
    // ends the copy.
    if (!first || (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP &&
                   errno != EBADF))
      return Os2CodeFromErrno(errno);
    break;
  }
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t got = read(from, buffer, sizeof buffer);
    if (got == 0) return NO_ERROR;
    if (got < 0) {
      if (errno == EINTR) continue;
      return Os2CodeFromErrno(errno);
    }
    // DosWrite finishes short writes itself, so a nonzero code here means that the block could not
    // be written whole.
    if (int rc = DosWrite(to, buffer, static_cast<std::uint32_t>(got), nullptr); rc != NO_ERROR)
      return rc;
  }
}

}  // namespace

int DosCopy(std::string_view source, std::string_view target, std::uint32_t options) {
  fs::path from, to;
  if (int rc = quince::ResolvePath(source, &from); rc != NO_ERROR) return rc;
  if (int rc = quince::ResolvePath(target, &to); rc != NO_ERROR) return rc;

  struct stat sourceInfo {};
  if (stat(from.c_str(), &sourceInfo) != 0) return Os2CodeFromErrno(errno, &from);
  if (!S_ISREG(sourceInfo.st_mode)) return ERROR_ACCESS_DENIED;
  struct stat targetInfo {};
  if (stat(to.c_str(), &targetInfo) == 0) {
    if (!(options & DCPY_EXISTING) || !S_ISREG(targetInfo.st_mode) || IsReadOnly(targetInfo))
      return ERROR_ACCESS_DENIED;
    if (targetInfo.st_dev == sourceInfo.st_dev && targetInfo.st_ino == sourceInfo.st_ino)
      return ERROR_ACCESS_DENIED;  // a file copied onto itself would be lost
  }

  const int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return Os2CodeFromErrno(errno, &from);
  // The copy is written beside the target and renamed into place; what a copy that was
  // killed left there is removed first.
  quince::RemoveStaleTemporaries(to, "qcopy");
  std::string temporary;
  const int out = quince::CreateWriterTemporary(to, "qcopy", 0600, &temporary);
  if (out < 0) {
    const int error = errno;
    close(in);
    return Os2CodeFromErrno(error, &to);
  }
  int rc = CopyBytes(in, out);
  close(in);
  if (rc == NO_ERROR && fchmod(out, sourceInfo.st_mode & 07777) != 0) rc = Os2CodeFromErrno(errno);
  if (rc == NO_ERROR) {
    const struct timespec times[2] = {sourceInfo.st_atim, sourceInfo.st_mtim};
    futimens(out, times);  // the date is a courtesy; a failure does not spoil the copy
  }
  if (close(out) != 0 && rc == NO_ERROR) rc = Os2CodeFromErrno(errno);
  if (rc == NO_ERROR && rename(temporary.c_str(), to.c_str()) != 0) rc = Os2CodeFromErrno(errno);
  if (rc != NO_ERROR) unlink(temporary.c_str());
  quince::ForgetFolderOf(to);
  return rc;
}

int DosMove(std::string_view oldPath, std::string_view newPath) {
  if (quince::DriveLetterOfPath(oldPath) != quince::DriveLetterOfPath(newPath))
    return ERROR_NOT_SAME_DEVICE;
  fs::path from, to;
  if (int rc = quince::ResolvePath(oldPath, &from); rc != NO_ERROR) return rc;
  if (int rc = quince::ResolvePath(newPath, &to); rc != NO_ERROR) return rc;
  struct stat info {};
  if (lstat(from.c_str(), &info) != 0) return Os2CodeFromErrno(errno, &from);
  struct stat existing {};
  if (lstat(to.c_str(), &existing) == 0) {
    if (existing.st_dev != info.st_dev || existing.st_ino != info.st_ino)
      return ERROR_ACCESS_DENIED;
    // The new name differs only in case and so found the file itself: it takes the case
    // the caller gave.
    const std::size_t cut = newPath.find_last_of("\\/");
    const std::string_view name = cut == std::string_view::npos ? newPath : newPath.substr(cut + 1);
    if (!name.empty() && name.find(':') == std::string_view::npos)
      to = to.parent_path() / std::string(name);
  }
  if (rename(from.c_str(), to.c_str()) != 0) return Os2CodeFromErrno(errno, &to);
  quince::ForgetFolderOf(from);
  quince::ForgetFolderOf(to);
  return NO_ERROR;
}

int DosDelete(std::string_view path) {
  fs::path host;
  if (int rc = quince::ResolvePath(path, &host); rc != NO_ERROR) return rc;
  struct stat info {};
  if (lstat(host.c_str(), &info) != 0) return Os2CodeFromErrno(errno, &host);
  if (S_ISDIR(info.st_mode)) return ERROR_ACCESS_DENIED;
  if (S_ISREG(info.st_mode) && IsReadOnly(info)) return ERROR_ACCESS_DENIED;
  if (unlink(host.c_str()) != 0) return Os2CodeFromErrno(errno, &host);
  quince::ForgetFolderOf(host);
  return NO_ERROR;
}

int DosCreateDir(std::string_view path) {
  fs::path host;
  if (int rc = quince::ResolvePath(path, &host); rc != NO_ERROR) return rc;
  if (mkdir(host.c_str(), 0777) != 0) return Os2CodeFromErrno(errno, &host);
  quince::ForgetFolderOf(host);
  return NO_ERROR;
}

int DosQueryPathInfo(std::string_view path, FileStatus* status) {
  fs::path host;
  if (int rc = quince::ResolvePath(path, &host); rc != NO_ERROR) return rc;
  struct stat info {};
  if (stat(host.c_str(), &info) != 0) return Os2CodeFromErrno(errno, &host);
  // Times outside the 32-bit field are clamped, not wrapped: one before 1970 becomes 0.
  status->lastWrite = info.st_mtime < 0 ? 0
                      : info.st_mtime > static_cast<time_t>(UINT32_MAX)
                          ? UINT32_MAX
                          : static_cast<std::uint32_t>(info.st_mtime);
  // A file of 5 GiB is shown as 4294967295 bytes, where a plain cast would show 1 GiB.
  status->size = info.st_size > static_cast<off_t>(UINT32_MAX)
                     ? UINT32_MAX
                     : static_cast<std::uint32_t>(info.st_size);
  status->attributes = S_ISDIR(info.st_mode) ? FILE_DIRECTORY : FILE_ARCHIVED;
  if (IsReadOnly(info)) status->attributes |= FILE_READONLY;
  return NO_ERROR;
}

int DosSetPathInfo(std::string_view path, std::uint32_t attributes) {
  fs::path host;
  if (int rc = quince::ResolvePath(path, &host); rc != NO_ERROR) return rc;
  struct stat info {};
  if (stat(host.c_str(), &info) != 0) return Os2CodeFromErrno(errno, &host);
  // Setting read-only clears all three write bits, but clearing it gives back the owner's alone:
  // 0664 becomes 0444 and then 0644.
  mode_t mode = info.st_mode & 07777;
  if (attributes & FILE_READONLY)
    mode &= ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH);
  else
    mode |= S_IWUSR;
  // With nothing to change chmod is not called, so asking for the state a file already has
  // succeeds even where the caller may not change its mode.
  if (mode != (info.st_mode & 07777) && chmod(host.c_str(), mode) != 0)
    return Os2CodeFromErrno(errno, &host);
  return NO_ERROR;
}

}  // namespace os2
