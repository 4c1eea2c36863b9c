// Drive letters, the boot drive, and the host side of the current directory.
#include "platform/drive_map.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <optional>
#include <string_view>
#include <system_error>

#include "platform/host_error.h"
#include "platform/os2_codes.h"

namespace quince {
namespace {

namespace fs = std::filesystem;

const char* NonEmptyEnv(const char* name) {
  const char* value = std::getenv(name);
  return (value != nullptr && *value != '\0') ? value : nullptr;
}

bool IsDirectory(const fs::path& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

char UpperLetter(char letter) {
  if (letter >= 'a' && letter <= 'z') return static_cast<char>(letter - 'a' + 'A');
  return letter;
}

// The host path with symbolic links of its existing part resolved, so that a drive
// directory reached through a link still counts as that drive.
fs::path CanonicalForm(const fs::path& path) {
  std::error_code ignored;
  fs::path canonical = fs::weakly_canonical(path, ignored);
  return canonical.empty() ? path.lexically_normal() : canonical;
}

// The same for a folder that exists: the system says where an open handle of it lies, with
// every link resolved, in one question instead of one per component of the path.
fs::path CanonicalFolder(const fs::path& folder) {
  const int fd = open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return CanonicalForm(folder);
  char target[PATH_MAX];
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  const ssize_t length = readlink(link.c_str(), target, sizeof target - 1);
  close(fd);
  if (length <= 0 || target[0] != '/') return CanonicalForm(folder);
  return fs::path(std::string(target, static_cast<std::size_t>(length)));
}

// The rest of `path` below `root`, when `path` lies inside it (component-wise).
bool PathBelow(const std::string& path, const std::string& root, std::string* rest) {
  if (root == "/") {
    *rest = path.size() > 1 ? path.substr(1) : std::string();
    return true;
  }
  if (path.compare(0, root.size(), root) != 0) return false;
  if (path.size() == root.size()) {
    rest->clear();
    return true;
  }
  if (path[root.size()] != '/') return false;
  *rest = path.substr(root.size() + 1);
  return true;
}

// The host path below a root as the platform writes it: backslashes between names.
std::string BackslashForm(std::string rest) {
  while (!rest.empty() && rest.back() == '/') rest.pop_back();
  for (char& c : rest)
    if (c == '/') c = '\\';
  return rest;
}

// The drives as DriveOfHost compares paths with them: the canonical root of every letter
// A..Y that is a drive now, empty for the others. Working it out looks at every letter and
// follows the links of every root, and a program asks for its current drive many times,
// so the table is kept until something it was made from changes: the home, the
// modification time of the drives directory (a drive made or taken away there changes
// it), a QUINCE_DRIVE_ setting, or whether a directory such a setting names is there.
// File times move in coarse steps, so a change within the same step as the one before
// would leave the time as it was: a table made while the drives directory's time is
// recent is not kept.
struct DriveSources {
  std::string home;
  bool drivesFound = false;
  struct timespec drivesChanged {};
  std::array<std::optional<std::string>, 25> settings;
  std::array<bool, 25> settingFound{};

  bool operator==(const DriveSources& other) const {
    return home == other.home && drivesFound == other.drivesFound &&
           drivesChanged.tv_sec == other.drivesChanged.tv_sec &&
           drivesChanged.tv_nsec == other.drivesChanged.tv_nsec && settings == other.settings &&
           settingFound == other.settingFound;
  }
};

constexpr std::time_t kSettledSeconds = 2;

struct DriveTable {
  std::mutex lock;
  bool valid = false;
  DriveSources sources;
  std::array<std::string, 25> roots;
};
DriveTable g_driveTable;

DriveSources CurrentDriveSources() {
  DriveSources sources;
  sources.home = QuinceHome().string();
  struct stat info {};
  const std::string drives = sources.home + "/drives";
  if (stat(drives.c_str(), &info) == 0) {
    sources.drivesFound = true;
    sources.drivesChanged = info.st_mtim;
  }
  // One pass over the environment finds every drive setting: asking for each of 25 names
  // reads the whole environment 25 times, and this is asked for every current directory.
  constexpr std::string_view kPrefix = "QUINCE_DRIVE_";
  for (char** variable = environ; *variable != nullptr; ++variable) {
    const std::string_view entry = *variable;
    if (entry.size() < kPrefix.size() + 2 || entry.compare(0, kPrefix.size(), kPrefix) != 0 ||
        entry[kPrefix.size() + 1] != '=')
      continue;
    const char letter = entry[kPrefix.size()];
    if (letter < 'A' || letter > 'Y') continue;
    const int i = letter - 'A';
    if (sources.settings[i]) continue;  // the first of two settings is the one getenv gives
    const char* mapped = *variable + kPrefix.size() + 2;
    sources.settings[i] = mapped;
    sources.settingFound[i] = *mapped != '\0' && IsDirectory(mapped);
  }
  return sources;
}

// The canonical roots of the drives A..Y that exist now. The default drives are found by
// one reading of the drives directory instead of a look at each of 25 letters; only the
// entries that are links (a drive kept elsewhere) are followed.
void FillDriveRoots(const DriveSources& sources, std::array<std::string, 25>* roots) {
  for (std::string& root : *roots) root.clear();
  for (int i = 0; i < 25; ++i) {
    if (!sources.settings[i]) continue;
    if (sources.settingFound[i]) (*roots)[i] = CanonicalFolder(*sources.settings[i]).string();
  }
  if (!sources.drivesFound) return;
  const fs::path drives = fs::path(sources.home) / "drives";
  const std::string canonicalDrives = CanonicalFolder(drives).string();
  DIR* dir = opendir(drives.c_str());
  if (dir == nullptr) return;
  while (const dirent* entry = readdir(dir)) {
    const char letter = entry->d_name[0];
    if (letter < 'a' || letter > 'y' || entry->d_name[1] != '\0') continue;
    const int i = letter - 'a';
    if (sources.settings[i]) continue;  // the setting names this drive's directory
    if (entry->d_type == DT_DIR) {
      (*roots)[i] = canonicalDrives + "/" + letter;
    } else if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
      const fs::path root = drives / entry->d_name;
      if (IsDirectory(root)) (*roots)[i] = CanonicalFolder(root).string();
    }
  }
  closedir(dir);
}

// The drive holding a canonical host path: the letter whose directory is the longest
// prefix of it, Z: when none. Only drives that already exist are considered.
char DriveOfHost(const std::string& host, std::string* rest) {
  DriveSources sources = CurrentDriveSources();
  std::lock_guard<std::mutex> hold(g_driveTable.lock);
  if (!g_driveTable.valid || !(g_driveTable.sources == sources)) {
    FillDriveRoots(sources, &g_driveTable.roots);
    const bool settled =
        !sources.drivesFound || sources.drivesChanged.tv_sec + kSettledSeconds < std::time(nullptr);
    g_driveTable.sources = std::move(sources);
    g_driveTable.valid = settled;
  }
  char best = 'Z';
  std::size_t bestLength = 0;
  *rest = host.size() > 1 ? host.substr(1) : std::string();
  for (int i = 0; i < 25; ++i) {
    const std::string& rootText = g_driveTable.roots[i];
    std::string below;
    if (!rootText.empty() && rootText.size() > bestLength && PathBelow(host, rootText, &below)) {
      best = static_cast<char>('A' + i);
      bestLength = rootText.size();
      *rest = below;
    }
  }
  return best;
}

// The home folder of uid as the system's password file gives it, for a process started
// without HOME. The file is read directly rather than through the name services, which a
// program linked statically (qwebgen) could only load from a C library of its own version.
std::string HomeInPasswordFile(uid_t uid) {
  std::FILE* file = std::fopen("/etc/passwd", "re");
  if (file == nullptr) return {};
  std::string home;
  while (const passwd* entry = fgetpwent(file)) {
    if (entry->pw_uid == uid && entry->pw_dir != nullptr && entry->pw_dir[0] == '/') {
      home = entry->pw_dir;
      break;
    }
  }
  std::fclose(file);
  return home;
}

}  // namespace

fs::path QuinceHome() {
  if (const char* home = NonEmptyEnv("QUINCE_HOME")) return fs::path(home);
  if (const char* data = NonEmptyEnv("XDG_DATA_HOME"); data != nullptr && data[0] == '/')
    return fs::path(data) / "quince";
  if (const char* user = NonEmptyEnv("HOME")) return fs::path(user) / ".local/share/quince";
  if (std::string home = HomeInPasswordFile(getuid()); !home.empty())
    return fs::path(home) / ".local/share/quince";
  return fs::path("/tmp") / ("quince-home-" + std::to_string(getuid()));
}

char BootDriveLetter() {
  if (const char* boot = NonEmptyEnv("QUINCE_BOOT_DRIVE")) {
    const char letter = UpperLetter(boot[0]);
    if (letter >= 'A' && letter <= 'Z') return letter;
  }
  return 'C';
}

int DriveRoot(char letter, fs::path* root, DriveUse use) {
  letter = UpperLetter(letter);
  if (letter < 'A' || letter > 'Z') return os2::ERROR_INVALID_DRIVE;
  if (letter == 'Z') {
    *root = "/";
    return os2::NO_ERROR;
  }
  const std::string variable = std::string("QUINCE_DRIVE_") + letter;
  if (const char* mapped = std::getenv(variable.c_str())) {
    // A drive the user names is used as it is, never created: a letter pointing at a
    // missing directory is a drive with no disk in it.
    if (*mapped == '\0' || !IsDirectory(mapped)) return os2::ERROR_INVALID_DRIVE;
    *root = mapped;
    return os2::NO_ERROR;
  }
  const char lower = static_cast<char>(letter - 'A' + 'a');
  fs::path defaultRoot = QuinceHome() / "drives" / std::string(1, lower);
  if (!IsDirectory(defaultRoot)) {
    if (use == DriveUse::kLookOnly) return os2::ERROR_INVALID_DRIVE;
    std::error_code error;
    fs::create_directories(defaultRoot, error);
    if (!IsDirectory(defaultRoot)) return os2::ERROR_INVALID_DRIVE;
  }
  *root = std::move(defaultRoot);
  return os2::NO_ERROR;
}

std::uint32_t MappedDrives() {
  std::uint32_t map = 1u << 25;  // Z:
  for (char letter = 'A'; letter < 'Z'; ++letter) {
    fs::path root;
    if (DriveRoot(letter, &root, DriveUse::kLookOnly) == os2::NO_ERROR) map |= 1u << (letter - 'A');
  }
  // The boot drive is there from the start, even before anything was put on it.
  const char boot = BootDriveLetter();
  const std::string variable = std::string("QUINCE_DRIVE_") + boot;
  if (std::getenv(variable.c_str()) == nullptr) map |= 1u << (boot - 'A');
  return map;
}

std::string Os2PathOfHost(const fs::path& host, HostPathForm form) {
  std::string rest;
  const char drive = DriveOfHost(
      form == HostPathForm::kCanonical ? host.string() : CanonicalForm(host).string(), &rest);
  return std::string(1, drive) + ":\\" + BackslashForm(rest);
}

int CurrentDriveAndDirectory(char* drive, std::string* directory) {
  std::error_code error;
  const fs::path cwd = fs::current_path(error);
  if (error) return os2::Os2CodeFromErrno(error.value());
  // The working directory as the system gives it is already free of links.
  std::string rest;
  *drive = DriveOfHost(cwd.lexically_normal().string(), &rest);
  *directory = BackslashForm(rest);
  return os2::NO_ERROR;
}

}  // namespace quince
