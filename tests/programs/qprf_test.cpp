// qprf as a user runs it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace quince {
namespace {

namespace fs = std::filesystem;
using testing::ReadFileBytes;
using testing::RunProgram;
using testing::ScopedEnv;
using testing::TestHome;
using testing::WriteFileBytes;

// Runs qprf on profiles, mostly in a temporary home folder, and checks the exit status, the
// printed text and what is left on the disk. Run starts the program anew for each command, so a
// value set by one command reaches a later get through the file alone. Status 0 means done, 1 that
// a name was not found or a write did not fit, and 2 that the command line or the profile cannot
// be used. QprfRealProfiles adds a folder of shared profiles and skips its tests where there is
// none.
class Qprf : public ::testing::Test {
 protected:
  void SetUp() override { fs::current_path(home_.path()); }
  testing::ProgramRun Run(const std::vector<std::string>& args) { return RunProgram("qprf", args); }
  TestHome home_;
};

TEST_F(Qprf, SetGetListDeleteAndDump) {
  const std::string file = (home_.path() / "Qweb.ini").string();
  // The steps share one file and depend on their order: Shadow is set to 1, changed to 0 and
  // deleted, and deleting it again must give status 1. Text is stored with a terminating zero, so
  // 1 reads back as 3100 in hexadecimal.
  struct Step {
    std::vector<std::string> args;
    int status;
    const char* out;
  } steps[] = {
      {{"set", file, "UserOptions", "DefaultDir", "C:\\QUINCE\\HTML"}, 0, ""},
      {{"set", file, "UserOptions", "Shadow", "1"}, 0, ""},
      {{"set", "--hex", file, "WindowGroup", "Raw", "00ff10"}, 0, ""},
      {{"set", file, "WindowGroup", "Empty", ""}, 0, ""},
      {{"get", file, "UserOptions", "DefaultDir"}, 0, "C:\\QUINCE\\HTML\n"},
      {{"get", "--hex", file, "UserOptions", "Shadow"}, 0, "3100\n"},
      {{"get", file, "WindowGroup", "Raw"}, 0, "00ff10\n"},
      {{"get", file, "WindowGroup", "Empty"}, 0, "\n"},
      {{"list", file}, 0, "UserOptions\nWindowGroup\n"},
      {{"list", file, "UserOptions"}, 0, "DefaultDir\nShadow\n"},
      {{"dump", file},
       0,
       "UserOptions/DefaultDir=C:\\QUINCE\\HTML\nUserOptions/Shadow=1\n"
       "WindowGroup/Raw=00ff10\nWindowGroup/Empty=\n"},
      {{"set", file, "UserOptions", "Shadow", "0"}, 0, ""},
      {{"get", file, "UserOptions", "Shadow"}, 0, "0\n"},
      {{"get", file, "UserOptions", "None"}, 1, ""},
      {{"get", file, "useroptions", "Shadow"}, 1, ""},  // names keep their case
      {{"list", file, "None"}, 1, ""},
      {{"delete", file, "UserOptions", "Shadow"}, 0, ""},
      {{"delete", file, "UserOptions", "Shadow"}, 1, ""},
      {{"delete", file, "None", "Shadow"}, 1, ""},
      {{"delete", file, "WindowGroup"}, 0, ""},
      {{"delete", file, "WindowGroup"}, 1, ""},
      {{"dump", "--hex", file}, 0, "UserOptions/DefaultDir=433a5c5155494e43455c48544d4c00\n"},
  };
  int number = 0;
  for (const Step& step : steps) {
    ++number;
    const auto run = Run(step.args);
    EXPECT_EQ(run.status, step.status) << "step " << number << ": " << run.err;
    EXPECT_EQ(run.out, step.out) << "step " << number;
    EXPECT_EQ(run.err.empty(), step.status == 0) << "step " << number << ": " << run.err;
    if (step.status != 0) {
      // The first line feed is the last character, so the message is a single line. An empty text
      // would pass too, since size() - 1 then wraps round to npos; the check above rules that out.
      EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
    }
  }
}

TEST_F(Qprf, TextOrHexadecimal) {
  // Values written by hand, as other programs leave them.
  const std::string file = (home_.path() / "V.INI").string();
  // A value is shown as text when its one zero is at the end and printable characters, or none,
  // come before it; otherwise its bytes are shown in hexadecimal. A lone zero and no bytes at all
  // both print as an empty line.
  struct Case {
    const char* hex;
    const char* shown;
  } cases[] = {
      {"41626300", "Abc"},
      {"00", ""},
      {"414243", "414243"},          // no terminating zero
      {"4100420000", "4100420000"},  // more than one zero
      {"410a00", "410a00"},          // a line feed is not printable
      {"84726400", "84726400"},      // code-page text
      {"", ""},
  };
  for (const Case& test : cases) {
    // The rows overwrite one key, so after a failed set the get would read the value of the row
    // before.
    ASSERT_EQ(Run({"set", "--hex", file, "A", "K", test.hex}).status, 0) << test.hex;
    EXPECT_EQ(Run({"get", file, "A", "K"}).out, std::string(test.shown) + "\n") << test.hex;
  }
}

TEST_F(Qprf, FilesByOs2PathAndByName) {
  const fs::path c = home_.Drive('c');
  // QUINCE is made beforehand and NODIR is not: set creates a profile but not the folder it
  // belongs in, so the last case fails.
  fs::create_directories(c / "QUINCE");
  ASSERT_EQ(Run({"set", "C:\\QUINCE\\Qweb.ini", "Opt", "Key", "v"}).status, 0);
  EXPECT_TRUE(fs::exists(c / "QUINCE" / "Qweb.ini"));
  // Case does not matter in an OS/2 path, unlike in the names inside a profile.
  EXPECT_EQ(Run({"get", "c:\\quince\\QWEB.INI", "Opt", "Key"}).out, "v\n");
  ASSERT_EQ(Run({"set", "USER", "Brantle QuinceWeb", "Path", "C:\\QUINCE"}).status, 0);
  EXPECT_TRUE(fs::exists(home_.path() / "OS2.INI"));
  EXPECT_EQ(Run({"get", "USER", "Brantle QuinceWeb", "Path"}).out, "C:\\QUINCE\n");
  ASSERT_EQ(Run({"set", "SYSTEM", "A", "K", "s"}).status, 0);
  EXPECT_TRUE(fs::exists(home_.path() / "OS2SYS.INI"));
  auto missing = Run({"set", "C:\\NODIR\\X.INI", "A", "K", "v"});
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.err.find("C:\\NODIR\\X.INI"), std::string::npos) << missing.err;
}

