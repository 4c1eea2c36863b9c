// Current directory, program directory, remote drives and process facts.
#include "common/directory_ops.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "common/log_file.h"
#include "platform/exit_list.h"
#include "platform/process_info.h"
#include "support/test_support.h"

namespace quince {
namespace {

namespace fs = std::filesystem;
using testing::ReadFileBytes;
using testing::ScopedEnv;
using testing::TestHome;

// Gives each test a drive C: of its own inside a temporary home, a fixed clock and an open log.
// The log and the exit list belong to the process, so they are reset before and after each test to
// keep one from seeing the state of another.
class DirectoryOps : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetLogFile();
    ResetExitList();
    c_ = home_.Drive('c');
    fs::create_directories(c_ / "BRANTLE" / "KEXLOG");
    fs::create_directories(c_ / "TOOLS" / "WEB");
    // The log's directory has to exist by now. A failure here keeps the test body from running.
    ASSERT_EQ(OpenLogFile(8), 0);
  }
  void TearDown() override {
    ResetLogFile();
    ResetExitList();
  }
  // Closes the log before reading, so that the file is complete. Call it last: what a test does
  // afterwards is no longer logged.
  std::string Log() {
    CloseLogFile();
    return ReadFileBytes(c_ / "BRANTLE" / "KEXLOG" / "KEXInst.LOG");
  }

  TestHome home_;
  // Fixes the time stamp, so that whole log lines can be compared.
  ScopedEnv now_{"QUINCE_NOW", "2026-12-16T10:00:00"};
  fs::path c_;
};

TEST_F(DirectoryOps, CurrentDirectory) {
  fs::current_path(c_ / "TOOLS" / "WEB");
  char buffer[260];
  ASSERT_EQ(CurrentDirectory(buffer, sizeof buffer), 0);
  EXPECT_STREQ(buffer, "C:\\TOOLS\\WEB");
  // "TOOLS\WEB" and its zero are 10 bytes, and 10 + 4 is more than 13.
  char small[13];
  EXPECT_EQ(CurrentDirectory(small, sizeof small), -1);
  EXPECT_STREQ(small, "C:");
  char exact[14];
  // 10 + 4 is 14, which is not more than 14, so this is the smallest size accepted here, although
  // the text and its zero take only 13 bytes.
  ASSERT_EQ(CurrentDirectory(exact, sizeof exact), 0);
  EXPECT_STREQ(exact, "C:\\TOOLS\\WEB");
  // A length of 0 means the length of the text already in the buffer.
  char prefilled[260];
  // These 14 characters stand for a length of 14, which just suffices. The ten characters below
  // give 10, which is refused, and -1 is treated like 0.
  std::strcpy(prefilled, "0123456789abcd");
  ASSERT_EQ(CurrentDirectory(prefilled, 0), 0);
  EXPECT_STREQ(prefilled, "C:\\TOOLS\\WEB");
  std::strcpy(prefilled, "0123456789");
  EXPECT_EQ(CurrentDirectory(prefilled, -1), -1);
  EXPECT_STREQ(prefilled, "C:");
  // Buffers too small for even the drive are never overrun.
  char tiny[3] = {'x', 'y', 'z'};
  // With no room for "C:" and its zero the result is an empty string, and the byte past the stated
  // length keeps its value.
  EXPECT_EQ(CurrentDirectory(tiny, 2), -1);
  EXPECT_EQ(tiny[0], '\0');
  EXPECT_EQ(tiny[2], 'z');

  // The root of the file system lies outside the mapped drive C: and is reported as drive Z:.
  fs::current_path("/");
  ASSERT_EQ(CurrentDirectory(buffer, sizeof buffer), 0);
  EXPECT_STREQ(buffer, "Z:\\");
  // One line for each of the three refused calls: 13 bytes, the ten-character text and 2 bytes.
  // The comparison is byte for byte, including the spelling and line ends.
  EXPECT_EQ(Log(),
            "Wed Dec 16 10:00:00 2026 0 Not enough space for current diretory: %d\n\n\r"
            "Wed Dec 16 10:00:00 2026 0 Not enough space for current diretory: %d\n\n\r"
            "Wed Dec 16 10:00:00 2026 0 Not enough space for current diretory: %d\n\n\r");
}

// The part after the drive would fill 10 bytes exactly, but the drive needs room too: 10 + 4 is
// more than 10, so only "C:" is left.
TEST_F(DirectoryOps, TenByteBufferInToolsWeb) {
  fs::current_path(c_ / "TOOLS" / "WEB");
  char buffer[10];
  EXPECT_EQ(CurrentDirectory(buffer, sizeof buffer), -1);
  EXPECT_STREQ(buffer, "C:");
  EXPECT_EQ(Log(), "Wed Dec 16 10:00:00 2026 0 Not enough space for current diretory: %d\n\n\r");
}

