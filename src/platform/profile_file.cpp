// Reading and atomically replacing profile files.
#include "platform/profile_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "platform/host_error.h"
#include "platform/path_resolve.h"
#include "platform/os2_codes.h"
#include "platform/writer_temporary.h"

namespace quince {
namespace {

namespace fs = std::filesystem;

// Describes a failed host call for the caller's message.
int Failed(int error, const fs::path* subject, const char* doing, std::string* why) {
  *why = std::string(doing) + ": " + std::strerror(error);
  // The code is passed in as a number because building the message above may change errno.
  return os2::Os2CodeFromErrno(error, subject);
}

// A write may take only part of the bytes, so each pass goes on from what is done. On false errno
// still holds the cause, which the caller reports.
bool WriteAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t put = write(fd, bytes.data() + done, bytes.size() - done);
    if (put < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(put);
  }
  return true;
}

}  // namespace

int ReadProfileFile(const fs::path& host, Profile* profile, std::string* why) {
  // Cleared before anything can fail, so a failed read never leaves an earlier profile's
  // applications behind.
  profile->applications.clear();
  const int fd = open(host.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Failed(errno, &host, "cannot open", why);
  struct stat info {};
  // Asks the open descriptor and not the path, so the file checked is the one that is read.
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    const int error = S_ISDIR(info.st_mode) ? EISDIR : errno;
    close(fd);
    return Failed(error, &host, "not a file", why);
  }
  std::string bytes;
  char buffer[16 * 1024];
  for (;;) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      // Saved first, since close may set errno itself.
      const int error = errno;
      close(fd);
      return Failed(error, &host, "cannot read", why);
    }
    bytes.append(buffer, static_cast<std::size_t>(got));
    // A profile cannot pass 4 GiB; a larger file is not one, and is not read into memory.
    if (bytes.size() > UINT32_MAX) {
      close(fd);
      *why = "not a profile (larger than 4 GiB)";
      return os2::ERROR_BAD_FORMAT;
    }
  }
  close(fd);
  if (!ParseProfile(bytes, profile, why)) return os2::ERROR_BAD_FORMAT;
  return os2::NO_ERROR;
}

int WriteProfileFile(const fs::path& host, const Profile& profile, std::string* why) {
  std::string bytes;
  if (!SerializeProfile(profile, &bytes, why)) return os2::ERROR_INVALID_PARAMETER;

  // Replace the file a link points at, not the link.
  fs::path target = host;
  std::error_code error;
  if (fs::is_symlink(host, error)) {
    const fs::path resolved = fs::canonical(host, error);
    if (!error) target = resolved;
  }
  bool keepMode = false;
  mode_t mode = 0666;
  struct stat info {};
  if (stat(target.c_str(), &info) == 0) {
    if (!S_ISREG(info.st_mode)) {
      *why = "not a file";
      return os2::ERROR_ACCESS_DENIED;
    }
    if ((info.st_mode & S_IWUSR) == 0) {
      *why = "the file is read-only";
      return os2::ERROR_ACCESS_DENIED;
    }
    keepMode = true;
    mode = info.st_mode & 07777;
  }

  RemoveStaleTemporaries(target, "qprf");
  // A new profile gets the permissions the user's umask gives any new file.
  std::string temporary;
  const int fd = CreateWriterTemporary(target, "qprf", 0666, &temporary);
  if (fd < 0) return Failed(errno, &target, "cannot create a temporary file", why);
  int rc = os2::NO_ERROR;
  if (!WriteAll(fd, bytes))
    rc = Failed(errno, nullptr, "cannot write", why);
  else if (keepMode && fchmod(fd, mode) != 0)
    rc = Failed(errno, nullptr, "cannot set permissions", why);
  else if (fsync(fd) != 0)
    rc = Failed(errno, nullptr, "cannot write", why);
  if (close(fd) != 0 && rc == os2::NO_ERROR) rc = Failed(errno, nullptr, "cannot write", why);
  if (rc == os2::NO_ERROR && rename(temporary.c_str(), target.c_str()) != 0)
    rc = Failed(errno, &target, "cannot replace", why);
  if (rc != os2::NO_ERROR) {
    unlink(temporary.c_str());
    return rc;
  }
  ForgetFolderOf(target);
  // Make the rename itself durable.
  const int directory = open(target.parent_path().empty() ? "." : target.parent_path().c_str(),
                             O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directory >= 0) {
    fsync(directory);
    close(directory);
  }
  return os2::NO_ERROR;
}

}  // namespace quince