// A write that does not fit (a full disk; here a file size limit) is a failure to write,
// status 1, not bad usage; the profile stays as it was.
TEST_F(Qprf, AWriteThatDoesNotFitIsStatus1) {
  const std::string file = (home_.path() / "BIG.INI").string();
  ASSERT_EQ(Run({"set", file, "App", "Key", "small"}).status, 0);
  const std::string before = ReadFileBytes(file);
  // Passing the file size limit raises XFSZ, which would kill the program; ignored here, and still
  // ignored after exec, it lets the write fail with an error instead. The shell takes the argument
  // after the script as $0, so that is qprf, $1 is the profile and $2 the value, whose 4000
  // characters exceed the limit of one block.
  const std::string script = "trap '' XFSZ; ulimit -f 1; exec \"$0\" set \"$1\" App Big \"$2\"";
  const auto run = RunProgram("/bin/sh", {"-c", script, testing::ProgramPath("qprf").string(),
                                          file, std::string(4000, 'x')});
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_EQ(run.err.rfind("qprf: " + file + ": ", 0), 0u) << run.err;
  EXPECT_EQ(ReadFileBytes(file), before);
}

// A writer killed before it renamed its copy leaves it behind; the next write removes the
// copies of writers that are gone, and leaves a live writer's alone.
TEST_F(Qprf, AKilledWritersCopyIsRemovedByTheNextWrite) {
  const fs::path file = home_.path() / "BIG.INI";
  ASSERT_EQ(Run({"set", file.string(), "App", "Key", "one"}).status, 0);
  // A copy is named after its profile, with the writer's process number after .qprf. The test
  // counts on no process having the number 4194000.
  const fs::path stale = home_.path() / "BIG.INI.qprf4194000-0";
  // The parent of the test process stands in for a writer that is still running.
  const fs::path live = home_.path() / ("BIG.INI.qprf" + std::to_string(getppid()) + "-3");
  // The same dead writer but another profile, so a write to BIG.INI must not touch it.
  const fs::path other = home_.path() / "OTHER.INI.qprf4194000-0";
  for (const fs::path& copy : {stale, live, other}) WriteFileBytes(copy, "half a profile");
  ASSERT_EQ(Run({"set", file.string(), "App", "Key", "two"}).status, 0);
  EXPECT_FALSE(fs::exists(stale));
  EXPECT_TRUE(fs::exists(live));
  EXPECT_TRUE(fs::exists(other));
  EXPECT_EQ(Run({"get", file.string(), "App", "Key"}).out, "two\n");
}