TEST_F(DirectoryOps, FileExists) {
  testing::WriteFileBytes(c_ / "TOOLS" / "QUINCE.DAT", "x");
  EXPECT_EQ(FileExists("C:\\TOOLS\\QUINCE.DAT"), 1);
  EXPECT_EQ(FileExists("c:\\tools\\Quince.dat"), 1);
  // A directory counts as existing. Below, a missing file, a missing directory, an empty name and
  // null all give 0.
  EXPECT_EQ(FileExists("C:\\TOOLS\\WEB"), 1);
  EXPECT_EQ(FileExists("C:\\TOOLS\\NONE.DAT"), 0);
  EXPECT_EQ(FileExists("C:\\NODIR\\NONE.DAT"), 0);
  EXPECT_EQ(FileExists(""), 0);
  EXPECT_EQ(FileExists(nullptr), 0);
  EXPECT_EQ(PathBufferSize(), 260);
}

TEST_F(DirectoryOps, ProgramDirectory) {
  // The test program lies in build/tests; map a drive on build/ and one on build/tests.
  const fs::path exe = fs::read_symlink("/proc/self/exe");
  const std::string name = exe.filename().string();
  ScopedEnv inFolder("QUINCE_DRIVE_P", exe.parent_path().parent_path().string());
  EXPECT_EQ(ExecutablePath(), "P:\\tests\\" + name);
  EXPECT_EQ(ProgramDirectory(), "P:\\tests");
  {
    // Both drives now cover the program, and Q:, mapped on its own folder, is the one reported. At
    // the root of a drive the directory keeps its backslash. When the block ends the mapping is
    // gone and P: applies again.
    ScopedEnv atRoot("QUINCE_DRIVE_Q", exe.parent_path().string());
    EXPECT_EQ(ExecutablePath(), "Q:\\" + name);
    EXPECT_EQ(ProgramDirectory(), "Q:\\");
    EXPECT_EQ(ExistsInProgramDirectory(name.c_str()), 1);
  }
  EXPECT_EQ(ExistsInProgramDirectory(name.c_str()), 1);
  std::string upper = name;
  // The cast to unsigned char is needed because toupper is undefined for negative values.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_EQ(ExistsInProgramDirectory(upper.c_str()), 1);
  EXPECT_EQ(ExistsInProgramDirectory("NO_SUCH.EXE"), 0);
}

TEST_F(DirectoryOps, RemoteDrives) {
  const fs::path exe = fs::read_symlink("/proc/self/exe");
  // Drive L: is mapped on the program's own folder, so marking L as remote also makes the program
  // count as remote.
  ScopedEnv drive("QUINCE_DRIVE_L", exe.parent_path().string());
  ScopedEnv remote("QUINCE_REMOTE_DRIVES", "L");
  EXPECT_EQ(IsRemoteDrive('L'), 1);
  EXPECT_EQ(IsRemoteDrive('l'), 1);
  EXPECT_EQ(ProgramOnRemoteDrive(), 1);
  ScopedEnv gone("QUINCE_DRIVE_R", "");
  EXPECT_EQ(IsRemoteDrive('R'), 0);  // no such drive
  EXPECT_EQ(IsRemoteDrive('?'), 0);
}

TEST_F(DirectoryOps, ProcessFacts) {
  std::uint32_t pid = 0;
  ASSERT_EQ(CurrentProcessId(&pid), 0);
  EXPECT_EQ(pid, static_cast<std::uint32_t>(getpid()));
  // Starts at a value the call does not return, so the check below proves that it was written.
  std::uint32_t type = 99;
  ASSERT_EQ(ProcessType(&type), 0);
  EXPECT_EQ(type, 2u);
  EXPECT_FALSE(IsPMProcess());
  EXPECT_FALSE(IsDetachedProcess());
  DeclareProcessType(os2::PT_PM);
  EXPECT_TRUE(IsPMProcess());
  EXPECT_FALSE(IsDetachedProcess());
  DeclareProcessType(os2::PT_DETACHED);
  EXPECT_TRUE(IsDetachedProcess());
  ASSERT_EQ(ProcessType(&type), 0);
  EXPECT_EQ(type, 4u);
  // The declared type lasts for the whole process, so the type it started with is put back for
  // later tests.
  DeclareProcessType(os2::PT_WINDOWABLEVIO);
}

}  // namespace
}  // namespace quince
