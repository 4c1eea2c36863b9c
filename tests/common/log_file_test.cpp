// Log files: names by role, byte-exact lines, logging off without the directory, the files
// of viewers that have gone, one file for a role's every run, lines of several threads and
// processes, and the end of the log with the process.
#include "common/log_file.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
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

// Each test has a home folder of its own and a clock held at 10:00:00 on 16 December 2026, so
// whole files can be compared byte for byte. The open log and the exit list belong to the process
// and would outlive a test, so both are reset before and after. SetUp only names the log folder: a
// test that wants a log calls MakeLogDirectory first, and NoDirectoryNoLog depends on the folder
// being absent.
class LogFile : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetLogFile();
    ResetExitList();
    logDir_ = home_.Drive('c') / "BRANTLE" / "KEXLOG";
  }
  void TearDown() override {
    ResetLogFile();
    ResetExitList();
  }
  void MakeLogDirectory() { fs::create_directories(logDir_); }

  TestHome home_;
  ScopedEnv now_{"QUINCE_NOW", "2026-12-16T10:00:00"};
  fs::path logDir_;
};

// Roles in the table have a fixed name. The last four rows are roles outside it, among them 0 and
// 255, the ends of the range; they take the process number, so two such processes do not share a
// file.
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
  // The role is printed as an int because a std::uint8_t would be streamed as a character.
  for (const Case& test : cases)
    EXPECT_EQ(LogFileName(test.role), "C:\\BRANTLE\\KEXLOG\\" + test.name + ".LOG")
        << int(test.role);
  // The log of a role's every run: the table's name, or the role's number for any other.
  EXPECT_EQ(LogFileName(21, LogScope::kRole), "C:\\BRANTLE\\KEXLOG\\RudePods.LOG");
  EXPECT_EQ(LogFileName(9, LogScope::kRole), "C:\\BRANTLE\\KEXLOG\\KEXRole9.LOG");
}

TEST_F(LogFile, TimeStamps) {
  // Wednesday 16 December 2026, 10:00:00 Pacific; a one-digit day is blank-padded.
  EXPECT_EQ(LogTimestampText(1797444000), "Wed Dec 16 10:00:00 2026");
  // Ten days back is Sunday the 6th, and 3723 seconds add 1 h 2 min 3 s to 10:00:00.
  EXPECT_EQ(LogTimestampText(1797444000 - 10 * 86400 + 3723), "Sun Dec  6 11:02:03 2026");
  EXPECT_EQ(LogTimestampText(0), "Wed Dec 31 16:00:00 1969");
}

// A line is the stamp, the number, the text and then LF CR. The text is not a format: %d stays as
// written, and a newline in the text stays in front of the line end, hence \n\n\r in the first
// line.
TEST_F(LogFile, LinesAreWrittenExactly) {
  MakeLogDirectory();
  EXPECT_EQ(LastLogRole(), 53);
  EXPECT_EQ(OpenLogFile(8), 0);
  EXPECT_EQ(LastLogRole(), 8);
  ASSERT_TRUE(LogFileOpen());
  LogLine("Queue read error: %d\n", 342);
  // The largest 32-bit value shows that this call prints unsigned; as a signed number it would
  // read -1.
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

// A missing folder switches logging off without an error: the role is still noted, both kinds of
// line go nowhere, and neither the folder nor its parent is created.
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
  // This line is lost on purpose: the second open empties the file again, so only "newer" is left.
  LogLine("new", 1);
  // Opening again while open closes the first file instead of being refused by it.
  ASSERT_EQ(OpenLogFile(21), 0);
  ASSERT_TRUE(LogFileOpen());
  LogLine("newer", 2);
  CloseLogFile();
  EXPECT_EQ(ReadFileBytes(logDir_ / "RudePods.LOG"), "Wed Dec 16 10:00:00 2026 2 newer\n\r");
}

