// Output file names, saving, and dropped note and pod files.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "common/profile_access.h"
#include "session/options.h"
#include "pages/dispatcher.h"
#include "pages/pod_page.h"
#include "platform/profile.h"
#include "platform/file_io.h"
#include "platform/file_ops.h"
#include "support/note_builder.h"
#include "support/test_support.h"
#include "session/dropped_inputs.h"
#include "session/output_files.h"

namespace quince {
namespace {

using testing::ReadFileBytes;
using testing::ScopedEnv;
using testing::TestHome;
using testing::WriteFileBytes;

// Tests name one set of files in two ways: the code under test gets paths such as
// C:\QUINCE\HTML\Day.htm, while checks reach the same file through dir_ on the host.
class ViewerFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = home_.Drive('C') / "QUINCE";
    std::filesystem::create_directories(dir_ / "HTML");
    // Reset first, then set the folder: the other way round the reset would undo the default
    // directory that the tests build their expected paths from.
    ResetUserOptions();
    SetFieldText(CurrentUserOptions().defaultDir, "C:\\QUINCE\\HTML");
    ResetDispatcher();
  }
  void TearDown() override {
    // PodFiles leaves its last profile open, so the profile state is reset here for the test that
    // follows.
    ResetProfileAccess();
    ResetDispatcher();
  }
  TestHome home_;
  std::filesystem::path dir_;
};

TEST_F(ViewerFilesTest, Names) {
  ScopedEnv now("QUINCE_NOW", "1797408000");  // 0x6B224500: low 16 bits 4500
  // Only works out the name. If it created the file, the first reservation further down would
  // already get 4501.
  EXPECT_EQ(TemporaryPagePath(), "C:\\QUINCE\\HTML\\QWEB4500.HTM");
  const char* names[] = {"Day.htm", "Week.htm", "Month.htm", "Todo.htm", "Phonebk.htm",
                         "Quince.htm", "Quince.htm", "Quince.htm"};
  // Types 0 to 4 have names of their own (2 gives Month.htm); 5, 6 and 7 share Quince.htm.
  for (std::uint8_t type = 0; type < 8; ++type) {
    ViewRequest request;
    request.viewType = type;
    DefaultOutputPath(&request);
    EXPECT_EQ(std::string(request.outputPath), std::string("C:\\QUINCE\\HTML\\") + names[type]);
  }
  // Two programs of the same second each get a page of their own.
  std::filesystem::create_directories(dir_ / "HTML");
  // Reserving creates the file, and that is what makes the second call in the same second find
  // 4500 taken and move on to 4501.
  EXPECT_EQ(ReserveTemporaryPage(), "C:\\QUINCE\\HTML\\QWEB4500.HTM");
  EXPECT_EQ(ReserveTemporaryPage(), "C:\\QUINCE\\HTML\\QWEB4501.HTM");
  EXPECT_TRUE(std::filesystem::exists(dir_ / "HTML" / "QWEB4500.HTM"));
  // This directory already ends in a backslash, so the name must follow without a second one.
  SetFieldText(CurrentUserOptions().defaultDir, "C:\\");
  ViewRequest request;
  DefaultOutputPath(&request);
  EXPECT_STREQ(request.outputPath, "C:\\Day.htm");
}

