// The profile calls over profile files: handles, strings and data, deletion, the user and
// system profiles, atomic writes, and files that are only read or cannot be read.
#include "platform/profile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "platform/profile_file.h"
#include "platform/profile_format.h"
#include "support/test_support.h"

namespace os2 {
namespace {

namespace fs = std::filesystem;
using quince::testing::ReadFileBytes;
using quince::testing::ScopedEnv;
using quince::testing::TestHome;
using quince::testing::WriteFileBytes;

// Drives the Prf calls as a program would, through handles and drive paths, and checks the outcome
// against the files beneath them. TestHome supplies a private home, where the user and system
// profiles are made, and c_ is the host directory behind drive C:. Tests write through a handle,
// then look at the disk with ReadProfileFile or ReadFileBytes, or change the disk directly and
// query the handle again. Several tests leave handles open, so the handle table is reset both
// before and after each test.
class Profiles : public ::testing::Test {
 protected:
  void SetUp() override {
    quince::ResetProfileHandles();
    c_ = home_.Drive('c');
  }
  void TearDown() override { quince::ResetProfileHandles(); }

  // Returns the fallback when the key, the handle or the file gives nothing, so "none" in a test
  // means not found. The text stops at its first zero, and the 256-byte buffer leaves room for 255
  // characters.
  std::string QueryString(HINI profile, const char* app, const char* key,
                          const char* fallback = "none") {
    char buffer[256];
    PrfQueryProfileString(profile, app, key, fallback, buffer, sizeof buffer);
    return buffer;
  }

