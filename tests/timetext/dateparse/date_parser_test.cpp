// The date parser under the default zone (PST8PDT), with "now" pinned to Wednesday
// 16 December 2026, 10:00. Every expectation is worked from the reading rules by hand;
// the comment of a row says the step that decides it where that is not plain.
//
// December 2026: Sunday 13, Monday 14, Wednesday 16, Friday 18, Sunday 20, Friday 25.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/time_zone.h"
#include "support/local_time.h"
#include "support/test_support.h"
#include "timetext/client_context.h"
#include "timetext/dateparse/date_parser.h"

namespace quince {
namespace {

using testing::Local;
using testing::ScopedEnv;
using testing::Utc;

constexpr std::uint16_t B = 0;  // backward
constexpr std::uint16_t F = kParseForward;
constexpr std::uint16_t I = kParseInferAmPm;
constexpr std::uint16_t DMY = kParseDayMonthYear;

TimeValue Day(int year, int month, int day) { return Local(year, month, day); }

struct ParseCase {
  const char* text;
  std::uint16_t flags;
  TimeValue reference;  // 0: now
  TimeValue start;
  TimeValue end;
  TimeUnit unit;
  std::int16_t code = 0;
  const char* message = "";
  TimeUnit defaultUnit = kUnitDay;
};

class DateParserTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetContext(); }
  void TearDown() override { ResetContext(); }

  static void SetWorkingDay(std::uint32_t start, std::uint32_t end) {
    ClientContext context = CurrentContext();
    context.dayStart = start;
    context.dayEnd = end;
    context.options |= kContextUseDayRange;
    StoreContext(context, nullptr);
  }

  static void Check(const ParseCase* cases, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
      const ParseCase& c = cases[i];
      FieldMessage message;
      TimeValue start = 1, end = 1;
      TimeUnit unit = 99;
      EXPECT_EQ(ParseTimeText(&message, c.reference, c.defaultUnit, c.flags, c.text, &start,
                              &end, &unit),
                0);
      const std::string row = "row " + std::to_string(i + 1) + " \"" + c.text + "\"";
      EXPECT_EQ(start, c.start) << row << ": start";
      EXPECT_EQ(end, c.end) << row << ": end";
      EXPECT_EQ(unit, c.unit) << row << ": unit";
      EXPECT_EQ(message.code, c.code) << row << ": code";
      EXPECT_STREQ(message.text, c.message) << row;
    }
  }

  ScopedEnv now_{"QUINCE_NOW", "2026-12-16T10:00:00"};
};

#define CHECK_CASES(cases) Check(cases, std::size(cases))

TEST_F(DateParserTest, WeekdaysCountFromTheReference) {
  const TimeValue sunday = Local(2026, 12, 20, 10);
  const ParseCase cases[] = {
      // Forward: the next such weekday, today included; "next" a week later unless the
      // weekday comes before today's in the Monday..Sunday order.
      {"monday", F, 0, Day(2026, 12, 21), Day(2026, 12, 21), 6},
      {"next friday", F, 0, Day(2026, 12, 25), Day(2026, 12, 25), 6},
      {"friday", F, 0, Day(2026, 12, 18), Day(2026, 12, 18), 6},
      {"next monday", F, 0, Day(2026, 12, 21), Day(2026, 12, 21), 6},
      {"wednesday", F, 0, Day(2026, 12, 16), Day(2026, 12, 16), 6},
      {"next wednesday", F, 0, Day(2026, 12, 23), Day(2026, 12, 23), 6},
      {"this friday", F, 0, Day(2026, 12, 18), Day(2026, 12, 18), 6},
      {"next sunday", F, sunday, Day(2026, 12, 27), Day(2026, 12, 27), 6},
      // Backward: the most recent one, today included while its midnight has passed;
      // "prior" a week earlier still.
      {"monday", B, 0, Day(2026, 12, 14), Day(2026, 12, 14), 6},
      {"prior monday", B, 0, Day(2026, 12, 7), Day(2026, 12, 7), 6},
      {"wednesday", B, 0, Day(2026, 12, 16), Day(2026, 12, 16), 6},
      {"prior wednesday", B, 0, Day(2026, 12, 9), Day(2026, 12, 9), 6},
      {"that friday", B, 0, Day(2026, 12, 11), Day(2026, 12, 11), 6},
      // Prefixes: the first table word that begins with them.
      {"Mon", F, 0, Day(2026, 12, 21), Day(2026, 12, 21), 6},
      {"t", F, 0, Day(2026, 12, 22), Day(2026, 12, 22), 6},
      {"th", B, 0, Day(2026, 12, 10), Day(2026, 12, 10), 6},
      {"sa", F, 0, Day(2026, 12, 19), Day(2026, 12, 19), 6},
  };
  CHECK_CASES(cases);
}