TEST_F(ViewerFilesTest, SaveReplacesAndAFailedSaveKeepsThePreviousPage) {
  WriteFileBytes(dir_ / "HTML" / "QWEB0001.HTM", "new page");
  WriteFileBytes(dir_ / "HTML" / "Day.htm", "old page");
  EXPECT_EQ(SavePage("C:\\QUINCE\\HTML\\QWEB0001.HTM", "C:\\QUINCE\\HTML\\Day.htm"), 0);
  EXPECT_EQ(ReadFileBytes(dir_ / "HTML" / "Day.htm"), "new page");

  std::string message;
  // Keeps only the latest text, so each check below reads the failure just before it. The handler
  // refers to a local variable and must not be called after this test returns.
  SetPageMessageHandler([&](const std::string& text, const std::string&) { message = text; });
  // The temporary page is gone: the copy fails and the saved page stays as it was.
  EXPECT_NE(SavePage("C:\\QUINCE\\HTML\\QWEB0002.HTM", "C:\\QUINCE\\HTML\\Day.htm"), 0);
  EXPECT_EQ(ReadFileBytes(dir_ / "HTML" / "Day.htm"), "new page");
  // The platform's text with the paths as a person reads them, then the system's reason.
  const std::string html = (dir_ / "HTML").string();
  EXPECT_EQ(message, "Error 2 saving " + html + "/Day.htm(" + html + "/QWEB0002.HTM): No such file or directory");
  // A directory that does not exist: both paths are named.
  EXPECT_NE(SavePage("C:\\QUINCE\\HTML\\QWEB0001.HTM", "C:\\NONE\\Day.htm"), 0);
  // A partial match: the error number is left open here, only the two paths and the reason count.
  EXPECT_NE(message.find((dir_.parent_path() / "NONE" / "Day.htm").string() + "(" + html +
                         "/QWEB0001.HTM): No such file or directory"),
            std::string::npos)
      << message;
  // A refusal of the platform's own (a read-only page) borrows no older reason.
  ASSERT_EQ(os2::DosSetPathInfo("C:\\QUINCE\\HTML\\Day.htm", os2::FILE_READONLY), 0);
  EXPECT_EQ(SavePage("C:\\QUINCE\\HTML\\QWEB0001.HTM", "C:\\QUINCE\\HTML\\Day.htm"), 5);
  // Compares the whole text, so a reason left over from the failures above would show after the
  // closing parenthesis.
  EXPECT_EQ(message, "Error 5 saving " + html + "/Day.htm(" + html + "/QWEB0001.HTM)");
  os2::DosSetPathInfo("C:\\QUINCE\\HTML\\Day.htm", 0);
}

TEST_F(ViewerFilesTest, NoteFileVersions) {
  NoteRecord note = testing::NewNote();
  SetFieldText(note.what, "kept");
  struct Case {
    std::uint16_t version;
    std::size_t size;
    // Versions 84 to 299 are read, with 83 and 300 just outside. The last case has a good version,
    // 90, and is refused for being one byte short of 480.
    int read;
  } cases[] = {{83, 480, 0}, {84, 480, 1}, {299, 480, 1}, {300, 480, 0}, {90, 479, 0}};
  for (const Case& c : cases) {
    note.version = c.version;
    WriteFileBytes(dir_ / "note.dat",
                   std::string(reinterpret_cast<const char*>(&note), c.size));
    // A new record for each case, so "kept" from an accepted file cannot hide in the result of a
    // refused one.
    NoteRecord read;
    EXPECT_EQ(ReadNoteFile("C:\\QUINCE\\note.dat", &read), c.read) << c.version;
    EXPECT_EQ(FieldText(read.what), c.read ? "kept" : "") << c.version;
  }
  NoteRecord read;
  EXPECT_EQ(ReadNoteFile("C:\\QUINCE\\missing.dat", &read), 0);
  // With no file to read, the record still carries the current version.
  EXPECT_EQ(int(read.version), int(kNoteVersion));
}

TEST_F(ViewerFilesTest, PodFiles) {
  ASSERT_EQ(OpenProfile(0, "C:\\QUINCE\\a.pod"), 0);
  const std::int32_t version[2] = {0, 1};
  // Goes to the profile opened just before; PodVersion alone is enough to make a.pod a pod.
  WriteProfileInts(kPodApplication, "PodVersion", 2, version);
  EXPECT_TRUE(IsPodFile("C:\\QUINCE\\a.pod"));

  ASSERT_EQ(OpenProfile(0, "C:\\QUINCE\\b.pod"), 0);
  // The literal is split because "\x070" would be read as one hex escape, the letter p. b.pod has
  // no PodVersion, so PodType alone decides: "0" after the \x07 is refused, a file name is
  // accepted.
  os2::PrfWriteProfileString(CurrentProfile(), kPodApplication, "PodType", "1\x07" "0");
  EXPECT_FALSE(IsPodFile("C:\\QUINCE\\b.pod"));
  os2::PrfWriteProfileString(CurrentProfile(), kPodApplication, "PodType", "1\x07WEEK.POD");
  EXPECT_TRUE(IsPodFile("C:\\QUINCE\\b.pod"));
}

TEST(ViewTypeOfUnitTest, Units) {
  // Unit 7 gives type 1 and unit 8 type 2, which the Names test shows as Week.htm and Month.htm;
  // the rest fall back to 0, Day.htm.
  for (TimeUnit unit = 0; unit <= 10; ++unit)
    EXPECT_EQ(ViewTypeOfUnit(unit), unit == 7 ? 1 : unit == 8 ? 2 : 0) << int(unit);
}

}  // namespace
}  // namespace quince
