// Copy by list: directives, version windows, the diskette prompt, the free-space check,
// directory paths and the line reader.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "install/line_reader.h"
#include "install/list_copy.h"
#include "platform/file_io.h"
#include "platform/file_ops.h"
#include "support/free_space.h"
#include "support/test_support.h"

namespace quince {
namespace {

namespace fs = std::filesystem;
using testing::ReadFileBytes;
using testing::ScopedEnv;
using testing::TestHome;
using testing::WriteFileBytes;

// Records what the list asks of the windows, and answers the diskette prompt.
class RecordingUi : public InstallUi {
 public:
  std::vector<std::string> prompts, notes;
  std::vector<int> seconds, percents;
  // The default answer is no, so a test that sets nothing here sees a missing file end the copy
  // after one prompt.
  std::function<bool()> onNote = [] { return false; };
  void Prompt(const std::string& text) override { prompts.push_back(text); }
  bool Ask(const std::string&) override { return true; }
  void Fail(const std::string&) override {}
  bool Note(const std::string& text) override {
    notes.push_back(text);
    return onNote();
  }
  void RulerSeconds(int s) override { seconds.push_back(s); }
  void RulerPercent(int p) override { percents.push_back(p); }
  // Given up once this many files were announced.
  std::size_t abandonAfter = SIZE_MAX;
  // Files are counted by their prompts. With abandonAfter = 1 this turns true as soon as the first
  // file is announced, before that file has been copied.
  bool Abandoned() override { return prompts.size() >= abandonAfter; }
};

// The order of the members matters: home comes first because from and to are computed from its
// drives while the fixture is being built.
struct ListFixture {
  TestHome home;
  fs::path from = home.Drive('A') / "DIST";
  fs::path to = home.Drive('C') / "QW";
  RunVariables run;
  RecordingUi ui;
  ListFixture() {
    fs::create_directories(from);
    fs::create_directories(to);
  }
  void Source(const std::string& name, const std::string& text = "x") { WriteFileBytes(from / name, text); }
  // Puts the list beside the source files and copies under the DOS names of from and to. Set run
  // and ui before the call, since both are passed by pointer and read again by the checks
  // afterwards.
  int Copy(const std::string& list) {
    WriteFileBytes(from / "Q.LST", list);
    return CopyByList(&run, &ui, "Q.LST", "A:\\DIST", "C:\\QW");
  }
};

TEST(CopyByList, DirectivesAndFiles) {
  ListFixture f;
  for (const char* name : {"ONE", "TWO", "LATE"}) f.Source(name);
  fs::create_directories(f.from / "HTML");
  f.Source("HTML/PAGE.HTM", "page");
  WriteFileBytes(f.to / "OLD.EXE", "old");
  // "#" gives the base seconds, "\" makes a directory in the target, "~" deletes a file there and
  // "%" reports progress. HTML has to be named before PAGE.HTM, because the target has no such
  // directory yet.
  const int rc = f.Copy("* comment\r\n#120\r\n\\HTML\r\n~OLD.EXE\r\nONE\r\n%50\r\nHTML\\PAGE.HTM\r\nTWO   \r\n\r\nLATE\r\n");
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(ReadFileBytes(f.to / "ONE"), "x");
  EXPECT_EQ(ReadFileBytes(f.to / "HTML" / "PAGE.HTM"), "page");
  EXPECT_TRUE(fs::exists(f.to / "TWO"));
  EXPECT_FALSE(fs::exists(f.to / "OLD.EXE"));
  // An empty line ends the list.
  EXPECT_FALSE(fs::exists(f.to / "LATE"));
  // The list travels to the target and is gone after the copy.
  EXPECT_FALSE(fs::exists(f.to / "Q.LST"));
  EXPECT_EQ(f.run.baseSeconds, 120);
  EXPECT_EQ(f.ui.seconds, std::vector<int>{120});
  EXPECT_EQ(f.ui.percents, std::vector<int>{50});
  // Only file lines are announced, in list order, and the blanks after TWO are no part of its
  // name.
  EXPECT_EQ(f.ui.prompts, (std::vector<std::string>{"  Copying ONE...", "  Copying HTML\\PAGE.HTM...", "  Copying TWO..."}));
}

TEST(CopyByList, AGivenUpRunStopsBetweenFiles) {
  ListFixture f;
  for (const char* name : {"ONE", "TWO", "THREE"}) f.Source(name);
  f.ui.abandonAfter = 1;
  // Giving up is not reported as an error: the result is 0, ONE stays in the target and the list
  // is still removed from there.
  EXPECT_EQ(f.Copy("ONE\r\nTWO\r\nTHREE\r\n"), 0);
  EXPECT_TRUE(fs::exists(f.to / "ONE"));
  EXPECT_FALSE(fs::exists(f.to / "TWO"));
  EXPECT_FALSE(fs::exists(f.to / "Q.LST"));
}

// "+n" takes versions from n upwards, "-n" those below n, and "=n" exactly n. At version 210,
// "+210" therefore copies and "-210" does not, so the two split all versions without overlap. "+0"
// lets each version here through and serves to close a window.
TEST(CopyByList, VersionWindows) {
  struct Case {
    const char* window;
    int version;
    bool copied;
  } cases[] = {
      {"+210", 200, false}, {"+210", 210, true}, {"-210", 200, true}, {"-210", 210, false},
      {"=200", 200, true},  {"=200", 240, false}, {"+0", 200, true},
  };
  for (const Case& c : cases) {
    ListFixture f;
    f.Source("F");
    f.Source("AFTER");
    f.run.version = c.version;
    // The window lasts until the next window line.
    ASSERT_EQ(f.Copy(std::string(c.window) + "\r\nF\r\n+0\r\nAFTER\r\n"), 0);
    EXPECT_EQ(fs::exists(f.to / "F"), c.copied) << c.window << " on " << c.version;
    // AFTER has to arrive even where F was held back, which shows that "+0" replaced the earlier
    // window.
    EXPECT_TRUE(fs::exists(f.to / "AFTER")) << c.window;
  }
}

TEST(CopyByList, IntoTheSourceDirectory) {
  ListFixture f;
  // The flag and the equal paths in the call below go together. The helper Copy() can't be used,
  // since its target is fixed to C:\QW.
  f.run.sameDirectory = true;
  f.Source("F");
  WriteFileBytes(f.from / "Q.LST", "|30\r\n#99\r\n%50\r\nF\r\n");
  ASSERT_EQ(CopyByList(&f.run, &f.ui, "Q.LST", "A:\\DIST", "A:\\DIST"), 0);
  // "|" and "#" both set the estimate here, "%" is passed over, nothing is copied, and the
  // list stays where it is.
  EXPECT_EQ(f.ui.seconds, (std::vector<int>{30, 99}));
  EXPECT_TRUE(f.ui.percents.empty());
  EXPECT_TRUE(f.ui.prompts.empty());
  EXPECT_TRUE(fs::exists(f.from / "Q.LST"));
}

TEST(CopyByList, ProgressWithExtraSeconds) {
  ListFixture f;
  f.run.extraSeconds = 30;
  // "#90" sets the base for the first "%60", and "#0" replaces it before the second. In whole
  // numbers 120 * 1000 / 90 is 1333, and 60000 / 1333 is 45. The base is the divisor there, so 0
  // needs a path of its own.
  ASSERT_EQ(f.Copy("#90\r\n%60\r\n#0\r\n%60\r\n"), 0);
  // 60 * 1000 / ((30 + 90) * 1000 / 90) = 45; with a base of 0 the percentage stands.
  EXPECT_EQ(f.ui.percents, (std::vector<int>{45, 60}));
}

TEST(CopyByList, ReadOnlyTargetIsReplacedAndArrivesWritable) {
  ListFixture f;
  f.Source("F", "new");
  WriteFileBytes(f.to / "F", "old");
  // Both sides are made read-only: the old target must not block its replacement, and the
  // attribute of the source must not remain on the new copy.
  ASSERT_EQ(os2::DosSetPathInfo("C:\\QW\\F", os2::FILE_READONLY), 0);
  ASSERT_EQ(os2::DosSetPathInfo("A:\\DIST\\F", os2::FILE_READONLY), 0);
  ASSERT_EQ(f.Copy("F\r\n"), 0);
  EXPECT_EQ(ReadFileBytes(f.to / "F"), "new");
  os2::FileStatus status;
  ASSERT_EQ(os2::DosQueryPathInfo("C:\\QW\\F", &status), 0);
  EXPECT_EQ(status.attributes & os2::FILE_READONLY, 0u);
}

TEST(CopyByList, MissingFileUnattended) {
  ListFixture f;
  // With nobody there to answer, a missing file must end the run through exitCode and the return
  // value, without a note.
  f.run.unattended = true;
  f.Source("AFTER");
  EXPECT_NE(f.Copy("GONE\r\nAFTER\r\n"), 0);
  EXPECT_EQ(f.run.exitCode, kExitRefused);
  EXPECT_FALSE(fs::exists(f.to / "AFTER"));  // the list ends at the failed copy
  EXPECT_TRUE(f.ui.notes.empty());
}

TEST(CopyByList, DiskettePrompt) {
  ListFixture f;
  // SECOND is left out on purpose: the first attempt to copy it fails, the note is shown, and the
  // callback creates the file before answering yes, so the next attempt finds it.
  f.Source("FIRST");
  // The second diskette arrives when the prompt is answered.
  f.ui.onNote = [&f] {
    f.Source("SECOND", "2");
    return true;
  };
  ASSERT_EQ(f.Copy("FIRST\r\nSECOND\r\n"), 0);
  // Exactly one note: FIRST needed none, and SECOND was found after a single answer.
  EXPECT_EQ(f.ui.notes, std::vector<std::string>{"Insert second diskette."});
  EXPECT_EQ(ReadFileBytes(f.to / "SECOND"), "2");

  // This fixture keeps the default answer no, so the copy fails after one note instead of asking
  // again.
  ListFixture giveUp;
  EXPECT_NE(giveUp.Copy("NEVER\r\n"), 0);
  EXPECT_EQ(giveUp.ui.notes.size(), 1u);
}

TEST(CopyByList, ListThatCannotBeCopied) {
  ListFixture f;
  // 2 is the OS/2 code for a file that was not found. It comes back to the caller unchanged.
  EXPECT_EQ(CopyByList(&f.run, &f.ui, "NONE.LST", "A:\\DIST", "C:\\QW"), 2);
}

TEST(CopyByList, LongNamesAreCutInTheCopyingText) {
  const std::string name(200, 'n');
  const std::string text = TextWithName("  Copying ", name) + "...";
  // The limit holds for the text without the dots: 10 characters of "  Copying " and 65 of the
  // name make 75, and "..." brings it to 78.
  EXPECT_EQ(text.size(), 78u);
  EXPECT_EQ(text.substr(0, 12), "  Copying nn");
}

TEST(CreatePath, Cases) {
  TestHome home;
  EXPECT_EQ(CreatePath("C:\\A\\B\\C"), 0);
  EXPECT_TRUE(fs::is_directory(home.Drive('C') / "A" / "B" / "C"));
  EXPECT_EQ(CreatePath("C:\\A\\B\\C"), 0);  // existing directories are fine
  // Forward slashes and a closing slash are accepted as well, and the closing one doesn't stand
  // for another level.
  EXPECT_EQ(CreatePath("C:/D/E/"), 0);
  EXPECT_TRUE(fs::is_directory(home.Drive('C') / "D" / "E"));
  // Names with no directory to make, such as a root or a bare drive, succeed without doing
  // anything.
  for (const char* nothing : {"\\", "/", "C:", "C:\\"}) EXPECT_EQ(CreatePath(nothing), 0) << nothing;
  WriteFileBytes(home.Drive('C') / "FILE", "x");
  // A file that already has the name is an error, unlike a directory that does.
  EXPECT_EQ(CreatePath("C:\\FILE"), -1);
}

TEST(CheckFreeSpace, AgainstTheDrivesFreeBytes) {
  TestHome home;
  testing::ScopedFreeSpace free(home.Drive('C'), 100000);
  EXPECT_EQ(CheckFreeSpace("C:\\QW", 50000), 0);
  // The drive letter may be lower case, and in the next check it may stand without a colon or
  // path.
  EXPECT_EQ(CheckFreeSpace("c:\\QW", 200000), -1);
  EXPECT_EQ(CheckFreeSpace("C", 200000), -1);
  ScopedEnv gone("QUINCE_DRIVE_Q", "");
  // A drive that can't be queried gives 15, the OS/2 code for an invalid drive, so callers can
  // tell it from -1, which means too little room.
  EXPECT_EQ(CheckFreeSpace("Q:\\QW", 1), 15);
}

TEST(ReadLine, PiecesAndEndOfFile) {
  TestHome home;
  // The literal is split after \x1A because the "a" and "f" of "after" are hexadecimal digits and
  // would otherwise be read as part of the escape.
  WriteFileBytes(home.Drive('C') / "T.TXT", "abcdef\nxy\r\nlast\x1A" "after");
  os2::HFILE file = os2::kNoFile;
  std::uint32_t action = 0;
  ASSERT_EQ(os2::DosOpen("C:\\T.TXT", &file, &action, 0, 0, os2::OPEN_ACTION_OPEN_IF_EXISTS,
                         os2::OPEN_ACCESS_READONLY | os2::OPEN_SHARE_DENYNONE),
            0);
  // Size 5 holds four characters and the closing zero, so "abcdef\n" comes in two pieces, and the
  // line end shows which piece is the last. At \x1A the reader ends the file, adds the missing
  // \r\n to "last" and never delivers "after".
  struct Step {
    const char* text;
    bool endOfFile;
  } steps[] = {{"abcd", false}, {"ef\n", false}, {"xy\r\n", false}, {"last\r\n", true}};
  for (const Step& step : steps) {
    char buffer[5 + 3];
    bool endOfFile = false;
    // Size 5 for the first piece, then room enough.
    const int size = std::string(step.text) == "abcd" ? 5 : static_cast<int>(sizeof buffer);
    ASSERT_EQ(ReadLine(file, buffer, size, &endOfFile), 0);
    EXPECT_STREQ(buffer, step.text);
    EXPECT_EQ(endOfFile, step.endOfFile) << step.text;
  }
  os2::DosClose(file);
}

}  // namespace
}  // namespace quince
