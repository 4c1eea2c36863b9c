// qwebgen as a whole program: its usage and what it does without a service.
#include <gtest/gtest.h>

#include "support/test_support.h"

namespace quince {
namespace {

using testing::RunProgram;
using testing::ScopedEnv;
using testing::TempDir;
using testing::TestHome;

TEST(QwebgenTest, BadUsage) {
  const std::vector<std::vector<std::string>> cases = {
      {"--view", "year"}, {"--todo", "some"}, {"--hide", "type,colour"}, {"--bgcolor", "12345"},
      {"--time", "soon"}, {"--frobnicate"},   {"--note", "a", "--pod", "b"}, {"-o"},
  };
  for (const auto& args : cases) {
    const auto run = RunProgram("qwebgen", args);
    EXPECT_EQ(run.status, 2) << args[0];
    EXPECT_EQ(run.err.rfind("qwebgen: ", 0), 0u) << run.err;
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;  // one line
  }
  EXPECT_EQ(RunProgram("qwebgen", {"--help"}).status, 0);
}

TEST(QwebgenTest, NoServiceToReach) {
  TestHome home;
  TempDir runtime;
  ScopedEnv runtimeEnv("QUINCE_RUNTIME", runtime.path().string());
  ScopedEnv startup("QuinceStartupWait", "1");
  std::filesystem::current_path(home.path());
  // A copy of its own, so that no service program lies in its program directory.
  const std::filesystem::path alone = home.path() / "bin" / "qwebgen";
  std::filesystem::create_directories(alone.parent_path());
  std::filesystem::copy_file(testing::ProgramPath("qwebgen"), alone);
  const auto run = RunProgram(alone.string(), {"--view", "day"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "qwebgen: Error communicating with KEX Service process\n");
  // Its scratch files are gone.
  EXPECT_FALSE(std::filesystem::exists(home.path() / "qweb.tmp"));
}

}  // namespace
}  // namespace quince
