// Scratch files, private folders and files that replace others whole.
//
// Divisions: the scratch file; the private folder; the replacing file.
#include "platform/scratch_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/host_error.h"
#include "platform/os2_codes.h"
#include "platform/path_resolve.h"

namespace quince {
namespace {

// Makes files whose partial or stale state must not mislead anyone. A scratch file is created
// under a name that must be free, and its device and inode are remembered so that removal can
// check the name still leads to it. A replacing file goes through Open, writes to its stream, then
// Commit, which renames it over the target; Abandon undoes an Open that was not committed.
// Failures come back as platform codes made from errno, which is saved before any cleanup call can
// change it.
constexpr std::size_t kStreamBuffer = 64 * 1024;

// The process's umask, read without changing it (other threads may be making files).
mode_t CurrentUmask() {
  // umask() can only tell the mask by setting a new one, so the kernel's status text is read
  // instead. The value is octal: "0022" gives 022. Without that line the usual 022 is assumed.
  std::FILE* status = std::fopen("/proc/self/status", "re");
  mode_t mask = 022;
  if (status == nullptr) return mask;
  char line[128];
  while (std::fgets(line, sizeof line, status) != nullptr) {
    unsigned value = 0;
    if (std::sscanf(line, "Umask: %o", &value) == 1) {
      mask = static_cast<mode_t>(value);
      break;
    }
  }
  std::fclose(status);
  return mask;
}

int CreateNew(const std::filesystem::path& host) {
  return open(host.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
}

// A scratch file left by a process that has gone (killed, crashed) is removed: a plain
// file of this user that nobody holds. Its maker held it locked for as long as it ran, so
// a file that can be locked now has no maker left. A link, another user's file or one a
// running process holds stays. Whether it was removed.
bool RemoveIfMakerGone(const std::filesystem::path& host) {
  const int fd = open(host.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info {};
  bool gone = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == geteuid() &&
              info.st_nlink == 1 && flock(fd, LOCK_EX | LOCK_NB) == 0;
  // Only the file looked at goes: the name must still hold it.
  struct stat now {};
  gone = gone && lstat(host.c_str(), &now) == 0 && now.st_dev == info.st_dev &&
         now.st_ino == info.st_ino && unlink(host.c_str()) == 0;
  close(fd);
  return gone;
}

}  // namespace

// ---- The scratch file -------------------------------------------------------------------

int ScratchFile::Create(const std::filesystem::path& host) {
  Close();
  int fd = CreateNew(host);
  int error = errno;
  if (fd < 0 && error == EEXIST && RemoveIfMakerGone(host)) {
    fd = CreateNew(host);
    error = errno;
  }
  if (fd < 0) return os2::Os2CodeFromErrno(error, &host);
  ForgetFolderOf(host);
  // Held for as long as this process has the file open: the mark that it is in use.
  flock(fd, LOCK_EX | LOCK_NB);
  struct stat info {};
  std::FILE* stream = fstat(fd, &info) == 0 ? fdopen(fd, "w") : nullptr;
  if (stream == nullptr) {
    const int error = errno;
    close(fd);
    unlink(host.c_str());
    return os2::Os2CodeFromErrno(error);
  }
  stream_ = stream;
  path_ = host;
  device_ = info.st_dev;
  inode_ = info.st_ino;
  return os2::NO_ERROR;
}

int ScratchFile::Restart() {
  if (stream_ == nullptr) return os2::ERROR_INVALID_HANDLE;
  // Old text still buffered must reach the file before the cut, or it would turn up later in the
  // emptied file.
  std::fflush(stream_);
  std::rewind(stream_);
  if (ftruncate(fileno(stream_), 0) != 0) return os2::Os2CodeFromErrno(errno);
  return os2::NO_ERROR;
}

void ScratchFile::Remove() {
  if (stream_ == nullptr) return;
  struct stat info {};
  const bool ours = lstat(path_.c_str(), &info) == 0 && info.st_dev == device_ &&
                    info.st_ino == inode_;
  Close();
  if (ours) unlink(path_.c_str());
  ForgetFolderOf(path_);
}

void ScratchFile::Close() {
  if (stream_ != nullptr) std::fclose(stream_);
  stream_ = nullptr;
}

// ---- The private folder -------------------------------------------------------------------

std::filesystem::path MakePrivateFolder(const char* prefix) {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = base != nullptr && *base == '/' ? base : "/tmp";
  while (pattern.size() > 1 && pattern.back() == '/') pattern.pop_back();
  pattern += "/";
  pattern += prefix;
  pattern += "-XXXXXX";
  // mkdtemp fills in the X's in place, so pattern then holds the real name.
  if (mkdtemp(pattern.data()) == nullptr) {  // mode 0700
    os2::Os2CodeFromErrno(errno);
    return {};
  }
  return pattern;
}

void RemovePrivateFolder(const std::filesystem::path& folder) {
  if (folder.empty()) return;
  if (DIR* dir = opendir(folder.c_str())) {
    while (const dirent* entry = readdir(dir)) {
      if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
        continue;
      unlinkat(dirfd(dir), entry->d_name, 0);
    }
    closedir(dir);
  }
  rmdir(folder.c_str());
  ForgetFolderOf(folder);
}

// ---- The replacing file -----------------------------------------------------------------

int ReplacingFile::Open(const std::filesystem::path& target) {
  Abandon();
  mode_t mode = 0;
  struct stat info {};
  if (stat(target.c_str(), &info) == 0) {
    // rename needs write permission on the folder only, so without this test a read-only target
    // would be replaced.
    if (!S_ISREG(info.st_mode) || (info.st_mode & 0222) == 0) return os2::ERROR_ACCESS_DENIED;
    mode = info.st_mode & 07777;
  } else {
    // With a umask of 022 this gives 0644.
    mode = 0666 & ~CurrentUmask();
  }
  std::string name = target.parent_path().string();
  if (!name.empty()) name += "/";
  // The same folder keeps the rename within one file system. For "out/a.txt" the name is
  // "out/.a.txt." and six characters chosen by mkostemp.
  name += "." + target.filename().string() + ".XXXXXX";
  const int fd = mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return os2::Os2CodeFromErrno(errno, &target);
  // mkostemp makes the file with mode 0600, so the wanted mode has to be set explicitly.
  std::FILE* stream = fchmod(fd, mode) == 0 ? fdopen(fd, "w") : nullptr;
  if (stream == nullptr) {
    const int error = errno;
    close(fd);
    unlink(name.c_str());
    return os2::Os2CodeFromErrno(error);
  }
  // The stream's buffer is ours: given none, the C library keeps to its own small one.
  buffer_ = std::make_unique_for_overwrite<char[]>(kStreamBuffer);
  std::setvbuf(stream, buffer_.get(), _IOFBF, kStreamBuffer);
  stream_ = stream;
  temporary_ = name;
  target_ = target;
  return os2::NO_ERROR;
}

int ReplacingFile::Commit() {
  if (stream_ == nullptr) return os2::ERROR_INVALID_HANDLE;
  int code = os2::NO_ERROR;
  if (std::fflush(stream_) != 0 || std::ferror(stream_)) code = os2::Os2CodeFromErrno(errno);
  if (std::fclose(stream_) != 0 && code == os2::NO_ERROR) code = os2::Os2CodeFromErrno(errno);
  stream_ = nullptr;
  buffer_.reset();
  if (code == os2::NO_ERROR && rename(temporary_.c_str(), target_.c_str()) != 0)
    code = os2::Os2CodeFromErrno(errno, &target_);
  if (code != os2::NO_ERROR) unlink(temporary_.c_str());
  temporary_.clear();
  ForgetFolderOf(target_);
  return code;
}

// Harmless when nothing is open, so Open and the destructor call it unconditionally.
void ReplacingFile::Abandon() {
  if (stream_ != nullptr) std::fclose(stream_);
  stream_ = nullptr;
  buffer_.reset();
  if (!temporary_.empty()) unlink(temporary_.c_str());
  temporary_.clear();
}

}  // namespace quince
