// The current profile and its typed readers and writers.
#include "common/profile_access.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "support/test_support.h"

namespace quince {
namespace {

namespace fs = std::filesystem;
using testing::TestHome;

// Each test runs with C:\QUINCE\Qweb.ini of a private home as the current profile. Store and
// Stored go to the platform's string calls directly, so a test can feed a reader a text that no
// writer would produce, and can check a writer's exact text without relying on the matching
// reader.
class ProfileAccess : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProfileHandles();
    ResetProfileAccess();
    c_ = home_.Drive('c');
    fs::create_directories(c_ / "QUINCE");
    // The names "*" and "" are looked up in the current directory, so it has to be the one the
    // test expects.
    fs::current_path(c_ / "QUINCE");
    ASSERT_EQ(OpenProfile(0, "C:\\QUINCE\\Qweb.ini"), 0);
  }
  void TearDown() override {
    ResetProfileAccess();
    ResetProfileHandles();
  }
  // Stores a text as the platform stores strings.
  void Store(const char* application, const char* key, const char* text) {
    ASSERT_TRUE(os2::PrfWriteProfileString(CurrentProfile(), application, key, text));
  }
  std::string Stored(const char* application, const char* key) {
    char buffer[500];
    os2::PrfQueryProfileString(CurrentProfile(), application, key, "<none>", buffer, sizeof buffer);
    return buffer;
  }

  TestHome home_;
  fs::path c_;
};

TEST_F(ProfileAccess, OpenProfileNamesAndFailures) {
  EXPECT_GT(CurrentProfile(), 0);
  EXPECT_EQ(ProfileHostPath(CurrentProfile()), c_ / "QUINCE" / "Qweb.ini");
  // "*" and the empty name are the family's profile in the current directory.
  ASSERT_EQ(OpenProfile(0, "*"), 0);
  EXPECT_EQ(ProfileHostPath(CurrentProfile()), c_ / "QUINCE" / "QUINCE.INI");
  const os2::HINI family = CurrentProfile();
  ASSERT_EQ(OpenProfile(0, ""), 0);
  EXPECT_EQ(ProfileHostPath(CurrentProfile()), c_ / "QUINCE" / "QUINCE.INI");
  EXPECT_EQ(ProfileHostPath(family), fs::path());  // the previous file handle was closed
  // No name: the user profile.
  ASSERT_EQ(OpenProfile(0, nullptr), 0);
  EXPECT_EQ(CurrentProfile(), os2::HINI_USERPROFILE);
  // A file that cannot be opened: -1, and the user profile stays current.
  ASSERT_EQ(OpenProfile(0, "C:\\QUINCE\\Qweb.ini"), 0);
  // The line before makes a file profile current again, so that the fall back to the user profile
  // is a visible change.
  EXPECT_EQ(OpenProfile(0, "C:\\NODIR\\Qweb.ini"), -1);
  EXPECT_EQ(CurrentProfile(), os2::HINI_USERPROFILE);
}

// A placement is read whole or not at all. Four fields are needed and the fifth, the flags, is 0
// when absent. In " -5;+7; 300x;200;;" leading blanks and signs are taken, 300 ends at the "x",
// and the empty fifth field gives 0.
TEST_F(ProfileAccess, ReadsWindowPlacements) {
  struct Case {
    const char* stored;  // null: no such key
    int rc;
    std::int32_t x, y, cx, cy;
    std::uint32_t fl;
  } cases[] = {
      {"10;20;300;200;", 0, 10, 20, 300, 200, 0},
      {"10;20;300;200", 0, 10, 20, 300, 200, 0},
      {"10;20;300;200;2048;", 0, 10, 20, 300, 200, 2048},
      {"10;20;300;200;1024", 0, 10, 20, 300, 200, 1024},
      {" -5;+7; 300x;200;;", 0, -5, 7, 300, 200, 0},
      {nullptr, 0, 0, 0, 0, 0, 0},  // the default "0;0;0;0;"
      {"10;20;300", -1, 1, 2, 3, 4, 5},
      {"10;20;300;", -1, 1, 2, 3, 4, 5},  // three fields, even with the last ";"
      {"10", -1, 1, 2, 3, 4, 5},
      {"", -1, 1, 2, 3, 4, 5},
  };
  for (const Case& test : cases) {
    if (test.stored != nullptr)
      Store("WindowGroup", "MainWindow", test.stored);
    else
      os2::PrfWriteProfileString(CurrentProfile(), "WindowGroup", "MainWindow", nullptr);
    // Marks of 1 to 5, which must still be there after a failed read; a reader that stored fields
    // as it went would leave 10 and 20 behind for "10;20;300".
    os2::SWP placement;
    placement.x = 1;
    placement.y = 2;
    placement.cx = 3;
    placement.cy = 4;
    placement.fl = 5;
    const char* label = test.stored ? test.stored : "(none)";
    EXPECT_EQ(ReadWindowPlacement("WindowGroup", "MainWindow", &placement), test.rc) << label;
    EXPECT_EQ(placement.x, test.x) << label;
    EXPECT_EQ(placement.y, test.y) << label;
    EXPECT_EQ(placement.cx, test.cx) << label;
    EXPECT_EQ(placement.cy, test.cy) << label;
    EXPECT_EQ(placement.fl, test.fl) << label;
  }
}

