// The runtime folder and the host paths of queue and semaphore names.
#include "platform/runtime_dir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace quince {
namespace {

bool MakeFolder(const std::string& path) {
  if (mkdir(path.c_str(), 0700) == 0 || errno == EEXIST) return true;
  return false;
}

// Makes every folder on the way to path.
bool MakeFolders(const std::string& path) {
  for (std::size_t at = 1; at <= path.size(); ++at) {
    if (at == path.size() || path[at] == '/') {
      if (!MakeFolder(path.substr(0, at))) return false;
    }
  }
  return true;
}

// Whether an existing folder may hold the user's queues: a folder itself (not a link to
// one), the user's own, and closed to everyone else. Another user who made it first could
// otherwise end the user's service or take its place.
bool IsPrivateFolder(const std::string& path, std::string* why) {
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0) {
    *why = std::strerror(errno);
    return false;
  }
  if (!S_ISDIR(info.st_mode)) {
    *why = "it is not a folder";
    return false;
  }
  if (info.st_uid != geteuid()) {
    *why = "it belongs to another user (uid " + std::to_string(info.st_uid) + ")";
    return false;
  }
  if ((info.st_mode & 077) != 0) {
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(info.st_mode & 07777));
    *why = std::string("it is open to others (mode ") + mode + ")";
    return false;
  }
  return true;
}

// Says once per process why the runtime folder is refused.
void ReportUnsafeFolder(const std::string& folder, const std::string& why) {
  static std::atomic<bool> said{false};
  if (said.exchange(true)) return;
  std::fprintf(stderr,
               "%s: the runtime folder %s is not safe to use: %s; remove it, or name another "
               "folder of your own with QUINCE_RUNTIME\n",
               program_invocation_short_name, folder.c_str(), why.c_str());
}

// Whether a folder is there already, as a folder of the user's own (a look that makes
// nothing, before a walk that would try to make every folder on the way).
bool IsOwnFolder(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == geteuid();
}

}  // namespace

std::string RuntimeDirectory() {
  std::string folder;
  bool walk = false;  // whether the folders on the way may be missing too
  if (const char* set = std::getenv("QUINCE_RUNTIME"); set != nullptr && *set != '\0') {
    folder = set;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    walk = true;
  } else if (const char* xdg = std::getenv("XDG_RUNTIME_DIR"); xdg != nullptr && *xdg == '/') {
    folder = std::string(xdg) + "/quince";
  } else {
    const char* tmp = std::getenv("TMPDIR");
    folder = (tmp != nullptr && *tmp == '/' ? std::string(tmp) : std::string("/tmp"));
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    folder += "/quince-" + std::to_string(geteuid());
  }
  // The folder is looked at first and made only when it is missing: every queue and lock
  // of a program asks for it.
  std::string why;
  if (IsPrivateFolder(folder, &why)) return folder;
  if (!(walk ? MakeFolders(folder) : MakeFolder(folder))) return {};
  if (!IsPrivateFolder(folder, &why)) {
    ReportUnsafeFolder(folder, why);
    return {};
  }
  return folder;
}

std::string RuntimePath(std::string_view name) {
  if (name.size() < 2 || name[0] != '\\') return {};
  name.remove_prefix(1);
  const std::size_t split = name.find('\\');
  if (split == std::string_view::npos || split == 0 || split + 1 >= name.size()) return {};
  std::string folder, file;
  for (char c : name.substr(0, split)) folder.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
  for (char c : name.substr(split + 1)) {
    unsigned char u = static_cast<unsigned char>(c);
    if (c == '\\') file.push_back('.');
    else if (c == '/' || u < 0x20) return {};
    else file.push_back(static_cast<char>(std::toupper(u)));
  }
  for (const std::string* part : {&folder, &file})
    if (part->find_first_not_of('.') == std::string::npos) return {};
  if (folder.find('.') != std::string::npos) return {};
  const std::string root = RuntimeDirectory();
  if (root.empty()) return {};
  const std::string dir = root + "/" + folder;
  if (!IsOwnFolder(dir) && !MakeFolder(dir)) return {};
  return dir + "/" + file;
}

}  // namespace quince
