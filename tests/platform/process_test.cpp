// Process facts, system values and exit lists.
#include <gtest/gtest.h>
#include <dirent.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "platform/exit_list.h"
#include "platform/os2_codes.h"
#include "platform/process_info.h"
#include "platform/queue.h"
#include "support/test_support.h"

namespace os2 {
namespace {

namespace fs = std::filesystem;
using quince::testing::ReadFileBytes;
using quince::testing::ScopedEnv;
using quince::testing::TestHome;

TEST(ProcessInfo, IdTypeAndExecutable) {
  TestHome home;
  ProcessInfoBlock info;
  ASSERT_EQ(DosGetInfoBlocks(&info), 0);
  EXPECT_EQ(info.processId, static_cast<std::uint32_t>(getpid()));
  EXPECT_EQ(info.parentId, static_cast<std::uint32_t>(getppid()));
  EXPECT_EQ(info.type, PT_WINDOWABLEVIO);  // what a program is until it says otherwise
  const fs::path exe = fs::read_symlink("/proc/self/exe");
  std::string expected = "Z:" + exe.string();
  for (char& c : expected)
    if (c == '/') c = '\\';
  EXPECT_EQ(info.executable, expected);

  // Under a drive the executable shows with that drive.
  ScopedEnv drive("QUINCE_DRIVE_P", exe.parent_path().parent_path().string());
  ASSERT_EQ(DosGetInfoBlocks(&info), 0);
  EXPECT_EQ(info.executable,
            "P:\\" + exe.parent_path().filename().string() + "\\" + exe.filename().string());

  quince::DeclareProcessType(PT_PM);
  ASSERT_EQ(DosGetInfoBlocks(&info), 0);
  EXPECT_EQ(info.type, PT_PM);
  quince::DeclareProcessType(PT_WINDOWABLEVIO);
}

TEST(SysInfo, VersionAndBootDrive) {
  TestHome home;
  struct Case {
    const char* version;  // QUINCE_OS2_VERSION, or null
    const char* boot;     // QUINCE_BOOT_DRIVE, or null
    std::uint32_t major, minor, bootDrive;
  } cases[] = {
      {nullptr, nullptr, 20, 40, 3}, {"200", "e", 20, 0, 5},
      {"210", "C", 20, 10, 3},       {"230", "a", 20, 30, 1},
      {"130", nullptr, 10, 30, 3},   {"4.0", nullptr, 20, 40, 3},  // not a number: the default
      {"99", nullptr, 20, 40, 3},    {"", nullptr, 20, 40, 3},
  };
  for (const Case& test : cases) {
    ScopedEnv version("QUINCE_OS2_VERSION",
                      test.version ? std::optional<std::string>(test.version) : std::nullopt);
    ScopedEnv boot("QUINCE_BOOT_DRIVE",
                   test.boot ? std::optional<std::string>(test.boot) : std::nullopt);
    std::uint32_t values[2] = {};
    ASSERT_EQ(DosQuerySysInfo(QSV_VERSION_MAJOR, QSV_VERSION_MINOR, values, sizeof values), 0);
    EXPECT_EQ(values[0], test.major) << (test.version ? test.version : "default");
    EXPECT_EQ(values[1], test.minor) << (test.version ? test.version : "default");
    std::uint32_t boot_drive = 0;
    ASSERT_EQ(DosQuerySysInfo(QSV_BOOT_DRIVE, QSV_BOOT_DRIVE, &boot_drive, 4), 0);
    EXPECT_EQ(boot_drive, test.bootDrive);
  }
  std::uint32_t values[QSV_MAX] = {};
  EXPECT_EQ(DosQuerySysInfo(1, QSV_MAX, values, sizeof values), 0);
  EXPECT_EQ(values[0], 260u);
  EXPECT_EQ(DosQuerySysInfo(0, 5, values, sizeof values), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(DosQuerySysInfo(12, 11, values, sizeof values), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(DosQuerySysInfo(1, QSV_MAX + 1, values, sizeof values), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(DosQuerySysInfo(11, 12, values, 7), ERROR_BUFFER_OVERFLOW);
}

// The exit routines of the child processes below write into this file.
std::string* traceFile = nullptr;

void Trace(const char* what, std::uint32_t reason) {
  if (FILE* out = std::fopen(traceFile->c_str(), "a")) {
    std::fprintf(out, "%s%u;", what, reason);
    std::fclose(out);
  }
  DosExitList(EXLST_EXIT, nullptr);
}
void First(std::uint32_t reason) { Trace("first", reason); }
void Second(std::uint32_t reason) { Trace("second", reason); }
void Early(std::uint32_t reason) { Trace("early", reason); }
void Removed(std::uint32_t reason) { Trace("removed", reason); }
// A routine that reaches a safe point itself: the list still runs to its end.
void Waiting(std::uint32_t reason) {
  quince::EndIfSignalled();
  Trace("waiting", reason);
}

// Runs `body` in a child process and returns its wait status.
template <typename Body>
int InChild(Body body) {
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    body();
    _exit(99);  // the body ends the process itself
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
  }
  return status;
}

void RegisterAll() {
  DosExitList(EXLST_ADD | (5 << 8), First);
  DosExitList(EXLST_ADD | (5 << 8), Second);
  DosExitList(EXLST_ADD | (5 << 8), First);  // twice: still runs once
  DosExitList(EXLST_ADD | (1 << 8), Early);
  DosExitList(EXLST_ADD, Removed);
  DosExitList(EXLST_REMOVE, Removed);
}

class ExitList : public ::testing::Test {
 protected:
  void SetUp() override { traceFile = new std::string((dir_.path() / "trace").string()); }
  void TearDown() override {
    delete traceFile;
    traceFile = nullptr;
  }
  std::string Trace() const { return ReadFileBytes(dir_.path() / "trace"); }
  quince::testing::TempDir dir_;
};

TEST_F(ExitList, RunsInOrderAtNormalExit) {
  const int status = InChild([] {
    RegisterAll();
    std::exit(7);
  });
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 7);
  EXPECT_EQ(Trace(), "early0;first0;second0;");
}

TEST_F(ExitList, RunsWhenASignalEndsTheProcess) {
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
    std::filesystem::remove(dir_.path() / "trace");
    const int status = InChild([signal] {
      RegisterAll();
      kill(getpid(), signal);
      for (;;) pause();  // the watcher ends the process
    });
    ASSERT_TRUE(WIFSIGNALED(status)) << signal;
    EXPECT_EQ(WTERMSIG(status), signal);
    EXPECT_EQ(Trace(), "early3;first3;second3;") << signal;
  }
}

TEST_F(ExitList, RunsOnce) {
  const int status = InChild([] {
    RegisterAll();
    quince::RunExitList(TC_EXIT);
    quince::RunExitList(TC_EXIT);
    // Adding after the list ran is refused, and exit runs nothing more.
    if (DosExitList(EXLST_ADD, Removed) == NO_ERROR) _exit(3);
    std::exit(0);
  });
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(Trace(), "early0;first0;second0;");
}

// The threads of this process.
int ThreadCount() {
  int count = 0;
  if (DIR* tasks = opendir("/proc/self/task")) {
    while (const dirent* entry = readdir(tasks))
      if (entry->d_name[0] != '.') ++count;
    closedir(tasks);
  }
  return count;
}

// Sends `signal` to this process after `ms` milliseconds, from the kernel's timer.
void SignalLater(int signal, long ms) {
  sigevent event{};
  event.sigev_notify = SIGEV_SIGNAL;
  event.sigev_signo = signal;
  timer_t timer;
  if (timer_create(CLOCK_MONOTONIC, &event, &timer) != 0) _exit(90);
  itimerspec when{};
  when.it_value.tv_nsec = ms * 1000000;
  if (timer_settime(timer, 0, &when, nullptr) != 0) _exit(91);
}

// Without a watcher thread a signal is acted on at the next safe point: a queue's wait (with
// EndIfSignalled after it) or the normal end. A second signal ends the process at once.
TEST_F(ExitList, AtSafePointsASignalEndsTheProcessThere) {
  quince::testing::TempDir runtime;
  ScopedEnv env("QUINCE_RUNTIME", runtime.path().string());
  struct Case {
    const char* name;
    void (*body)();
    const char* trace;  // what the routines wrote
  } cases[] = {
      {"while a queue waits without limit",
       [] {
         Queue queue;
         if (quince::CreateQueue(&queue, "\\QUEUES\\B77", quince::QueueReading::kDirect) != 0)
           _exit(92);
         SignalLater(SIGTERM, 20);
         QueueMessage message;
         DosReadQueue(queue, &message);  // nobody writes: only the signal ends the wait
         quince::EndIfSignalled();
       },
       "early3;first3;second3;"},
      {"before a wait", [] {
         Queue queue;
         if (quince::CreateQueue(&queue, "\\QUEUES\\B78", quince::QueueReading::kDirect) != 0)
           _exit(92);
         kill(getpid(), SIGTERM);
         QueueMessage message;
         DosReadQueue(queue, &message);
         quince::EndIfSignalled();
       },
       "early3;first3;second3;"},
      {"at the normal end", [] {
         kill(getpid(), SIGTERM);
         std::exit(0);
       },
       "early3;first3;second3;"},
      {"at a safe point inside a routine", [] {
         DosExitList(EXLST_ADD | (3 << 8), Waiting);
         kill(getpid(), SIGTERM);
         quince::EndIfSignalled();
       },
       "early3;waiting3;first3;second3;"},
      {"twice", [] {
         kill(getpid(), SIGTERM);
         kill(getpid(), SIGTERM);
         _exit(93);
       },
       ""},
  };
  for (const Case& test : cases) {
    std::filesystem::remove(dir_.path() / "trace");
    const int status = InChild([&test] {
      quince::SetSignalWatch(quince::SignalWatch::kAtSafePoints);
      RegisterAll();
      if (ThreadCount() != 1) _exit(94);  // no watcher thread
      test.body();
      _exit(95);
    });
    ASSERT_TRUE(WIFSIGNALED(status)) << test.name << ": status " << status;
    EXPECT_EQ(WTERMSIG(status), SIGTERM) << test.name;
    EXPECT_EQ(Trace(), test.trace) << test.name;
  }
}

TEST(ExitListCalls, Errors) {
  quince::ResetExitList();
  EXPECT_EQ(DosExitList(EXLST_REMOVE, First), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(DosExitList(EXLST_ADD, nullptr), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(DosExitList(9, First), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(DosExitList(EXLST_EXIT, nullptr), NO_ERROR);
}

}  // namespace
}  // namespace os2
