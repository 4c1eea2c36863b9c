// Log files: names by role, byte-exact lines, logging off without the directory, lines of
// several threads, and the end of the log with the process.
#include "common/log_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/exit_list.h"
#include "support/test_support.h"

namespace quince {
namespace {

namespace fs = std::filesystem;
using testing::ReadFileBytes;
using testing::ScopedEnv;
using testing::TestHome;

// Each test starts and ends with the log and the exit list reset, so that neither an open file nor
// a registered exit routine reaches the next one. A test that wants a log creates the directory
// first, opens the log by role, writes lines and compares the bytes of the file.
class LogFile : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetLogFile();
    ResetExitList();
    // The path is only put together here; NoDirectoryNoLog depends on the directory not being
    // there yet.
    logDir_ = home_.Drive('c') / "BRANTLE" / "KEXLOG";
  }
  void TearDown() override {
    ResetLogFile();
    ResetExitList();
  }
  void MakeLogDirectory() { fs::create_directories(logDir_); }

  TestHome home_;
  // A fixed clock, so that the stamp at the head of a line can be compared byte for byte.
  ScopedEnv now_{"QUINCE_NOW", "2026-12-16T10:00:00"};
  fs::path logDir_;
};

TEST_F(LogFile, NamesByRole) {
  const std::string pid = std::to_string(getpid());
  struct Case {
    std::uint8_t role;
    std::string name;
  } cases[] = {
      {1, "KEXServe"},  {2, "KEXKeep"},   {3, "KEXBuild"},  {4, "KEXPost"},     {6, "KEXStart"},
      {7, "KEXShut"},   {8, "KEXInst"},   {10, "KEXPrint"}, {14, "KEXAgent"},   {21, "RudePods"},
      {27, "NetServe"}, {28, "NetKeep"},  {29, "NetBuild"}, {40, "NetAgent"},   {52, "NetPing"},
      {9, "KEX" + pid}, {5, "KEX" + pid}, {0, "KEX" + pid}, {255, "KEX" + pid},
  };
  // A role without a name of its own gets the process id: role 9 in process 123 logs to
  // KEX123.LOG.
  for (const Case& test : cases)
    EXPECT_EQ(LogFileName(test.role), "C:\\BRANTLE\\KEXLOG\\" + test.name + ".LOG")
        << int(test.role);
}

TEST_F(LogFile, TimeStamps) {
  // Wednesday 16 December 2026, 10:00:00 Pacific; a one-digit day is blank-padded.
  EXPECT_EQ(LogTimestampText(1797444000), "Wed Dec 16 10:00:00 2026");
  // Ten days back lead from the 16th to the 6th, and 3723 seconds are 1 hour, 2 minutes and 3
  // seconds, hence 11:02:03.
  EXPECT_EQ(LogTimestampText(1797444000 - 10 * 86400 + 3723), "Sun Dec  6 11:02:03 2026");
  EXPECT_EQ(LogTimestampText(0), "Wed Dec 31 16:00:00 1969");
}

TEST_F(LogFile, LinesAreWrittenExactly) {
  MakeLogDirectory();
  EXPECT_EQ(LastLogRole(), 53);
  EXPECT_EQ(OpenLogFile(8), 0);
  EXPECT_EQ(LastLogRole(), 8);
  ASSERT_TRUE(LogFileOpen());
  // The text is not used as a format: the number goes before it and "%d" stays as it is. The
  // text's own "\n" is kept ahead of the "\n\r" that ends the line.
  LogLine("Queue read error: %d\n", 342);
  LogLineUnsigned("Unsigned: ", 4294967295u);
  LogLine("Signed: ", -1);
  LogLine("", 0);
  CloseLogFile();
  EXPECT_FALSE(LogFileOpen());
  LogLine("after the close", 1);
  EXPECT_EQ(ReadFileBytes(logDir_ / "KEXInst.LOG"),
            "Wed Dec 16 10:00:00 2026 342 Queue read error: %d\n\n\r"
            "Wed Dec 16 10:00:00 2026 4294967295 Unsigned: \n\r"
            "Wed Dec 16 10:00:00 2026 -1 Signed: \n\r"
            "Wed Dec 16 10:00:00 2026 0 \n\r");
}