TEST_F(ProfileAccess, WritesWindowPlacements) {
  os2::SWP placement;
  placement.x = 10;
  placement.y = -20;
  placement.cx = 300;
  placement.cy = 200;
  // With neither 0x0800 nor 0x0400 set, the flags field is left out altogether instead of being
  // written as 0.
  placement.fl = 0x0001 | 0x0008;  // neither minimized nor maximized
  ASSERT_EQ(WriteWindowPlacement("WindowGroup", "MainWindow", placement), 0);
  EXPECT_EQ(Stored("WindowGroup", "MainWindow"), "10;-20;300;200;");
  // Of 0x0801 only 0x0800 is stored, hence the 2048 at the end; the other bit is lost on the way
  // to the profile.
  placement.fl = 0x0800 | 0x0001;
  ASSERT_EQ(WriteWindowPlacement("WindowGroup", "MainWindow", placement), 0);
  EXPECT_EQ(Stored("WindowGroup", "MainWindow"), "10;-20;300;200;2048;");
  placement.fl = 0x0400;
  // A null application name stands for "Brantle KEX"; the read below reaches the same entry with
  // an empty name.
  ASSERT_EQ(WriteWindowPlacement(nullptr, "MainWindow", placement), 0);
  EXPECT_EQ(Stored("Brantle KEX", "MainWindow"), "10;-20;300;200;1024;");
  os2::SWP back;
  ASSERT_EQ(ReadWindowPlacement("", "MainWindow", &back), 0);
  EXPECT_EQ(back.x, 10);
  EXPECT_EQ(back.y, -20);
  EXPECT_EQ(back.fl, 0x0400u);
}

// A stored list begins with its own count. The reader fills exactly as many values as the caller
// asks for: "1;5;7;" read for three gives 5, 0, 0, because the stored 1 ends the list after the 5.
// A field without digits, such as "x", counts as 0.
TEST_F(ProfileAccess, IntegerLists) {
  struct Case {
    const char* stored;
    int count;
    std::int32_t expected[4];
  } cases[] = {
      {"2;5;7;", 3, {5, 7, 0}},       {"3;1;0;2;", 3, {1, 0, 2}},
      {"1;5;7;", 3, {5, 0, 0}},     // the stored count limits the list
      {"5;1;2;", 4, {1, 2, 0, 0}},  // fewer values than the count says
      {"3;-4; +9;x;", 3, {-4, 9, 0}}, {nullptr, 4, {0, 0, 0, 0}},  // a missing key
  };
  for (const Case& test : cases) {
    if (test.stored != nullptr)
      Store("DlgOptions", "DlgOption1", test.stored);
    else
      os2::PrfWriteProfileString(CurrentProfile(), "DlgOptions", "DlgOption1", nullptr);
    // The value -9 appears in none of the expected lists, so an element that was not written
    // stands out.
    std::int32_t values[4] = {-9, -9, -9, -9};
    EXPECT_EQ(ReadProfileInts("DlgOptions", "DlgOption1", test.count, values), 0);
    for (int i = 0; i < test.count; ++i)
      EXPECT_EQ(values[i], test.expected[i]) << (test.stored ? test.stored : "(none)") << " #" << i;
    for (int i = test.count; i < 4; ++i) EXPECT_EQ(values[i], -9);  // nothing past count
  }
  const std::int32_t written[3] = {3, -1, 2147483647};
  ASSERT_EQ(WriteProfileInts(nullptr, "Ints", 3, written), 0);
  // The first 3 is the count, the second is the first value.
  EXPECT_EQ(Stored("Brantle KEX", "Ints"), "3;3;-1;2147483647;");
  std::int32_t back[3] = {};
  ASSERT_EQ(ReadProfileInts("", "Ints", 3, back), 0);
  EXPECT_EQ(back[1], -1);
  EXPECT_EQ(back[2], 2147483647);
  // A count of 0 goes with a null array and still stores the key, with the bare count as its text.
  ASSERT_EQ(WriteProfileInts(nullptr, "None", 0, nullptr), 0);
  EXPECT_EQ(Stored("Brantle KEX", "None"), "0;");
}

