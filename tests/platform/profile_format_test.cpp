// The binary profile format: reading, writing, refusing damaged files, and the real
// profiles of OS/2 systems.
#include "platform/profile_format.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "platform/os2_codes.h"
#include "platform/profile_file.h"
#include "support/test_support.h"

namespace quince {
namespace {

namespace fs = std::filesystem;
using testing::ReadFileBytes;
using testing::SharedTestData;

// Checks the parser, the serializer and the editing calls of the profile format, first on a
// hand-made 70-byte image and then on shared sample files. FromHex turns spaced hex text into that
// image, kOneKey; PutU16 and PutU32 then patch fields in copies of it, so a damaged case stays
// sound apart from the detail under test. SameProfile compares results by content and order. The
// RealProfiles tests get their files through SharedTestData and are skipped when it returns an
// empty path.
std::string FromHex(std::string_view hex) {
  std::string bytes;
  // Holds the first digit of a pair until the second arrives; -1 means none is waiting. In "4100"
  // the 4 waits, the 1 completes 4 * 16 + 1 = 0x41, and the two zeros make the next byte.
  int high = -1;
  for (char c : hex) {
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    // Hex text must be in lower case: an upper-case letter matches neither test, is skipped like a
    // blank and shifts the pairs after it.
    if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    if (digit < 0) continue;  // blanks between groups
    if (high < 0) {
      high = digit;
    } else {
      bytes.push_back(static_cast<char>(high * 16 + digit));
      high = -1;
    }
  }
  return bytes;
}

// Application "A" with key "K" = "v\0", laid out by hand: header, application record at
// 20 (its name at 40), key record at 42 (name at 66, value at 68); 70 bytes.
const std::string kOneKey = FromHex(
    "ffffffff 14000000 46000000 00000000 00000000"
    "00000000 2a000000 00000000 0200 0200 28000000"
    "4100"
    "00000000 00000000 0200 0200 42000000 0200 0200 44000000"
    "4b00 7600");

// Overwrites four bytes in the machine's own byte order, which matches the file's little-endian
// fields on a little-endian host: 70 becomes 46 00 00 00. The string does not grow, so offset + 4
// must not pass its end.
void PutU32(std::string* bytes, std::size_t offset, std::uint32_t value) {
  std::memcpy(bytes->data() + offset, &value, 4);
}
void PutU16(std::string* bytes, std::size_t offset, std::uint16_t value) {
  std::memcpy(bytes->data() + offset, &value, 2);
}

// The parsed form of kOneKey. The value needs the explicit length 2, because a plain literal would
// stop at the zero, which is part of the value.
Profile OneKeyProfile() {
  Profile profile;
  profile.applications.push_back({"A", {{"K", std::string("v\0", 2)}}});
  return profile;
}

// Compares position by position, so the same entries in another order count as different. The
// sizes are checked before the loops index into b.
bool SameProfile(const Profile& a, const Profile& b) {
  if (a.applications.size() != b.applications.size()) return false;
  for (std::size_t i = 0; i < a.applications.size(); ++i) {
    const auto& x = a.applications[i];
    const auto& y = b.applications[i];
    if (x.name != y.name || x.keys.size() != y.keys.size()) return false;
    for (std::size_t k = 0; k < x.keys.size(); ++k)
      if (x.keys[k].name != y.keys[k].name || x.keys[k].value != y.keys[k].value) return false;
  }
  return true;
}

TEST(ProfileFormat, ReadsAndWritesTheLayout) {
  // 20 header + 20 application record + 2 name + 24 key record + 2 name + 2 value. The tests below
  // patch this image at fixed offsets, so its size is pinned here.
  ASSERT_EQ(kOneKey.size(), 70u);
  Profile profile;
  std::string why;
  ASSERT_TRUE(ParseProfile(kOneKey, &profile, &why)) << why;
  EXPECT_TRUE(SameProfile(profile, OneKeyProfile()));
  std::string bytes;
  ASSERT_TRUE(SerializeProfile(OneKeyProfile(), &bytes, &why)) << why;
  EXPECT_EQ(bytes, kOneKey);

  // An empty profile is its header alone.
  ASSERT_TRUE(SerializeProfile(Profile{}, &bytes, &why));
  // The first application's offset is 0, meaning none, and the length field is 0x14 = 20, the
  // header itself.
  EXPECT_EQ(bytes, FromHex("ffffffff 00000000 14000000 00000000 00000000"));
  ASSERT_TRUE(ParseProfile(bytes, &profile, &why)) << why;
  EXPECT_TRUE(profile.applications.empty());
}

TEST(ProfileFormat, AcceptsWhatRealWritersLeave) {
  Profile profile;
  std::string why;
  // A zero-length value may have no offset at all.
  std::string empty = kOneKey;
  // The key record at 42 holds the value's length twice, at 16 and 18, and its offset at 20. All
  // three become zero; an offset of 0 would otherwise point into the header.
  PutU16(&empty, 42 + 16, 0);
  PutU16(&empty, 42 + 18, 0);
  PutU32(&empty, 42 + 20, 0);
  ASSERT_TRUE(ParseProfile(empty, &profile, &why)) << why;
  EXPECT_EQ(profile.applications[0].keys[0].value, "");
  // Free space behind the last record, and a header length short of the file.
  std::string longer = kOneKey + std::string(13, '\x55');
  // The file is now 83 bytes. The header field at 16 points at the free space from 70 on, while
  // the length field at 8 still says 70.
  PutU32(&longer, 16, 70);
  ASSERT_TRUE(ParseProfile(longer, &profile, &why)) << why;
  EXPECT_TRUE(SameProfile(profile, OneKeyProfile()));
}

TEST(ProfileFormat, RefusesDamagedFiles) {
  struct Case {
    const char* what;
    std::string bytes;
    const char* reason;  // part of the one-line reason
  };
  // Changes a copy, so kOneKey stays sound for the next case. A change may patch more than one
  // field.
  auto patched = [](auto change) {
    std::string bytes = kOneKey;
    change(&bytes);
    return bytes;
  };
  // The application record at 20 has its next offset at 20, first key at 24, name lengths at 32
  // and 34 and name offset at 36. A start inside the file is not enough: a record at 60 needs 20
  // bytes and ends at 80, and a two-byte name at 69 ends at 71, both past 70.
  const Case cases[] = {
      {"shorter than a header", kOneKey.substr(0, 19), "shorter than its header"},
      {"another signature", patched([](std::string* b) { PutU32(b, 0, 0x000000B1); }),
       "no profile signature"},
      {"truncated", kOneKey.substr(0, 60), "truncated"},
      {"application past the end", patched([](std::string* b) { PutU32(b, 4, 0x100); }),
       "application record at 0x100 lies outside"},
      {"application record in the header", patched([](std::string* b) { PutU32(b, 4, 4); }),
       "application record at 0x4 lies outside"},
      {"application ends past the end", patched([](std::string* b) { PutU32(b, 4, 60); }),
       "application record at 0x3c lies outside"},
      {"key past the end", patched([](std::string* b) { PutU32(b, 24, 0x1000); }),
       "key record at 0x1000 lies outside"},
      {"name past the end", patched([](std::string* b) { PutU32(b, 36, 69); }),
       "application name at 0x45 lies outside"},
      {"value past the end", patched([](std::string* b) { PutU32(b, 42 + 20, 69); }),
       "value of key \"K\" at 0x45 lies outside"},
      {"huge value", patched([](std::string* b) {
         // Both copies of the length change together, or the case would break the rule on two
         // different lengths instead. The value would run from 68 to 65603.
         PutU16(b, 42 + 16, 0xFFFF);
         PutU16(b, 42 + 18, 0xFFFF);
       }),
       "lies outside"},
      {"name not terminated", patched([](std::string* b) { (*b)[41] = 'B'; }), "not terminated"},
      {"name without length", patched([](std::string* b) {
         // Again both copies, so that they agree on zero and the missing length is the one thing
         // wrong.
         PutU16(b, 32, 0);
         PutU16(b, 34, 0);
       }),
       "has no length"},
      {"two name lengths", patched([](std::string* b) { PutU16(b, 34, 3); }), "two different"},
      {"two value lengths", patched([](std::string* b) { PutU16(b, 42 + 18, 1); }),
       "two different"},
      {"application chain loops", patched([](std::string* b) { PutU32(b, 20, 20); }),
       "loop in the application chain"},
      {"key chain loops", patched([](std::string* b) { PutU32(b, 42, 42); }),
       "loop in the key chain"},
  };
  for (const Case& test : cases) {
    // Starts filled, so the last expectation proves that a failed parse empties the result instead
    // of leaving old entries in it.
    Profile profile = OneKeyProfile();
    std::string why;
    EXPECT_FALSE(ParseProfile(test.bytes, &profile, &why)) << test.what;
    EXPECT_NE(why.find(test.reason), std::string::npos) << test.what << ": " << why;
    EXPECT_TRUE(profile.applications.empty()) << test.what;
  }
}

TEST(ProfileFormat, RefusesKeysThatShareOneValue) {
  // Three key records all pointing at one 1000-byte value: a small file that would
  // otherwise read as three times its size.
  std::string bytes(20 + 20 + 2 + 3 * 24 + 2 + 1000, '\0');
  // The image is 1116 bytes: application record at 20, its name at 40, key records at 42, 66 and
  // 90, the shared key name at 114 and the shared value from 116 to the end.
  PutU32(&bytes, 0, 0xFFFFFFFF);
  PutU32(&bytes, 4, 20);
  PutU32(&bytes, 8, static_cast<std::uint32_t>(bytes.size()));
  PutU32(&bytes, 20 + 4, 42);  // first key
  PutU16(&bytes, 20 + 12, 2);
  PutU16(&bytes, 20 + 14, 2);
  PutU32(&bytes, 20 + 16, 40);
  bytes[40] = 'A';
  const std::uint32_t name = 42 + 3 * 24;
  bytes[name] = 'K';
  for (int k = 0; k < 3; ++k) {
    const std::size_t at = 42 + static_cast<std::size_t>(k) * 24;
    // Chains the records: the first points to 66, the second to 90, and the third ends the chain
    // with 0.
    PutU32(&bytes, at, k < 2 ? static_cast<std::uint32_t>(at + 24) : 0);
    PutU16(&bytes, at + 8, 2);
    PutU16(&bytes, at + 10, 2);
    PutU32(&bytes, at + 12, name);
    PutU16(&bytes, at + 16, 1000);
    PutU16(&bytes, at + 18, 1000);
    // Each record passes a bounds check by itself, since 116 + 1000 = 1116 is exactly the end. The
    // refusal must come from comparing the records with each other or adding up their sizes.
    PutU32(&bytes, at + 20, name + 2);
  }
  Profile profile;
  std::string why;
  EXPECT_FALSE(ParseProfile(bytes, &profile, &why));
  EXPECT_NE(why.find("share"), std::string::npos) << why;
  // One such key alone is a sound profile.
  PutU32(&bytes, 42, 0);
  // Clearing the first record's next offset cuts off the records at 66 and 90. Their bytes remain
  // in the file, unreached, and do not make it damaged.
  EXPECT_TRUE(ParseProfile(bytes, &profile, &why)) << why;
}

TEST(ProfileFormat, WritingRefusesWhatTheFormatCannotHold) {
  std::string bytes, why;
  Profile tooLong;
  // A value's length is a 16-bit field, so 65535 is the most it can hold; 65536 would wrap to 0.
  tooLong.applications.push_back({"A", {{"K", std::string(65536, 'x')}}});
  EXPECT_FALSE(SerializeProfile(tooLong, &bytes, &why));
  tooLong.applications[0].keys[0].value.resize(65535);
  EXPECT_TRUE(SerializeProfile(tooLong, &bytes, &why)) << why;
  Profile zeroInName;
  // Names end at a zero in the file, so this three-byte name could not be told from "A" by its
  // text.
  zeroInName.applications.push_back({std::string("A\0B", 3), {{"K", "v"}}});
  EXPECT_FALSE(SerializeProfile(zeroInName, &bytes, &why));
}

TEST(ProfileFormat, EditsKeepTheOrder) {
  Profile profile;
  SetProfileValue(&profile, "Brantle KEX", "one", "1");
  SetProfileValue(&profile, "Brantle KEX", "two", "2");
  SetProfileValue(&profile, "UserOptions", "DefaultDir", "C:\\");
  // Setting an existing key replaces its value in place; "one" stays ahead of "two" and no second
  // entry appears.
  SetProfileValue(&profile, "Brantle KEX", "one", "uno");
  ASSERT_EQ(profile.applications.size(), 2u);
  EXPECT_EQ(profile.applications[0].keys[0].name, "one");
  EXPECT_EQ(profile.applications[0].keys[0].value, "uno");
  EXPECT_EQ(profile.applications[0].keys[1].name, "two");
  EXPECT_EQ(FindApplication(profile, "brantle kex"), nullptr);  // case counts
  // Deleting reports false when there was nothing to delete.
  EXPECT_FALSE(DeleteProfileKey(&profile, "Brantle KEX", "three"));
  EXPECT_TRUE(DeleteProfileKey(&profile, "Brantle KEX", "one"));
  EXPECT_TRUE(DeleteProfileKey(&profile, "Brantle KEX", "two"));
  // The last key took its application with it.
  EXPECT_EQ(FindApplication(profile, "Brantle KEX"), nullptr);
  EXPECT_TRUE(DeleteProfileApplication(&profile, "UserOptions"));
  EXPECT_FALSE(DeleteProfileApplication(&profile, "UserOptions"));
  EXPECT_TRUE(profile.applications.empty());
}

// The real profiles of OS/2 systems, from the shared test files.
class RealProfiles : public ::testing::Test {
 protected:
  void SetUp() override {
    data_ = SharedTestData();
    // The skip returns from SetUp and keeps the test body from running, so the path below is
    // extended only when the shared files are there.
    if (data_.empty()) GTEST_SKIP() << "no shared test files beside this source tree";
    data_ /= "os2ini";
  }
  // Uses EXPECT because a fatal ASSERT needs a function that returns void. After a failure the
  // caller still gets a profile, so some callers check its sizes before indexing.
  Profile Read(const char* name) {
    Profile profile;
    std::string why;
    EXPECT_EQ(ReadProfileFile(data_ / name, &profile, &why), 0) << name << ": " << why;
    return profile;
  }
  // The two marker strings tell a missing application from a missing key in a failure message. The
  // value comes back as stored, with its final zero if it has one.
  std::string Value(const Profile& profile, const char* application, const char* key) {
    const ProfileApplication* found = FindApplication(profile, application);
    if (found == nullptr) return "<no application>";
    const ProfileKey* entry = FindKey(*found, key);
    return entry != nullptr ? entry->value : "<no key>";
  }
  fs::path data_;
};

TEST_F(RealProfiles, ReadAsTheyAre) {
  const Profile cd = Read("updcd_CB2.INI");
  ASSERT_EQ(cd.applications.size(), 1u);
  EXPECT_EQ(cd.applications[0].name, "CD Boot/2");
  // Stored strings may carry their zero, so the expected text needs an explicit length; compared
  // with plain "Us" it would fail.
  EXPECT_EQ(Value(cd, "CD Boot/2", "NLS"), std::string("Us\0", 3));
  const Profile icq = Read("pwicq_os2loader_PWICQ.INI");
  EXPECT_EQ(Value(icq, "6838492", "plugins"), "1");  // a value with no zero after it
  EXPECT_EQ(Value(icq, "6838492", "log"), "w:\\temp\\pwicq.log");
  const Profile desk = Read("multidesk_MUADMIN.INI");
  ASSERT_EQ(desk.applications.size(), 1u);
  ASSERT_EQ(desk.applications[0].keys.size(), 4u);
  EXPECT_EQ(desk.applications[0].keys[3].name, "DY");
  EXPECT_EQ(Value(desk, "Main", "DY"), "694");
  const Profile football = Read("rwp_FOOTBALL.INI");  // with a free-space pointer
  EXPECT_EQ(football.applications[0].name, "AFC East");
  EXPECT_EQ(football.applications[0].keys[0].name, "Miami");
  EXPECT_EQ(Value(football, "AFC East", "Miami"), std::string("11-5\0", 5));
  EXPECT_EQ(Value(football, "AFC East", "Buffalo"), std::string("11-5\0", 5));
}

TEST_F(RealProfiles, EveryFileReadsAndWritesBackTheSame) {
  int files = 0;
  for (const auto& entry : fs::directory_iterator(data_)) {
    // The not-a-profile folder lies in the same directory and is passed over here.
    if (!entry.is_regular_file()) continue;
    ++files;
    const std::string name = entry.path().filename().string();
    Profile profile;
    std::string why;
    ASSERT_EQ(ReadProfileFile(entry.path(), &profile, &why), 0) << name << ": " << why;
    EXPECT_FALSE(profile.applications.empty()) << name;
    std::string written;
    ASSERT_TRUE(SerializeProfile(profile, &written, &why)) << name;
    // Our writer packs records in the order the platform's writer does, so a file with no
    // free space in it comes back byte for byte.
    if (name != "rwp_FOOTBALL.INI") {
      EXPECT_EQ(written, ReadFileBytes(entry.path())) << name;
    }
    Profile again;
    // Reading the output again also covers the file left out of the byte comparison: its layout
    // may change, its entries and their order may not.
    ASSERT_TRUE(ParseProfile(written, &again, &why)) << name << ": " << why;
    EXPECT_TRUE(SameProfile(profile, again)) << name;
  }
  // Without the count, an empty or incomplete directory would pass unnoticed. Adding a sample file
  // means changing this number.
  EXPECT_EQ(files, 10);
}

TEST_F(RealProfiles, FilesThatAreNotProfilesAreRefused) {
  int files = 0;
  for (const auto& entry : fs::directory_iterator(data_ / "not-a-profile")) {
    ++files;
    Profile profile;
    std::string why;
    // The refusal has its own error code, so a file that could not be read for another reason
    // would not satisfy this.
    EXPECT_EQ(ReadProfileFile(entry.path(), &profile, &why), os2::ERROR_BAD_FORMAT) << entry.path();
    EXPECT_NE(why.find("not a profile"), std::string::npos) << why;
  }
  EXPECT_EQ(files, 2);
}

TEST_F(RealProfiles, TruncatedCopiesAreRefused) {
  const std::string bytes = ReadFileBytes(data_ / "cwmm_slideshow_LANG.INI");
  ASSERT_GT(bytes.size(), 1000u);
  // Every cut is refused and never read past: by the header's length, and with the
  // length made to agree, by the offsets that point beyond the cut.
  for (std::size_t size = 0; size < bytes.size(); size += 7) {
    std::string cut = bytes.substr(0, size);
    Profile profile;
    std::string why;
    EXPECT_FALSE(ParseProfile(cut, &profile, &why)) << size;
    // Sizes 0, 7 and 14 cannot hold a header, and patching the length at offset 8 needs at least
    // 12 bytes.
    if (size < 20) continue;
    // With the length field equal to the cut size the simple truncation check no longer applies,
    // so the parser must notice that a record, name or value runs over the end.
    PutU32(&cut, 8, static_cast<std::uint32_t>(size));
    EXPECT_FALSE(ParseProfile(cut, &profile, &why)) << size;
    EXPECT_NE(why.find("outside"), std::string::npos) << size << ": " << why;
  }
}

}  // namespace
}  // namespace quince