TEST_F(DateParserTest, Dates) {
  const ParseCase cases[] = {
      {"dec 25th 97", B, 0, Day(1997, 12, 25), Day(1997, 12, 25), 6},
      {"12/25/97", B, 0, Day(1997, 12, 25), Day(1997, 12, 25), 6},
      {"25/12/97", DMY, 0, Day(1997, 12, 25), Day(1997, 12, 25), 6},
      {"12-25-97", kParseDashIsDate, 0, Day(1997, 12, 25), Day(1997, 12, 25), 6},
      {"25/dec/97", B, 0, Day(1997, 12, 25), Day(1997, 12, 25), 6},
      {"5 december 1997", B, 0, Day(1997, 12, 5), Day(1997, 12, 5), 6},
      {"dec 5, 1997", B, 0, Day(1997, 12, 5), Day(1997, 12, 5), 6},
      {"12 25 1997", B, 0, Day(1997, 12, 25), Day(1997, 12, 25), 6},
      {"12/25/2005", B, 0, Day(2005, 12, 25), Day(2005, 12, 25), 6},
      // Without a year: the nearest such date in the direction of the parse.
      {"dec 25th", B, 0, Day(2025, 12, 25), Day(2025, 12, 25), 6},
      {"dec 25th", F, 0, Day(2026, 12, 25), Day(2026, 12, 25), 6},
      {"12/25", B, 0, Day(2025, 12, 25), Day(2025, 12, 25), 6},
      // Without a month: this month, or the next (previous) one when the day has passed
      // (is still to come).
      {"25th", B, 0, Day(2026, 11, 25), Day(2026, 11, 25), 6},
      {"5th", F, 0, Day(2027, 1, 5), Day(2027, 1, 5), 6},
      {"5th of next month", F, 0, Day(2027, 1, 5), Day(2027, 1, 5), 6},
      // Months and years: the whole period, ending where it starts.
      {"dec 1997", B, 0, Day(1997, 12, 1), Day(1997, 12, 1), 8},
      {"12/97", B, 0, Day(1997, 12, 1), Day(1997, 12, 1), 8},
      {"97", B, 0, Day(1997, 1, 1), Day(1997, 1, 1), 9},
      {"2005", B, 0, Day(2005, 1, 1), Day(2005, 1, 1), 9},
      // A bare 20nn as a time: 20:05 is still to come at 10:00, so going back it is
      // yesterday's.
      {"2005", kParseBare20IsTime, 0, Local(2026, 12, 15, 20, 5), Local(2026, 12, 15, 20, 5),
       4},
      // A default unit above a day makes it a year again.
      {"2005", kParseBare20IsTime, 0, Day(2005, 1, 1), Day(2005, 1, 1), 9, 0, "", kUnitMonth},
      // Beside a date that has its year, 20nn is a time.
      {"tomorrow 2030", F, 0, Local(2026, 12, 17, 20, 30), Local(2026, 12, 17, 20, 30), 4},
  };
  CHECK_CASES(cases);
}

TEST_F(DateParserTest, TimesOfDay) {
  const ParseCase cases[] = {
      // Forward: a time already passed today is tomorrow's; backward: one still to come
      // is yesterday's.
      {"1430", F, 0, Local(2026, 12, 16, 14, 30), Local(2026, 12, 16, 14, 30), 4},
      {"1430", B, 0, Local(2026, 12, 15, 14, 30), Local(2026, 12, 15, 14, 30), 4},
      {"quarter to noon", F, 0, Local(2026, 12, 16, 11, 45), Local(2026, 12, 16, 11, 45), 4},
      {"quarter past midnight", F, 0, Local(2026, 12, 17, 0, 15), Local(2026, 12, 17, 0, 15), 4},
      {"quarter past midnight", B, 0, Local(2026, 12, 16, 0, 15), Local(2026, 12, 16, 0, 15),
       4},
      {"quarter to midnight", B, 0, Local(2026, 12, 15, 23, 45), Local(2026, 12, 15, 23, 45),
       4},
      {"quarter of 1", F, 0, Local(2026, 12, 16, 12, 45), Local(2026, 12, 16, 12, 45), 4},
      // A bare hour 1..11 is a.m. without inference.
      {"half past 3", F, 0, Local(2026, 12, 17, 3, 30), Local(2026, 12, 17, 3, 30), 4},
      {"half past 3", F | I, 0, Local(2026, 12, 16, 15, 30), Local(2026, 12, 16, 15, 30), 4},
      {"10 of 5", F, 0, Local(2026, 12, 17, 4, 50), Local(2026, 12, 17, 4, 50), 4},
      {"20 past 3", F, 0, Local(2026, 12, 17, 3, 20), Local(2026, 12, 17, 3, 20), 4},
      {"10:30:15", F, 0, Local(2026, 12, 16, 10, 30, 15), Local(2026, 12, 16, 10, 30, 15), 3},
      {"12:30", F, 0, Local(2026, 12, 16, 12, 30), Local(2026, 12, 16, 12, 30), 4},
      {"0:30", F, 0, Local(2026, 12, 17, 0, 30), Local(2026, 12, 17, 0, 30), 4},
      {"at 9pm", F, 0, Local(2026, 12, 16, 21), Local(2026, 12, 16, 21), 5},
      {"9 @ pm", F, 0, Local(2026, 12, 16, 21), Local(2026, 12, 16, 21), 5},
      // Whole hours are shown at hour precision.
      {"noon", F, 0, Local(2026, 12, 16, 12), Local(2026, 12, 16, 12), 5},
      {"now", F, 0, Local(2026, 12, 16, 10), Local(2026, 12, 16, 10), 5},
      // Midnight is the one that ends the day.
      {"midnight", F, 0, Day(2026, 12, 17), Day(2026, 12, 17), 5},
      {"midnight", B, 0, Day(2026, 12, 16), Day(2026, 12, 16), 5},
  };
  CHECK_CASES(cases);
}

