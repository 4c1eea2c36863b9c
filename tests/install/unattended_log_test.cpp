// The unattended log: its name, its lines, and the reset that tests rely on.
#include <gtest/gtest.h>

#include <string>

#include "install/unattended_log.h"
#include "support/test_support.h"

namespace quince {
namespace {

namespace fs = std::filesystem;
using testing::ReadFileBytes;
using testing::ScopedEnv;
using testing::TestHome;
using testing::WriteFileBytes;

TEST(UnattendedLog, NameFromTheOption) {
  EXPECT_EQ(UnattendedLogName("Quince.Log", "Z:\\DIST"), "Z:\\DIST\\Quince.Log");
  EXPECT_EQ(UnattendedLogName("QUINCE.LOG", "A:\\"), "A:\\Quince.Log");
  EXPECT_EQ(UnattendedLogName("D:\\LOGS\\A.LOG", "Z:\\DIST"), "D:\\LOGS\\A.LOG");
}

// A test that leaves the log open would have the next one write into it, and keep others
// from opening it: the reset closes it.
TEST(UnattendedLog, TheResetClosesTheLog) {
  TestHome home;
  ScopedEnv now("QUINCE_NOW", "2026-12-16T10:00:00");
  WriteFileBytes(home.Drive('C') / "A.LOG", "earlier\n\r");
  ASSERT_EQ(OpenUnattendedLog("C:\\A.LOG"), 0);
  UnattendedLine("one");
  ResetUnattendedLog();
  UnattendedLine("after the reset");
  const std::string expected =
      "earlier\n\rCID enabled installation started at Wed Dec 16 10:00:00 2026\n\r\n\rone\n\r";
  EXPECT_EQ(ReadFileBytes(home.Drive('C') / "A.LOG"), expected);
  // The file is free again: a new log denies writers once more.
  ASSERT_EQ(OpenUnattendedLog("C:\\A.LOG"), 0);
  CloseUnattendedLog(0x1604);
  EXPECT_NE(ReadFileBytes(home.Drive('C') / "A.LOG").find("one\n\rCID enabled installation started at "),
            std::string::npos);
  EXPECT_EQ(ExitStatusOf(0x1604), 23);
}

}  // namespace
}  // namespace quince
