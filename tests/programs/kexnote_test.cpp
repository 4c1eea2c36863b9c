// kexnote as a user runs it.
#include <gtest/gtest.h>

#include "support/test_support.h"

namespace quince {
namespace {

using testing::RunProgram;
using testing::ScopedEnv;

TEST(KexnoteFormat, PrintsTheTimeText) {
  ScopedEnv zone("QUINCE_TZ", std::nullopt);
  struct Case {
    std::vector<std::string> args;
    const char* out;
  } cases[] = {
      {{"format", "6", "0x0030", "315561600"}, "Tuesday, Jan 1 1980\n"},
      {{"format", "6", "48", "315561600"}, "Tuesday, Jan 1 1980\n"},
      {{"format", "4", "0x0804", "315561600"}, "12:00 AM\n"},
      {{"format", "6", "0x200", "1"}, "         \n"},
  };
  for (const Case& c : cases) {
    auto run = RunProgram("kexnote", c.args);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, "");
  }
}

TEST(KexnoteFormat, NowAndTheZoneComeFromTheEnvironment) {
  ScopedEnv now("QUINCE_NOW", "2026-12-16T10:00:00");
  ScopedEnv zone("QUINCE_TZ", std::nullopt);
  EXPECT_EQ(RunProgram("kexnote", {"format", "6", "0x10", "now"}).out, "Wed Dec 16 2026\n");
  ScopedEnv utc("QUINCE_TZ", "UTC");
  EXPECT_EQ(RunProgram("kexnote", {"format", "4", "0", "315561600"}).out, "8:00 Jan 1 1980\n");
}

TEST(KexnoteFormat, BadArgumentsAreUsageErrors) {
  const std::vector<std::vector<std::string>> cases = {
      {"format"},
      {"format", "6", "0"},
      {"format", "6", "0", "1", "2"},
      {"format", "256", "0", "315561600"},
      {"format", "x", "0", "315561600"},
      {"format", "6", "0x10000", "315561600"},
      {"format", "6", "0xZZ", "315561600"},
      {"format", "6", "0", "4294967296"},
      {"format", "6", "0", "-1"},
      {"format", "6", "0", "yesterday"},
      {"frobnicate"},
      {},
  };
  for (const auto& args : cases) {
    auto run = RunProgram("kexnote", args);
    EXPECT_EQ(run.status, 2) << ::testing::PrintToString(args);
    EXPECT_EQ(run.out, "");
    EXPECT_FALSE(run.err.empty());
  }
}

TEST(Kexnote, HelpListsTheCommands) {
  auto run = RunProgram("kexnote", {"--help"});
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.out.find("format UNIT FLAGS TIME"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("show [--layout schedule|todo|phone]"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("usage: kexnote [--db PATH] COMMAND"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("Without --from the period\n"
                         "      starts today, without --to it lasts 30 days"),
            std::string::npos)
      << run.out;
}

}  // namespace
}  // namespace quince
