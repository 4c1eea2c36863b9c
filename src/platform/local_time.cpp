// Local wall-clock fields to a time.
//
// The runtime's mktime reads fields as standard time, as daylight time, or as it sees fit.
// A reading whose result shows the fields again is a time the wall clock really shows.
// Where both the standard and the daylight reading do, the fields lie in the autumn's
// repeated hour and the rule chooses; where neither does, they lie in the spring's gap, and
// the reading with the offset before the change, which is the later of the two, is taken.
// Most times lie far from any change: the runtime's own reading settles those at once,
// without the search mktime makes for a reading on the other side of the year.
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
  int daylight = 0;        // 1 when the result lies in daylight time
  long offset = 0;         // the result's offset from UTC, in seconds
};

// daylight: 0 standard time, 1 daylight time, -1 as the runtime sees fit.
Reading ReadAs(const std::tm& wanted, int daylight) {
  std::tm fields = wanted;
  fields.tm_isdst = daylight;
  Reading reading;
  reading.time = std::mktime(&fields);
  reading.shown = reading.time != -1 && SameWallClock(fields, wanted);
  reading.daylight = fields.tm_isdst > 0 ? 1 : 0;
  reading.offset = fields.tm_gmtoff;
  return reading;
}

// The daylight flag of the reading a rule takes where there are two.
int PreferredDaylightFlag(const std::tm& given, DaylightRule rule) {
  switch (rule) {
    case DaylightRule::kGapForwardRepeatDaylight:
      return 1;
    case DaylightRule::kGapForwardRepeatStandard:
      return 0;
    case DaylightRule::kGapForwardRepeatAsGiven:
      return given.tm_isdst > 0 ? 1 : 0;
  }
  return 0;
}

long OffsetAt(std::int64_t t) {
  const std::time_t value = static_cast<std::time_t>(t);
  std::tm fields{};
  if (localtime_r(&value, &fields) == nullptr) return 0;
  return fields.tm_gmtoff;
}

// Whether the zone's offset changes within a day of a reading: only then can its wall-clock
// time have a second one.
bool NearChange(const Reading& reading) {
  return OffsetAt(reading.time - 86400) != reading.offset ||
         OffsetAt(reading.time + 86400) != reading.offset;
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
  const int preferred = PreferredDaylightFlag(given, rule);
  const Reading own = ReadAs(wanted, -1);
  if (own.shown && (own.daylight == preferred || !NearChange(own))) return own.time;
  const Reading first = ReadAs(wanted, preferred);
  if (first.shown) return first.time;
  const Reading second = ReadAs(wanted, preferred == 1 ? 0 : 1);
  if (second.shown) return second.time;
  return first.time > second.time ? first.time : second.time;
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