TEST_F(DateParserTest, WeeksAndWeekends) {
  const ParseCase cases[] = {
      // Friday and Saturday of the Sunday-based week that holds the reference.
      {"weekend", B, 0, Day(2026, 12, 18), Local(2026, 12, 19, 23, 59, 59), 6},
      {"weekend", B, Local(2026, 12, 19, 10), Day(2026, 12, 18), Local(2026, 12, 19, 23, 59, 59),
       6},
      {"weekend", B, Local(2026, 12, 20, 10), Day(2026, 12, 25), Local(2026, 12, 26, 23, 59, 59),
       6},
      {"next weekend", F, 0, Day(2026, 12, 25), Local(2026, 12, 26, 23, 59, 59), 6},
      {"this week", F, 0, Day(2026, 12, 13), Day(2026, 12, 13), 7},
      {"week", B, 0, Day(2026, 12, 13), Day(2026, 12, 13), 7},
      {"next week", F, 0, Day(2026, 12, 20), Day(2026, 12, 20), 7},
      {"prior wk", B, 0, Day(2026, 12, 6), Day(2026, 12, 6), 7},
      // A week with a date stays a week: 5 December 2026 is a Saturday.
      {"week of dec 5", B, 0, Day(2026, 11, 29), Day(2026, 11, 29), 7},
      {"this week through next week", F, 0, Day(2026, 12, 13), Local(2026, 12, 26, 23, 59, 59),
       7},
  };
  CHECK_CASES(cases);
}

TEST_F(DateParserTest, WordsCountFromNowOrFromTheReference) {
  const TimeValue july = Local(2026, 7, 4, 10);
  const ParseCase cases[] = {
      {"christmas", B, 0, Day(2025, 12, 25), Day(2025, 12, 25), 6},
      {"xmas", F, 0, Day(2026, 12, 25), Day(2026, 12, 25), 6},
      {"this christmas", F, 0, Day(2026, 12, 25), Day(2026, 12, 25), 6},
      {"next christmas", F, 0, Day(2027, 12, 25), Day(2027, 12, 25), 6},
      {"that christmas", B, 0, Day(2025, 12, 25), Day(2025, 12, 25), 6},
      {"next month", F, 0, Day(2027, 1, 1), Day(2027, 1, 1), 8},
      {"prior month", B, 0, Day(2026, 11, 1), Day(2026, 11, 1), 8},
      {"this year", F, 0, Day(2026, 1, 1), Day(2026, 1, 1), 9},
      {"prior year", B, 0, Day(2025, 1, 1), Day(2025, 1, 1), 9},
      // "this" counts from now, "that" from the reference.
      {"this month", F, july, Day(2026, 12, 1), Day(2026, 12, 1), 8},
      {"that month", B, july, Day(2026, 7, 1), Day(2026, 7, 1), 8},
      {"that day", B, july, Day(2026, 7, 4), Day(2026, 7, 4), 6},
      {"prior day", B, 0, Day(2026, 12, 15), Day(2026, 12, 15), 6},
      {"today", F, july, Day(2026, 12, 16), Day(2026, 12, 16), 6},
      {"tomorrow", F, 0, Day(2026, 12, 17), Day(2026, 12, 17), 6},
      {"the day after tomorrow", F, 0, Day(2026, 12, 18), Day(2026, 12, 18), 6},
      {"the day before", B, 0, Day(2026, 12, 15), Day(2026, 12, 15), 6},
      // Going back "tomorrow" means nothing: the reference at the default unit.
      {"tomorrow", B, july, Day(2026, 7, 4), Day(2026, 7, 4), 6},
  };
  CHECK_CASES(cases);
}