TEST_F(ProfileAccess, StringLists) {
  char slots[3][8];
  // Filled with "x" so that a slot left alone, or one without its terminating zero, fails the
  // comparisons.
  std::memset(slots, 'x', sizeof slots);
  Store("Lists", "Names", "2;abc;def;");
  ASSERT_EQ(ReadProfileStrings("Lists", "Names", ";", 3, &slots[0][0], 8), 0);
  EXPECT_STREQ(slots[0], "abc");
  EXPECT_STREQ(slots[1], "def");
  EXPECT_STREQ(slots[2], "");

  // The empty field between the two commas keeps its place as an empty slot; if it were skipped,
  // the third item would move up into slot 1.
  Store("Lists", "Names", "3,first item,,a much longer item");
  ASSERT_EQ(ReadProfileStrings("Lists", "Names", ",;", 3, &slots[0][0], 8), 0);
  EXPECT_STREQ(slots[0], "first i");  // cut to the slot size less one
  EXPECT_STREQ(slots[1], "");
  EXPECT_STREQ(slots[2], "a much ");

  // The count of 9 promises more than the text holds, and the slots still carry the items of the
  // read before, so the two empty results show that unused slots are cleared. The null separator
  // works as ";" here.
  Store("Brantle KEX", "Names", "9;only;");
  ASSERT_EQ(ReadProfileStrings(nullptr, "Names", nullptr, 3, &slots[0][0], 8), 0);
  EXPECT_STREQ(slots[0], "only");
  EXPECT_STREQ(slots[1], "");
  EXPECT_STREQ(slots[2], "");

  std::memset(slots, 'x', sizeof slots);
  ASSERT_EQ(ReadProfileStrings("Lists", "Missing", ";", 3, &slots[0][0], 8), 0);
  for (auto& slot : slots) EXPECT_STREQ(slot, "");
}

// A block is read only when the caller's size equals the stored one: for 100 stored bytes both 104
// and 96 are refused. A structure that changes its size therefore no longer reads its old block.
TEST_F(ProfileAccess, DataBlocks) {
  unsigned char block[100];
  // The bytes run from 255 down to 156, none of them zero, so a byte that was not copied differs
  // from the zeroed target.
  for (int i = 0; i < 100; ++i) block[i] = static_cast<unsigned char>(255 - i);
  ASSERT_EQ(WriteProfileData("ViewOptionsInfo", "Block", sizeof block, block), 0);
  unsigned char larger[104] = {};
  EXPECT_EQ(ReadProfileData("ViewOptionsInfo", "Block", sizeof larger, larger), -1);
  unsigned char smaller[96] = {};
  EXPECT_EQ(ReadProfileData("ViewOptionsInfo", "Block", sizeof smaller, smaller), -1);
  unsigned char same[100] = {};
  ASSERT_EQ(ReadProfileData("ViewOptionsInfo", "Block", sizeof same, same), 0);
  EXPECT_EQ(std::memcmp(same, block, sizeof block), 0);
  EXPECT_EQ(ReadProfileData("ViewOptionsInfo", "Missing", sizeof same, same), -1);

  // Readers fall back to the default application; WriteProfileData passes its name on.
  ASSERT_EQ(WriteProfileData("Brantle KEX", "Block", 4, "abcd"), 0);
  char four[4] = {};
  ASSERT_EQ(ReadProfileData(nullptr, "Block", 4, four), 0);
  // The four bytes have no terminating zero, so the string is built with its length.
  EXPECT_EQ(std::string(four, 4), "abcd");
  EXPECT_EQ(WriteProfileData(nullptr, "Block", 4, "abcd"), -1);
}

// Blanks and tabs are skipped, one sign is taken, and digits are read up to the first other
// character. Without digits the result is 0, and a number out of range stops at the nearest 32-bit
// limit, so 99999999999 gives 2147483647.
TEST(ProfileNumbers, ReadLikeTheStoredTexts) {
  struct Case {
    const char* text;
    std::int32_t value;
  } cases[] = {
      {"42", 42},
      {"  -17;", -17},
      {"+8x", 8},
      {"x8", 0},
      {"", 0},
      {"-", 0},
      {"\t 3", 3},
      {"2147483647", 2147483647},
      {"99999999999", 2147483647},
      {"-2147483648", -2147483647 - 1},
      {"-99999999999", -2147483647 - 1},
  };
  for (const Case& test : cases) EXPECT_EQ(ReadProfileNumber(test.text), test.value) << test.text;
}

}  // namespace
}  // namespace quince
