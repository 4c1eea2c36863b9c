// The command processor of STARTUP.CMD: what it runs and what it only reports.
#include <gtest/gtest.h>

#include <string>

#include "install/autostart_entry.h"
#include "install/startup_processor.h"
#include "support/test_support.h"

namespace quince {
namespace {

namespace fs = std::filesystem;
using testing::ReadFileBytes;
using testing::RunProgram;
using testing::ScopedEnv;
using testing::TestHome;
using testing::WriteFileBytes;

// A line counts as a command file only if it is a single path with a drive, after outer blanks and
// one pair of double quotes are taken off. An unquoted blank makes it unknown, since C:\My
// Quince\STARTKEX can't be told from a command with an argument. Apostrophes don't count as
// quotes, and a further quote or a leading blank inside the quotes is refused too.
TEST(StartupProcessor, LinesItUnderstands) {
  struct Case {
    const char* line;
    bool inCommentBefore;
    StartupLineKind kind;
    // Empty for each kind except kCommandFile, so no path is left over from a refused line.
    const char* file;
    bool inCommentAfter;
  } cases[] = {
      {"C:\\QW\\STARTKEX\r\n", false, StartupLineKind::kCommandFile, "C:\\QW\\STARTKEX", false},
      {"  \"C:\\QW\\STARTKEX\"  \r\n", false, StartupLineKind::kCommandFile, "C:\\QW\\STARTKEX", false},
      {"d:/q/startkex.cmd", false, StartupLineKind::kCommandFile, "d:/q/startkex.cmd", false},
      // A quoted path may hold blanks: it is one path.
      {"\"C:\\My Quince\\STARTKEX\"\r\n", false, StartupLineKind::kCommandFile, "C:\\My Quince\\STARTKEX", false},
      {"/* REXX */", false, StartupLineKind::kNothing, "", false},
      {"/* a comment", false, StartupLineKind::kNothing, "", true},
      {"C:\\STILL\\COMMENT", true, StartupLineKind::kNothing, "", true},
      {"end of it */", true, StartupLineKind::kNothing, "", false},
      {"", false, StartupLineKind::kNothing, "", false},
      // Never run: arguments, commands of the shell, names without a drive.
      {"C:\\QW\\STARTKEX; rm -rf /", false, StartupLineKind::kUnknown, "", false},
      {"C:\\QW\\STARTKEX /min", false, StartupLineKind::kUnknown, "", false},
      {"START PMMAIL", false, StartupLineKind::kUnknown, "", false},
      {"\\QW\\STARTKEX", false, StartupLineKind::kUnknown, "", false},
      {"'C:\\QW\\STARTKEX'", false, StartupLineKind::kUnknown, "", false},
      {"EXIT", false, StartupLineKind::kUnknown, "", false},
      {"C:\\My Quince\\STARTKEX", false, StartupLineKind::kUnknown, "", false},
      {"\"C:\\My \"Quince\\STARTKEX\"", false, StartupLineKind::kUnknown, "", false},
      {"\" C:\\QW\\STARTKEX\"", false, StartupLineKind::kUnknown, "", false},
  };
  for (const Case& c : cases) {
    // A copy, because the call changes the flag and the table is const.
    bool inComment = c.inCommentBefore;
    const StartupLine taken = ClassifyStartupLine(c.line, &inComment);
    EXPECT_EQ(taken.kind, c.kind) << c.line;
    EXPECT_EQ(taken.commandFile, c.file) << c.line;
    EXPECT_EQ(inComment, c.inCommentAfter) << c.line;
  }
}

TEST(StartupProcessor, RunsTheCommandFilesAndReportsTheRest) {
  TestHome home;
  const fs::path qw = home.Drive('C') / "QW";
  fs::create_directories(qw);
  const fs::path marker = home.path() / "ran";
  // The script appends, so the marker counts the runs: one "started" for each.
  WriteFileBytes(qw / "STARTKEX.CMD", "echo started >> '" + marker.string() + "'\n");
  WriteFileBytes(home.Drive('C') / "STARTUP.CMD",
                 "/* REXX */\r\n\"C:\\QW\\STARTKEX\"\r\nSTART PMMAIL\r\nC:\\QW\\NONE\r\nC:\\QW\\STARTKEX.CMD\r\n\x1A"
                 "C:\\QW\\STARTKEX\r\n");
  // Of the lines before \x1A, the comment is passed over and the two STARTKEX lines run, the first
  // finding STARTKEX.CMD without its extension. START PMMAIL and the missing NONE are reported,
  // and the lines after them are still handled.
  const auto run = RunProgram("quince-cmd", {"C:\\STARTUP.CMD"});
  // Lines that were not run don't change the exit status. 1 is for a startup file that is missing
  // and 2 for a call without arguments, as checked at the end.
  EXPECT_EQ(run.status, 0) << run.err;
  // Twice, and not the line after the end-of-file character.
  EXPECT_EQ(ReadFileBytes(marker), "started\nstarted\n");
  EXPECT_NE(run.err.find("not run, not understood: START PMMAIL"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("not run, no such command file: C:\\QW\\NONE"), std::string::npos) << run.err;
  EXPECT_EQ(RunProgram("quince-cmd", {"C:\\MISSING.CMD"}).status, 1);
  EXPECT_EQ(RunProgram("quince-cmd", {}).status, 2);
}

TEST(AutostartEntry, RunsTheProcessorOnTheStartupFile) {
  TestHome home;
  const fs::path folder = home.path() / "autostart";
  ScopedEnv autostart("QUINCE_AUTOSTART", folder.string());
  ASSERT_EQ(EnsureAutostartEntry("/opt/q w/quince-cmd", "C:\\STARTUP.CMD"), 0);
  // The second call meets the entry made by the first and must succeed as well, leaving an entry
  // that passes the checks below.
  ASSERT_EQ(EnsureAutostartEntry("/opt/q w/quince-cmd", "C:\\STARTUP.CMD"), 0);
  EXPECT_EQ(AutostartEntryPath(), folder / "quince-startup.desktop");
  const std::string entry = ReadFileBytes(AutostartEntryPath());
  // The home is written into the command because a login session doesn't have the variable that
  // was set for this process.
  EXPECT_NE(entry.find("Exec=env QUINCE_HOME=" + home.path().string() + " "), std::string::npos) << entry;
  // The eight backslashes of this literal are four in the file. The desktop entry format undoes
  // escapes twice, once for the string value and once for the quoted argument, so four become two
  // and then the single one of C:\STARTUP.CMD.
  EXPECT_NE(entry.find(" \"/opt/q w/quince-cmd\" \"C:\\\\\\\\STARTUP.CMD\"\n"), std::string::npos) << entry;
  // The validator is optional. The skip comes after the checks on the text, so those count on each
  // machine.
  if (!fs::exists("/usr/bin/desktop-file-validate")) GTEST_SKIP() << "desktop-file-validate missing";
  const auto check = RunProgram("/usr/bin/desktop-file-validate", {AutostartEntryPath().string()});
  EXPECT_EQ(check.status, 0) << check.out << check.err;
}

}  // namespace
}  // namespace quince