// A viewer's file stays while its process runs; the files of viewers that have gone go
// when the next one opens its log, and nothing else in the folder is touched.
TEST_F(LogFile, ViewerFilesOfGoneProcessesAreRemoved) {
  MakeLogDirectory();
  // A child that ends at once gives a process number that was real and is now gone. waitpid has to
  // collect it first, since an uncollected child still counts as existing. _exit keeps the child
  // from running the test program's exit handlers.
  const pid_t gone = fork();
  ASSERT_GE(gone, 0);
  if (gone == 0) _exit(0);
  ASSERT_EQ(waitpid(gone, nullptr, 0), gone);
  const std::string goneName = "KEX" + std::to_string(gone) + ".LOG";
  const std::string runningName = "KEX" + std::to_string(getppid()) + ".LOG";
  // Names that must survive: the file of the parent process, which is still running, and near
  // misses such as digits followed by a letter or no digits at all.
  const std::string others[] = {runningName, "KEXServe.LOG", "KEXRole9.LOG", "KEX12x.LOG",
                                "KEX.LOG", "notes.txt"};
  testing::WriteFileBytes(logDir_ / goneName, "gone\n\r");
  // The lower-case name must go as well, so names are matched without regard to case.
  testing::WriteFileBytes(logDir_ / ("kex" + std::to_string(gone) + ".log"), "gone too\n\r");
  for (const std::string& name : others) testing::WriteFileBytes(logDir_ / name, "kept\n\r");

  ASSERT_EQ(OpenLogFile(9), 0);
  ASSERT_TRUE(LogFileOpen());
  LogLine("mine", 1);
  CloseLogFile();
  EXPECT_FALSE(fs::exists(logDir_ / goneName));
  EXPECT_FALSE(fs::exists(logDir_ / ("kex" + std::to_string(gone) + ".log")));
  for (const std::string& name : others) EXPECT_TRUE(fs::exists(logDir_ / name)) << name;
  EXPECT_EQ(ReadFileBytes(logDir_ / ("KEX" + std::to_string(getpid()) + ".LOG")),
            "Wed Dec 16 10:00:00 2026 1 mine\n\r");
}

// Runs of a role's log append to one file, and one grown past the bound starts afresh.
TEST_F(LogFile, RunsOfARoleAppendToOneFile) {
  MakeLogDirectory();
  // In role scope a new open continues the file, where the same role opened in process scope would
  // replace it.
  for (int run = 1; run <= 3; ++run) {
    ASSERT_EQ(OpenLogFile(9, LogScope::kRole), 0);
    ASSERT_TRUE(LogFileOpen());
    LogLine("run", run);
    CloseLogFile();
  }
  EXPECT_EQ(ReadFileBytes(logDir_ / "KEXRole9.LOG"),
            "Wed Dec 16 10:00:00 2026 1 run\n\r"
            "Wed Dec 16 10:00:00 2026 2 run\n\r"
            "Wed Dec 16 10:00:00 2026 3 run\n\r");
  EXPECT_FALSE(fs::exists(logDir_ / ("KEX" + std::to_string(getpid()) + ".LOG")));

  // One byte over the bound is enough to make the next open drop the old contents.
  testing::WriteFileBytes(logDir_ / "KEXRole9.LOG", std::string(kRoleLogLimit + 1, 'x'));
  ASSERT_EQ(OpenLogFile(9, LogScope::kRole), 0);
  LogLine("afresh", 4);
  CloseLogFile();
  EXPECT_EQ(ReadFileBytes(logDir_ / "KEXRole9.LOG"), "Wed Dec 16 10:00:00 2026 4 afresh\n\r");
}

