// Command-line times under the default zone (PST8PDT), "now" pinned to Wednesday 16 December
// 2026, 10:00: the ISO 8601 forms the tools print, read back; everything else as the parser
// reads it.
#include "timetext/dateparse/command_line_time.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "support/local_time.h"
#include "support/test_support.h"
#include "timetext/client_context.h"
#include "timetext/dateparse/date_parser.h"

namespace quince {
namespace {

using testing::Local;
using testing::ScopedEnv;
using testing::Utc;

// Checks how command-line times are read, by two means: tables of expected values, and comparison
// with the general parser on the same text. ReadCommandLine and ReadWithParser take the same
// arguments and fill a Read, so any difference between them comes from the command-line layer.
// Three outcomes are covered: a complete ISO form or a counted form is read directly, an
// impossible one is refused with a message, and any other text must give just what the parser
// gives. The fixture pins the current time, which the relative forms and the fallback to today
// depend on.
struct Read {
  // The starting values are unlikely results, so a call that leaves an output unset shows up as a
  // mismatch and not as a plausible zero.
  TimeValue start = 1;
  TimeValue end = 1;
  TimeUnit unit = 99;
  FieldMessage message;
};

// The 0 passed as the reference time stands for now. The returned status is expected to be 0 for
// refused texts too, since a refusal is reported through the message alone.
Read ReadCommandLine(const char* text, std::uint16_t flags = kParseForward) {
  Read read;
  EXPECT_EQ(ParseCommandLineTime(&read.message, 0, kUnitDay, flags, text, &read.start,
                                 &read.end, &read.unit),
            0);
  return read;
}

Read ReadWithParser(const char* text, std::uint16_t flags = kParseForward) {
  Read read;
  // The return value is not checked here; callers compare the outputs and the message.
  ParseTimeText(&read.message, 0, kUnitDay, flags, text, &read.start, &read.end, &read.unit);
  return read;
}

class CommandLineTimeTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetContext(); }
  void TearDown() override { ResetContext(); }
  // As a member, this is set before SetUp and restored after TearDown, so both context resets run
  // with the pinned time in place.
  ScopedEnv now_{"QUINCE_NOW", "2026-12-16T10:00:00"};
};

TEST_F(CommandLineTimeTest, IsoDatesAndTimes) {
  // The unit follows the last part that is not zero: 10:30:15 gives seconds, 10:30:00 gives
  // minutes and 10:00 gives hours. A date with no time gives days.
  struct Case {
    const char* text;
    TimeValue start;
    TimeUnit unit;
  } cases[] = {
      {"2026-12-21", Local(2026, 12, 21), kUnitDay},
      {"2026-12-21 10:00", Local(2026, 12, 21, 10), kUnitHour},
      {"2026-12-21T10:30", Local(2026, 12, 21, 10, 30), kUnitMinute},
      {"2026-12-21t10:30:15", Local(2026, 12, 21, 10, 30, 15), kUnitSecond},
      {"2026-12-21 10:30:00", Local(2026, 12, 21, 10, 30), kUnitMinute},
      // Midnight written out is a time, not the whole day.
      {"2026-12-21 00:00", Local(2026, 12, 21), kUnitHour},
      // Absolute: the direction and the day/month order do not matter.
      {"2027-01-05", Local(2027, 1, 5), kUnitDay},
      {"2028-02-29", Local(2028, 2, 29), kUnitDay},
      {"1980-01-01", EarliestTime, kUnitDay},
      {"2037-12-31 23:59:59", LatestTime, kUnitSecond},
      // 2:30 does not exist on 8 March 2026: the standard clock's 2:30 is 3:30 daylight
      // time; 1:30 on 1 November happens twice and the standard-time one is taken.
      {"2026-03-08 02:30", Utc(2026, 3, 8, 10, 30), kUnitMinute},
      {"2026-11-01 01:30", Utc(2026, 11, 1, 9, 30), kUnitMinute},
  };
  for (const Case& c : cases) {
    // Each text is read with no flags and with three at once. 2027-01-05 must stay 5 January even
    // when the day is said to come before the month.
    for (std::uint16_t flags : {std::uint16_t{0}, std::uint16_t(kParseForward | kParseDayMonthYear |
                                                                 kParseInferAmPm)}) {
      const Read read = ReadCommandLine(c.text, flags);
      EXPECT_EQ(read.start, c.start) << c.text;
      // An ISO text names one moment, so the end equals the start.
      EXPECT_EQ(read.end, c.start) << c.text;
      EXPECT_EQ(read.unit, c.unit) << c.text;
      EXPECT_EQ(read.message.code, kFieldOk) << c.text << ": " << read.message.text;
    }
  }
}

