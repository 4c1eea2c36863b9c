// Desktop objects: setup strings, the desktop folder, launchers and shadows, and the
// objects this process made.
//
// Sections: setup strings; the desktop folder; file names and escapes; launchers;
// shadows; the platform's calls.
#include "platform/desktop_object.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <vector>

#include "platform/path_resolve.h"
#include "platform/program_exec.h"

// Turns setup strings into files on the Linux desktop and keeps a table of what it made. A create
// call finds the folder, parses the setup string, settles the file name and writes a launcher or a
// symbolic link; only after that does the object enter the table under a new handle. A later
// change merges its keys into a copy of the held settings and writes the whole file again. Both
// kinds of file are prepared under a temporary name and renamed into place. The table is shared by
// the process's threads and has its own mutex.
extern char** environ;

namespace quince {

namespace {

constexpr char kProgramClass[] = "WPProgram";
constexpr char kShadowClass[] = "WPShadow";
constexpr char kDesktopLocation[] = "<WP_DESKTOP>";
constexpr char kLauncherSuffix[] = ".desktop";
constexpr char kDefaultIcon[] = "application-x-executable";

// ---- Setup strings -------------------------------------------------------------------

using Settings = std::vector<std::pair<std::string, std::string>>;

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// Keeps names unique, which ValueOf relies on, since it returns the first match. Names are
// compared exactly, so callers pass them in upper case.
void Put(Settings* settings, const std::string& key, const std::string& value) {
  for (auto& [name, held] : *settings) {
    if (name == key) {
      held = value;
      return;
    }
  }
  settings->emplace_back(key, value);
}

// "KEY=value;KEY=value": a later key replaces an earlier one of the same name.
Settings ParseSetup(const char* setup) {
  // Splits at each ";" and then at the first "=", so a value may hold "=" but not ";". " exename
  // =C:\Q.EXE" gives EXENAME with "C:\Q.EXE": blanks go from the key only, the value stays as
  // written. Parts without "=" or with a blank key are dropped, and a null setup gives no
  // settings.
  Settings settings;
  std::stringstream parts(setup != nullptr ? setup : "");
  std::string part;
  while (std::getline(parts, part, ';')) {
    const std::size_t equals = part.find('=');
    if (equals == std::string::npos) continue;
    std::string key = part.substr(0, equals);
    key.erase(0, key.find_first_not_of(" \t"));
    key.erase(key.find_last_not_of(" \t") + 1);
    if (key.empty()) continue;
    Put(&settings, Upper(key), part.substr(equals + 1));
  }
  return settings;
}

// A missing key and a key with an empty value look the same to callers, so "ICONFILE=" acts as if
// no icon had been named.
std::string ValueOf(const Settings& settings, const char* key) {
  for (const auto& [name, value] : settings) {
    if (name == key) return value;
  }
  return {};
}

// All that is needed to write the object's file again. The file path is settled at creation and
// stays, even when a later change brings another OBJECTID.
struct DesktopObject {
  std::string className;
  std::string title;
  std::filesystem::path file;
  Settings settings;
  std::string keptPath;  // of the launcher this one replaced, when it does not say
  // Both kept values are copied raw from the old launcher, so they carry their escapes already and
  // must not go through EntryValue again.
  std::string keptIcon;
};

struct ObjectTable {
  std::mutex lock;
  std::map<os2::HOBJECT, DesktopObject> objects;
  // Handles count up from here, so none is 0, the value that reports failure.
  os2::HOBJECT next = 0x1000;
};

ObjectTable& Objects() {
  static ObjectTable table;
  return table;
}

// ---- The desktop folder --------------------------------------------------------------

// The first line a program prints, or nothing when it cannot run or fails.
std::optional<std::string> FirstLineOf(const std::vector<std::string>& arguments) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t child = 0;
  const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent must give up its write end before reading; while it is open, the loop below would
  // never see the end of the output.
  close(pipeEnds[1]);
  std::string output;
  if (spawned == 0) {
    char buffer[512];
    // Reads to the end before waiting for the child, so a child with more output than the pipe
    // holds cannot block for ever.
    for (ssize_t got; (got = read(pipeEnds[0], buffer, sizeof(buffer))) > 0;) output.append(buffer, static_cast<std::size_t>(got));
  }
  close(pipeEnds[0]);
  if (spawned != 0) return std::nullopt;
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  output = output.substr(0, output.find('\n'));
  if (output.empty()) return std::nullopt;
  return output;
}

// Gives nothing for a folder that cannot be used. The desktop folder is created when missing,
// while a folder named by its path must exist already.
std::optional<std::filesystem::path> FolderOfLocation(const std::string& location) {
  if (Upper(location) == kDesktopLocation) {
    const std::filesystem::path desktop = DesktopDirectory();
    std::error_code error;
    std::filesystem::create_directories(desktop, error);
    if (!std::filesystem::is_directory(desktop, error)) return std::nullopt;
    return desktop;
  }
  // Other shell folders have no place here; a folder may be named by its path.
  if (location.empty() || location.front() == '<') return std::nullopt;
  std::filesystem::path folder;
  std::error_code error;
  if (ResolvePath(location, &folder) != 0 || !std::filesystem::is_directory(folder, error)) return std::nullopt;
  return folder;
}

// ---- File names and escapes ----------------------------------------------------------

// A value of a desktop entry: backslashes and line breaks escaped.
std::string EntryValue(const std::string& text) {
  std::string value;
  for (char c : text) {
    if (c == '\\') {
      value += "\\\\";
    } else if (c == '\n') {
      value += "\\n";
    } else if (c == '\r') {
      value += "\\r";
    } else {
      value += c;
    }
  }
  return value;
}

// The OBJECTID key wins over the title. An empty result means the object has no id, and the plain
// title then names the file.
std::string ObjectIdOf(const std::string& title, const Settings& settings) {
  const std::string id = ValueOf(settings, "OBJECTID");
  if (!id.empty()) return id;
  // A title in angle brackets is an object id of its own.
  return !title.empty() && title.front() == '<' ? title : std::string();
}

// The temporary file lies in the same folder, so the rename stays within one file system and a
// reader finds either the old text or the new one whole. The process number in its name keeps two
// processes from writing to the same temporary.
bool WriteFileAtomically(const std::filesystem::path& file, const std::string& text, mode_t mode) {
  const std::filesystem::path temporary = file.string() + ".new" + std::to_string(getpid());
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out << text;
    out.close();
    // Buffered text may reach the disk only on closing, so a full disk can show up here and not at
    // the write.
    if (!out) {
      std::filesystem::remove(temporary);
      return false;
    }
  }
  // The mode is set before the rename, so that the file does not appear under its final name
  // without its execute bits.
  chmod(temporary.c_str(), mode);
  std::error_code error;
  std::filesystem::rename(temporary, file, error);
  if (error) std::filesystem::remove(temporary, error);
  ForgetFolderOf(file);
  return !error;
}