TEST_F(Qprf, BadUsage) {
  const std::string file = (home_.path() / "U.INI").string();
  ASSERT_EQ(Run({"set", file, "A", "K", "v"}).status, 0);
  // 65535 characters and the terminating zero make 65536 bytes. A get from a missing profile is
  // status 2, whereas a missing key in a profile that exists is status 1.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"frobnicate", file},
      {"list"},
      {"list", file, "A", "K"},
      {"get", file, "A"},
      {"set", file, "A", "K"},
      {"set", "--hex", file, "A", "K", "abc"},
      {"set", "--hex", file, "A", "K", "zz"},
      {"set", file, "A", "K", std::string(65535, 'x')},  // with its zero, one byte too many
      {"delete", file},
      {"dump"},
      {"dump", file, "--verbose"},
      {"get", (home_.path() / "missing.ini").string(), "A", "K"},
  };
  for (const auto& args : cases) {
    const auto run = Run(args);
    EXPECT_EQ(run.status, 2) << ::testing::PrintToString(args);
    EXPECT_EQ(run.out, "");
    EXPECT_FALSE(run.err.empty());
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;  // one line
  }
  EXPECT_EQ(Run({"get", file, "A", "K"}).out, "v\n");  // and the file is as it was
  EXPECT_EQ(Run({"--help"}).status, 0);
}

class QprfRealProfiles : public Qprf {
 protected:
  void SetUp() override {
    // An override replaces the base SetUp, so without this call the tests would not run in the
    // home folder.
    Qprf::SetUp();
    data_ = testing::SharedTestData();
    // GTEST_SKIP returns from SetUp and the test body is then not run, so no test uses an empty
    // data_.
    if (data_.empty()) GTEST_SKIP() << "no shared test files beside this source tree";
    data_ /= "os2ini";
  }
  fs::path data_;
};

TEST_F(QprfRealProfiles, DumpsEveryFile) {
  int files = 0;
  for (const auto& entry : fs::directory_iterator(data_)) {
    // Passes over the not-a-profile folder, whose files must be refused.
    if (!entry.is_regular_file()) continue;
    ++files;
    const std::string file = entry.path().string();
    const auto dump = Run({"dump", file});
    EXPECT_EQ(dump.status, 0) << file << ": " << dump.err;
    // Every application lists its keys, and the dump holds each of them.
    const auto applications = Run({"list", file});
    ASSERT_EQ(applications.status, 0) << file;
    ASSERT_FALSE(applications.out.empty()) << file;
    std::size_t at = 0;
    int keys = 0;
    while (at < applications.out.size()) {
      const std::size_t end = applications.out.find('\n', at);
      const std::string application = applications.out.substr(at, end - at);
      // Relies on the last line ending in a line feed: at then reaches size() and the loop ends.
      at = end + 1;
      const auto keyList = Run({"list", file, application});
      EXPECT_EQ(keyList.status, 0) << file << " " << application;
      std::size_t k = 0;
      while (k < keyList.out.size()) {
        const std::size_t stop = keyList.out.find('\n', k);
        const std::string line = application + "/" + keyList.out.substr(k, stop - k) + "=";
        EXPECT_NE(dump.out.find(line), std::string::npos) << file << ": " << line;
        k = stop + 1;
        ++keys;
      }
    }
    // The searches above would miss a surplus line in the dump; equal counts do not. A value
    // holding a line feed is dumped in hexadecimal, so a key takes one line.
    EXPECT_EQ(keys, std::count(dump.out.begin(), dump.out.end(), '\n')) << file;
  }
  EXPECT_EQ(files, 10);
  // A slash inside a name is printed as it is, so the first slash need not be the one between
  // application and key.
  EXPECT_EQ(Run({"dump", (data_ / "updcd_CB2.INI").string()}).out, "CD Boot/2/NLS=Us\n");
  EXPECT_EQ(Run({"get", (data_ / "rwp_FOOTBALL.INI").string(), "AFC East", "Miami"}).out, "11-5\n");
  EXPECT_EQ(Run({"get", (data_ / "multidesk_MUADMIN.INI").string(), "Main", "DY"}).out,
            "363934\n");  // stored without a zero
}

TEST_F(QprfRealProfiles, RefusesTruncatedCopiesAndOtherFiles) {
  const std::string bytes = ReadFileBytes(data_ / "comscope_dist38_OS_TOOLS.INI");
  const fs::path cut = home_.path() / "CUT.INI";
  // The first half keeps the header, which still gives the full 3198 bytes, and that no longer
  // agrees with the 1599 in the file.
  WriteFileBytes(cut, bytes.substr(0, bytes.size() / 2));
  for (const char* command : {"list", "dump"}) {
    const auto run = Run({command, cut.string()});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "qprf: " + cut.string() +
                           ": truncated: the header gives 3198 bytes, the file has 1599\n");
  }
  // Not overwritten by a write either.
  EXPECT_EQ(Run({"set", cut.string(), "A", "K", "v"}).status, 2);
  EXPECT_EQ(ReadFileBytes(cut), bytes.substr(0, bytes.size() / 2));
  for (const auto& entry : fs::directory_iterator(data_ / "not-a-profile")) {
    const auto run = Run({"list", entry.path().string()});
    EXPECT_EQ(run.status, 2) << entry.path();
    EXPECT_EQ(run.err,
              "qprf: " + entry.path().string() + ": not a profile (no profile signature)\n");
  }
}

}  // namespace
}  // namespace quince