TEST_F(LogFile, NoDirectoryNoLog) {
  EXPECT_EQ(OpenLogFile(9), 0);  // the exit-list registration still succeeds
  EXPECT_EQ(LastLogRole(), 9);
  EXPECT_FALSE(LogFileOpen());
  LogLine("nowhere: %d\n", 1);
  LogLineUnsigned("nowhere: %d\n", 2);
  CloseLogFile();
  EXPECT_FALSE(fs::exists(home_.path() / "drives" / "c" / "BRANTLE"));
}

TEST_F(LogFile, EveryRunReplacesTheFile) {
  MakeLogDirectory();
  testing::WriteFileBytes(logDir_ / "RudePods.LOG", "an older run's lines\n\r");
  ASSERT_EQ(OpenLogFile(21), 0);
  LogLine("new", 1);
  // Opening again while open closes the first file instead of being refused by it.
  ASSERT_EQ(OpenLogFile(21), 0);
  ASSERT_TRUE(LogFileOpen());
  LogLine("newer", 2);
  CloseLogFile();
  EXPECT_EQ(ReadFileBytes(logDir_ / "RudePods.LOG"), "Wed Dec 16 10:00:00 2026 2 newer\n\r");
}

TEST_F(LogFile, ThreadsNeverInterleave) {
  MakeLogDirectory();
  ASSERT_EQ(OpenLogFile(1), 0);
  constexpr int kThreads = 4;
  constexpr int kLines = 300;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([t] {
      // The check below reads the thread number from the one character at rest[7], so kThreads
      // must not go above 10.
      const std::string text = "thread " + std::to_string(t) + " line";
      for (int i = 0; i < kLines; ++i) LogLine(text.c_str(), i);
    });
  // Joining comes before closing: a line logged after the close is dropped, and the total would
  // fall short.
  for (std::thread& thread : threads) thread.join();
  CloseLogFile();

  const std::string log = ReadFileBytes(logDir_ / "KEXServe.LOG");
  std::vector<int> next(kThreads, 0);
  std::size_t at = 0;
  int lines = 0;
  while (at < log.size()) {
    const std::size_t end = log.find("\n\r", at);
    ASSERT_NE(end, std::string::npos);
    const std::string line = log.substr(at, end - at);
    at = end + 2;
    ++lines;
    // "Wed Dec 16 10:00:00 2026 N thread T line": the numbers of each thread in order.
    ASSERT_EQ(line.substr(0, 25), "Wed Dec 16 10:00:00 2026 ") << line;
    // The stamp takes 24 characters and a blank follows it, so the number begins at 25.
    const std::size_t blank = line.find(' ', 25);
    ASSERT_NE(blank, std::string::npos) << line;
    const int number = std::stoi(line.substr(25, blank - 25));
    const std::string rest = line.substr(blank + 1);
    ASSERT_EQ(rest.size(), std::string("thread 0 line").size()) << line;
    ASSERT_EQ(rest.substr(0, 7), "thread ") << line;
    ASSERT_EQ(rest.substr(8), " line") << line;
    const int thread = rest[7] - '0';
    ASSERT_TRUE(thread >= 0 && thread < kThreads) << line;
    // Each thread counts up from 0, so a lost, doubled or swapped line shows as a number other
    // than the expected one.
    EXPECT_EQ(number, next[thread]++) << line;
  }
  // Catches lines missing at the end of a thread's run, which the order check cannot notice.
  EXPECT_EQ(lines, kThreads * kLines);
}

TEST_F(LogFile, ClosedByTheExitList) {
  MakeLogDirectory();
  ASSERT_EQ(OpenLogFile(2), 0);
  LogLine("last words", 7);
  // Nothing here calls CloseLogFile; the close comes from the routine that OpenLogFile put on the
  // exit list.
  RunExitList(os2::TC_EXIT);
  EXPECT_FALSE(LogFileOpen());
  LogLine("too late", 8);
  EXPECT_EQ(ReadFileBytes(logDir_ / "KEXKeep.LOG"), "Wed Dec 16 10:00:00 2026 7 last words\n\r");
}

}  // namespace
}  // namespace quince
