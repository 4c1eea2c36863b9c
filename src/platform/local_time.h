// Local wall-clock fields to a time, under the process time zone, with what becomes of the
// times that daylight-saving changes leave out or name twice said by the caller; and the
// days of a month. Every conversion of local fields to a time in the system goes through
// here, so that no caller leaves the choice to the runtime (which makes it from whatever
// the process converted last).
#pragma once

#include <cstdint>
#include <ctime>

namespace quince {

// What a local wall-clock time that a daylight-saving change makes missing or double
// becomes. In the spring the clocks skip an hour (from 02:00 to 03:00 in PST8PDT): a time
// in that gap is read with the offset in force before the change, so it becomes the time
// the clock shows an hour later (02:30 becomes 03:30 daylight time) under every rule. In
// the autumn an hour is repeated (01:00 to 02:00, once in daylight and once in standard
// time): the rule says which pass a time in it names.
enum class DaylightRule {
  kGapForwardRepeatDaylight,  // the first pass, still in daylight time
  kGapForwardRepeatStandard,  // the second pass, in standard time again
  kGapForwardRepeatAsGiven,   // the pass of the fields' own daylight flag (tm_isdst > 0)
};

// The fields of a wall-clock time (month 1..12), as LocalTimeOf takes them.
std::tm WallClockFields(int year, int month, int day, int hour = 0, int minute = 0,
                        int second = 0);

// The time that local fields name (year, month, day, hour, minute, second; a field out of
// its range is carried into the next coarser one, as mktime does); -1 when the runtime
// cannot represent it. Only kGapForwardRepeatAsGiven looks at tm_isdst.
std::int64_t LocalTimeOf(const std::tm& fields, DaylightRule rule);

// Whether a year of the Gregorian calendar has 366 days.
bool IsGregorianLeapYear(int year);

// The days of a month (1..12) of a Gregorian year; 0 for a number that is no month.
int DaysInMonth(int year, int month);

}  // namespace quince
