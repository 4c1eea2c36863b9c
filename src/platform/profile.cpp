// Profile handles over profile files, with a cache that a change on disk invalidates.
#include "platform/profile.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/drive_map.h"
#include "platform/os2_codes.h"
#include "platform/path_resolve.h"
#include "platform/profile_file.h"
#include "platform/profile_format.h"

namespace quince {
namespace {

namespace fs = std::filesystem;

// What a file was when it was last read, to tell whether it changed since.
struct FileIdentity {
  // Device and inode tell files apart, so a profile replaced by a rename is noticed even if size
  // and time happen to agree.
  dev_t device = 0;
  ino_t inode = 0;
  // No file has this size, so an identity that was never filled in equals none that stat gives.
  off_t size = -1;
  std::int64_t modified = 0;  // nanoseconds
  bool operator==(const FileIdentity&) const = default;
};

// A missing file may still be created by a write, while an invalid one is refused by opens,
// queries and writes alike.
enum class ProfileState { kMissing, kValid, kInvalid };

struct CachedProfile {
  FileIdentity identity;
  ProfileState state = ProfileState::kMissing;
  Profile profile;
};

struct ProfileTable {
  std::mutex lock;
  // Holds only handles given out by PrfOpenProfile; HostOf resolves the two predefined ones
  // without it.
  std::map<os2::HINI, fs::path> open;
  // Keyed by host path, so handles on the same path share one parsed copy, which outlives the
  // closing of a handle.
  std::map<std::string, CachedProfile> cache;
  // Starts above 0, the null handle, and away from the negative predefined handles.
  // ResetProfileHandles leaves it alone, so a handle from before a reset does not come to name
  // another file.
  os2::HINI nextHandle = 1;
};

// Never destroyed: exit-list routines that write a profile may run after static objects
// are gone.
ProfileTable& Table() {
  static ProfileTable* table = new ProfileTable;
  return *table;
}

// Uses stat, which follows links, so the identity is that of the file a link leads to.
bool Identify(const fs::path& host, FileIdentity* identity) {
  struct stat info {};
  if (stat(host.c_str(), &info) != 0) return false;
  identity->device = info.st_dev;
  identity->inode = info.st_ino;
  identity->size = info.st_size;
  // Joins both parts into one number: 2 seconds and 5 nanoseconds give 2000000005.
  identity->modified =
      static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
  return true;
}

// The profile of a file as it is now. Called with the table's lock held.
CachedProfile& Load(ProfileTable& table, const fs::path& host) {
  // Makes an empty entry for a new path. References into a std::map survive later insertions, so
  // callers may use the result until they release the lock.
  CachedProfile& cached = table.cache[host.string()];
  FileIdentity now;
  if (!Identify(host, &now)) {
    // Drops what was cached when the file has gone, so a later write starts from an empty profile
    // and does not bring old keys back.
    cached = CachedProfile{};
    return cached;
  }
  // Invalid files count as hits too, which saves parsing a bad file again until it changes.
  if (cached.state != ProfileState::kMissing && cached.identity == now) return cached;
  std::string why;
  // The identity was taken before the read. If the file changes during the read, the next stat
  // differs from it and the file is read again; taken afterwards, it could vouch for old content.
  cached.identity = now;
  cached.state = ReadProfileFile(host, &cached.profile, &why) == os2::NO_ERROR
                     ? ProfileState::kValid
                     : ProfileState::kInvalid;
  return cached;
}

// The host file of a handle, or nothing. Called with the table's lock held.
bool HostOf(ProfileTable& table, os2::HINI handle, fs::path* host) {
  if (handle == os2::HINI_USERPROFILE) {
    *host = UserProfilePath();
    return true;
  }
  if (handle == os2::HINI_SYSTEMPROFILE) {
    *host = SystemProfilePath();
    return true;
  }
  auto found = table.open.find(handle);
  if (found == table.open.end()) return false;
  *host = found->second;
  return true;
}

// The stored value of a key, if the profile is valid and holds it.
bool FindValue(os2::HINI handle, const char* application, const char* key, std::string* value) {
  if (application == nullptr || key == nullptr) return false;
  ProfileTable& table = Table();
  // Held until return, because the pointers below lead into the cached profile, which another
  // thread's Load could replace. The value is copied out before the lock goes.
  std::lock_guard<std::mutex> guard(table.lock);
  fs::path host;
  if (!HostOf(table, handle, &host)) return false;
  const CachedProfile& cached = Load(table, host);
  // A missing and an invalid profile both look to the caller like a key that is not there.
  if (cached.state != ProfileState::kValid) return false;
  const ProfileApplication* found = FindApplication(cached.profile, application);
  if (found == nullptr) return false;
  const ProfileKey* entry = FindKey(*found, key);
  if (entry == nullptr) return false;
  *value = entry->value;
  return true;
}

enum class Change { kSet, kDeleteKey, kDeleteApplication };

// Reads the file afresh, changes it and writes it back whole.
bool ChangeProfile(os2::HINI handle, const char* application, const char* key,
                   std::string_view value, Change change) {
  if (application == nullptr) return false;
  ProfileTable& table = Table();
  std::lock_guard<std::mutex> guard(table.lock);
  fs::path host;
  if (!HostOf(table, handle, &host)) return false;
  CachedProfile& cached = Load(table, host);
  if (cached.state == ProfileState::kInvalid) return false;  // never overwrite what we cannot read
  // The change is made on a copy, so a refused change or a failed write leaves the cache matching
  // the file.
  Profile changed = cached.profile;
  switch (change) {
    case Change::kSet:
      // For strings the terminating zero counts towards the value limit, since
      // PrfWriteProfileString passes it as part of the value.
      if (value.size() > kMaxIniValue || std::strlen(application) > kMaxIniName ||
          std::strlen(key) > kMaxIniName)
        return false;
      SetProfileValue(&changed, application, key, value);
      break;
    case Change::kDeleteKey:
      // With nothing to delete the call fails here, before the file is rewritten.
      if (!DeleteProfileKey(&changed, application, key)) return false;
      break;
    case Change::kDeleteApplication:
      if (!DeleteProfileApplication(&changed, application)) return false;
      break;
  }
  // Only the predefined profiles get their directory made; PrfOpenProfile insists on an existing
  // one. An error here can be ignored because the write below fails if the directory is still
  // missing.
  if (handle == os2::HINI_USERPROFILE || handle == os2::HINI_SYSTEMPROFILE) {
    std::error_code ignored;
    fs::create_directories(host.parent_path(), ignored);
  }
  std::string why;
  if (WriteProfileFile(host, changed, &why) != os2::NO_ERROR) return false;
  cached.profile = std::move(changed);
  cached.state = ProfileState::kValid;
  // The write put a new file in place, so its identity is taken again; with the old one the next
  // call would parse the file needlessly. If stat fails, kMissing makes the next Load start over.
  if (!Identify(host, &cached.identity)) cached.state = ProfileState::kMissing;
  return true;
}

}  // namespace

fs::path UserProfilePath() { return QuinceHome() / "OS2.INI"; }
fs::path SystemProfilePath() { return QuinceHome() / "OS2SYS.INI"; }

fs::path ProfileHostPath(os2::HINI profile) {
  ProfileTable& table = Table();
  std::lock_guard<std::mutex> guard(table.lock);
  fs::path host;
  // An unknown handle leaves the path untouched and so empty, which is the answer for it.
  HostOf(table, profile, &host);
  return host;
}

void ResetProfileHandles() {
  ProfileTable& table = Table();
  std::lock_guard<std::mutex> guard(table.lock);
  table.open.clear();
  table.cache.clear();
}

}  // namespace quince

