// The binary profile (INI) format: a header, a chain of application records, each with
// a chain of key records; names zero-terminated, values raw bytes; every number
// little-endian and every offset absolute. Reading checks every offset and length against
// the file and never follows a link twice, so a damaged or hostile file is refused, not
// read out of bounds. Writing packs the records in the order the platform itself uses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/endian.h"

namespace quince {

#pragma pack(push, 1)
struct IniHeader {
  std::uint32_t signature;         // 0xFFFFFFFF
  std::uint32_t firstApplication;  // offset, 0 for an empty profile
  std::uint32_t fileLength;
  std::uint32_t reserved1;
  std::uint32_t reserved2;  // some writers point it at free space; never relied on
};
struct IniApplication {
  std::uint32_t next;
  std::uint32_t firstKey;
  std::uint32_t reserved;
  std::uint16_t nameLength;  // with the terminating zero
  std::uint16_t nameLength2;
  std::uint32_t nameOffset;
};
struct IniKey {
  std::uint32_t next;
  std::uint32_t reserved;
  std::uint16_t nameLength;  // with the terminating zero
  std::uint16_t nameLength2;
  std::uint32_t nameOffset;
  std::uint16_t valueLength;
  std::uint16_t valueLength2;
  std::uint32_t valueOffset;
};
#pragma pack(pop)

static_assert(sizeof(IniHeader) == 20);
static_assert(offsetof(IniHeader, signature) == 0);
static_assert(offsetof(IniHeader, firstApplication) == 4);
static_assert(offsetof(IniHeader, fileLength) == 8);
static_assert(offsetof(IniHeader, reserved1) == 12);
static_assert(offsetof(IniHeader, reserved2) == 16);
static_assert(sizeof(IniApplication) == 20);
static_assert(offsetof(IniApplication, next) == 0);
static_assert(offsetof(IniApplication, firstKey) == 4);
static_assert(offsetof(IniApplication, reserved) == 8);
static_assert(offsetof(IniApplication, nameLength) == 12);
static_assert(offsetof(IniApplication, nameLength2) == 14);
static_assert(offsetof(IniApplication, nameOffset) == 16);
static_assert(sizeof(IniKey) == 24);
static_assert(offsetof(IniKey, next) == 0);
static_assert(offsetof(IniKey, reserved) == 4);
static_assert(offsetof(IniKey, nameLength) == 8);
static_assert(offsetof(IniKey, nameLength2) == 10);
static_assert(offsetof(IniKey, nameOffset) == 12);
static_assert(offsetof(IniKey, valueLength) == 16);
static_assert(offsetof(IniKey, valueLength2) == 18);
static_assert(offsetof(IniKey, valueOffset) == 20);

inline constexpr std::uint32_t kIniSignature = 0xFFFFFFFFu;
// The length fields are 16 bits wide; a name's length counts its terminating zero.
inline constexpr std::size_t kMaxIniValue = 0xFFFF;
inline constexpr std::size_t kMaxIniName = 0xFFFE;

struct ProfileKey {
  std::string name;   // without the terminating zero
  std::string value;  // the stored bytes exactly
};

struct ProfileApplication {
  std::string name;
  std::vector<ProfileKey> keys;
};

// A whole profile in the order of its file. Names are compared exactly (case counts).
struct Profile {
  std::vector<ProfileApplication> applications;
};

// Reads a profile file's bytes. False, with a one-line reason in `why`, when the bytes
// are not a valid profile.
bool ParseProfile(std::string_view bytes, Profile* profile, std::string* why);

// The bytes of a profile file. False when a name or value is too long for the format
// (or contains a zero byte in a name), or the file would pass 4 GiB.
bool SerializeProfile(const Profile& profile, std::string* bytes, std::string* why);

const ProfileApplication* FindApplication(const Profile& profile, std::string_view name);
ProfileApplication* FindApplication(Profile& profile, std::string_view name);
const ProfileKey* FindKey(const ProfileApplication& application, std::string_view name);
ProfileKey* FindKey(ProfileApplication& application, std::string_view name);

// Stores a value: a key keeps its place, a new one goes to the end of its application,
// a new application to the end of the profile.
void SetProfileValue(Profile* profile, std::string_view application, std::string_view key,
                     std::string_view value);

// Removes a key (and its application when that was the last key). False when absent.
bool DeleteProfileKey(Profile* profile, std::string_view application, std::string_view key);

// Removes an application with all its keys. False when absent.
bool DeleteProfileApplication(Profile* profile, std::string_view application);

}  // namespace quince