TEST_F(DateParserTest, Ranges) {
  const TimeValue sunday = Local(2026, 12, 20, 10);
  const ParseCase cases[] = {
      // Each side resolves on its own; a weekday on the end is not moved past the start.
      {"monday through friday", F, 0, Day(2026, 12, 21), Day(2026, 12, 19), 6, kParseBadRange,
       "Not a valid range of dates (or times)."},
      {"monday through friday", F, sunday, Day(2026, 12, 21), Local(2026, 12, 25, 23, 59, 59),
       6},
      // The year found for the start is copied to the end.
      {"dec 5 through dec 9", F, 0, Day(2027, 12, 5), Local(2027, 12, 9, 23, 59, 59), 6},
      {"dec 5-9", F, 0, Day(2027, 12, 5), Local(2027, 12, 9, 23, 59, 59), 6},
      {"dec 25 to jan 5", F, 0, Day(2026, 12, 25), Local(2027, 1, 5, 23, 59, 59), 6},
      // 9 a.m. to 5 p.m.: the end takes the start's meridian, flipped when its hour is
      // earlier. Going back at 10:00 the end first lands on yesterday and is moved on.
      {"9 to 5", B, 0, Local(2026, 12, 16, 9), Local(2026, 12, 16, 17), 5},
      {"9am to 5", F, Local(2026, 12, 16, 8), Local(2026, 12, 16, 9), Local(2026, 12, 16, 17),
       5},
      {"10 pm to 2", F, 0, Local(2026, 12, 16, 22), Local(2026, 12, 17, 2), 5},
      {"10 pm to 2", B, 0, Local(2026, 12, 15, 22), Local(2026, 12, 16, 2), 5},
      {"dec 5 10pm to 2", B, 0, Local(2026, 12, 5, 22), Local(2026, 12, 6, 2), 5},
      {"9pm to midnight", F, 0, Local(2026, 12, 16, 21), Day(2026, 12, 17), 5},
      // Midnight ends its day: what follows it on the same date is the next day's.
      {"dec 5 midnight to 9am", B, 0, Day(2026, 12, 6), Local(2026, 12, 6, 9), 5},
      {"dec 5 midnight to 6am", B, 0, Day(2026, 12, 6), Local(2026, 12, 6, 6), 5},
      {"noon to midnight", B, 0, Local(2026, 12, 15, 12), Day(2026, 12, 16), 5},
      {"sat midnight to sun noon", B, 0, Day(2026, 12, 13), Local(2026, 12, 13, 12), 5},
      // The midnight that ends Saturday on the end side: the start is Saturday's.
      {"6am to sat midnight", B, 0, Local(2026, 12, 12, 6), Day(2026, 12, 13), 5},
      // "next" before the start counts for the end as well.
      {"next mon through wednesday", F, 0, Day(2026, 12, 21), Local(2026, 12, 23, 23, 59, 59),
       6},
      {"next fri through sun", F, 0, Day(2026, 12, 25), Local(2026, 12, 27, 23, 59, 59), 6},
      // The midnight that ends Saturday: a time after it is on Sunday.
      {"sat midnight to 6am", B, 0, Day(2026, 12, 13), Local(2026, 12, 13, 6), 5},
      {"prior sat midnight to half past 5", B, 0, Day(2026, 12, 6), Local(2026, 12, 6, 5, 30),
       4},
      {"mon midnight to noon", B, 0, Day(2026, 12, 15), Local(2026, 12, 15, 12), 5},
      // "next" written on the end side stays there.
      {"wednesday through next friday", F, 0, Day(2026, 12, 16), Local(2026, 12, 25, 23, 59, 59),
       6},
      {"2028 to 2026", F, 0, Day(2028, 1, 1), Day(2027, 1, 1), 9, kParseBadRange,
       "Not a valid range of dates (or times)."},
  };
  CHECK_CASES(cases);
}

TEST_F(DateParserTest, OpenRanges) {
  const ParseCase cases[] = {
      // After: from the end of the day named up to 2030 (forward) or the reference.
      {"after christmas", F, 0, Day(2026, 12, 26), Local(2029, 12, 31, 23, 59, 59), 6},
      {"after christmas", B, 0, Day(2025, 12, 26), Local(2026, 12, 16, 9, 59, 59), 6},
      {"after 5pm", F, 0, Local(2026, 12, 16, 17), Day(2030, 1, 1), 5},
      // Before: from the reference (forward) or 1980 up to the start of the day named.
      {"before friday", F, 0, Day(2026, 12, 16), Local(2026, 12, 17, 23, 59, 59), 6},
      {"before friday", B, 0, EarliestTime, Local(2026, 12, 10, 23, 59, 59), 6},
      {"before dec", B, 0, EarliestTime, Local(2026, 11, 30, 23, 59, 59), 8},
      // After a week is from its end; before a week is up to its start.
      {"after this week", F, 0, Day(2026, 12, 20), Local(2029, 12, 31, 23, 59, 59), 7},
      {"before next week", F, 0, Day(2026, 12, 13), Day(2026, 12, 13), 7},
      {"after weekend", F, 0, Day(2026, 12, 20), Local(2029, 12, 31, 23, 59, 59), 6},
  };
  CHECK_CASES(cases);
}

