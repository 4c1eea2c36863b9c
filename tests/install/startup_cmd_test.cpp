// STARTUP.CMD: the start line, its REXX form, older lines, the backup, and finding an
// earlier installation.
#include <gtest/gtest.h>

#include <string>

#include "install/startup_cmd.h"
#include "platform/profile.h"
#include "support/test_support.h"

namespace quince {
namespace {

namespace fs = std::filesystem;
using testing::ReadFileBytes;
using testing::TestHome;
using testing::WriteFileBytes;

// The extension is replaced, or added where there is none. A file already ending in .TMP, in
// either case, gets TM2 and OL2, so the temporary file can't be the file being edited. A dot in a
// directory name, as in DIR.X, doesn't count as an extension.
TEST(StartupCmdNames, TemporaryAndBackup) {
  struct Case {
    const char* path;
    const char* temporary;
    const char* backup;
  } cases[] = {
      {"C:\\STARTUP.CMD", "C:\\STARTUP.TMP", "C:\\STARTUP.OLD"},
      {"C:\\STARTUP.TMP", "C:\\STARTUP.TM2", "C:\\STARTUP.OL2"},
      {"C:\\startup.tmp", "C:\\startup.TM2", "C:\\startup.OL2"},
      {"C:\\STARTUP", "C:\\STARTUP.TMP", "C:\\STARTUP.OLD"},
      {"C:\\DIR.X\\STARTUP", "C:\\DIR.X\\STARTUP.TMP", "C:\\DIR.X\\STARTUP.OLD"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TemporaryNameOf(c.path), c.temporary) << c.path;
    EXPECT_EQ(BackupNameOf(c.path), c.backup) << c.path;
  }
}

TEST(UpdateStartupCmd, EditsTheFileAndKeepsTheOldOne) {
  // 700 characters exceed the reader's 511 bytes, so each such line arrives in more than one
  // piece.
  const std::string longLine(700, 'x');
  struct Case {
    const char* what;
    std::string before;  // nullopt-like: "<none>" means no file
    std::string after;
    // Rows that leave this out install to C:\QW.
    const char* directory = "C:\\QW";
  } cases[] = {
      {"no file", "<none>", "C:\\QW\\STARTKEX\r\n\x1A"},
      // A directory with a blank is quoted, in a plain file as in a REXX one: one command.
      {"a directory with a blank", "EXIT\r\n", "\"C:\\My Quince\\STARTKEX\"\r\nEXIT\r\n\x1A", "C:\\My Quince"},
      {"a directory with a blank, REXX", "/* */\r\n", "/* */\r\n\"C:\\My Quince\\STARTKEX\"\r\n\x1A", "C:\\My Quince"},
      {"plain with an older line", "@ECHO OFF\r\nD:\\OLDQ\\STARTKEX\r\nSTART PMMAIL\r\n",
       "C:\\QW\\STARTKEX\r\n@ECHO OFF\r\nSTART PMMAIL\r\n\x1A"},
      {"older line in lower case", "call d:\\q\\startkex.cmd\r\nEXIT\r\n", "C:\\QW\\STARTKEX\r\nEXIT\r\n\x1A"},
      {"REXX with a two-line comment", "/* start-up\r\n   of this machine */\r\n'D:\\OLDQ\\STARTKEX'\r\nSAY hi\r\n",
       "/* start-up\r\n   of this machine */\r\n\"C:\\QW\\STARTKEX\"\r\nSAY hi\r\n\x1A"},
      {"end-of-file character ends the file", "EXIT\r\n\x1Agarbage\r\n", "C:\\QW\\STARTKEX\r\nEXIT\r\n\x1A"},
      // A REXX comment ending with the file stays, so the file stays REXX.
      {"only a REXX comment without a line end", "/* REXX */", "/* REXX */\r\n\"C:\\QW\\STARTKEX\"\r\n\x1A"},
      // Lines longer than the reader's 511 bytes stay whole; one holding the key goes whole.
      {"long lines", longLine + "\r\nREM " + longLine + "\\STARTKEX\r\nEXIT\r\n",
       "C:\\QW\\STARTKEX\r\n" + longLine + "\r\nEXIT\r\n\x1A"},
      {"last line without a line end", "EXIT", "C:\\QW\\STARTKEX\r\nEXIT\x1A"},
  };
  // The new line goes first in a plain file, but after the opening comment in a REXX one, since
  // OS/2 knows REXX by that comment. It is quoted there because REXX passes a string on as a
  // command. Older lines are found by \STARTKEX in any case and dropped whole, with a CALL before
  // it or other text around it. Each result ends in \x1A, which follows "EXIT" directly when that
  // line had no line end.
  for (const Case& c : cases) {
    TestHome home;
    const fs::path startup = home.Drive('C') / "STARTUP.CMD";
    if (c.before != "<none>") WriteFileBytes(startup, c.before);
    ASSERT_EQ(UpdateStartupCmd(c.directory), 0) << c.what;
    EXPECT_EQ(ReadFileBytes(startup), c.after) << c.what;
    // The backup must hold the old bytes exactly, including anything after an end-of-file
    // character. Without a file before, there is nothing to keep and the read gives an empty
    // string.
    EXPECT_EQ(ReadFileBytes(home.Drive('C') / "STARTUP.OLD"), c.before == "<none>" ? "" : c.before) << c.what;
    EXPECT_FALSE(fs::exists(home.Drive('C') / "STARTUP.TMP")) << c.what;
  }
}

TEST(UpdateStartupCmd, OnTheBootDrive) {
  TestHome home;
  // The file edited is the one on the boot drive, so with D set here C must stay without a
  // STARTUP.CMD.
  testing::ScopedEnv boot("QUINCE_BOOT_DRIVE", "D");
  ASSERT_EQ(UpdateStartupCmd("D:\\QW"), 0);
  EXPECT_EQ(ReadFileBytes(home.Drive('D') / "STARTUP.CMD"), "D:\\QW\\STARTKEX\r\n\x1A");
  EXPECT_FALSE(fs::exists(home.Drive('C') / "STARTUP.CMD"));
}

TEST(FindPreviousInstallation, ProfileThenStartupLine) {
  // The profile wins if its path has a drive, otherwise the startup lines are searched. A quoted
  // path runs from its opening quote to the key, so CALL "D:\A B\C\STARTKEX.CMD" /min gives D:\A
  // B\C. An unquoted one starts after the last blank before the key. A line without a drive is
  // passed over and the search goes on, which is how D:\A is found on the second line of the last
  // row.
  struct Case {
    const char* what;
    const char* profile;  // nullptr: no entry
    const char* startup;  // nullptr: no file
    const char* found;
  } cases[] = {
      {"nothing", nullptr, nullptr, ""},
      {"the profile", "E:\\QUINCE", "C:\\QW\\STARTKEX\r\n", "E:\\QUINCE"},
      {"a profile entry without a drive is passed over", "QW", "C:\\QW\\STARTKEX\r\n", "C:\\QW"},
      {"plain line", nullptr, "@ECHO OFF\r\nC:\\QW\\STARTKEX\r\n", "C:\\QW"},
      {"REXX form", nullptr, "/* */\r\n\"C:\\QW\\STARTKEX\"\r\n", "C:\\QW"},
      {"with arguments", nullptr, "D:\\Q\\STARTKEX.CMD /min\r\n", "D:\\Q"},
      {"quoted, with blanks", nullptr, "\"C:\\My Quince\\STARTKEX\"\r\n", "C:\\My Quince"},
      {"quoted after a command", nullptr, "CALL \"D:\\A B\\C\\STARTKEX.CMD\" /min\r\n", "D:\\A B\\C"},
      {"quoted, no drive", nullptr, "\"My Quince\\STARTKEX\"\r\n", ""},
      {"key right after a blank", nullptr, "CALL \\STARTKEX\r\n", ""},
      {"key at the line start", nullptr, "\\STARTKEX\r\n", ""},
      {"no drive", nullptr, "CALL QW\\STARTKEX\r\n", ""},
      {"the first line with a drive wins", nullptr, "CALL QW\\STARTKEX\r\nD:\\A\\STARTKEX\r\nE:\\B\\STARTKEX\r\n", "D:\\A"},
  };
  for (const Case& c : cases) {
    TestHome home;
    if (c.profile != nullptr)
      os2::PrfWriteProfileString(os2::HINI_USERPROFILE, "Brantle QuinceWeb", "Path", c.profile);
    if (c.startup != nullptr) WriteFileBytes(home.Drive('C') / "STARTUP.CMD", c.startup);
    // The junk shows that the result is overwritten even when nothing is found: it must come back
    // empty, not untouched.
    std::string directory = "junk";
    // Finding nothing is no error, so callers have to look at the directory and not at the return
    // value.
    EXPECT_EQ(FindPreviousInstallation(&directory), 0) << c.what;
    EXPECT_EQ(directory, c.found) << c.what;
  }
}

TEST(FindPreviousInstallation, ALongLineGivesAtMostOnePath) {
  TestHome home;
  // 403 characters stand before the key, well past the 259 that an OS/2 path can hold besides its
  // closing zero.
  const std::string deep = "C:\\" + std::string(400, 'd');
  WriteFileBytes(home.Drive('C') / "STARTUP.CMD", deep + "\\STARTKEX\r\n");
  std::string directory;
  EXPECT_EQ(FindPreviousInstallation(&directory), 0);
  // Only the upper limit is checked, so the test leaves open what is returned for such a line.
  EXPECT_LE(directory.size(), 259u);
}

}  // namespace
}  // namespace quince