// The expected values come from the parser itself, so the two ways of writing a time cannot drift
// apart, not even for midnight or for the 2:30 that daylight saving skips.
TEST_F(CommandLineTimeTest, AnIsoTextReadsAsTheSameDateAndTimeInWords) {
  const char* pairs[][2] = {
      {"2026-12-21", "dec 21 2026"},
      {"2026-12-21 10:00", "dec 21 2026 10:00"},
      {"2026-12-21 10:30", "dec 21 2026 10:30"},
      {"2026-12-21 00:00", "dec 21 2026 0:00"},
      {"2026-12-21 13:05:09", "dec 21 2026 13:05:09"},
      {"2026-03-08 02:30", "mar 8 2026 2:30"},
  };
  for (const auto& pair : pairs) {
    const Read iso = ReadCommandLine(pair[0]);
    const Read words = ReadWithParser(pair[1]);
    EXPECT_EQ(iso.start, words.start) << pair[0];
    EXPECT_EQ(iso.end, words.end) << pair[0];
    EXPECT_EQ(iso.unit, words.unit) << pair[0];
  }
}

// Once a text has the full ISO shape it is judged here and not handed on. The message quotes only
// the part at fault: the day for 2026-02-30, the month for 2026-13-01, the year for a date outside
// the window.
TEST_F(CommandLineTimeTest, InvalidIsoTextsAreRefusedNotPassedOn) {
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"2026-02-30", "Sorry, \"30\" is not useful."},
      {"2027-02-29", "Sorry, \"29\" is not useful."},
      {"2026-04-31 10:00", "Sorry, \"31\" is not useful."},
      {"2026-12-00", "Sorry, \"00\" is not useful."},
      {"2026-13-01", "Sorry, \"13\" is not useful."},
      {"2026-00-10", "Sorry, \"00\" is not useful."},
      {"2026-12-21 25:00", "Sorry, \"25\" is not useful."},
      {"2026-12-21 24:00", "Sorry, \"24\" is not useful."},
      {"2026-12-21T10:60", "Sorry, \"60\" is not useful."},
      {"2026-12-21 10:00:60", "Sorry, \"60\" is not useful."},
      // Outside the window of times the system holds.
      {"2040-01-01", "Sorry, \"2040\" is not useful."},
      {"2038-01-01 00:00", "Sorry, \"2038\" is not useful."},
      {"1979-12-31", "Sorry, \"1979\" is not useful."},
  };
  for (const Case& c : cases) {
    const Read read = ReadCommandLine(c.text);
    EXPECT_EQ(read.message.code, kParseNotUseful) << c.text;
    EXPECT_STREQ(read.message.text, c.message) << c.text;
    // What a text that names nothing gives: today at the default unit.
    EXPECT_EQ(read.start, Local(2026, 12, 16)) << c.text;
    EXPECT_EQ(read.unit, kUnitDay) << c.text;
  }
}

TEST_F(CommandLineTimeTest, EveryOtherTextGoesToTheParserUnchanged) {
  // Each of these misses the ISO shape by a little, such as an hour without minutes, one-digit
  // parts, a space at either end, a trailing Z or no dashes, or is plain wording or empty.
  const char* texts[] = {
      "next monday 10am", "feb 30",         "2026-12-21 10",     "2026-1-5",
      " 2026-12-21",      "2026-12-21 ",    "2026-12-21 10:00Z", "20261221",
      "12/21/2026",       "dec 5 through dec 9", "",
  };
  for (const char* text : texts) {
    // For these texts the flags may change the result, so both settings are tried to show that
    // they reach the parser as given.
    for (std::uint16_t flags : {std::uint16_t{0}, kParseForward}) {
      const Read ours = ReadCommandLine(text, flags);
      const Read parser = ReadWithParser(text, flags);
      EXPECT_EQ(ours.start, parser.start) << text;
      EXPECT_EQ(ours.end, parser.end) << text;
      EXPECT_EQ(ours.unit, parser.unit) << text;
      EXPECT_EQ(ours.message.code, parser.message.code) << text;
      EXPECT_STREQ(ours.message.text, parser.message.text) << text;
    }
  }
}

