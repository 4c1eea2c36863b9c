// Resolution of OS/2 paths against the drive map, one component at a time.
#include "platform/path_resolve.h"

#include <dirent.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "platform/drive_map.h"
#include "platform/os2_codes.h"

namespace quince {
namespace {

namespace fs = std::filesystem;

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool IsDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Upper(a[i]) != Upper(b[i])) return false;
  return true;
}

// Appends the components of `text` (either separator) to `parts`, applying "." and "..".
void AddComponents(std::string_view text, std::vector<std::string>* parts) {
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = start;
    while (end < text.size() && !IsSeparator(text[end])) ++end;
    const std::string_view name = text.substr(start, end - start);
    if (name == "..") {
      if (!parts->empty()) parts->pop_back();
    } else if (!name.empty() && name != ".") {
      parts->emplace_back(name);
    }
    start = end + 1;
  }
}

// The entry of `directory` whose name equals `name` without regard to case. When the
// host holds several (it may, the platform may not), the first in byte order wins, so
// the choice never depends on the order the directory lists them.
bool FindIgnoringCase(const fs::path& directory, const std::string& name, std::string* found) {
  DIR* dir = opendir(directory.c_str());
  if (dir == nullptr) return false;
  bool any = false;
  while (const dirent* entry = readdir(dir)) {
    const std::string_view candidate = entry->d_name;
    if (candidate == "." || candidate == "..") continue;
    if (SameIgnoringCase(candidate, name) && (!any || candidate < *found)) {
      *found = candidate;
      any = true;
    }
  }
  closedir(dir);
  return any;
}

}  // namespace

char DriveLetterOfPath(std::string_view os2Path) {
  if (!os2Path.empty() && os2Path[0] == '/') return 'Z';
  if (os2Path.size() >= 2 && IsDriveLetter(os2Path[0]) && os2Path[1] == ':')
    return Upper(os2Path[0]);
  char drive = 'Z';
  std::string directory;
  CurrentDriveAndDirectory(&drive, &directory);
  return drive;
}

int ResolvePath(std::string_view os2Path, fs::path* host) {
  if (os2Path.empty()) return os2::ERROR_PATH_NOT_FOUND;

  // The current drive and directory, read only for paths that need them.
  char currentDrive = 'Z';
  std::string currentDirectory;
  auto readCurrent = [&] {
    return CurrentDriveAndDirectory(&currentDrive, &currentDirectory) == os2::NO_ERROR;
  };

  char drive = 'Z';
  std::string_view rest = os2Path;
  std::vector<std::string> parts;
  if (os2Path[0] == '/') {
    drive = 'Z';
  } else if (os2Path.size() >= 2 && IsDriveLetter(os2Path[0]) && os2Path[1] == ':') {
    drive = Upper(os2Path[0]);
    rest.remove_prefix(2);
    // "X:name" is relative to the current directory of X:, which is its root unless X:
    // is the current drive.
    if ((rest.empty() || !IsSeparator(rest[0])) && readCurrent() && drive == currentDrive)
      AddComponents(currentDirectory, &parts);
  } else {
    readCurrent();
    drive = currentDrive;
    if (!IsSeparator(os2Path[0])) AddComponents(currentDirectory, &parts);
  }
  AddComponents(rest, &parts);

  fs::path resolved;
  if (int rc = DriveRoot(drive, &resolved); rc != os2::NO_ERROR) return rc;

  bool parentExists = true;
  for (const std::string& name : parts) {
    if (parentExists) {
      struct stat info {};
      fs::path exact = resolved / name;
      if (lstat(exact.c_str(), &info) == 0) {
        resolved = std::move(exact);
        continue;
      }
      std::string found;
      if (FindIgnoringCase(resolved, name, &found)) {
        resolved /= found;
        continue;
      }
      parentExists = false;
    }
    resolved /= name;
  }
  *host = std::move(resolved);
  return os2::NO_ERROR;
}

std::string HostPathText(std::string_view os2Path) {
  fs::path host;
  if (ResolvePath(os2Path, &host) != 0) return std::string(os2Path);
  return host.string();
}

std::string Os2PathOfTyped(std::string_view typed) {
  if (typed.empty() || typed.front() != '/') return std::string(typed);
  return Os2PathOfHost(fs::path(typed).lexically_normal());
}

}  // namespace quince
