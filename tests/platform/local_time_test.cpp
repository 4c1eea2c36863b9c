// Local wall-clock fields to a time under the default zone (PST8PDT), where in 2026 the
// clocks skip from 02:00 to 03:00 on 8 March and go back from 02:00 to 01:00 on 1 November.
#include "platform/local_time.h"

#include <gtest/gtest.h>

#include <ctime>

#include "support/local_time.h"

namespace quince {
namespace {

using testing::Utc;

constexpr auto kDaylight = DaylightRule::kGapForwardRepeatDaylight;
constexpr auto kStandard = DaylightRule::kGapForwardRepeatStandard;
constexpr auto kAsGiven = DaylightRule::kGapForwardRepeatAsGiven;

std::tm Fields(int year, int month, int day, int hour, int minute, int daylightFlag = 0) {
  std::tm fields = WallClockFields(year, month, day, hour, minute);
  fields.tm_isdst = daylightFlag;
  return fields;
}

// A conversion the runtime makes on its own, of a summer or a winter time: what mktime
// makes of an ambiguous time left to it depends on the one it made last.
void LastConversionIn(int month) {
  std::tm fields = Fields(2026, month, 15, 12, 0, -1);
  std::mktime(&fields);
}

TEST(LocalTime, TheRulesAcrossTheChanges) {
  struct Case {
    std::tm fields;
    DaylightRule rule;
    TimeValue time;
  } cases[] = {
      // The spring gap: an hour on, under every rule.
      {Fields(2026, 3, 8, 2, 30), kDaylight, Utc(2026, 3, 8, 10, 30)},  // 03:30 PDT
      {Fields(2026, 3, 8, 2, 30), kStandard, Utc(2026, 3, 8, 10, 30)},
      {Fields(2026, 3, 8, 2, 30, 0), kAsGiven, Utc(2026, 3, 8, 10, 30)},
      {Fields(2026, 3, 8, 2, 30, 1), kAsGiven, Utc(2026, 3, 8, 10, 30)},
      {Fields(2026, 3, 8, 2, 0), kStandard, Utc(2026, 3, 8, 10, 0)},  // 03:00 PDT
      // Around it, each time exists once.
      {Fields(2026, 3, 8, 1, 59), kDaylight, Utc(2026, 3, 8, 9, 59)},  // 01:59 PST
      {Fields(2026, 3, 8, 3, 0), kStandard, Utc(2026, 3, 8, 10, 0)},   // 03:00 PDT
      // The repeated autumn hour: the rule's pass.
      {Fields(2026, 11, 1, 1, 30), kDaylight, Utc(2026, 11, 1, 8, 30)},  // 01:30 PDT
      {Fields(2026, 11, 1, 1, 30), kStandard, Utc(2026, 11, 1, 9, 30)},  // 01:30 PST
      {Fields(2026, 11, 1, 1, 30, 1), kAsGiven, Utc(2026, 11, 1, 8, 30)},
      {Fields(2026, 11, 1, 1, 30, 0), kAsGiven, Utc(2026, 11, 1, 9, 30)},
      {Fields(2026, 11, 1, 1, 0), kDaylight, Utc(2026, 11, 1, 8, 0)},
      {Fields(2026, 11, 1, 1, 0), kStandard, Utc(2026, 11, 1, 9, 0)},
      // Around it, each time exists once, whatever the rule or the flag.
      {Fields(2026, 11, 1, 0, 59), kStandard, Utc(2026, 11, 1, 7, 59)},     // 00:59 PDT
      {Fields(2026, 11, 1, 2, 0), kDaylight, Utc(2026, 11, 1, 10, 0)},      // 02:00 PST
      {Fields(2026, 1, 15, 12, 0, 1), kAsGiven, Utc(2026, 1, 15, 20, 0)},   // a wrong flag
      {Fields(2026, 7, 15, 12, 0, 0), kAsGiven, Utc(2026, 7, 15, 19, 0)},
      // Fields out of range are carried into their neighbours.
      {Fields(2026, 11, 0, 12, 0), kStandard, Utc(2026, 10, 31, 19, 0)},
      {Fields(2026, 2, 31, 12, 0), kStandard, Utc(2026, 3, 3, 20, 0)},
      {Fields(2026, 10, 31, 25, 30), kStandard, Utc(2026, 11, 1, 9, 30)},  // 01:30 PST
  };
  int row = 0;
  for (const Case& c : cases) {
    ++row;
    for (int month : {7, 12}) {
      LastConversionIn(month);
      EXPECT_EQ(LocalTimeOf(c.fields, c.rule), static_cast<std::int64_t>(c.time))
          << "row " << row << ", after a conversion in month " << month;
    }
  }
}

TEST(LocalTime, DaysInMonth) {
  struct Case {
    int year, month, days;
  } cases[] = {
      {2026, 1, 31}, {2026, 2, 28}, {2028, 2, 29}, {2000, 2, 29}, {2100, 2, 28},
      {1900, 2, 28}, {2026, 4, 30}, {2026, 12, 31}, {2026, 0, 0},  {2026, 13, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DaysInMonth(c.year, c.month), c.days) << c.year << "-" << c.month;
}

}  // namespace
}  // namespace quince
