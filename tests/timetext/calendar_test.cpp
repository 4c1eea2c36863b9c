// Calendar arithmetic under the default zone (PST8PDT). In 2026 daylight time starts on
// Sunday 8 March and ends on Sunday 1 November.
#include <gtest/gtest.h>

#include "support/local_time.h"
#include "timetext/calendar.h"

namespace quince {
namespace {

using testing::Local;
using testing::Utc;

// Checks the arithmetic that rounds a time down to the start of a unit, measures a unit, steps by
// it and picks a unit that suits a time. Units appear as bare codes: in these rows 3 to 9 behave
// as second, minute, hour, day, week, month and year. Expected times are built from wall-clock
// parts with Local, or with Utc where the autumn change makes one wall-clock reading name two
// moments. The larger tests loop over a table of rows, and no test leaves state behind for
// another.
TEST(Calendar, StartOfUnit) {
  struct Case {
    TimeUnit unit;
    TimeValue time;
    // Midnight on the wall clock, not a fixed number of seconds back. From 10 March 12:00 to the
    // Sunday midnight is 60 hours on the clock but 59 real ones, so taking off 60 * 3600 would
    // land on 7 March at 23:00. Unit 11 and times below EarliestTime come back as they went in,
    // while a time past LatestTime is first pulled back to it.
    TimeValue start;
  } cases[] = {
      {7, Local(2026, 12, 16, 10, 30), Local(2026, 12, 13)},  // Wednesday → Sunday
      {7, Local(2026, 12, 13, 18, 0), Local(2026, 12, 13)},   // Sunday → same day
      {7, Local(2026, 3, 10, 12, 0), Local(2026, 3, 8)},      // week of the spring change
      {7, Local(2026, 11, 4, 12, 0), Local(2026, 11, 1)},     // week of the autumn change
      {8, Local(2026, 3, 15, 10, 0), Local(2026, 3, 1)},      // daylight time, standard start
      {8, Local(2026, 11, 15, 10, 0), Local(2026, 11, 1)},    // standard time, daylight start
      {9, Local(2026, 7, 4, 9, 0), Local(2026, 1, 1)},
      {10, Local(2028, 12, 31, 23, 59, 59), Local(2028, 1, 1)},
      {6, Local(2026, 11, 1, 12, 0), Local(2026, 11, 1)},
      {6, Local(2026, 3, 8, 12, 0), Local(2026, 3, 8)},
      {5, Local(2026, 12, 16, 10, 30, 15), Local(2026, 12, 16, 10)},
      {4, Local(2026, 12, 16, 10, 30, 15), Local(2026, 12, 16, 10, 30)},
      {1, Local(2026, 12, 16, 10, 30, 15), Local(2026, 12, 16, 10, 30)},
      {3, Local(2026, 12, 16, 10, 30, 15), Local(2026, 12, 16, 10, 30, 15)},
      // The repeated autumn hour: each stays on its own side of the change.
      {5, Utc(2026, 11, 1, 8, 30), Utc(2026, 11, 1, 8, 0)},  // 01:30 PDT → 01:00 PDT
      {5, Utc(2026, 11, 1, 9, 30), Utc(2026, 11, 1, 9, 0)},  // 01:30 PST → 01:00 PST
      {7, Local(1980, 1, 3, 12), EarliestTime},  // the window's first week starts with it
      {7, Local(2026, 1, 2, 12), Local(2025, 12, 28)},       // back into the old year
      {6, EarliestTime - 5, EarliestTime - 5},               // no time: unchanged
      {11, Local(2026, 12, 16, 10, 30), Local(2026, 12, 16, 10, 30)},
      {9, LatestTime + 100, Local(2037, 1, 1)},              // past the window: its end
  };
  // The rows have no names, so a count starting at 1 goes into the failure text. EXPECT_EQ does
  // not end the loop, so one run reports each failing row.
  int row = 0;
  for (const Case& c : cases) {
    ++row;
    EXPECT_EQ(StartOfUnit(c.unit, c.time), c.start) << "row " << row;
  }
}

TEST(Calendar, UnitLength) {
  struct Case {
    TimeUnit unit;
    TimeValue time;
    // Seconds. Only months and years depend on the time passed in. A month that begins on 1 March
    // loses the spring hour, 31 * 86400 - 3600, but one counted from 15 March has daylight time at
    // both ends and keeps the full 31 days. A year is 366 days when a 29 February falls between
    // the time and the same date a year later. A code without a length of its own, such as 12,
    // gives 1.
    TimeValue length;
  } cases[] = {
      {4, Local(2026, 5, 1), 60},
      {1, Local(2026, 5, 1), 60},
      {5, Local(2026, 5, 1), 3600},
      {6, Local(2026, 3, 8), 86400},  // the short day still counts as a day
      {7, Local(2026, 5, 1), 604800},
      {3, Local(2026, 5, 1), 1},
      {12, Local(2026, 5, 1), 1},
      {8, Local(2026, 2, 1), 28 * 86400},
      {8, Local(2026, 3, 1), 31 * 86400 - 3600},
      {8, Local(2026, 11, 1), 30 * 86400 + 3600},
      {8, Local(2026, 3, 15, 10), 31 * 86400},  // from mid-month: the wall clock's month
      {8, Local(2028, 2, 10), 29 * 86400},
      {9, Local(2027, 3, 1), 31622400},  // 1 March before a leap year: 366 days
      {9, Local(2027, 2, 1), 31536000},
      {9, Local(2028, 2, 1), 31622400},
      {10, Local(2028, 3, 1), 31536000},
  };
  int row = 0;
  for (const Case& c : cases) {
    ++row;
    EXPECT_EQ(UnitLength(c.unit, c.time), c.length) << "row " << row;
  }
}

// UnitLength counts a day as 86400 seconds, so a step has to correct for the change of offset.
// From 7 March 10:00 to 8 March 10:00 is 82800 real seconds, and a plain 86400 would arrive at
// 11:00.
TEST(Calendar, StepsKeepTheWallClockAcrossDaylightChanges) {
  struct Case {
    TimeUnit unit;
    TimeValue from;
    TimeValue forward;
    TimeValue back;
  } cases[] = {
      {6, Local(2026, 3, 8, 10), Local(2026, 3, 9, 10), Local(2026, 3, 7, 10)},
      {6, Local(2026, 3, 7, 10), Local(2026, 3, 8, 10), Local(2026, 3, 6, 10)},
      {6, Local(2026, 3, 9, 0), Local(2026, 3, 10, 0), Local(2026, 3, 8, 0)},
      {6, Local(2026, 11, 1, 10), Local(2026, 11, 2, 10), Local(2026, 10, 31, 10)},
      {6, Local(2026, 11, 2, 0), Local(2026, 11, 3, 0), Local(2026, 11, 1, 0)},
      {7, Local(2026, 3, 4, 10), Local(2026, 3, 11, 10), Local(2026, 2, 25, 10)},
      {7, Local(2026, 10, 28, 10), Local(2026, 11, 4, 10), Local(2026, 10, 21, 10)},
      {8, Local(2026, 2, 15, 10), Local(2026, 3, 15, 10), Local(2026, 1, 15, 10)},
      {8, Local(2026, 3, 15, 10), Local(2026, 4, 15, 10), Local(2026, 2, 15, 10)},
      {8, Local(2026, 4, 15, 10), Local(2026, 5, 15, 10), Local(2026, 3, 15, 10)},
      {8, Local(2026, 10, 15, 10), Local(2026, 11, 15, 10), Local(2026, 9, 15, 10)},
      {8, Local(2026, 11, 15, 10), Local(2026, 12, 15, 10), Local(2026, 10, 15, 10)},
      {8, Local(2026, 12, 15, 10), Local(2027, 1, 15, 10), Local(2026, 11, 15, 10)},
      {8, Local(2026, 3, 1), Local(2026, 4, 1), Local(2026, 2, 1)},
      {8, Local(2026, 11, 1), Local(2026, 12, 1), Local(2026, 10, 1)},
      {9, Local(2026, 3, 8, 10), Local(2027, 3, 8, 10), Local(2025, 3, 8, 10)},
      {9, Local(2026, 7, 1), Local(2027, 7, 1), Local(2025, 7, 1)},
  };
  int row = 0;
  for (const Case& c : cases) {
    ++row;
    // Passing the starting time as the limit as well asks for exactly one step.
    EXPECT_EQ(StepForward(c.unit, c.from, c.from), c.forward) << "forward, row " << row;
    EXPECT_EQ(StepBack(c.unit, c.from, c.from), c.back) << "back, row " << row;
  }
}

// The step adds the length of the month it starts in and does not stop at the end of a shorter
// month. This differs from the command line's "in 1 month", which goes from 31 January 2027 to 28
// February.
TEST(Calendar, MonthStepMeasuresTheMonthOfItsStart) {
  // January's 31 days from 31 January reach early March when February is shorter.
  EXPECT_EQ(StepForward(8, Local(2026, 1, 31, 10), Local(2026, 1, 31, 10)),
            Local(2026, 3, 3, 10));
  // February 2028 has 29 days, so 31 days from 31 January end on 2 March.
  EXPECT_EQ(StepForward(8, Local(2028, 1, 31, 10), Local(2028, 1, 31, 10)),
            Local(2028, 3, 2, 10));
}

TEST(Calendar, HourStepsCountRealTime) {
  // One real hour over the spring gap; the autumn's repeated hour is stepped over.
  EXPECT_EQ(StepForward(5, Local(2026, 3, 8, 1, 30), Local(2026, 3, 8, 1, 30)),
            Local(2026, 3, 8, 3, 30));
  EXPECT_EQ(StepBack(5, Local(2026, 3, 8, 3, 30), Local(2026, 3, 8, 3, 30)),
            Local(2026, 3, 8, 1, 30));
  // Utc is needed because both moments read 01:30 on the wall clock. 8:30 UTC is 01:30 PDT, and
  // one real hour later the clock shows 01:30 again, now PST. The step goes on to 10:30 UTC, which
  // is 02:30 PST, so the displayed hour does change.
  EXPECT_EQ(StepForward(5, Utc(2026, 11, 1, 8, 30), Utc(2026, 11, 1, 8, 30)),
            Utc(2026, 11, 1, 10, 30));
}

TEST(Calendar, StepsWithALimitAndAtTheWindowsEdges) {
  const TimeValue monday = Local(2026, 12, 14, 9);
  // The limit is 17 December 8:59. Steps to the 15th and 16th fall short of it, so the step to the
  // 17th at 9:00 is the result.
  EXPECT_EQ(StepForward(6, monday, monday + 3 * 86400 - 60), Local(2026, 12, 17, 9));
  // A step that lands exactly on the limit ends the walk: the 13th, then the 12th at 9:00, which
  // is the limit itself.
  EXPECT_EQ(StepBack(6, monday, monday - 2 * 86400), Local(2026, 12, 12, 9));
  // A day back from one hour into the window would leave it, and the result is held at
  // EarliestTime.
  EXPECT_EQ(StepBack(6, EarliestTime + 3600, EarliestTime + 3600), EarliestTime);
  // The month step treats the edge differently from the day step above: December 1979 is outside
  // the window, so the time stays where it was.
  EXPECT_EQ(StepBack(8, Local(1980, 1, 20), Local(1980, 1, 20)), Local(1980, 1, 20));
  // 1000 lies below EarliestTime and so counts as no time, which neither direction moves.
  EXPECT_EQ(StepBack(6, 1000, 1000), 1000u);
  EXPECT_EQ(StepForward(6, 1000, 1000), 1000u);
  // A day on from here would pass LatestTime, so the time is returned unmoved, not cut to the
  // edge.
  EXPECT_EQ(StepForward(6, LatestTime - 100, LatestTime - 100), LatestTime - 100);
  // A limit beyond the window cannot be reached, and the walk gives back its starting time instead
  // of the last step that fits.
  EXPECT_EQ(StepForward(6, monday, LatestTime + 1), monday);
  EXPECT_EQ(StepForward(6, LatestTime, LatestTime), LatestTime);
  // Unit 11 has no step. Both directions return the start at once, even though the limit has not
  // been passed.
  EXPECT_EQ(StepForward(11, monday, monday), monday);
  EXPECT_EQ(StepBack(11, monday, monday), monday);
}

TEST(Calendar, LeapYearsAndDaylight) {
  EXPECT_TRUE(IsLeapYear(Local(2028, 7, 1)));
  EXPECT_TRUE(IsLeapYear(Local(2000, 1, 1)));
  // The year has to come from local time: 23:00 PST on 31 December 1980 is already 1 January 1981
  // in UTC, and 1981 is no leap year.
  EXPECT_TRUE(IsLeapYear(Local(1980, 12, 31, 23)));
  EXPECT_FALSE(IsLeapYear(Local(2026, 7, 1)));
  EXPECT_FALSE(IsLeapYear(Local(2037, 6, 1)));
  EXPECT_EQ(IsDaylightTime(Local(2026, 7, 1)), 1);
  EXPECT_EQ(IsDaylightTime(Local(2026, 1, 1)), 0);
  // 3:00 is the first wall-clock hour of daylight time on the day of the spring change.
  EXPECT_EQ(IsDaylightTime(Local(2026, 3, 8, 3)), 1);
  // A value below the window is reported as standard time.
  EXPECT_EQ(IsDaylightTime(100), 0);
}

TEST(Calendar, NaturalAndAlignedUnits) {
  // Two Sunday midnights that separate the week rows. The 13th has natural unit 6, and asking for
  // a week gives 6. 1 November also starts a month, has natural unit 8, and the week is granted.
  const TimeValue sundayMidnight = Local(2026, 12, 13);
  const TimeValue sundayFirst = Local(2026, 11, 1);
  struct Case {
    TimeValue time;
    // The coarsest boundary the time sits on, with month as the ceiling: 1 January gives 8, not 9,
    // and a Sunday midnight gives 6, not 7.
    TimeUnit natural;
    TimeUnit asked;
    // The asked unit if the time lies on its start, otherwise a finer one that fits. 1 December
    // 2026 is a Tuesday, so asking for a week gives a day, while asking for a year gives a month.
    TimeUnit aligned;
  } cases[] = {
      {Local(2026, 12, 16, 10, 30, 15), 3, 9, 3},
      {Local(2026, 12, 16, 10, 30), 4, 9, 4},
      {Local(2026, 12, 16, 10, 30), 4, 3, 3},
      {Local(2026, 12, 16, 10), 5, 9, 5},
      {Local(2026, 12, 16, 10), 5, 4, 4},
      {Local(2026, 12, 16), 6, 9, 6},
      {sundayMidnight, 6, 7, 6},  // a Sunday midnight that is not the 1st
      {sundayFirst, 8, 7, 7},     // Sunday 1 November
      {Local(2026, 12, 1), 8, 7, 6},
      {Local(2026, 12, 1), 8, 9, 8},
      {Local(2026, 12, 1), 8, 6, 6},
      {Local(2026, 1, 1), 8, 9, 9},
      {Local(2026, 1, 1), 8, 10, 9},
      {Local(2026, 1, 1), 8, 8, 8},
  };
  int row = 0;
  for (const Case& c : cases) {
    ++row;
    EXPECT_EQ(NaturalUnit(c.time), c.natural) << "row " << row;
    EXPECT_EQ(AlignedUnit(c.asked, c.time), c.aligned) << "row " << row;
  }
  // Below the window there is no calendar date to inspect: the natural unit falls to seconds and
  // the asked unit passes through unchanged.
  EXPECT_EQ(NaturalUnit(100), 3);
  EXPECT_EQ(AlignedUnit(7, 100), 7);
}

TEST(Calendar, CoarserAndFinerUnits) {
  //                          unit: 0   1  2  3  4  5  6  7  8  9 10  11
  const TimeUnit coarser[] = {0, 1, 4, 4, 5, 6, 7, 8, 9, 9, 9, 11};
  // Both arrays are indexed by unit code and need an entry for each code the loop visits. The ends
  // hold still, with 9 the coarsest and 3 the finest, and 0, 1 and 11 map to themselves. Between
  // the ends the two undo each other: FinerUnit(5) is 4 and CoarserUnit(4) is 5.
  const TimeUnit finer[] = {0, 1, 3, 3, 3, 4, 5, 6, 7, 8, 8, 11};
  for (TimeUnit unit = 0; unit < 12; ++unit) {
    // The int conversion keeps the code readable in the message if TimeUnit is a character-sized
    // type, which a stream would print as a character.
    EXPECT_EQ(CoarserUnit(unit), coarser[unit]) << "unit " << int(unit);
    EXPECT_EQ(FinerUnit(unit), finer[unit]) << "unit " << int(unit);
  }
}

TEST(Calendar, ShouldAdoptUnit) {
  // A type local to this test can only be passed to a template, so ShouldAdoptUnit works on any
  // note type with suitable members. The field names are part of that contract.
  struct Note {
    TimeValue startTime;
    TimeValue endTime;
    TimeUnit timeUnit;
  };
  const TimeValue nine = Local(2026, 12, 16, 9);
  const TimeValue eleven = Local(2026, 12, 16, 11);
  const TimeValue halfPast = Local(2026, 12, 16, 9, 30);
  struct Case {
    Note note;
    TimeUnit unit;
    // Only two cases refuse: the unit the note already has, and hour over minute when a time that
    // is set has minutes. A 0 in either time means none and does not stand in the way. Going from
    // minute to day is accepted even for 9:30.
    int adopt;
  } cases[] = {
      {{nine, eleven, 4}, 4, 0},      // the same unit
      {{nine, eleven, 6}, 5, 1},      // anything but hour over minute
      {{halfPast, eleven, 4}, 6, 1},
      {{nine, eleven, 4}, 5, 1},      // both on the hour
      {{nine, 0, 4}, 5, 1},           // no end time
      {{0, 0, 4}, 5, 1},
      {{halfPast, eleven, 4}, 5, 0},  // the hour would lose the minutes
      {{nine, halfPast, 4}, 5, 0},
  };
  int row = 0;
  for (const Case& c : cases) {
    ++row;
    EXPECT_EQ(ShouldAdoptUnit(c.note, c.unit), c.adopt) << "row " << row;
  }
}

}  // namespace
}  // namespace quince
