// Reading and writing the binary profile format.
#include "platform/profile_format.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

namespace quince {
namespace {

// Shows file offsets in the reasons given for a refused profile. Digits are put in front from the
// lowest up, so 26 gives "a", then "1a"; the loop runs at least once, so 0 gives "0x0".
std::string Hex(std::uint64_t value) {
  static const char kDigits[] = "0123456789abcdef";
  std::string text;
  do {
    text.insert(text.begin(), kDigits[value % 16]);
    value /= 16;
  } while (value != 0);
  return "0x" + text;
}

// The reader's view of the file: every access is checked against its end.
class IniReader {
 public:
  explicit IniReader(std::string_view bytes) : bytes_(bytes) {}

  // Subtracts instead of adding, so no sum can wrap. In a 100-byte file, offset 96 with length 8
  // fails because only 4 bytes remain; the first test keeps the subtraction from going below zero.
  bool Fits(std::uint64_t offset, std::uint64_t length) const {
    return offset <= bytes_.size() && length <= bytes_.size() - offset;
  }

  template <typename Record>
  bool ReadRecord(std::uint32_t offset, Record* record) const {
    // Records never overlap the header: offset 0 means "none" and the header is there.
    if (offset < sizeof(IniHeader) || !Fits(offset, sizeof(Record))) return false;
    // Copied out because an offset in the file need not be aligned for the record type.
    std::memcpy(record, bytes_.data() + offset, sizeof(Record));
    return true;
  }

  // A name of `length` bytes with its terminating zero at the end. The text stops at the
  // first zero, as every reader of the platform takes it.
  bool ReadName(std::uint32_t offset, std::uint16_t length, std::string* name, std::string* why,
                const std::string& what) const {
    // The length counts the terminating zero, so even an empty name has length 1. The last-byte
    // test below also relies on this.
    if (length == 0) {
      *why = what + " name at " + Hex(offset) + " has no length";
      return false;
    }
    if (offset < sizeof(IniHeader) || !Fits(offset, length)) {
      *why = what + " name at " + Hex(offset) + " lies outside the file";
      return false;
    }
    if (bytes_[offset + length - 1] != '\0') {
      *why = what + " name at " + Hex(offset) + " is not terminated";
      return false;
    }
    // Leaves out the final zero, then cuts at an earlier one: four bytes holding "ab" and two
    // zeros give "ab".
    const std::string_view text = bytes_.substr(offset, length - 1);
    *name = std::string(text.substr(0, std::min(text.size(), text.find('\0'))));
    return true;
  }

  bool ReadValue(std::uint32_t offset, std::uint16_t length, std::string* value) const {
    // An empty value has no bytes to point at, so its offset is not looked at; SerializeProfile
    // writes 0 there.
    if (length == 0) {
      value->clear();
      return true;
    }
    if (offset < sizeof(IniHeader) || !Fits(offset, length)) return false;
    // Values are plain bytes: zeros inside are kept and no terminator is asked for, unlike names.
    value->assign(bytes_.data() + offset, length);
    return true;
  }