TEST_F(DateParserTest, MachineForms) {
  const ParseCase cases[] = {
      // The stamp of "no time": the reference at the default unit, at least minutes.
      {"0002-02-02 02:02:02", B, 0, Day(2026, 12, 16), Day(2026, 12, 16), 6},
      {"0002-02-02 02:02:02", B, 0, Local(2026, 12, 16, 10), Local(2026, 12, 16, 10), 4, 0, "",
       kUnitSecond},
      {"", F, 0, Local(2026, 12, 16, 10), Local(2026, 12, 16, 10), 5, 0, "", kUnitHour},
      {"20261216T103000", B, 0, Local(2026, 12, 16, 10, 30), Local(2026, 12, 16, 10, 30), 4},
      {"19800101T080000", B, 0, Local(1980, 1, 1, 8), Local(1980, 1, 1, 8), 5},
      {"20261216 1030", B, 0, Local(2026, 12, 16, 10, 30), Local(2026, 12, 16, 10, 30), 4},
      {"20261216 1030 ", B, 0, Local(2026, 12, 16, 10, 30), Local(2026, 12, 16, 10, 30), 4},
      {"2026-12-16 10:00:00", B, 0, Local(2026, 12, 16, 10), Local(2026, 12, 16, 10), 5},
      {"2026-12-16T10:00:00", B, 0, Local(2026, 12, 16, 10), Local(2026, 12, 16, 10), 5},
      {"2026-12-16 10:30", B, 0, Local(2026, 12, 16, 10, 30), Local(2026, 12, 16, 10, 30), 4},
      {"2026-12-16 00:00:00", B, 0, Day(2026, 12, 16), Day(2026, 12, 16), 6},
      {"2026-12-16 10:30:15.123456789", B, 0, Local(2026, 12, 16, 10, 30, 15),
       Local(2026, 12, 16, 10, 30, 15), 3},
      // The stamps are month/day and 24-hour whatever the caller asks.
      {"2026-07-04 09:15", F | I | DMY, 0, Local(2026, 7, 4, 9, 15), Local(2026, 7, 4, 9, 15), 4},
      {"19961231", B, 0, Day(1996, 12, 31), Day(1996, 12, 31), 6},
      {"12/25/05", B, 0, Day(2005, 12, 25), Day(2005, 12, 25), 6},
      {"25/12/05", DMY, 0, Day(2005, 12, 25), Day(2005, 12, 25), 6},
  };
  CHECK_CASES(cases);
}

TEST_F(DateParserTest, DayPartsOfTheWorkingDay) {
  SetWorkingDay(8 * 3600, 18 * 3600);
  const ParseCase working[] = {
      {"this afternoon", F, 0, Local(2026, 12, 16, 13), Local(2026, 12, 16, 18), 5},
      {"tonight", F, 0, Local(2026, 12, 16, 18), Day(2026, 12, 17), 5},
      {"tomorrow morning", F, 0, Local(2026, 12, 17, 8), Local(2026, 12, 17, 12), 5},
      {"lunch", F, 0, Local(2026, 12, 16, 12), Local(2026, 12, 16, 13), 5},
      {"that evening", B, 0, Local(2026, 12, 16, 18), Day(2026, 12, 17), 5},
  };
  CHECK_CASES(working);
  // An evening from 17:30 has minutes: the day part is shown as its day.
  SetWorkingDay(8 * 3600, 17 * 3600 + 1800);
  const ParseCase halfHour[] = {
      {"tomorrow evening", F, 0, Day(2026, 12, 17), Day(2026, 12, 17), 6},
  };
  CHECK_CASES(halfHour);
  // Without a working day the evening begins at 23:59:59, so the afternoon ends there.
  ResetContext();
  const ParseCase wholeDay[] = {
      {"this afternoon", F, 0, Day(2026, 12, 16), Local(2026, 12, 16, 23, 59, 59), 6},
      {"tomorrow morning", F, 0, Day(2026, 12, 17), Local(2026, 12, 17, 12), 5},
  };
  CHECK_CASES(wholeDay);
}

TEST_F(DateParserTest, AmPmInference) {
  SetWorkingDay(8 * 3600, 17 * 3600);
  const ParseCase cases[] = {
      // On the reference's day a bare hour is the next (forward) or last (backward) one.
      {"9 to 5", F | I, Local(2026, 12, 16, 8), Local(2026, 12, 16, 9), Local(2026, 12, 16, 17),
       5},
      {"9 to 5", B | I, Local(2026, 12, 16, 18), Local(2026, 12, 16, 9), Local(2026, 12, 16, 17),
       5},
      {"9", F | I, 0, Local(2026, 12, 16, 21), Local(2026, 12, 16, 21), 5},
      {"11", F | I, 0, Local(2026, 12, 16, 11), Local(2026, 12, 16, 11), 5},
      {"9", B | I, 0, Local(2026, 12, 16, 9), Local(2026, 12, 16, 9), 5},
      {"this afternoon 3", F | I, 0, Local(2026, 12, 16, 15), Local(2026, 12, 16, 15), 5},
      // Going back at 10:00, 11 a.m. is not behind: the working day decides (a.m.), and a
      // time still to come is yesterday's.
      {"11", B | I, 0, Local(2026, 12, 15, 11), Local(2026, 12, 15, 11), 5},
      // On another day the working day decides.
      {"tomorrow 7", F | I, 0, Local(2026, 12, 17, 19), Local(2026, 12, 17, 19), 5},
      {"tomorrow 9", F | I, 0, Local(2026, 12, 17, 9), Local(2026, 12, 17, 9), 5},
  };
  CHECK_CASES(cases);
  ResetContext();
  const ParseCase wholeDay[] = {
      {"tomorrow 7", F | I, 0, Local(2026, 12, 17, 7), Local(2026, 12, 17, 7), 5},
  };
  CHECK_CASES(wholeDay);
}

