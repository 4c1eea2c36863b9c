// kexnote parse as a user runs it: the four lines, the options that make the flag word and
// the working day, and usage errors.
#include <gtest/gtest.h>

#include <string>

#include "support/local_time.h"
#include "support/test_support.h"

namespace quince {
namespace {

using testing::Local;
using testing::RunProgram;
using testing::ScopedEnv;

// Runs kexnote parse and compares its exit status, output and error text with what a user should
// see. The fixture fixes the present moment and the zone through the environment, so that words
// such as tomorrow always mean the same day. Expected seconds come from Local, are turned into
// text by Seconds and are joined to literal dates. Text that cannot be understood still ends with
// status 0 and a code line, while a wrong command line ends with status 2 and no output.
std::string Seconds(TimeValue t) { return std::to_string(t); }

class KexnoteParse : public ::testing::Test {
 protected:
  ScopedEnv now_{"QUINCE_NOW", "2026-12-16T10:00:00"};  // a Wednesday
  ScopedEnv zone_{"QUINCE_TZ", "PST8PDT"};
};

TEST_F(KexnoteParse, PrintsStartEndUnitAndCode) {
  // Counted from Wednesday 16 December, next friday is the one in the following week, the 25th,
  // and not the 18th two days ahead.
  const std::string friday = Seconds(Local(2026, 12, 25));
  auto run = RunProgram("kexnote", {"parse", "--forward", "next friday"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "start " + friday + "  Fri Dec 25 2026\n"
                     "end " + friday + "  Fri Dec 25 2026\n"
                     "unit 6\n"
                     "code 0\n");
  EXPECT_EQ(run.err, "");
}

TEST_F(KexnoteParse, OptionsMakeTheFlagWord) {
  const std::string christmas97 = Seconds(Local(1997, 12, 25));
  // Both 97 rows must give the same day: --dmy reads the day first, --dash-date reads dashes with
  // the month first. At unit 9 the reference, noon on 4 July 2024, is cut back to 1 January. The
  // zz row falls back to the start of the reference day and reports its code on the output.
  struct Case {
    std::vector<std::string> args;
    std::string out;
  } cases[] = {
      {{"parse", "--dmy", "25/12/97"},
       "start " + christmas97 + "  Thu Dec 25 1997\nend " + christmas97 +
           "  Thu Dec 25 1997\nunit 6\ncode 0\n"},
      {{"parse", "--dash-date", "12-25-97"},
       "start " + christmas97 + "  Thu Dec 25 1997\nend " + christmas97 +
           "  Thu Dec 25 1997\nunit 6\ncode 0\n"},
      // 20:05 is still to come at 10:00: going back it is yesterday's.
      {{"parse", "--no-year20", "2005"},
       "start " + Seconds(Local(2026, 12, 15, 20, 5)) + "  8:05 PM Tue Dec 15 2026\nend " +
           Seconds(Local(2026, 12, 15, 20, 5)) + "  8:05 PM Tue Dec 15 2026\nunit 4\ncode 0\n"},
      // Nothing to read: the reference at the default unit.
      {{"parse", "--unit", "9", "--reference", Seconds(Local(2024, 7, 4, 12)), ""},
       "start " + Seconds(Local(2024, 1, 1)) + "  2024\nend " + Seconds(Local(2024, 1, 1)) +
           "  2024\nunit 9\ncode 0\n"},
      {{"parse", "zz"},
       "start " + Seconds(Local(2026, 12, 16)) + "  Wed Dec 16 2026\nend " +
           Seconds(Local(2026, 12, 16)) +
           "  Wed Dec 16 2026\nunit 6\ncode -102 Sorry, \"zz\" is not meaningful.\n"},
  };
  for (const Case& c : cases) {
    auto run = RunProgram("kexnote", c.args);
    EXPECT_EQ(run.status, 0) << ::testing::PrintToString(c.args) << run.err;
    EXPECT_EQ(run.out, c.out) << ::testing::PrintToString(c.args);
  }
}

TEST_F(KexnoteParse, TheWorkingDayDecidesABareHour) {
  // Tomorrow is another day than the reference's: 7 is a.m. when 7 a.m. lies within the
  // working day, which without --day-start/--day-end is the whole day.
  auto whole = RunProgram("kexnote", {"parse", "--forward", "--infer-ampm", "tomorrow 7"});
  EXPECT_EQ(whole.status, 0);
  EXPECT_NE(whole.out.find("  7:00 AM Thu Dec 17 2026\n"), std::string::npos) << whole.out;
  // 28800 is 8 * 3600, so 8:00, and 61200 is 17 * 3600, so 17:00. 7 a.m. is 25200, before the day
  // starts, so the bare 7 becomes 7 p.m., although that is past the end of the day too.
  auto working = RunProgram("kexnote", {"parse", "--forward", "--infer-ampm", "--day-start",
                                        "28800", "--day-end", "61200", "tomorrow 7"});
  EXPECT_EQ(working.status, 0);
  EXPECT_NE(working.out.find("  7:00 PM Thu Dec 17 2026\n"), std::string::npos) << working.out;
  // 9 to 5 from 8:00 on a working day of 8:00 to 17:00.
  auto office = RunProgram("kexnote", {"parse", "--forward", "--infer-ampm", "--reference",
                                       Seconds(Local(2026, 12, 16, 8)), "--day-start", "28800",
                                       "--day-end", "61200", "9 to 5"});
  EXPECT_EQ(office.out, "start " + Seconds(Local(2026, 12, 16, 9)) +
                            "  9:00 AM Wed Dec 16 2026\nend " +
                            Seconds(Local(2026, 12, 16, 17)) +
                            "  5:00 PM Wed Dec 16 2026\nunit 5\ncode 0\n");
}

TEST_F(KexnoteParse, ATextAfterTwoDashesMayBeginWithOne) {
  // Without the two dashes in front, --monday would be taken for an option.
  auto run = RunProgram("kexnote", {"parse", "--", "--monday"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("Mon Dec 14 2026"), std::string::npos) << run.out;
}

TEST_F(KexnoteParse, BadArgumentsAreUsageErrors) {
  // Two rows go one step past a limit: a day has the seconds 0 to 86399, and 4294967296 is one
  // more than 32 unsigned bits hold. The reference must be a number, so a word is refused there.
  const std::vector<std::vector<std::string>> cases = {
      {"parse"},
      {"parse", "--forward"},
      {"parse", "monday", "friday"},
      {"parse", "--unit", "11", "monday"},
      {"parse", "--unit", "x", "monday"},
      {"parse", "--unit"},
      {"parse", "--reference", "yesterday", "monday"},
      {"parse", "--reference", "4294967296", "monday"},
      {"parse", "--day-start", "86400", "monday"},
      {"parse", "--day-end", "-1", "monday"},
      {"parse", "--backward", "monday"},
  };
  for (const auto& args : cases) {
    auto run = RunProgram("kexnote", args);
    EXPECT_EQ(run.status, 2) << ::testing::PrintToString(args);
    EXPECT_EQ(run.out, "") << ::testing::PrintToString(args);
    EXPECT_NE(run.err.find("kexnote parse: "), std::string::npos) << run.err;
  }
}

TEST_F(KexnoteParse, HelpListsTheCommand) {
  auto run = RunProgram("kexnote", {"--help"});
  EXPECT_NE(run.out.find("parse [OPTIONS] TEXT"), std::string::npos) << run.out;
}

}  // namespace
}  // namespace quince