// An empty string stands for a path that cannot be resolved; the launcher code tests for that.
std::string HostPathOf(const std::string& os2Path) {
  std::filesystem::path host;
  return ResolvePath(os2Path, &host) == 0 ? host.string() : std::string();
}

// The program file of EXENAME: as the process layer finds it ("NAME.EXE" is "name"), or
// where it would be when it is not there yet.
std::string ProgramFileOf(const std::string& exeName) {
  std::string host;
  if (os2::FindProgram(exeName, &host) == 0) return host;
  // "QUINCE.EXE" becomes "QUINCE" before it is resolved. The size test leaves a name that is
  // nothing but ".EXE" as it is.
  std::string bare = exeName;
  if (bare.size() > 4 && Upper(bare.substr(bare.size() - 4)) == ".EXE") bare.erase(bare.size() - 4);
  return HostPathOf(bare);
}

// A key's value in a desktop entry file (empty when it has none).
std::string EntryKeyOf(const std::filesystem::path& file, const std::string& key) {
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    // The first line that starts with the key and "=" counts, whatever group it stands in. The
    // value comes back with its escapes.
    if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
  }
  return {};
}

// ---- Launchers -----------------------------------------------------------------------

bool WriteLauncher(const DesktopObject& object) {
  const std::string exeName = ValueOf(object.settings, "EXENAME");
  if (exeName.empty()) return false;
  const std::string program = ProgramFileOf(exeName);
  if (program.empty()) return false;
  std::string exec = DesktopExecArgument(program);
  for (const std::string& word : os2::SplitArguments(ValueOf(object.settings, "PARAMETERS"))) {
    exec += " " + DesktopExecArgument(word);
  }
  const std::string startup = ValueOf(object.settings, "STARTUPDIR");
  // The kept path serves only when STARTUPDIR is absent or empty. One that is given but cannot be
  // resolved yields an empty path, and the Path line is left out.
  const std::string path = !startup.empty() ? EntryValue(HostPathOf(startup)) : object.keptPath;
  const std::string iconFile = ValueOf(object.settings, "ICONFILE");
  std::string icon = !iconFile.empty() ? EntryValue(HostPathOf(iconFile)) : object.keptIcon;
  if (icon.empty()) icon = kDefaultIcon;
  std::string text = "[Desktop Entry]\nType=Application\nVersion=1.0\n";
  text += "Name=" + EntryValue(object.title) + "\n";
  text += "Exec=" + exec + "\n";
  if (!path.empty()) text += "Path=" + path + "\n";
  text += "Icon=" + icon + "\n";
  text += "Terminal=false\n";
  const std::string id = ObjectIdOf(object.title, object.settings);
  if (!id.empty()) text += "X-Quince-ObjectId=" + EntryValue(id) + "\n";
  // Desktops start only launchers that may be executed.
  return WriteFileAtomically(object.file, text, 0755);
}

