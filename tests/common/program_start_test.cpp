// Starting programs: by path, by bare name along PATH, command files, synchronous results,
// and the role table with its retries and alternates.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/log_file.h"
#include "common/program_start.h"
#include "platform/os2_codes.h"
#include "platform/process_info.h"
#include "platform/program_exec.h"
#include "support/test_support.h"

namespace quince {
namespace {

using testing::ReadFileBytes;
using testing::ScopedEnv;
using testing::TestHome;
namespace fs = std::filesystem;

// Each test gets a home of its own with the folder QUINCE on drive C for its shell-script
// programs, and the file out_ where those scripts leave their arguments. The log file and the
// start mode flags belong to the process and not to the fixture, so SetUp and TearDown both set
// the flags to 0x01, and a test that changes them need not restore them.
class ProgramStartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The log folder is made before the log is opened, because Logged later reads the log from
    // there.
    fs::create_directories(home_.Drive('C') / "BRANTLE" / "KEXLOG");
    OpenLogFile(9);
    dir_ = home_.Drive('C') / "QUINCE";
    fs::create_directories(dir_);
    out_ = home_.Drive('C') / "out";
    SetStartModeFlags(0x01);
  }
  void TearDown() override {
    // Members are destroyed after TearDown, so the log is closed while home_ still exists.
    CloseLogFile();
    SetStartModeFlags(0x01);
  }

  // A program that writes its arguments (one per line) to out, then exits with status.
  void Program(const char* name, const std::string& extra = "") {
    // The quoted "$@" keeps an argument with a blank on one line. The redirection creates out_
    // even when there are no arguments, so the mere existence of out_ shows that the program ran.
    // The extra text runs last and so decides how the program ends.
    const fs::path path = dir_ / name;
    std::ofstream(path) << "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > '" << out_.string()
                        << "'\n" << extra << "\n";
    // The temporary stream is destroyed at the end of its statement, so the script is complete and
    // closed by now. A new file from ofstream has no execute permission, and without this call it
    // could not be started.
    chmod(path.c_str(), 0755);
  }
  std::string Out() {
    // Waits for an asynchronous child, at most 100 times 20 ms, which is 2 seconds. The shell
    // creates the file before it writes the first line, so a further short pause follows before
    // the file is read.
    for (int i = 0; i < 100 && !fs::exists(out_); ++i) usleep(20000);
    usleep(20000);
    return ReadFileBytes(out_);
  }
  // The log's name holds the process id of the test itself. The search is literal: a %d in the
  // expected line must stand in the log as those two characters, not as a number.
  bool Logged(const std::string& line) {
    return ReadFileBytes(home_.Drive('C') / "BRANTLE" / "KEXLOG" /
                         ("KEX" + std::to_string(getpid()) + ".LOG"))
               .find(line) != std::string::npos;
  }

  TestHome home_;
  fs::path dir_;
  fs::path out_;
};

TEST(SplitArguments, Words) {
  using V = std::vector<std::string>;
  // An empty text gives no words at all, while a pair of quotes with nothing between them, as in
  // the last case, gives one empty word.
  EXPECT_EQ(os2::SplitArguments(""), V{});
  EXPECT_EQ(os2::SplitArguments("  -r  "), V{"-r"});
  // A backslash right after a quote is an ordinary character, so the path keeps it. The
  // parentheses around V{...} stop the macro from splitting its arguments at the commas inside the
  // braces.
  EXPECT_EQ(os2::SplitArguments("-local C: \"\\QUINCE\""), (V{"-local", "C:", "\\QUINCE"}));
  EXPECT_EQ(os2::SplitArguments("a \"b c\" d"), (V{"a", "b c", "d"}));
  EXPECT_EQ(os2::SplitArguments("\"\""), V{""});
}

