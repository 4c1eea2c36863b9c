// Local times for test tables, read under the process time zone.
#pragma once

#include <ctime>

#include "timetext/time_value.h"

namespace quince::testing {

// The TimeValue of a wall-clock time that exists once (not in the autumn's repeated hour).
inline TimeValue Local(int year, int month, int day, int hour = 0, int minute = 0,
                       int second = 0) {
  std::tm fields{};
  fields.tm_year = year - 1900;
  fields.tm_mon = month - 1;
  fields.tm_mday = day;
  fields.tm_hour = hour;
  fields.tm_min = minute;
  fields.tm_sec = second;
  fields.tm_isdst = -1;
  return static_cast<TimeValue>(std::mktime(&fields));
}

// A UTC time, for the hours that a local wall clock names twice.
inline TimeValue Utc(int year, int month, int day, int hour = 0, int minute = 0,
                     int second = 0) {
  std::tm fields{};
  fields.tm_year = year - 1900;
  fields.tm_mon = month - 1;
  fields.tm_mday = day;
  fields.tm_hour = hour;
  fields.tm_min = minute;
  fields.tm_sec = second;
  return static_cast<TimeValue>(timegm(&fields));
}

}  // namespace quince::testing