// ---- Shadows -------------------------------------------------------------------------

bool WriteShadow(const DesktopObject& object) {
  const std::string targetName = ValueOf(object.settings, "SHADOWID");
  if (targetName.empty()) return false;
  std::filesystem::path target;
  std::error_code error;
  if (ResolvePath(targetName, &target) != 0 || !std::filesystem::exists(target, error)) return false;
  const std::filesystem::path temporary = object.file.string() + ".new" + std::to_string(getpid());
  // Making a link fails when the name is taken, so a leftover temporary of the same name goes
  // first.
  std::filesystem::remove(temporary, error);
  std::filesystem::create_symlink(target, temporary, error);
  if (error) return false;
  // The rename replaces an existing link itself and does not touch what that link points to.
  std::filesystem::rename(temporary, object.file, error);
  if (error) std::filesystem::remove(temporary, error);
  ForgetFolderOf(object.file);
  return !error;
}

// Anything but a program is written as a shadow; WinCreateObject has turned other classes away
// before this.
bool WriteObject(const DesktopObject& object) {
  return object.className == kProgramClass ? WriteLauncher(object) : WriteShadow(object);
}

}  // namespace

// Asked afresh on each call, so a changed environment takes effect at once, at the price of
// running a program when QUINCE_DESKTOP is unset or empty. Without HOME the last resort is
// /Desktop.
std::filesystem::path DesktopDirectory() {
  if (const char* chosen = std::getenv("QUINCE_DESKTOP"); chosen != nullptr && chosen[0] != '\0') {
    return chosen;
  }
  if (const std::optional<std::string> folder = FirstLineOf({"xdg-user-dir", "DESKTOP"})) return *folder;
  const char* home = std::getenv("HOME");
  return std::filesystem::path(home != nullptr ? home : "/") / "Desktop";
}

// "<QUINCE/MAIN>" gives "QUINCE_MAIN", and "<../x>" first becomes ".._x" and then "_x". The result
// may be empty, as for "<..>", and the caller has to refuse that.
std::string ObjectFileName(const std::string& objectId) {
  std::string name = objectId;
  if (!name.empty() && name.front() == '<') name.erase(0, 1);
  if (!name.empty() && name.back() == '>') name.pop_back();
  for (char& c : name) {
    if (c == '/' || c == '\\' || c == ':' || static_cast<unsigned char>(c) < 0x20) c = '_';
  }
  // Not hidden, and never a way out of the folder.
  while (!name.empty() && name.front() == '.') name.erase(0, 1);
  return name;
}

