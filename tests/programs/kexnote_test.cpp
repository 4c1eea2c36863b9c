// kexnote as a user runs it.
#include <gtest/gtest.h>

#include "support/test_support.h"

namespace quince {
namespace {

using testing::RunProgram;
using testing::ScopedEnv;

// Runs kexnote as a separate process and checks its output, error text and exit status, mostly for
// the format command. The clock and the zone reach it through environment variables, which the
// ScopedEnv objects set before the run, so they must still be in scope when it starts. Most cases
// share one moment, 315561600 seconds after the start of 1970, which is 8:00 UTC on 1 January 1980
// and midnight in PST8PDT.
TEST(KexnoteFormat, PrintsTheTimeText) {
  ScopedEnv zone("QUINCE_TZ", "PST8PDT");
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
  ScopedEnv zone("QUINCE_TZ", "PST8PDT");
  EXPECT_EQ(RunProgram("kexnote", {"format", "6", "0x10", "now"}).out, "Wed Dec 16 2026\n");
  // Takes the place of the PST8PDT setting for the run below, which moves the same moment from
  // midnight to 8:00.
  ScopedEnv utc("QUINCE_TZ", "UTC");
  EXPECT_EQ(RunProgram("kexnote", {"format", "4", "0", "315561600"}).out, "8:00 Jan 1 1980\n");
}

// The user's zone: QUINCE_TZ, else TZ, else the system's; a name nobody knows is said.
TEST(KexnoteFormat, TheZoneIsTheUsers) {
  // The moment is 8:00 UTC, so Berlin in winter shows 9:00 and Tokyo 17:00. In "<+03>-3" the POSIX
  // sign counts westward, so -3 lies three hours east and gives 11:00.
  struct Case {
    std::optional<std::string> quinceTz, tz;
    const char* out;
    const char* err;
  } cases[] = {
      {std::nullopt, "Europe/Berlin", "9:00 Jan 1 1980\n", ""},
      {"", "Asia/Tokyo", "17:00 Jan 1 1980\n", ""},
      {"UTC", "Europe/Berlin", "8:00 Jan 1 1980\n", ""},
      {"<+03>-3", std::nullopt, "11:00 Jan 1 1980\n", ""},
      {"Mars/Olympus", "UTC", nullptr,
       "kexnote: unknown time zone \"Mars/Olympus\" (QUINCE_TZ); using the system's zone\n"},
      {std::nullopt, "PST8PDT", "0:00 Jan 1 1980\n", ""},
  };
  for (const Case& c : cases) {
    ScopedEnv zone("QUINCE_TZ", c.quinceTz);
    ScopedEnv tz("TZ", c.tz);
    auto run = RunProgram("kexnote", {"format", "4", "0", "315561600"});
    EXPECT_EQ(run.status, 0) << run.err;
    // With the unknown zone the time depends on the machine's own zone, so that row has no
    // expected output and only its message is checked. Comparing a string with a null pointer
    // would be undefined.
    if (c.out != nullptr) {
      EXPECT_EQ(run.out, c.out) << c.tz.value_or("-");
    }
    EXPECT_EQ(run.err, c.err);
  }
}

// 256, 0x10000 and 4294967296 are each one more than 8, 16 and 32 bits can hold, and must be
// refused rather than cut down to 0. Of words for a time, "now" is taken but "yesterday" is not.
// The last row runs kexnote with no command at all.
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
    // The complaint goes to the error stream alone, so a script reading the output gets nothing.
    EXPECT_EQ(run.out, "");
    EXPECT_FALSE(run.err.empty());
  }
}

TEST(Kexnote, HelpListsTheCommands) {
  auto run = RunProgram("kexnote", {"--help"});
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.out.find("format UNIT FLAGS TIME"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("show [--layout schedule|todo|phone]"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("usage: kexnote [--net] [--db PATH] COMMAND"), std::string::npos) << run.out;
  // The line break and the indent are part of the text looked for, so wrapping the help
  // differently fails here.
  EXPECT_NE(run.out.find("Without --from the period\n"
                         "      starts today, without --to it lasts 30 days"),
            std::string::npos)
      << run.out;
}

}  // namespace
}  // namespace quince
