// Local wall-clock fields to a time.
//
// The runtime's mktime is asked for both readings of the fields, as standard time and as
// daylight time. A reading whose result shows the fields again is a time the wall clock
// really shows; where both do, the fields lie in the autumn's repeated hour and the rule
// chooses; where neither does, they lie in the spring's gap, and the reading with the
// offset before the change, which is the later of the two, is taken.
#include "platform/local_time.h"

namespace quince {
namespace {

bool SameWallClock(const std::tm& a, const std::tm& b) {
  return a.tm_year == b.tm_year && a.tm_mon == b.tm_mon && a.tm_mday == b.tm_mday &&
         a.tm_hour == b.tm_hour && a.tm_min == b.tm_min && a.tm_sec == b.tm_sec;
}

struct Reading {
  std::int64_t time = -1;  // -1: the runtime has none
  bool shown = false;      // the result shows the wanted wall-clock time
};

Reading ReadAs(const std::tm& wanted, int daylight) {
  std::tm fields = wanted;
  fields.tm_isdst = daylight;
  Reading reading;
  reading.time = std::mktime(&fields);
  reading.shown = reading.time != -1 && SameWallClock(fields, wanted);
  return reading;
}

}  // namespace

std::tm WallClockFields(int year, int month, int day, int hour, int minute, int second) {
  std::tm fields{};
  fields.tm_year = year - 1900;
  fields.tm_mon = month - 1;
  fields.tm_mday = day;
  fields.tm_hour = hour;
  fields.tm_min = minute;
  fields.tm_sec = second;
  return fields;
}

std::int64_t LocalTimeOf(const std::tm& given, DaylightRule rule) {
  // Carry fields out of range into their neighbours first, so that the readings can be
  // compared field by field with what was wanted.
  std::tm wanted = given;
  timegm(&wanted);
  const Reading standard = ReadAs(wanted, 0);
  const Reading daylight = ReadAs(wanted, 1);
  if (standard.shown && daylight.shown && standard.time != daylight.time) {
    switch (rule) {
      case DaylightRule::kGapForwardRepeatDaylight:
        return daylight.time;
      case DaylightRule::kGapForwardRepeatStandard:
        return standard.time;
      case DaylightRule::kGapForwardRepeatAsGiven:
        return given.tm_isdst > 0 ? daylight.time : standard.time;
    }
  }
  if (standard.shown) return standard.time;
  if (daylight.shown) return daylight.time;
  return standard.time > daylight.time ? standard.time : daylight.time;
}

bool IsGregorianLeapYear(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  if (month == 2 && IsGregorianLeapYear(year)) return 29;
  return kDays[month - 1];
}

}  // namespace quince