namespace os2 {

HINI PrfOpenProfile(HAB, const char* fileName) {
  using namespace quince;
  if (fileName == nullptr || *fileName == '\0') return NULLHANDLE_HINI;
  fs::path host;
  if (ResolvePath(fileName, &host) != NO_ERROR) return NULLHANDLE_HINI;
  ProfileTable& table = Table();
  std::lock_guard<std::mutex> guard(table.lock);
  const CachedProfile& cached = Load(table, host);
  if (cached.state == ProfileState::kInvalid) return NULLHANDLE_HINI;
  // Opening creates nothing. A missing file is accepted as long as its directory exists, so that
  // the first write can make it.
  if (cached.state == ProfileState::kMissing) {
    struct stat info {};
    if (stat(host.parent_path().c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
      return NULLHANDLE_HINI;
  }
  // Each open gets its own handle, even for the same file, so closing one leaves the others
  // usable.
  const HINI handle = table.nextHandle++;
  table.open[handle] = host;
  return handle;
}

bool PrfCloseProfile(HINI profile) {
  quince::ProfileTable& table = quince::Table();
  std::lock_guard<std::mutex> guard(table.lock);
  // The predefined handles are not in this map, so closing one returns false and has no effect.
  return table.open.erase(profile) == 1;
}

std::uint32_t PrfQueryProfileString(HINI profile, const char* application, const char* key,
                                    const char* defaultText, char* buffer, std::uint32_t size) {
  if (buffer == nullptr || size == 0) return 0;
  std::string value;
  if (!quince::FindValue(profile, application, key, &value))
    value = defaultText != nullptr ? defaultText : "";
  // A stored string ends at its zero; values written without one end with the data.
  value = value.substr(0, std::min(value.size(), value.find('\0')));
  // Leaves room for the zero: "hello" with a size of 4 copies "hel" and returns 4. The size check
  // at the top keeps size - 1 from wrapping.
  const std::size_t copied = std::min<std::size_t>(value.size(), size - 1);
  std::memcpy(buffer, value.data(), copied);
  buffer[copied] = '\0';
  return static_cast<std::uint32_t>(copied + 1);
}

bool PrfWriteProfileString(HINI profile, const char* application, const char* key,
                           const char* text) {
  using quince::Change;
  // The null key is tested first, so a call with both key and text null deletes the whole
  // application.
  if (key == nullptr)
    return quince::ChangeProfile(profile, application, key, {}, Change::kDeleteApplication);
  if (text == nullptr)
    return quince::ChangeProfile(profile, application, key, {}, Change::kDeleteKey);
  // The added byte stores the terminating zero: "abc" is kept as 4 bytes, and PrfQueryProfileSize
  // reports 4.
  return quince::ChangeProfile(profile, application, key,
                               std::string_view(text, std::strlen(text) + 1), Change::kSet);
}

bool PrfQueryProfileSize(HINI profile, const char* application, const char* key,
                         std::uint32_t* size) {
  std::string value;
  if (!quince::FindValue(profile, application, key, &value)) return false;
  *size = static_cast<std::uint32_t>(value.size());
  return true;
}

bool PrfQueryProfileData(HINI profile, const char* application, const char* key, void* buffer,
                         std::uint32_t* size) {
  std::string value;
  if (!quince::FindValue(profile, application, key, &value)) return false;
  const std::size_t copied = std::min<std::size_t>(value.size(), *size);
  // With nothing to copy the buffer is not touched, so it may be null when the size is 0.
  if (copied != 0) std::memcpy(buffer, value.data(), copied);
  *size = static_cast<std::uint32_t>(copied);
  // A 10-byte value and a 4-byte buffer give 4 bytes, a size of 4 and false.
  return copied == value.size();
}

bool PrfWriteProfileData(HINI profile, const char* application, const char* key, const void* data,
                         std::uint32_t size) {
  using quince::Change;
  if (key == nullptr)
    return quince::ChangeProfile(profile, application, key, {}, Change::kDeleteApplication);
  if (data == nullptr)
    return quince::ChangeProfile(profile, application, key, {}, Change::kDeleteKey);
  // A size of 0 with non-null data stores an empty value; only null data deletes the key.
  return quince::ChangeProfile(profile, application, key,
                               std::string_view(static_cast<const char*>(data), size),
                               Change::kSet);
}

}  // namespace os2