 private:
  // Only a view, so the bytes must outlive the reader; names and values are copied out of it.
  std::string_view bytes_;
};

// Every byte of a valid profile belongs to one name or value. Counting them keeps a file
// whose records all point at one large value from growing into gigabytes in memory.
bool TakeData(std::uint64_t length, std::uint64_t* budget, std::string* why) {
  // Compared before subtracting, so the unsigned budget cannot wrap. With 50 bytes left, a value
  // of 60 is refused and one of 50 brings the budget to 0.
  if (length > *budget) {
    *why = "names and values share bytes of the file";
    return false;
  }
  *budget -= length;
  return true;
}

bool ParseKeys(const IniReader& reader, std::uint32_t offset, ProfileApplication* application,
               std::unordered_set<std::uint32_t>* visited, std::uint64_t* budget,
               std::string* why) {
  while (offset != 0) {
    // The set is shared with the application chain and all other key chains, so a record reached
    // twice by any route is refused. That also bounds the work by the number of distinct offsets.
    if (!visited->insert(offset).second) {
      *why = "loop in the key chain of \"" + application->name + "\" at " + Hex(offset);
      return false;
    }
    IniKey record{};
    if (!reader.ReadRecord(offset, &record)) {
      *why = "key record at " + Hex(offset) + " lies outside the file";
      return false;
    }
    // The format stores each length twice; if they differ there is no telling which is right, so
    // the file is refused.
    if (record.nameLength != record.nameLength2 || record.valueLength != record.valueLength2) {
      *why = "key record at " + Hex(offset) + " has two different lengths";
      return false;
    }
    ProfileKey key;
    if (!reader.ReadName(record.nameOffset, record.nameLength, &key.name, why, "key")) return false;
    if (!reader.ReadValue(record.valueOffset, record.valueLength, &key.value)) {
      *why = "value of key \"" + key.name + "\" at " + Hex(record.valueOffset) +
             " lies outside the file";
      return false;
    }
    // Widened to 64 bits before adding. The name counts with its full stored length, including
    // whatever follows an early zero.
    if (!TakeData(std::uint64_t{record.nameLength} + record.valueLength, budget, why)) return false;
    application->keys.push_back(std::move(key));
    offset = record.next;
  }
  return true;
}

// Does no check of its own: the caller must have sized the bytes to hold the record at this
// offset.
void Put(std::string* bytes, std::size_t offset, const void* record, std::size_t size) {
  std::memcpy(bytes->data() + offset, record, size);
}

}  // namespace

// Follows the application chain from the header and, for each application, its key chain through
// ParseKeys, checking each offset before use. The output is cleared first and filled only when the
// whole file has passed, so a failure leaves it empty and not half read.
bool ParseProfile(std::string_view bytes, Profile* profile, std::string* why) {
  profile->applications.clear();
  Profile result;
  IniHeader header{};
  if (bytes.size() < sizeof header) {
    *why = "not a profile (" + std::to_string(bytes.size()) + " bytes, shorter than its header)";
    return false;
  }
  std::memcpy(&header, bytes.data(), sizeof header);
  if (header.signature != kIniSignature) {
    *why = "not a profile (no profile signature)";
    return false;
  }
  // Extra bytes after the stated length are accepted. The checks below go by the real size, which
  // is what can be read.
  if (header.fileLength > bytes.size()) {
    *why = "truncated: the header gives " + std::to_string(header.fileLength) +
           " bytes, the file has " + std::to_string(bytes.size());
    return false;
  }
  const IniReader reader(bytes);
  std::unordered_set<std::uint32_t> visited;
  // TakeData charges names and values to this one budget for the whole file. Records are not
  // charged, so it is an upper limit and not an exact account.
  std::uint64_t budget = bytes.size() - sizeof header;
  std::uint32_t offset = header.firstApplication;
  // Offset 0 ends the chain, so a header with 0 here is a valid profile without applications.
  while (offset != 0) {
    if (!visited.insert(offset).second) {
      *why = "loop in the application chain at " + Hex(offset);
      return false;
    }
    IniApplication record{};
    if (!reader.ReadRecord(offset, &record)) {
      *why = "application record at " + Hex(offset) + " lies outside the file";
      return false;
    }
    if (record.nameLength != record.nameLength2) {
      *why = "application record at " + Hex(offset) + " has two different name lengths";
      return false;
    }
    ProfileApplication application;
    if (!reader.ReadName(record.nameOffset, record.nameLength, &application.name, why,
                         "application"))
      return false;
    if (!TakeData(record.nameLength, &budget, why)) return false;
    // A first key of 0 gives an application without keys, which is accepted.
    if (!ParseKeys(reader, record.firstKey, &application, &visited, &budget, why)) return false;
    result.applications.push_back(std::move(application));
    offset = record.next;
  }
  *profile = std::move(result);
  return true;
}

bool SerializeProfile(const Profile& profile, std::string* bytes, std::string* why) {
  // First the size, so that nothing is written for a profile the format cannot hold.
  std::uint64_t total = sizeof(IniHeader);
  for (const ProfileApplication& application : profile.applications) {
    // A zero inside a name would make the reader cut it short, so the name would come back
    // changed.
    if (application.name.size() > kMaxIniName || application.name.find('\0') != std::string::npos) {
      *why = "application name too long or not text";
      return false;
    }
    // The sizes added here must match what the writing loop uses up byte for byte, or it would run
    // past the buffer or leave a gap. The extra 1 is the name's zero.
    total += sizeof(IniApplication) + application.name.size() + 1;
    for (const ProfileKey& key : application.keys) {
      if (key.name.size() > kMaxIniName || key.name.find('\0') != std::string::npos) {
        *why = "key name too long or not text";
        return false;
      }
      if (key.value.size() > kMaxIniValue) {
        *why = "value of \"" + key.name + "\" longer than 65535 bytes";
        return false;
      }
      total += sizeof(IniKey) + key.name.size() + 1 + key.value.size();
    }
  }
  // Offsets in the format have 32 bits. Past this test the running offset below cannot wrap, as it
  // never exceeds the total.
  if (total > UINT32_MAX) {
    *why = "profile larger than 4 GiB";
    return false;
  }

  // Filling with zeros also supplies the terminators, since the loops below copy only the text of
  // each name.
  bytes->assign(static_cast<std::size_t>(total), '\0');
  const IniHeader header{
      kIniSignature,
      profile.applications.empty() ? 0u : static_cast<std::uint32_t>(sizeof(IniHeader)),
      static_cast<std::uint32_t>(total), 0, 0};
  Put(bytes, 0, &header, sizeof header);
  // The next free byte. Each application is laid out as record, name, then its keys, each as
  // record, name and value, in the order of the vectors, so reading and writing back keeps the
  // order.
  std::uint32_t at = sizeof(IniHeader);
  for (std::size_t a = 0; a < profile.applications.size(); ++a) {
    const ProfileApplication& application = profile.applications[a];
    const std::uint32_t record = at;
    // Counts the zero, so kMaxIniName must leave room for one more in 16 bits.
    const auto nameLength = static_cast<std::uint16_t>(application.name.size() + 1);
    // The space is skipped now and the record written after the keys, because only then is the
    // offset of the next application known.
    at += sizeof(IniApplication);
    const std::uint32_t nameOffset = at;
    std::memcpy(bytes->data() + at, application.name.data(), application.name.size());
    at += nameLength;
    // The first key record follows the name directly; 0 says that there is none.
    const std::uint32_t firstKey = application.keys.empty() ? 0 : at;
    for (std::size_t k = 0; k < application.keys.size(); ++k) {
      const ProfileKey& key = application.keys[k];
      const std::uint32_t keyRecord = at;
      const auto keyNameLength = static_cast<std::uint16_t>(key.name.size() + 1);
      const auto valueLength = static_cast<std::uint16_t>(key.value.size());
      const std::uint32_t keyName = keyRecord + sizeof(IniKey);
      const std::uint32_t value = keyName + keyNameLength;
      // Moved past the value before the record is filled in, so it already gives the next key's
      // place. With a 2-letter name and a 5-byte value, that is 3 + 5 bytes after the end of this
      // record.
      at = value + valueLength;
      // The last key gets 0, which ends the chain for ParseKeys.
      const IniKey entry{k + 1 < application.keys.size() ? at : 0u,
                         0,
                         keyNameLength,
                         keyNameLength,
                         keyName,
                         valueLength,
                         valueLength,
                         valueLength == 0 ? 0u : value};
      Put(bytes, keyRecord, &entry, sizeof entry);
      std::memcpy(bytes->data() + keyName, key.name.data(), key.name.size());
      if (valueLength != 0) std::memcpy(bytes->data() + value, key.value.data(), valueLength);
    }
    // By now the offset stands after the last key, which is where the next application begins; the
    // last application gets 0.
    const IniApplication entry{a + 1 < profile.applications.size() ? at : 0u,
                               firstKey,
                               0,
                               nameLength,
                               nameLength,
                               nameOffset};
    Put(bytes, record, &entry, sizeof entry);
  }
  return true;
}

// Gives the first match; a file that repeats a name keeps its later entries, but lookups do not
// reach them.
const ProfileApplication* FindApplication(const Profile& profile, std::string_view name) {
  for (const ProfileApplication& application : profile.applications)
    if (application.name == name) return &application;
  return nullptr;
}

// The pointer leads into the vector, so it holds only until applications are added or removed.
ProfileApplication* FindApplication(Profile& profile, std::string_view name) {
  for (ProfileApplication& application : profile.applications)
    if (application.name == name) return &application;
  return nullptr;
}

const ProfileKey* FindKey(const ProfileApplication& application, std::string_view name) {
  for (const ProfileKey& key : application.keys)
    if (key.name == name) return &key;
  return nullptr;
}

ProfileKey* FindKey(ProfileApplication& application, std::string_view name) {
  for (ProfileKey& key : application.keys)
    if (key.name == name) return &key;
  return nullptr;
}

void SetProfileValue(Profile* profile, std::string_view application, std::string_view key,
                     std::string_view value) {
  ProfileApplication* found = FindApplication(*profile, application);
  if (found == nullptr) {
    profile->applications.push_back(ProfileApplication{std::string(application), {}});
    // Taken after the insertion, which may have moved the vector's elements.
    found = &profile->applications.back();
  }
  // An existing key keeps its place in the order and only its value changes; new keys go to the
  // end.
  if (ProfileKey* existing = FindKey(*found, key)) {
    existing->value = std::string(value);
    return;
  }
  found->keys.push_back(ProfileKey{std::string(key), std::string(value)});
}

bool DeleteProfileKey(Profile* profile, std::string_view application, std::string_view key) {
  ProfileApplication* found = FindApplication(*profile, application);
  if (found == nullptr) return false;
  auto position = std::find_if(found->keys.begin(), found->keys.end(),
                               [key](const ProfileKey& k) { return k.name == key; });
  if (position == found->keys.end()) return false;
  // Found may not be used once its application is deleted below, as later elements move into its
  // place.
  found->keys.erase(position);
  // The platform keeps no application without keys.
  if (found->keys.empty()) DeleteProfileApplication(profile, application);
  return true;
}

// The keys go with the application that owns them. Only the first of that name is removed, the
// same one that FindApplication gives.
bool DeleteProfileApplication(Profile* profile, std::string_view application) {
  auto& applications = profile->applications;
  auto position =
      std::find_if(applications.begin(), applications.end(),
                   [application](const ProfileApplication& a) { return a.name == application; });
  if (position == applications.end()) return false;
  applications.erase(position);
  return true;
}

}  // namespace quince
