// The program's layout and its user's folders.
#include "common/install_layout.h"

#include <strings.h>

#include <cstdlib>
#include <system_error>

#include "common/database_location.h"
#include "common/directory_ops.h"
#include "platform/drive_map.h"

namespace quince {
namespace {

namespace fs = std::filesystem;

// Works out from the program's own directory whether it runs from a bin folder with a share data
// folder beside it, and lets that one answer steer the other paths. SystemDataDirectory holds the
// answer, and an empty path stands for a program in a folder of its own. The user's folders come
// from the environment instead, and PrepareUserHtmlFolder joins both sides by copying from the
// data folder into the user's.
fs::path HomeFolder() {
  const char* home = std::getenv("HOME");
  return fs::path(home != nullptr && *home != '\0' ? home : "/");
}

// An XDG base folder: the variable when it holds an absolute path (the rules say to ignore
// a relative one), else its default under the home folder.
fs::path XdgFolder(const char* variable, const char* fallback) {
  if (const char* set = std::getenv(variable); set != nullptr && *set == '/') return set;
  return HomeFolder() / fallback;
}

// A program in /usr/bin gives /usr/share/quinceweb. An error while testing the folder counts as no
// folder, so the result is then empty too.
fs::path FindSystemDataDirectory() {
  const fs::path program = ProgramHostDirectory();
  if (program.filename() != "bin") return {};
  const fs::path data = program.parent_path() / "share" / kSystemDataFolderName;
  std::error_code error;
  return fs::is_directory(data, error) ? data : fs::path();
}

}  // namespace

// ---- The layout -------------------------------------------------------------------------

fs::path SystemDataDirectory() {
  // The program does not move while it runs.
  static const fs::path data = FindSystemDataDirectory();
  return data;
}

bool InstalledInSystemFolders() { return !SystemDataDirectory().empty(); }

std::string ProgramDataDirectory() {
  if (!InstalledInSystemFolders()) return ProgramDirectory();
  return Os2PathOfHost(SystemDataDirectory());
}

// ---- The user's folders -----------------------------------------------------------------

fs::path UserDataFolder() { return XdgFolder("XDG_DATA_HOME", ".local/share") / "quince"; }

fs::path UserConfigFolder() { return XdgFolder("XDG_CONFIG_HOME", ".config") / "quince"; }

std::string SettingsProfileName(const char* name) {
  const std::string given = name != nullptr ? name : "";
  if (!InstalledInSystemFolders()) return given;
  if (strcasecmp(given.c_str(), "Qweb.ini") != 0 && strcasecmp(given.c_str(), "QUINCE.INI") != 0)
    return given;
  // With HOME=/home/u and no XDG_CONFIG_HOME, "Qweb.ini" becomes /home/u/.config/quince/Qweb.ini.
  return (UserConfigFolder() / given).string();
}

// ---- The user's HTML folder -------------------------------------------------------------

fs::path UserHtmlFolder() { return UserDataFolder() / "HTML"; }

int PrepareUserHtmlFolder() {
  const fs::path target = UserHtmlFolder();
  std::error_code error;
  fs::create_directories(target / "GRAPHICS", error);
  if (error) return -1;
  const fs::path source = SystemDataDirectory() / "HTML";
  if (SystemDataDirectory().empty() || !fs::is_directory(source, error)) return 0;
  for (fs::recursive_directory_iterator entry(source, error), end; !error && entry != end;
       entry.increment(error)) {
    const fs::path copy = target / entry->path().lexically_relative(source);
    // The walk meets a directory before its contents, so the folder exists by the time its files
    // are copied.
    if (entry->is_directory(error)) {
      fs::create_directories(copy, error);
    } else if (entry->is_regular_file(error) && !fs::exists(fs::symlink_status(copy, error))) {
      // The test above does not follow links, so even a dangling link of the user's counts as
      // present and stays.
      fs::copy_file(entry->path(), copy, fs::copy_options::skip_existing, error);
    }
    // Leaves before the loop's increment, which would overwrite the error with its own result.
    if (error) break;
  }
  return error ? -1 : 0;
}

}  // namespace quince
