// Resolution of OS/2 paths against the drive map, one component at a time, and what the
// resolver keeps of the folders it looked into.
//
// Divisions: the components of a path; the folders kept; resolving.
#include "platform/path_resolve.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/drive_map.h"
#include "platform/os2_codes.h"

namespace quince {
namespace {

namespace fs = std::filesystem;

// ---- The components of a path -------------------------------------------------------------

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

// ---- The folders kept ---------------------------------------------------------------------
//
// A program resolves the same few folders again and again (its own folder for every
// profile, the log folder, the HTML folder), and a name that is not there in its exact case
// costs a reading of the whole folder. So each folder is read at most once per process and
// what was read is kept: every name in it once it was read, or until then the names found
// there exactly. The process's own changes through the platform drop what was kept of the
// folders they touch (ForgetFolderOf). A reading is trusted again only while the folder's
// modification time is the one it had when it was read, so that a name another program
// made since is found too: that costs a look at the folder, not a reading of it. File times
// move in coarse steps, so a change within the same step as the reading would leave the
// time as it was: a reading made while the folder's time is recent is not kept.
// A name found exactly is kept without such a look: had it gone since, the path would be
// the same one a missing name gives.
// The total of names kept is bounded, so that a long-running program that looks into many
// large folders does not grow without end: past the bound everything kept is dropped.

struct KeptFolder {
  bool read = false;               // `names` holds every entry of the folder
  struct timespec changed {};      // the folder's modification time when it was read
  std::vector<std::string> names;  // sorted in byte order
};

constexpr std::time_t kSettledSeconds = 2;

constexpr std::size_t kMaxNamesKept = 1 << 16;

struct ResolverState {
  std::mutex lock;
  std::map<std::string, KeptFolder, std::less<>> folders;  // by host path
  std::size_t namesKept = 0;
};

ResolverState& Resolver() {
  // Never destroyed: exit-list routines resolve paths after static objects are gone.
  static ResolverState* state = new ResolverState;
  return *state;
}

void DropAllKept(ResolverState& state) {
  state.folders.clear();
  state.namesKept = 0;
}

bool HasName(const KeptFolder& folder, std::string_view name) {
  return std::binary_search(folder.names.begin(), folder.names.end(), name);
}

void AddKnownName(ResolverState& state, KeptFolder* folder, std::string_view name) {
  auto at = std::lower_bound(folder->names.begin(), folder->names.end(), name);
  if (at != folder->names.end() && *at == name) return;
  folder->names.emplace(at, name);
  ++state.namesKept;
}

// The modification time of a host folder, or nothing when it cannot be looked at.
bool FolderChangeTime(const std::string& directory, struct timespec* changed) {
  struct stat info {};
  if (stat(directory.c_str(), &info) != 0) return false;
  *changed = info.st_mtim;
  return true;
}

bool SameTime(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// Whether a reading of a folder whose time is `changed` may be kept.
bool Settled(const struct timespec& changed) {
  return changed.tv_sec + kSettledSeconds < std::time(nullptr);
}

// Reads every name of a host folder, sorted, and the folder's time before the reading.
// False when it cannot be read.
bool ReadFolderNames(const std::string& directory, std::vector<std::string>* names,
                     struct timespec* changed) {
  if (!FolderChangeTime(directory, changed)) return false;
  DIR* dir = opendir(directory.c_str());
  if (dir == nullptr) return false;
  names->clear();
  while (const dirent* entry = readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    names->emplace_back(name);
  }
  closedir(dir);
  std::sort(names->begin(), names->end());
  return true;
}

// Only folders named from the root are kept: a relative name (a relative QUINCE_HOME)
// names another folder once the working folder changes.
bool Kept(const std::string& key) { return !key.empty() && key[0] == '/'; }

// Keeps the whole reading of a folder, within the bound and when its time has settled.
// Called with the lock held.
void KeepReading(ResolverState& state, const std::string& key, std::vector<std::string>&& names,
                 const struct timespec& changed) {
  if (names.size() > kMaxNamesKept || !Settled(changed) || !Kept(key)) return;
  KeptFolder& folder = state.folders[key];
  state.namesKept -= folder.names.size();
  if (state.namesKept + names.size() > kMaxNamesKept) {
    DropAllKept(state);
    KeepReading(state, key, std::move(names), changed);
    return;
  }
  folder.read = true;
  folder.changed = changed;
  folder.names = std::move(names);
  state.namesKept += folder.names.size();
}

// Whether the kept reading of a folder still stands: its time is the one it was read at.
// Called without the lock.
bool ReadingStands(const std::string& key, const struct timespec& keptTime) {
  struct timespec now {};
  return FolderChangeTime(key, &now) && SameTime(now, keptTime);
}

// The entry of a name in a sorted list without regard to case: the first in byte order
// when the host holds several (it may, the platform may not), so that the choice never
// depends on the order the folder lists them.
const std::string* FindIgnoringCase(const std::vector<std::string>& names, std::string_view name) {
  for (const std::string& candidate : names)
    if (SameIgnoringCase(candidate, name)) return &candidate;
  return nullptr;
}

enum class Lookup { kFound, kMissing };

// A host folder's path and a name in it, with one separator between them.
std::string JoinName(std::string_view folder, std::string_view name) {
  std::string path;
  path.reserve(folder.size() + 1 + name.size());
  path += folder;
  if (path.empty() || path.back() != '/') path += '/';
  path += name;
  return path;
}

// The form of a host path the kept folders are known by: without trailing separators.
std::string FolderKey(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// The name of an entry of `directory` as it is on the host: `name` itself when it is there
// exactly, else the entry that matches it without regard to case.
Lookup LookUpName(const std::string& key, const std::string& name, std::string* found) {
  ResolverState& state = Resolver();
  bool keptReading = false;
  struct timespec keptTime {};
  {
    std::lock_guard<std::mutex> hold(state.lock);
    if (auto kept = state.folders.find(key); kept != state.folders.end()) {
      const KeptFolder& folder = kept->second;
      if (HasName(folder, name)) {
        *found = name;
        return Lookup::kFound;
      }
      keptReading = folder.read;
      keptTime = folder.changed;
    }
  }
  // The host is asked without the lock held: another thread may resolve meanwhile.
  if (keptReading && ReadingStands(key, keptTime)) {
    std::lock_guard<std::mutex> hold(state.lock);
    if (auto kept = state.folders.find(key); kept != state.folders.end() && kept->second.read) {
      const std::string* match = FindIgnoringCase(kept->second.names, name);
      if (match == nullptr) return Lookup::kMissing;
      *found = *match;
      return Lookup::kFound;
    }
  }
  struct stat info {};
  const std::string exact = JoinName(key, name);
  if (lstat(exact.c_str(), &info) == 0) {
    if (Kept(key)) {
      std::lock_guard<std::mutex> hold(state.lock);
      if (state.namesKept >= kMaxNamesKept) DropAllKept(state);
      AddKnownName(state, &state.folders[key], name);
    }
    *found = name;
    return Lookup::kFound;
  }
  std::vector<std::string> names;
  struct timespec changed {};
  if (!ReadFolderNames(key, &names, &changed)) return Lookup::kMissing;
  const std::string* match = FindIgnoringCase(names, name);
  if (match != nullptr) *found = *match;
  const Lookup result = match != nullptr ? Lookup::kFound : Lookup::kMissing;
  std::lock_guard<std::mutex> hold(state.lock);
  KeepReading(state, key, std::move(names), changed);
  return result;
}

}  // namespace

void ForgetFolderOf(const fs::path& host) {
  ResolverState& state = Resolver();
  const std::string entry = FolderKey(host.lexically_normal().string());
  const std::string parent = FolderKey(fs::path(entry).parent_path().string());
  std::lock_guard<std::mutex> hold(state.lock);
  auto forget = [&state](std::map<std::string, KeptFolder, std::less<>>::iterator at) {
    state.namesKept -= at->second.names.size();
    return state.folders.erase(at);
  };
  if (auto at = state.folders.find(parent); at != state.folders.end()) forget(at);
  // The entry may be a folder itself (renamed or removed): it and every folder below it.
  for (auto at = state.folders.lower_bound(entry); at != state.folders.end();) {
    const std::string& key = at->first;
    if (key.compare(0, entry.size(), entry) != 0) break;
    if (key.size() == entry.size() || key[entry.size()] == '/') {
      at = forget(at);
    } else {
      ++at;
    }
  }
}

char DriveLetterOfPath(std::string_view os2Path) {
  if (!os2Path.empty() && os2Path[0] == '/') return 'Z';
  if (os2Path.size() >= 2 && IsDriveLetter(os2Path[0]) && os2Path[1] == ':')
    return Upper(os2Path[0]);
  char drive = 'Z';
  std::string directory;
  CurrentDriveAndDirectory(&drive, &directory);
  return drive;
}

// ---- Resolving ----------------------------------------------------------------------------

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

  fs::path root;
  if (int rc = DriveRoot(drive, &root); rc != os2::NO_ERROR) return rc;

  // Built as text and made a path once: a path's every append splits it up again.
  std::string resolved = FolderKey(root.string());
  bool parentExists = true;
  std::string found;
  for (const std::string& name : parts) {
    if (parentExists && LookUpName(resolved, name, &found) == Lookup::kFound) {
      resolved = JoinName(resolved, found);
      continue;
    }
    parentExists = false;
    resolved = JoinName(resolved, name);
  }
  *host = std::move(resolved);
  return os2::NO_ERROR;
}

int ListFolder(std::string_view os2Path, std::vector<std::string>* names) {
  names->clear();
  fs::path folder;
  if (int rc = ResolvePath(os2Path, &folder); rc != os2::NO_ERROR) return rc;
  ResolverState& state = Resolver();
  const std::string key = FolderKey(folder.string());
  bool keptReading = false;
  struct timespec keptTime {};
  {
    std::lock_guard<std::mutex> hold(state.lock);
    if (auto kept = state.folders.find(key); kept != state.folders.end() && kept->second.read) {
      keptReading = true;
      keptTime = kept->second.changed;
    }
  }
  if (keptReading && ReadingStands(key, keptTime)) {
    std::lock_guard<std::mutex> hold(state.lock);
    if (auto kept = state.folders.find(key); kept != state.folders.end() && kept->second.read) {
      *names = kept->second.names;
      return os2::NO_ERROR;
    }
  }
  std::vector<std::string> read;
  struct timespec changed {};
  if (!ReadFolderNames(key, &read, &changed)) return os2::ERROR_PATH_NOT_FOUND;
  *names = read;
  std::lock_guard<std::mutex> hold(state.lock);
  KeepReading(state, key, std::move(read), changed);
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
