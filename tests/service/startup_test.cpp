// Starting the service when its queue does not exist: a copy of a small client program is
// run from a folder of the test's own, beside fake programs, so that its program
// directory holds what each case needs.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/os2_codes.h"
#include "platform/semaphore.h"
#include "protocol/roles.h"
#include "support/test_support.h"

namespace quince {
namespace {

using testing::ScopedEnv;
using testing::TempDir;
using testing::TestHome;
namespace fs = std::filesystem;

void WriteScript(const fs::path& path, const std::string& body) {
  std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
  chmod(path.c_str(), 0755);
}

// Runs program in folder cwd and returns what it printed.
std::string RunIn(const fs::path& program, const fs::path& cwd) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return {};
  pid_t pid = fork();
  if (pid == 0) {
    dup2(pipeEnds[1], 1);
    close(pipeEnds[0]);
    if (chdir(cwd.c_str()) != 0) _exit(126);
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(pipeEnds[1]);
  std::string out;
  char chunk[512];
  ssize_t got;
  while ((got = read(pipeEnds[0], chunk, sizeof chunk)) > 0) out.append(chunk, got);
  close(pipeEnds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return out;
}

class StartupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(home_.Drive('C') / "BRANTLE" / "KEXLOG");
    programs_ = home_.Drive('C') / "QUINCE";
    fs::create_directories(programs_);
    fs::copy_file(testing::ProgramPath("x").parent_path().parent_path() / "tests" /
                      "test_role_client",
                  programs_ / "qweb");
    elsewhere_ = home_.Drive('D');
  }

  std::string Pauses(const std::string& out) {
    std::istringstream lines(out);
    std::string line, pauses;
    while (std::getline(lines, line))
      if (line.rfind("pause ", 0) == 0) pauses += line.substr(6) + " ";
    return pauses;
  }

  TestHome home_;
  TempDir runtime_;
  ScopedEnv runtimeEnv_{"QUINCE_RUNTIME", runtime_.path().string()};
  ScopedEnv responseWait_{"QuinceResponseWait", std::nullopt};
  ScopedEnv startupWait_{"QuinceStartupWait", std::nullopt};
  fs::path programs_;
  fs::path elsewhere_;
};

std::string Repeat(const char* pause, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += std::string(pause) + " ";
  return text;
}

TEST_F(StartupTest, AServiceThatNeverComesIsPolledForTwoWindows) {
  const fs::path started = elsewhere_ / "started";
  WriteScript(programs_ / "vovevare", "echo \"$@\" > '" + started.string() + "'");
  const std::string out = RunIn(programs_ / "qweb", elsewhere_);
  // Every second for half the window, every two seconds for the rest; then, as the
  // service is not in the current directory, one more window polled every 4 seconds.
  EXPECT_EQ(Pauses(out), Repeat("1000", 15) + Repeat("2000", 8) + Repeat("4000", 8));
  EXPECT_NE(out.find("result 343"), std::string::npos) << out;
  for (int i = 0; i < 50 && !fs::exists(started); ++i) usleep(20000);
  EXPECT_TRUE(fs::exists(started));
}

TEST_F(StartupTest, FromTheServicesOwnFolderOneWindowIsEnough) {
  WriteScript(programs_ / "vovevare", "exit 0");
  ScopedEnv wait("QuinceStartupWait", "4");
  const std::string out = RunIn(programs_ / "qweb", programs_);
  EXPECT_EQ(Pauses(out), "1000 1000 2000 ");
  EXPECT_NE(out.find("result 343"), std::string::npos) << out;
}

TEST_F(StartupTest, WithoutTheServiceProgramNothingIsStarted) {
  const std::string out = RunIn(programs_ / "qweb", elsewhere_);
  EXPECT_EQ(Pauses(out), "");
  EXPECT_NE(out.find("result 2"), std::string::npos) << out;
}

TEST_F(StartupTest, TheMainProgramStartsTheServiceOnce) {
  // With QUINCE.EXE beside it, the client starts QUINCE.EXE -r under the start-up mutex;
  // a second client that finds the mutex taken starts nothing and only waits.
  const fs::path started = elsewhere_ / "started";
  WriteScript(programs_ / "vovevare", "exit 0");
  WriteScript(programs_ / "quince", "echo \"$@\" >> '" + started.string() + "'");
  ScopedEnv wait("QuinceStartupWait", "2");

  os2::NamedMutex held;
  ASSERT_EQ(os2::DosCreateMutexSem(&held, kServiceStartupMutex), os2::NO_ERROR);
  std::string out = RunIn(programs_ / "qweb", programs_);
  EXPECT_EQ(Pauses(out), "1000 2000 ");  // past half the 2-second window: 2 s
  usleep(200000);
  EXPECT_FALSE(fs::exists(started));
  os2::DosCloseMutexSem(held);

  out = RunIn(programs_ / "qweb", programs_);
  EXPECT_EQ(Pauses(out), "1000 2000 ");  // past half the 2-second window: 2 s
  for (int i = 0; i < 50 && !fs::exists(started); ++i) usleep(20000);
  std::ifstream marker(started);
  std::string arguments;
  std::getline(marker, arguments);
  EXPECT_EQ(arguments, "-r");
}

}  // namespace
}  // namespace quince