TEST_F(DateParserTest, DaylightSavingDays) {
  // In 2026 daylight time starts on 8 March (2:00 → 3:00) and ends on 1 November
  // (2:00 → 1:00).
  const ParseCase cases[] = {
      {"mar 8 2026", F, 0, Day(2026, 3, 8), Day(2026, 3, 8), 6},
      {"nov 1 2026", F, 0, Day(2026, 11, 1), Day(2026, 11, 1), 6},
      {"week of mar 8 2026", F, 0, Day(2026, 3, 8), Day(2026, 3, 8), 7},
      // 2:30 does not exist: the standard clock's 2:30 is 3:30 daylight time.
      {"mar 8 2026 2:30", F, 0, Utc(2026, 3, 8, 10, 30), Utc(2026, 3, 8, 10, 30), 4},
      // 1:30 happens twice: the standard-time one is taken.
      {"nov 1 2026 1:30", F, 0, Utc(2026, 11, 1, 9, 30), Utc(2026, 11, 1, 9, 30), 4},
      {"mar 8 2026 1 to 4", F, 0, Utc(2026, 3, 8, 9), Utc(2026, 3, 8, 11), 5},
      {"nov 1 2026 noon to midnight", F, 0, Utc(2026, 11, 1, 20), Utc(2026, 11, 2, 8), 5},
  };
  CHECK_CASES(cases);
}

TEST_F(DateParserTest, Messages) {
  const ParseCase cases[] = {
      {"zz", B, 0, Day(2026, 12, 16), Day(2026, 12, 16), 6, kParseNotMeaningful,
       "Sorry, \"zz\" is not meaningful."},
      {"mon of the", B, 0, Day(2026, 12, 14), Day(2026, 12, 14), 6, kParseNotUseful,
       "Sorry, \"of\" is not useful."},
      {"mon of", B, 0, Day(2026, 12, 14), Day(2026, 12, 14), 6, kParseNotUseful,
       "Sorry, \"of\" (of?) is not useful."},
      {"next day", F, 0, Day(2026, 12, 16), Day(2026, 12, 16), 6, kParseNotUseful,
       "Sorry, \"next\" is not useful."},
      {"Next Day", F, 0, Day(2026, 12, 16), Day(2026, 12, 16), 6, kParseNotUseful,
       "Sorry, \"Next\" is not useful."},
      {"thi", F, 0, Day(2026, 12, 16), Day(2026, 12, 16), 6, kParseNotUseful,
       "Sorry, \"thi\" (this?) is not useful."},
      // The comma belongs only after a number.
      {"friday, dec 5", B, 0, Day(2026, 12, 5), Day(2026, 12, 5), 6, kParseNotMeaningful,
       "Sorry, \",\" is not meaningful."},
      // The first of two years supplies nothing.
      {"1997 1998", B, 0, Day(1998, 1, 1), Day(1998, 1, 1), 9, kParseNotUseful,
       "Sorry, \"1997\" is not useful."},
      // In day/month order 12/25 is no date: 12 is noon of 1997 and the slash is left over.
      // The end side fills the year to its last day, at the end of that day.
      {"12/25/97", DMY, 0, Local(1997, 1, 1, 12), Local(1998, 1, 1, 12), 5, kParseNotUseful,
       "Sorry, \"/\" is not useful."},
      {"dec 5-9", F | kParseDashIsDate, 0, Local(2027, 12, 5, 9), Local(2027, 12, 5, 9), 5,
       kParseNotUseful, "Sorry, \"-\" is not useful."},
      {"monday ?", B, 0, Day(2026, 12, 14), Day(2026, 12, 14), 6, kParseNotMeaningful,
       "Sorry, \"?\" is not meaningful."},
      // Quotes are cut after 18 characters of the message.
      {"%%%%%%%%%%", B, 0, Day(2026, 12, 16), Day(2026, 12, 16), 6, kParseNotMeaningful,
       "Sorry, \"%%%%%%%%%%\" is not meaningful."},
      {"%%%%%%%%%%%%", B, 0, Day(2026, 12, 16), Day(2026, 12, 16), 6, kParseNotMeaningful,
       "Sorry, \"%%%%%%%%%%...\" is not meaningful."},
      // The first message that applies wins.
      {"of zz", B, 0, Day(2026, 12, 16), Day(2026, 12, 16), 6, kParseNotMeaningful,
       "Sorry, \"zz\" is not meaningful."},
      {"monday through friday of", F, 0, Day(2026, 12, 21), Day(2026, 12, 19), 6,
       kParseNotUseful, "Sorry, \"of\" (of?) is not useful."},
  };
  CHECK_CASES(cases);
}