std::string DesktopExecArgument(const std::string& argument) {
  // Any of these characters puts the whole argument in quotes, but only four of them also need a
  // backslash inside the quotes.
  static const char kReserved[] = " \t\n\"'\\><~|&;$*?#()`";
  std::string quoted;
  const bool needsQuotes = argument.empty() || argument.find_first_of(kReserved) != std::string::npos;
  if (needsQuotes) quoted += '"';
  for (char c : argument) {
    if (c == '%') {
      // A single "%" would begin a field code in an Exec line, so it is doubled, with or without
      // quotes.
      quoted += "%%";
      continue;
    }
    if (needsQuotes && (c == '"' || c == '`' || c == '$' || c == '\\')) quoted += '\\';
    quoted += c;
  }
  if (needsQuotes) quoted += '"';
  // The value is a string of the entry too: its backslashes are escaped once more.
  return EntryValue(quoted);
}

// Only the table is emptied: the files stay on the desktop, and the handle count runs on, so an
// old handle cannot come to mean a new object.
void ResetDesktopObjects() {
  std::lock_guard guard(Objects().lock);
  Objects().objects.clear();
}

}  // namespace quince

namespace os2 {

using namespace quince;

// ---- The platform's calls ------------------------------------------------------------

HOBJECT WinCreateObject(const char* className, const char* title, const char* setup, const char* location,
                        std::uint32_t flags) {
  if (className == nullptr || (std::strcmp(className, kProgramClass) != 0 && std::strcmp(className, kShadowClass) != 0)) {
    return 0;
  }
  const std::optional<std::filesystem::path> folder = FolderOfLocation(location != nullptr ? location : "");
  if (!folder) return 0;
  DesktopObject object;
  object.className = className;
  object.title = title != nullptr ? title : "";
  object.settings = ParseSetup(setup);
  const std::string id = ObjectIdOf(object.title, object.settings);
  std::string name = ObjectFileName(id.empty() ? object.title : id);
  if (name.empty()) return 0;
  if (object.className == kProgramClass) name += kLauncherSuffix;
  object.file = *folder / name;
  std::error_code error;
  // Looks at the link itself, so a shadow whose target is gone still counts as existing.
  const bool exists = std::filesystem::exists(std::filesystem::symlink_status(object.file, error));
  if (exists && flags == CO_FAILIFEXISTS) return 0;
  // Only an update carries over the old Path and Icon, and they must be read before the file is
  // replaced. Replacing starts afresh from the setup string.
  if (exists && flags == CO_UPDATEIFEXISTS && object.className == kProgramClass) {
    object.keptPath = EntryKeyOf(object.file, "Path");
    object.keptIcon = EntryKeyOf(object.file, "Icon");
  }
  if (!WriteObject(object)) return 0;
  ObjectTable& table = Objects();
  std::lock_guard guard(table.lock);
  // Making the same object again gives a second handle for the same file; the earlier handle keeps
  // its own settings.
  const HOBJECT handle = table.next++;
  table.objects.emplace(handle, std::move(object));
  return handle;
}

bool WinSetObjectData(HOBJECT handle, const char* setup) {
  ObjectTable& table = Objects();
  std::lock_guard guard(table.lock);
  auto found = table.objects.find(handle);
  if (found == table.objects.end()) return false;
  // Works on a copy, so a write reported as failed leaves the held settings unchanged. The lock is
  // held during the write, which keeps changes from two threads in order.
  DesktopObject changed = found->second;
  for (const auto& [key, value] : ParseSetup(setup)) Put(&changed.settings, key, value);
  if (!WriteObject(changed)) return false;
  found->second = std::move(changed);
  return true;
}

}  // namespace os2