// Processes of one role that write its file at the same time leave every line whole.
TEST_F(LogFile, ProcessesWritingOneFileAtOnceKeepTheirLinesWhole) {
  MakeLogDirectory();
  constexpr int kWriters = 4;
  constexpr int kLines = 400;
  std::vector<pid_t> writers;
  for (int w = 0; w < kWriters; ++w) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // Opened after the fork, so each writer has an open file of its own, as separate processes
      // do, and not one inherited from the test.
      OpenLogFile(9, LogScope::kRole);
      const std::string text = "writer " + std::to_string(w) + " says a line of some length";
      for (int i = 0; i < kLines; ++i) LogLine(text.c_str(), i);
      CloseLogFile();
      _exit(0);
    }
    writers.push_back(pid);
  }
  for (pid_t pid : writers) ASSERT_EQ(waitpid(pid, nullptr, 0), pid);

  const std::string log = ReadFileBytes(logDir_ / "KEXRole9.LOG");
  // The number each writer must show next. Writers may mix in any order, but the lines of one must
  // run 0, 1, 2 and so on, so a lost, doubled or torn line breaks the count or the parse.
  std::vector<int> next(kWriters, 0);
  std::size_t at = 0;
  while (at < log.size()) {
    const std::size_t end = log.find("\n\r", at);
    ASSERT_NE(end, std::string::npos);
    const std::string line = log.substr(at, end - at);
    at = end + 2;
    int number = -1, writer = -1;
    char rest[64] = {};
    // %63 leaves room in rest for the closing zero.
    ASSERT_EQ(std::sscanf(line.c_str(), "Wed Dec 16 10:00:00 2026 %d writer %d %63[^\n]",
                          &number, &writer, rest),
              3)
        << line;
    ASSERT_TRUE(writer >= 0 && writer < kWriters) << line;
    EXPECT_STREQ(rest, "says a line of some length") << line;
    EXPECT_EQ(number, next[writer]++) << line;
  }
  // Lines missing at the end of a writer's run leave no gap for the loop to notice; the final
  // count shows them.
  for (int w = 0; w < kWriters; ++w) EXPECT_EQ(next[w], kLines) << w;
}

TEST_F(LogFile, ThreadsNeverInterleave) {
  MakeLogDirectory();
  ASSERT_EQ(OpenLogFile(1), 0);
  constexpr int kThreads = 4;
  constexpr int kLines = 300;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([t] {
      const std::string text = "thread " + std::to_string(t) + " line";
      for (int i = 0; i < kLines; ++i) LogLine(text.c_str(), i);
    });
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
    // The stamp is 24 characters and a blank, so the number starts at position 25.
    const std::size_t blank = line.find(' ', 25);
    ASSERT_NE(blank, std::string::npos) << line;
    const int number = std::stoi(line.substr(25, blank - 25));
    const std::string rest = line.substr(blank + 1);
    // This holds while a thread's number is one digit: the digit is at position 7 and " line"
    // starts at 8. With more than ten threads the line would have to be taken apart differently.
    ASSERT_EQ(rest.size(), std::string("thread 0 line").size()) << line;
    ASSERT_EQ(rest.substr(0, 7), "thread ") << line;
    ASSERT_EQ(rest.substr(8), " line") << line;
    const int thread = rest[7] - '0';
    ASSERT_TRUE(thread >= 0 && thread < kThreads) << line;
    EXPECT_EQ(number, next[thread]++) << line;
  }
  EXPECT_EQ(lines, kThreads * kLines);
}

TEST_F(LogFile, ClosedByTheExitList) {
  MakeLogDirectory();
  ASSERT_EQ(OpenLogFile(2), 0);
  LogLine("last words", 7);
  // The test never calls CloseLogFile before this: opening the log registered its close in the
  // exit list, and running the list carries it out. The line written afterwards is dropped.
  RunExitList(os2::TC_EXIT);
  EXPECT_FALSE(LogFileOpen());
  LogLine("too late", 8);
  EXPECT_EQ(ReadFileBytes(logDir_ / "KEXKeep.LOG"), "Wed Dec 16 10:00:00 2026 7 last words\n\r");
}

}  // namespace
}  // namespace quince