TEST_F(DateParserTest, DatesTheCalendarDoesNotHold) {
  const ParseCase cases[] = {
      // A day the month does not have is not useful; what the rest says is read: February.
      {"feb 30", B, 0, Day(2026, 2, 1), Day(2026, 2, 1), 8, kParseNotUseful,
       "Sorry, \"30\" is not useful."},
      {"apr 31st 2027", F, 0, Day(2027, 4, 1), Day(2027, 4, 1), 8,
       kParseNotUseful, "Sorry, \"31\" is not useful."},
      {"2/30/2026", B, 0, Day(2026, 2, 1), Day(2026, 2, 1), 8, kParseNotUseful,
       "Sorry, \"30\" is not useful."},
      {"30/2/2026", DMY, 0, Day(2026, 2, 1), Day(2026, 2, 1), 8, kParseNotUseful,
       "Sorry, \"30\" is not useful."},
      {"dec 32", B, 0, Day(2026, 12, 1), Day(2026, 12, 1), 8, kParseNotUseful,
       "Sorry, \"32\" is not useful."},
      {"dec 0th", B, 0, Day(2026, 12, 1), Day(2026, 12, 1), 8, kParseNotUseful,
       "Sorry, \"0\" is not useful."},
      {"feb 29 2027", B, 0, Day(2027, 2, 1), Day(2027, 2, 1), 8, kParseNotUseful,
       "Sorry, \"29\" is not useful."},
      // The stamps the system writes are read by the same rules: February at 10:00.
      {"2026-02-30 10:00", B, 0, Local(2026, 2, 1, 10), Local(2026, 3, 1, 10), 5,
       kParseNotUseful, "Sorry, \"30\" is not useful."},
      // The month the end takes from the start does not have its day.
      {"feb 28 to 30th", F, 0, Day(2027, 2, 28), Day(2027, 2, 28), 6, kParseNotUseful,
       "Sorry, \"30\" is not useful."},
      // A day the end took from the start that its own month does not have.
      {"mar 31 to apr", F, 0, Day(2027, 3, 31), Local(2027, 4, 30, 23, 59, 59), 6},
      // Years past the latest time the system holds.
      {"jan 1 2040", B, 0, Day(2026, 1, 1), Day(2026, 1, 1), 6, kParseNotUseful,
       "Sorry, \"2040\" is not useful."},
      {"2038", B, 0, Day(2026, 12, 16), Day(2026, 12, 16), 6, kParseNotUseful,
       "Sorry, \"2038\" is not useful."},
      {"1/1/2040", F, 0, Day(2027, 1, 1), Day(2027, 1, 1), 6, kParseNotUseful,
       "Sorry, \"2040\" is not useful."},
      {"dec 2037 to jan 2038", F, 0, Day(2037, 12, 1), LatestTime, 8, kParseNotUseful,
       "Sorry, \"2038\" is not useful."},
      // February 29 while the year is open, and in a leap year; the last day of the window.
      {"feb 29 2028", B, 0, Day(2028, 2, 29), Day(2028, 2, 29), 6},
      {"dec 31 2037", B, 0, Day(2037, 12, 31), LatestTime, 6},
      {"2037", B, 0, Day(2037, 1, 1), LatestTime, 9},
  };
  CHECK_CASES(cases);
}

TEST_F(DateParserTest, ACompletedMonthOrYearHasTheDay) {
  const TimeValue november = Local(2026, 11, 16, 10);
  const TimeValue january = Local(2027, 1, 31, 10);
  const ParseCase cases[] = {
      // February 29 in the nearest leap year the way the parse goes.
      {"feb 29", F, 0, Day(2028, 2, 29), Day(2028, 2, 29), 6},
      {"feb 29", B, 0, Day(2024, 2, 29), Day(2024, 2, 29), 6},
      // A day in the nearest month that has it.
      {"31st", B, 0, Day(2026, 10, 31), Day(2026, 10, 31), 6},
      {"31st", F, november, Day(2026, 12, 31), Day(2026, 12, 31), 6},
      {"29th", F, january, Day(2027, 3, 29), Day(2027, 3, 29), 6},
      {"30th", F, january, Day(2027, 3, 30), Day(2027, 3, 30), 6},
      {"29th", F, Local(2028, 1, 31, 10), Day(2028, 2, 29), Day(2028, 2, 29), 6},
      // In ranges: the start's month moved back before the end's, an end after its start.
      {"31st to dec 5", B, 0, Day(2026, 10, 31), Local(2026, 12, 5, 23, 59, 59), 6},
      {"25th to 31st", B, 0, Day(2026, 11, 25), Local(2026, 12, 31, 23, 59, 59), 6},
      {"feb 29 to jan 5", F, 0, Day(2028, 2, 29), Local(2029, 1, 5, 23, 59, 59), 6},
  };
  CHECK_CASES(cases);
}

