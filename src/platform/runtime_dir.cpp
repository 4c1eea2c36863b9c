// The runtime folder and the host paths of queue and semaphore names.
#include "platform/runtime_dir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>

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

}  // namespace

std::string RuntimeDirectory() {
  std::string folder;
  if (const char* set = std::getenv("QUINCE_RUNTIME"); set != nullptr && *set != '\0') {
    folder = set;
  } else if (const char* xdg = std::getenv("XDG_RUNTIME_DIR"); xdg != nullptr && *xdg != '\0') {
    folder = std::string(xdg) + "/quince";
  } else {
    folder = "/tmp/quince-" + std::to_string(getuid());
  }
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return MakeFolders(folder) ? folder : std::string();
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
  if (!MakeFolder(dir)) return {};
  return dir + "/" + file;
}

}  // namespace quince
