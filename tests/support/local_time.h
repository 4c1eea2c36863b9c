// Local times for test tables, read under the process time zone.
#pragma once

#include <ctime>

#include "platform/local_time.h"
#include "timetext/time_value.h"

namespace quince::testing {

// The TimeValue of a wall-clock time, read as the clock setting QUINCE_NOW is (the autumn's
// repeated hour in standard time).
inline TimeValue Local(int year, int month, int day, int hour = 0, int minute = 0,
                       int second = 0) {
  return static_cast<TimeValue>(
      LocalTimeOf(WallClockFields(year, month, day, hour, minute, second),
                  DaylightRule::kGapForwardRepeatStandard));
}

// A UTC time, for the hours that a local wall clock names twice.
inline TimeValue Utc(int year, int month, int day, int hour = 0, int minute = 0,
                     int second = 0) {
  std::tm fields = WallClockFields(year, month, day, hour, minute, second);
  return static_cast<TimeValue>(timegm(&fields));
}

}  // namespace quince::testing