TEST_F(DateParserTest, ReferenceBelowTheWindowMeansNow) {
  FieldMessage message;
  TimeValue start = 0;
  TimeUnit unit = 0;
  EXPECT_EQ(ParseStartTime(&message, EarliestTime - 1, kUnitDay, F, "tomorrow", &start, &unit),
            0);
  EXPECT_EQ(start, Day(2026, 12, 17));
  EXPECT_EQ(unit, kUnitDay);
  EXPECT_EQ(message.code, 0);
}

// The window opens at midnight of 1 January 1980 on the Pacific clock; east of it the first
// day, month and year of the window began hours before it. The period starts at the window's
// first second and ends at the last second of the local unit; in the zones whose unit starts
// with the window it is one whole unit, which ends where it starts.
TEST_F(DateParserTest, TheFirstUnitsOfTheWindowStartInsideItInEveryZone) {
  struct Case {
    const char* text;
    int lastMonth;
    int lastDay;
    TimeUnit unit;
  };
  const Case cases[] = {
      {"jan 1 1980", 1, 1, kUnitDay},
      {"1/1/1980", 1, 1, kUnitDay},
      {"jan 1980", 1, 31, kUnitMonth},
      {"1980", 12, 31, kUnitYear},
  };
  for (const char* zone : {"UTC", "Europe/Berlin", "Asia/Tokyo", "Pacific/Kiritimati",
                           "Pacific/Auckland", "PST8PDT", "Pacific/Pago_Pago"}) {
    ScopedEnv tz("QUINCE_TZ", zone);
    SetProcessTimeZone();
    const bool wholeUnits = Local(1980, 1, 1) >= EarliestTime;
    for (const Case& c : cases) {
      for (std::uint16_t flags : {B, F}) {
        FieldMessage message;
        TimeValue start = 0, end = 0;
        TimeUnit unit = 0;
        ParseTimeText(&message, 0, kUnitDay, flags, c.text, &start, &end, &unit);
        const std::string row = std::string(zone) + " \"" + c.text + "\"";
        EXPECT_EQ(message.code, 0) << row << ": " << message.text;
        EXPECT_EQ(unit, c.unit) << row;
        if (wholeUnits) {
          EXPECT_EQ(start, Local(1980, 1, 1)) << row;
          EXPECT_EQ(end, start) << row;
        } else {
          EXPECT_EQ(start, EarliestTime) << row;
          EXPECT_EQ(end, Local(1980, c.lastMonth, c.lastDay, 23, 59, 59)) << row;
        }
      }
    }
  }
  ScopedEnv pacific("QUINCE_TZ", kDefaultTimeZone);
  SetProcessTimeZone();
}

TEST_F(DateParserTest, LongTextsAreReadUpToEightyCharacters) {
  // 79 blanks and "monday": only its "m" is read, which still means monday.
  const std::string text = std::string(79, ' ') + "monday zz";
  FieldMessage message;
  TimeValue start = 0, end = 0;
  TimeUnit unit = 0;
  ParseTimeText(&message, 0, kUnitDay, F, text.c_str(), &start, &end, &unit);
  EXPECT_EQ(start, Day(2026, 12, 21));
  EXPECT_EQ(unit, kUnitDay);
  EXPECT_EQ(message.code, 0) << message.text;
}

TEST_F(DateParserTest, CallsFromSeveralThreadsDoNotMeet) {
  struct Expected {
    const char* text;
    TimeValue start;
    TimeValue end;
  };
  const Expected texts[] = {
      {"next friday", Day(2026, 12, 25), Day(2026, 12, 25)},
      {"10 pm to 2", Local(2026, 12, 16, 22), Local(2026, 12, 17, 2)},
      {"dec 5 through dec 9", Day(2027, 12, 5), Local(2027, 12, 9, 23, 59, 59)},
      {"weekend", Day(2026, 12, 18), Local(2026, 12, 19, 23, 59, 59)},
  };
  std::vector<int> wrong(std::size(texts), 0);
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < std::size(texts); ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 2000; ++i) {
        FieldMessage message;
        TimeValue start = 0, end = 0;
        TimeUnit unit = 0;
        ParseTimeText(&message, 0, kUnitDay, F, texts[t].text, &start, &end, &unit);
        if (start != texts[t].start || end != texts[t].end || message.code != 0) ++wrong[t];
      }
    });
  }
  for (auto& thread : threads) thread.join();
  for (std::size_t t = 0; t < std::size(texts); ++t) EXPECT_EQ(wrong[t], 0) << texts[t].text;
}

}  // namespace
}  // namespace quince