// Days counted from today, Wednesday 16 December 2026 10:00 (or from the reference given).
TEST_F(CommandLineTimeTest, DaysCountedFromToday) {
  // A named period begins on its first day: the week of Wednesday the 16th starts on Sunday the
  // 13th, so last week is the 6th. Counted days, weeks, months and years drop the time of day.
  // Counted hours and minutes keep it but drop the seconds: 10:15:42 less 90 minutes is 8:45.
  struct Case {
    const char* text;
    TimeValue reference;  // 0: now
    TimeValue start;
    TimeUnit unit;
  } cases[] = {
      {"yesterday", 0, Local(2026, 12, 15), kUnitDay},
      {"Yesterday", Local(2027, 3, 1, 9), Local(2027, 2, 28), kUnitDay},
      {"last monday", 0, Local(2026, 12, 14), kUnitDay},
      {"LAST  Wed", 0, Local(2026, 12, 9), kUnitDay},  // today is a Wednesday: a week back
      {"last thurs", 0, Local(2026, 12, 10), kUnitDay},
      {"last sunday", Local(2027, 1, 2), Local(2026, 12, 27), kUnitDay},
      {"last week", 0, Local(2026, 12, 6), kUnitWeek},
      {"last month", 0, Local(2026, 11, 1), kUnitMonth},
      {"last year", 0, Local(2025, 1, 1), kUnitYear},
      {"in 3 days", 0, Local(2026, 12, 19), kUnitDay},
      {"in 1 day", 0, Local(2026, 12, 17), kUnitDay},
      {"in a week", 0, Local(2026, 12, 23), kUnitDay},
      {"in 2 weeks", Local(2026, 12, 21, 10), Local(2027, 1, 4), kUnitDay},
      {"in 3 months", 0, Local(2027, 3, 16), kUnitDay},
      {"in one year", 0, Local(2027, 12, 16), kUnitDay},
      {"2 weeks ago", 0, Local(2026, 12, 2), kUnitDay},
      {"3 days ago", 0, Local(2026, 12, 13), kUnitDay},
      {"a month ago", 0, Local(2026, 11, 16), kUnitDay},
      {"1 year ago", 0, Local(2025, 12, 16), kUnitDay},
      // A month on from a day the next month lacks is that month's last day.
      {"in 1 month", Local(2027, 1, 31), Local(2027, 2, 28), kUnitDay},
      {"1 month ago", Local(2028, 3, 31), Local(2028, 2, 29), kUnitDay},
      // Days are calendar days across daylight-saving changes, not 86,400 seconds.
      {"in 2 days", Local(2026, 3, 7, 12), Local(2026, 3, 9), kUnitDay},
      {"in 2 hours", 0, Local(2026, 12, 16, 12), kUnitMinute},
      {"90 minutes ago", Local(2026, 12, 16, 10, 15, 42), Local(2026, 12, 16, 8, 45), kUnitMinute},
  };
  for (const Case& c : cases) {
    FieldMessage message;
    TimeValue start = 1, end = 1;
    TimeUnit unit = 99;
    // Called directly because ReadCommandLine has no way to pass a reference time.
    ParseCommandLineTime(&message, c.reference, kUnitDay, kParseForward, c.text, &start, &end,
                         &unit);
    EXPECT_EQ(message.code, kFieldOk) << c.text << ": " << message.text;
    EXPECT_EQ(start, c.start) << c.text;
    EXPECT_EQ(end, c.start) << c.text;
    EXPECT_EQ(unit, c.unit) << c.text;
  }
}

TEST_F(CommandLineTimeTest, CountsThatLeaveTheWindowAreRefused) {
  // From 2026 these land in 2046, 1966 and 2054, outside the 1980 to 2037 window. The message
  // quotes the whole text, as no single part of it is wrong.
  for (const char* text : {"in 20 years", "60 years ago", "in 9999 days"}) {
    const Read read = ReadCommandLine(text);
    EXPECT_EQ(read.message.code, kParseNotUseful) << text;
    EXPECT_EQ(std::string(read.message.text), "Sorry, \"" + std::string(text) + "\" is not useful.");
  }
}

// Texts that only look like the counted forms are the parser's.
TEST_F(CommandLineTimeTest, NearMissesOfTheCountedFormsGoToTheParser) {
  // Each breaks one rule of the counted forms: a zero count, an unknown unit, no count, no
  // direction, or something after the weekday. Five digits are too many as well, while the four of
  // 9999 above are still read as a count.
  const char* texts[] = {"in 0 days", "in 3 fortnights", "in days", "3 days", "days ago",
                         "last", "last monday 10am", "in 12345 days", "next week"};
  for (const char* text : texts) {
    const Read ours = ReadCommandLine(text);
    const Read parser = ReadWithParser(text);
    EXPECT_EQ(ours.start, parser.start) << text;
    EXPECT_EQ(ours.unit, parser.unit) << text;
    EXPECT_EQ(ours.message.code, parser.message.code) << text;
  }
}

// This variant has no end output; for the same text it must give the start and unit that the full
// call gives.
TEST_F(CommandLineTimeTest, TheStartAloneAsTheParserGivesIt) {
  FieldMessage message;
  TimeValue start = 0;
  TimeUnit unit = 0;
  EXPECT_EQ(ParseCommandLineStartTime(&message, 0, kUnitDay, 0, "2026-12-21 10:30", &start,
                                      &unit),
            0);
  EXPECT_EQ(start, Local(2026, 12, 21, 10, 30));
  EXPECT_EQ(unit, kUnitMinute);
  EXPECT_EQ(message.code, kFieldOk);
}

}  // namespace
}  // namespace quince