TEST_F(ProgramStartTest, FindsProgramsAsThePlatformWould) {
  Program("vovevare");
  std::string host;
  // The file on disk is the lower-case "vovevare" without an extension, so the lookup has to
  // ignore case and drop .EXE to find it. The second spelling adds forward slashes and has no
  // extension.
  EXPECT_EQ(os2::FindProgram("C:\\QUINCE\\VOVEVARE.EXE", &host), os2::NO_ERROR);
  EXPECT_EQ(fs::path(host), dir_ / "vovevare");
  EXPECT_EQ(os2::FindProgram("c:/quince/vovevare", &host), os2::NO_ERROR);
  // QUINCE exists but lacks the program, which gives the file error. In the next case the folder
  // itself is missing, which gives the path error.
  EXPECT_EQ(os2::FindProgram("C:\\QUINCE\\KEXKEEP.EXE", &host), os2::ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(os2::FindProgram("C:\\NOWHERE\\KEXKEEP.EXE", &host), os2::ERROR_PATH_NOT_FOUND);

  ScopedEnv path("PATH", dir_.string());
  EXPECT_EQ(os2::FindProgram("VOVEVARE.EXE", &host), os2::NO_ERROR);  // along PATH
  EXPECT_EQ(fs::path(host), dir_ / "vovevare");
  EXPECT_EQ(os2::FindProgram("KEXKEEP.EXE", &host), os2::ERROR_FILE_NOT_FOUND);
}

TEST_F(ProgramStartTest, TheBookReaderIsNeverAViewAlongPath) {
  // A "view" along PATH (a text editor on many systems) is not the platform's VIEW.EXE;
  // the book reader lies beside the running program, and the test program has none.
  Program("view");
  // The folder with the "view" script is on PATH, so an ordinary search along PATH would succeed.
  // The refusal must hold for each spelling, with or without extension and in either case.
  ScopedEnv path("PATH", dir_.string());
  std::string host;
  for (const char* name : {"VIEW.EXE", "view.exe", "VIEW"}) {
    EXPECT_EQ(os2::FindProgram(name, &host), os2::ERROR_FILE_NOT_FOUND) << name << ": " << host;
  }
  EXPECT_EQ(StartProgram("", "VIEW.EXE", "C:\\QUINCE\\QWEBMAN.INF Overview", os2::ExecMode::kAsynchronous,
                         kStartProcess),
            os2::ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(fs::exists(out_));
}

TEST_F(ProgramStartTest, SynchronousChildrenReportHowTheyEnded) {
  // A child that exits reports its status. A child ended by a signal reports 0 as its result, and
  // only the termination code tells the cases apart: SEGV gives TC_EXCEPTION, KILL gives
  // TC_KILLPROCESS.
  struct Case {
    const char* body;
    std::uint32_t termination;
    int result;
  } cases[] = {
      {"exit 0", os2::TC_EXIT, 0},
      {"exit 5", os2::TC_EXIT, 5},
      {"kill -SEGV $$", os2::TC_EXCEPTION, 0},
      {"kill -KILL $$", os2::TC_KILLPROCESS, 0},
  };
  for (const Case& c : cases) {
    Program("job", c.body);
    os2::ResultCodes result;
    ASSERT_EQ(os2::DosExecPgm("C:\\QUINCE\\JOB.EXE", "a \"b c\"", os2::ExecMode::kSynchronous,
                              &result),
              os2::NO_ERROR);
    EXPECT_EQ(result.terminationCode, c.termination) << c.body;
    EXPECT_EQ(result.resultCode, c.result) << c.body;
    // The call returned only after the child ended, so no waiting is needed. The script writes its
    // arguments before the extra line runs, so even a killed child leaves both lines.
    EXPECT_EQ(ReadFileBytes(out_), "a\nb c\n");
  }
}

TEST_F(ProgramStartTest, CommandFilesRunThroughTheShell) {
  Program("KEXTASK.CMD");
  EXPECT_EQ(StartProgram("", "C:\\QUINCE\\KEXTASK.CMD", "-net", os2::ExecMode::kSynchronous,
                         kStartProcess),
            os2::NO_ERROR);
  EXPECT_EQ(Out(), "-net\n");
  // A folder with a blank stays one path.
  fs::remove(out_);
  // Program writes into dir_, so moving dir_ puts the next script into the folder with the blank.
  // The old out_ had to go first, or the last check would pass on the file of the first run.
  dir_ = home_.Drive('C') / "MY QUINCE";
  fs::create_directories(dir_);
  Program("STARTKEX.CMD");
  EXPECT_EQ(StartProgram("", "C:\\MY QUINCE\\STARTKEX.CMD", "", os2::ExecMode::kSynchronous, kStartProcess),
            os2::NO_ERROR);
  EXPECT_TRUE(fs::exists(out_));
}

// The service outlives whoever starts it: from every kind of caller it is detached, with
// no stream of its starter's and its own folder as working folder.
TEST_F(ProgramStartTest, TheServiceIsDetachedFromEveryCaller) {
  // The script writes to a .new file and then renames it, so once this name exists the file is
  // complete and can be read without a further pause.
  const fs::path facts = out_.string() + ".facts";
  // Inside a command substitution $$ is still the process id of the script itself. The links
  // therefore name the script's own streams, not the pipe that the substitution writes to.
  Program("vovevare", "printf '%s\\n' \"$(readlink /proc/$$/fd/0)\" \"$(readlink /proc/$$/fd/1)\""
                      " \"$(readlink /proc/$$/fd/2)\" \"$(pwd -P)\" \"$(ps -o sid= -p $$ 2>/dev/null)\" > '" +
                          facts.string() + ".new'; mv '" + facts.string() + ".new' '" + facts.string() + "'");
  // The test's own working folder is made different from dir_, so a service that merely inherited
  // it would fail the folder check.
  fs::current_path(home_.path());
  for (const std::uint32_t caller : {2u, 3u, os2::PT_DETACHED}) {
    // Without this the answer left for the previous caller would be read again.
    fs::remove(facts);
    DeclareProcessType(caller);
    ASSERT_EQ(SpawnByRole(1, "C:\\QUINCE", ""), os2::NO_ERROR) << caller;
    for (int i = 0; i < 250 && !fs::exists(facts); ++i) usleep(20000);
    std::istringstream lines(ReadFileBytes(facts));
    std::string in, out, err, folder, session;
    std::getline(lines, in);
    std::getline(lines, out);
    std::getline(lines, err);
    std::getline(lines, folder);
    std::getline(lines, session);
    EXPECT_EQ(in, "/dev/null") << caller;
    EXPECT_EQ(out, "/dev/null") << caller;
    EXPECT_EQ(err, "/dev/null") << caller;
    // The script's pwd -P resolves symbolic links, so the expected path is resolved too before
    // they are compared.
    EXPECT_EQ(folder, fs::canonical(dir_).string()) << caller;
    // The session is empty where ps cannot be run, and std::stol would throw on an empty text.
    if (!session.empty()) {
      EXPECT_NE(std::stol(session), static_cast<long>(getsid(0))) << caller;
    }
  }
  // TearDown does not touch the declared process type, so the last value from the loop is replaced
  // here.
  DeclareProcessType(os2::PT_WINDOWABLEVIO);
}

TEST_F(ProgramStartTest, TheRoleTable) {
  struct Case {
    std::uint8_t role;
    std::uint8_t flags;
    const char* program;
    const char* arguments;
  } cases[] = {
      {4, 0x01, "kex", "-r\n"},
      {4, 0x21, "quince", "-r\n"},
      {2, 0x01, "kexkeep", ""},
      {28, 0x01, "kexkeep", "-net\n"},
      {40, 0x01, "kexagent", "-net\n"},
      {14, 0x01, "kexagent", "-local\n"},
      {10, 0x41, "kexprint", ""},
      {11, 0x01, "kexvio", "-f\n"},
      {16, 0x01, "KEXTASK.CMD", ""},
      {21, 0x01, "bakepods", ""},
  };
  for (const Case& c : cases) {
    // Folder and output are cleared for each row, so only the expected program can be found and no
    // row passes on what an earlier one left. Role 4 shows the flags choosing the program: 0x01
    // starts kex, and 0x21 starts quince with the same argument.
    fs::remove(out_);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    Program(c.program);
    SetStartModeFlags(c.flags);
    EXPECT_EQ(SpawnByRole(c.role, "C:\\QUINCE", ""), os2::NO_ERROR) << int(c.role);
    EXPECT_EQ(Out(), c.arguments) << int(c.role);
  }
}

TEST_F(ProgramStartTest, RetriesEndWithTheAlternate) {
  // Role 4 with QUINCE.EXE wanted but missing everywhere: KEX.EXE is its alternate.
  Program("kex");
  SetStartModeFlags(0x21);
  // A PATH without programs makes sure that no QUINCE found elsewhere on the machine is started
  // before the alternate is tried.
  ScopedEnv path("PATH", "/nonexistent");
  EXPECT_EQ(SpawnByRole(4, "C:\\QUINCE", ""), os2::NO_ERROR);
  EXPECT_EQ(Out(), "-r\n");

  // With the alternate gone as well, the error reaches the caller and is logged.
  fs::remove(dir_ / "kex");
  EXPECT_EQ(SpawnByRole(4, "C:\\QUINCE", ""), os2::ERROR_FILE_NOT_FOUND);
  EXPECT_TRUE(Logged(" 2 Can't spawn session/process: %d\n"));
}

TEST_F(ProgramStartTest, SynchronousRolesPassOnTheirResults) {
  Program("bakepods", "exit 4");
  // Role 21 waits for its program, and the exit status 4 comes back as the return value. A program
  // ended by a signal has no status to pass on, so the second run gives -1 and a different log
  // line.
  EXPECT_EQ(SpawnByRole(21, "C:\\QUINCE", ""), 4);
  EXPECT_TRUE(Logged(" 4 Synch process exited with non-zero result: %d\n"));
  Program("bakepods", "kill -SEGV $$");
  EXPECT_EQ(SpawnByRole(21, "C:\\QUINCE", ""), -1);
  EXPECT_TRUE(Logged(" 4 Bad term code for synch process: %d\n"));
}

TEST_F(ProgramStartTest, UnknownRolesAreRefused) {
  // Role 6 has no program to start, so the answer is -1 and a log line.
  EXPECT_EQ(SpawnByRole(6, "C:\\QUINCE", ""), -1);
  EXPECT_TRUE(Logged(" 6 Bad Role to SpawnByRole: %d\n"));
}

TEST_F(ProgramStartTest, WhichRolesBecomeSessions) {
  // The rows differ by single flag bits. Adding 0x08 turns role 12 from a session (0x01) into none
  // (0x09), and role 4 likewise from 0x21 to 0x29. Roles 1 and 4 become sessions when 0x20 is
  // added to 0x01.
  struct Case {
    std::uint8_t flags;
    std::uint8_t role;
    bool session;
  } cases[] = {
      {0x01, 12, true},  {0x09, 12, false}, {0x21, 4, true},  {0x29, 4, false},
      {0x01, 4, false},  {0x11, 5, true},   {0x41, 10, true}, {0x01, 10, false},
      {0x21, 1, true},   {0x01, 1, false},  {0x01, 21, false},
  };
  for (const Case& c : cases) {
    SetStartModeFlags(c.flags);
    EXPECT_EQ(StartsAsSession(c.role), c.session)
        << "flags " << int(c.flags) << " role " << int(c.role);
  }
}

TEST_F(ProgramStartTest, SessionsAreDetached) {
  Program("jotter", "ps -o sid= -p $$ >> '" + out_.string() + ".sid'");
  EXPECT_EQ(SpawnByRole(12, "C:\\QUINCE", ""), os2::NO_ERROR);
  EXPECT_EQ(Out(), "-d\n");
  const fs::path sid = out_.string() + ".sid";
  // The .sid file is written after out_, so it needs a wait of its own. The shell creates it
  // before ps has written anything, hence the extra pause.
  for (int i = 0; i < 100 && !fs::exists(sid); ++i) usleep(20000);
  usleep(50000);
  const std::string session = ReadFileBytes(sid);
  if (session.empty()) GTEST_SKIP() << "ps is not available here";
  EXPECT_NE(std::stol(session), static_cast<long>(getsid(0)));
}

}  // namespace
}  // namespace quince