  TestHome home_;
  fs::path c_;
};

TEST_F(Profiles, StringsWriteAndReadBack) {
  // Opening succeeds although the file does not exist yet; its directory must exist.
  const HINI profile = PrfOpenProfile(0, "C:\\Qweb.ini");
  ASSERT_NE(profile, 0);
  EXPECT_FALSE(fs::exists(c_ / "Qweb.ini"));  // made when first written
  EXPECT_EQ(QueryString(profile, "UserOptions", "DefaultDir"), "none");
  ASSERT_TRUE(PrfWriteProfileString(profile, "UserOptions", "DefaultDir", "C:\\QUINCE\\HTML"));
  EXPECT_EQ(QueryString(profile, "UserOptions", "DefaultDir"), "C:\\QUINCE\\HTML");
  EXPECT_EQ(QueryString(profile, "useroptions", "DefaultDir"), "none");  // names keep case

  // The file holds the string with its zero, as the platform stores strings.
  quince::Profile stored;
  std::string why;
  ASSERT_EQ(quince::ReadProfileFile(c_ / "Qweb.ini", &stored, &why), 0) << why;
  ASSERT_EQ(stored.applications.size(), 1u);
  // 14 characters and the zero make 15 bytes.
  EXPECT_EQ(stored.applications[0].keys[0].value, std::string("C:\\QUINCE\\HTML\0", 15));

  // Another handle on the same file, by another spelling, sees the same entries.
  const HINI again = PrfOpenProfile(0, "c:\\QWEB.INI");
  ASSERT_NE(again, 0);
  EXPECT_NE(again, profile);
  EXPECT_EQ(QueryString(again, "UserOptions", "DefaultDir"), "C:\\QUINCE\\HTML");
  EXPECT_TRUE(PrfCloseProfile(again));
  // A handle can be closed once. The second close fails, and a query through the closed handle
  // gives the fallback.
  EXPECT_FALSE(PrfCloseProfile(again));
  EXPECT_EQ(QueryString(again, "UserOptions", "DefaultDir"), "none");
}

TEST_F(Profiles, QueryStringCutsAndCounts) {
  const HINI profile = PrfOpenProfile(0, "C:\\T.INI");
  ASSERT_TRUE(PrfWriteProfileString(profile, "App", "Key", "abcdefgh"));
  char buffer[5];
  // The count includes the final zero: of eight characters four fit in the five bytes, and 4 + 1 =
  // 5 is returned.
  EXPECT_EQ(PrfQueryProfileString(profile, "App", "Key", "", buffer, sizeof buffer), 5u);
  EXPECT_STREQ(buffer, "abcd");
  // A default is copied and counted like a stored value, here 2 + 1 = 3.
  EXPECT_EQ(PrfQueryProfileString(profile, "App", "None", "12", buffer, sizeof buffer), 3u);
  EXPECT_STREQ(buffer, "12");
  // A null default acts as an empty string, leaving just the zero to count.
  EXPECT_EQ(PrfQueryProfileString(profile, "App", "None", nullptr, buffer, sizeof buffer), 1u);
  EXPECT_STREQ(buffer, "");
  // A value stored without a zero reads as text all the same.
  ASSERT_TRUE(PrfWriteProfileData(profile, "App", "Raw", "50", 2));
  // Two bytes are stored, yet three are counted, because the query adds the zero itself.
  EXPECT_EQ(PrfQueryProfileString(profile, "App", "Raw", "", buffer, sizeof buffer), 3u);
  EXPECT_STREQ(buffer, "50");
}

TEST_F(Profiles, DataAndSizes) {
  const HINI profile = PrfOpenProfile(0, "C:\\POD.INI");
  ASSERT_NE(profile, 0);
  unsigned char block[100];
  // The pattern starts with a zero byte and wraps at 256 (37 * 7 = 259 becomes 3), so code that
  // treated the data as text would stop at once.
  for (int i = 0; i < 100; ++i) block[i] = static_cast<unsigned char>(i * 7);
  ASSERT_TRUE(PrfWriteProfileData(profile, "ViewInfo", "ViewModel", block, sizeof block));
  std::uint32_t size = 0;
  ASSERT_TRUE(PrfQueryProfileSize(profile, "ViewInfo", "ViewModel", &size));
  EXPECT_EQ(size, 100u);

  unsigned char out[104] = {};
  // The size goes both ways: the buffer's capacity on the way in, 104, and the bytes copied on the
  // way out, 100.
  size = sizeof out;
  ASSERT_TRUE(PrfQueryProfileData(profile, "ViewInfo", "ViewModel", out, &size));
  EXPECT_EQ(size, 100u);
  EXPECT_EQ(std::memcmp(out, block, 100), 0);

  // A buffer too small gets what fits and a failure, never the look of a whole value.
  unsigned char small[60] = {};
  size = sizeof small;
  // After this failure the size is what was copied, 60, not what is needed; PrfQueryProfileSize
  // gives the full length.
  EXPECT_FALSE(PrfQueryProfileData(profile, "ViewInfo", "ViewModel", small, &size));
  EXPECT_EQ(size, 60u);
  EXPECT_EQ(std::memcmp(small, block, 60), 0);

  EXPECT_FALSE(PrfQueryProfileSize(profile, "ViewInfo", "None", &size));
  EXPECT_FALSE(PrfQueryProfileData(profile, nullptr, "ViewModel", out, &size));
  // Zero bytes are a value too.
  ASSERT_TRUE(PrfWriteProfileData(profile, "ViewInfo", "Empty", "", 0));
  ASSERT_TRUE(PrfQueryProfileSize(profile, "ViewInfo", "Empty", &size));
  EXPECT_EQ(size, 0u);
  // Longer than the format holds: refused, the file unchanged.
  const std::string before = ReadFileBytes(c_ / "POD.INI");
  const std::string huge(65536, 'x');
  // One byte more than a 16-bit length can express. The comparison below shows that the refusal
  // comes before the file is touched.
  EXPECT_FALSE(PrfWriteProfileData(profile, "ViewInfo", "Huge", huge.data(), 65536));
  EXPECT_EQ(ReadFileBytes(c_ / "POD.INI"), before);
}

TEST_F(Profiles, WritingNothingDeletes) {
  const HINI profile = PrfOpenProfile(0, "C:\\DEL.INI");
  ASSERT_TRUE(PrfWriteProfileString(profile, "A", "one", "1"));
  ASSERT_TRUE(PrfWriteProfileString(profile, "A", "two", "2"));
  ASSERT_TRUE(PrfWriteProfileString(profile, "B", "three", "3"));
  // A null value deletes one key and leaves its neighbours alone.
  EXPECT_TRUE(PrfWriteProfileString(profile, "A", "one", nullptr));
  EXPECT_EQ(QueryString(profile, "A", "one"), "none");
  EXPECT_EQ(QueryString(profile, "A", "two"), "2");
  EXPECT_TRUE(PrfWriteProfileData(profile, "A", "two", nullptr, 0));
  EXPECT_FALSE(PrfWriteProfileData(profile, "A", "two", nullptr, 0));  // already gone
  // A null key deletes the whole application with its keys.
  EXPECT_TRUE(PrfWriteProfileString(profile, "B", nullptr, nullptr));
  EXPECT_EQ(QueryString(profile, "B", "three"), "none");
  quince::Profile stored;
  std::string why;
  ASSERT_EQ(quince::ReadProfileFile(c_ / "DEL.INI", &stored, &why), 0);
  // Deleting the last entry leaves a valid, empty profile on disk, not a missing file.
  EXPECT_TRUE(stored.applications.empty());
  // A null application is refused, as there is nothing to name the place to write to.
  EXPECT_FALSE(PrfWriteProfileString(profile, nullptr, "x", "y"));
}

TEST_F(Profiles, UserAndSystemProfiles) {
  // These two handles are usable without PrfOpenProfile, and the files are made by the first
  // write.
  ASSERT_TRUE(PrfWriteProfileString(HINI_USERPROFILE, "Brantle QuinceWeb", "Path", "C:\\QUINCE"));
  ASSERT_TRUE(PrfWriteProfileString(HINI_SYSTEMPROFILE, "PM_Lockup", "Timeout", "5"));
  EXPECT_EQ(quince::UserProfilePath(), home_.path() / "OS2.INI");
  quince::Profile user;
  std::string why;
  ASSERT_EQ(quince::ReadProfileFile(home_.path() / "OS2.INI", &user, &why), 0);
  EXPECT_EQ(user.applications[0].name, "Brantle QuinceWeb");
  EXPECT_TRUE(fs::exists(home_.path() / "OS2SYS.INI"));
  // The two profiles are separate: what was written to the system profile is not found through the
  // user handle.
  EXPECT_EQ(QueryString(HINI_USERPROFILE, "PM_Lockup", "Timeout"), "none");
  EXPECT_EQ(QueryString(HINI_SYSTEMPROFILE, "PM_Lockup", "Timeout"), "5");
  // The predefined handles cannot be closed by a caller.
  EXPECT_FALSE(PrfCloseProfile(HINI_USERPROFILE));
  // Handle 0, which is also what a failed open returns, does not reach the system profile, though
  // Timeout is set there.
  EXPECT_EQ(QueryString(0, "PM_Lockup", "Timeout"), "none");
}

TEST_F(Profiles, OpeningFailsWithoutADirectoryOrAName) {
  // A missing file may be opened, but a missing directory may not.
  EXPECT_EQ(PrfOpenProfile(0, "C:\\NODIR\\X.INI"), 0);
  EXPECT_EQ(PrfOpenProfile(0, ""), 0);
  EXPECT_EQ(PrfOpenProfile(0, nullptr), 0);
  ScopedEnv gone("QUINCE_DRIVE_Q", "");
  EXPECT_EQ(PrfOpenProfile(0, "Q:\\X.INI"), 0);
  // The path exists but is a directory, so the open fails instead of waiting for a first write.
  fs::create_directories(c_ / "DIR.INI");
  EXPECT_EQ(PrfOpenProfile(0, "C:\\DIR.INI"), 0);
}

TEST_F(Profiles, DamagedProfilesAreRefusedAndLeftAlone) {
  const HINI good = PrfOpenProfile(0, "C:\\QUINCE.INI");
  ASSERT_TRUE(PrfWriteProfileString(good, "Brantle KEX", "Key", "value"));
  std::string bytes = ReadFileBytes(c_ / "QUINCE.INI");
  // Three bytes short, so the length in the header no longer agrees with the file.
  const std::string truncated = bytes.substr(0, bytes.size() - 3);
  WriteFileBytes(c_ / "BAD.INI", truncated);
  EXPECT_EQ(PrfOpenProfile(0, "C:\\BAD.INI"), 0);

  // A profile that goes bad while open: found empty, and never overwritten.
  WriteFileBytes(c_ / "QUINCE.INI", truncated);
  // The handle was opened while the file was sound; the query notices the replaced contents and
  // gives the fallback, not an older value.
  EXPECT_EQ(QueryString(good, "Brantle KEX", "Key"), "none");
  EXPECT_FALSE(PrfWriteProfileString(good, "Brantle KEX", "Key", "new"));
  // Had the write started from the empty profile that the query sees, it would have destroyed
  // whatever could still be rescued from the file.
  EXPECT_EQ(ReadFileBytes(c_ / "QUINCE.INI"), truncated);
}

TEST_F(Profiles, OnlyReadProfilesAreNeverRewritten) {
  quince::Profile profile;
  quince::SetProfileValue(&profile, "Brantle KEX", "A", std::string("1\0", 2));
  std::string why;
  ASSERT_EQ(quince::WriteProfileFile(c_ / "READ.INI", profile, &why), 0);
  // The state is recorded before the handle is opened, so opening, querying and closing are all
  // covered by the comparison.
  struct stat before {};
  ASSERT_EQ(stat((c_ / "READ.INI").c_str(), &before), 0);
  const std::string bytes = ReadFileBytes(c_ / "READ.INI");

  const HINI handle = PrfOpenProfile(0, "C:\\READ.INI");
  ASSERT_NE(handle, 0);
  EXPECT_EQ(QueryString(handle, "Brantle KEX", "A"), "1");
  std::uint32_t size = 0;
  EXPECT_TRUE(PrfQueryProfileSize(handle, "Brantle KEX", "A", &size));
  // Deleting a key that is not there fails and must not cause a write either.
  EXPECT_FALSE(PrfWriteProfileString(handle, "Brantle KEX", "Missing", nullptr));
  EXPECT_TRUE(PrfCloseProfile(handle));

  struct stat after {};
  ASSERT_EQ(stat((c_ / "READ.INI").c_str(), &after), 0);
  // Equal bytes alone would not prove this: a rewrite with the same contents could still change
  // the inode number or the modification time.
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  EXPECT_EQ(ReadFileBytes(c_ / "READ.INI"), bytes);
}

TEST_F(Profiles, ChangesOnDiskAreSeen) {
  const HINI handle = PrfOpenProfile(0, "C:\\SHARED.INI");
  ASSERT_TRUE(PrfWriteProfileString(handle, "App", "Key", "mine"));
  // Another program replaces the file.
  quince::Profile other;
  // Length 7 is six letters and the zero, the form in which the string calls store text.
  quince::SetProfileValue(&other, "App", "Key", std::string("theirs\0", 7));
  quince::SetProfileValue(&other, "App", "More", std::string("x\0", 2));
  std::string why;
  // Goes around the open handle, as a second process would, so the handle gets no notice of the
  // change.
  ASSERT_EQ(quince::WriteProfileFile(c_ / "SHARED.INI", other, &why), 0);
  EXPECT_EQ(QueryString(handle, "App", "Key"), "theirs");
  // A write starts from what is on disk, so it keeps the other program's entries.
  ASSERT_TRUE(PrfWriteProfileString(handle, "App", "Key", "mine again"));
  EXPECT_EQ(QueryString(handle, "App", "More"), "x");
}

TEST_F(Profiles, WritesAreAtomicAndKeepTheFile) {
  const HINI handle = PrfOpenProfile(0, "C:\\ATOM.INI");
  ASSERT_TRUE(PrfWriteProfileString(handle, "App", "Key", "1"));
  // The mode can be set only after the first write, which creates the file.
  fs::permissions(c_ / "ATOM.INI", fs::perms(0640));
  for (int i = 0; i < 20; ++i)
    ASSERT_TRUE(PrfWriteProfileString(handle, "App", "Key", std::to_string(i).c_str()));
  // Replacing a file by a new one would normally give it default permissions, so the 0640 has to
  // be carried over on each of the 20 writes.
  EXPECT_EQ(fs::status(c_ / "ATOM.INI").permissions() & fs::perms::all, fs::perms(0640));
  int files = 0;
  for (const auto& entry : fs::directory_iterator(c_)) {
    ++files;
    EXPECT_EQ(entry.path().filename(), "ATOM.INI");  // no temporary file left behind
  }
  // Guards against a loop that found nothing, and must come before the link below adds a second
  // entry.
  EXPECT_EQ(files, 1);

  // Through a link, the linked file is replaced and the link stays.
  fs::create_symlink(c_ / "ATOM.INI", c_ / "LINK.INI");
  const HINI link = PrfOpenProfile(0, "C:\\LINK.INI");
  ASSERT_TRUE(PrfWriteProfileString(link, "App", "Key", "through"));
  EXPECT_TRUE(fs::is_symlink(c_ / "LINK.INI"));
  // The older handle, opened by the direct path, sees the write made through the link, so both
  // lead to one file.
  EXPECT_EQ(QueryString(handle, "App", "Key"), "through");

  // A read-only profile is not replaced behind its attribute.
  fs::permissions(c_ / "ATOM.INI", fs::perms(0444));
  // The directory is still writable, so renaming a new file over this one could succeed; the
  // refusal has to come from looking at the file's own mode.
  EXPECT_FALSE(PrfWriteProfileString(handle, "App", "Key", "refused"));
  EXPECT_EQ(QueryString(handle, "App", "Key"), "through");
}

}  // namespace
}  // namespace os2
