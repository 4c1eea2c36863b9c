// Calendar arithmetic.
//
// Layout: local-time helpers; starts and lengths of units; stepping; unit choice.
//
// Times are converted back from broken-down fields with LocalTimeOf. A field set keeps
// the daylight flag of the time it came from, which settles the one ambiguous autumn hour
// in favour of the time we started from; every other wall-clock time is read on the side
// of the change it lies on (the start of March, asked from a date in April, is not an hour
// off on the last evening of February).
#include "timetext/calendar.h"

#include <cstdint>

#include "platform/local_time.h"

namespace quince {
namespace {

bool InDaylight(TimeValue t) { return IsDaylightTime(t) != 0; }

// Seconds since local midnight, as the wall clock shows them.
std::int64_t WallSecondOfDay(TimeValue t) {
  std::tm fields;
  BreakDownTime(t, &fields);
  return fields.tm_hour * 3600 + fields.tm_min * 60 + fields.tm_sec;
}

// A step of a month or a year moves by calendar days; the result shows the wall-clock
// time of day that the start showed, whatever daylight-saving changes lie between.
std::int64_t KeepWallClockOf(TimeValue from, std::int64_t to) {
  if (to < EarliestTime || to > LatestTime) return to;
  std::int64_t drift = WallSecondOfDay(static_cast<TimeValue>(to)) - WallSecondOfDay(from);
  if (drift > 43200) drift -= 86400;
  if (drift < -43200) drift += 86400;
  if (drift == 3600 || drift == -3600) return to - drift;
  return to;
}

}  // namespace

void BreakDownTime(TimeValue t, std::tm* out) {
  std::time_t value = t;
  if (localtime_r(&value, out) == nullptr) {
    value = EarliestTime;
    localtime_r(&value, out);
  }
}

int IsDaylightTime(TimeValue t) {
  if (!InTimeWindow(t)) return 0;
  std::tm fields;
  BreakDownTime(t, &fields);
  return fields.tm_isdst > 0 ? 1 : 0;
}

bool IsLeapYear(TimeValue t) {
  TimeValue year = StartOfUnit(kUnitYear, t);
  std::int64_t probe = static_cast<std::int64_t>(year) + 31536000;
  // The window ends with 2037, which is no leap year; its successor cannot be looked at.
  if (probe > LatestTime) return false;
  return StartOfUnit(kUnitYear, static_cast<TimeValue>(probe)) == year;
}

TimeValue StartOfUnit(TimeUnit unit, TimeValue t) {
  if (unit > kUnitLast || t < EarliestTime) return t;
  if (t > LatestTime) t = LatestTime;
  std::tm fields;
  BreakDownTime(t, &fields);
  const int weekday = fields.tm_wday;
  switch (unit) {
    case kUnitYear:
    case kUnitYearNoStart:
      fields.tm_mon = 0;
      [[fallthrough]];
    case kUnitMonth:
      fields.tm_mday = 1;
      [[fallthrough]];
    case kUnitDay:
    case kUnitWeek:
      fields.tm_hour = 0;
      [[fallthrough]];
    case kUnitHour:
      fields.tm_min = 0;
      [[fallthrough]];
    case kUnitMinuteAlt:
    case kUnitMinute:
      fields.tm_sec = 0;
      break;
    default:
      break;
  }
  // A week starts on the Sunday: the midnight as many days back as t's weekday number
  // (mktime carries a day of month below 1 into the month before). Day steps never go
  // below EarliestTime, and neither does the start of the window's first week.
  if (unit == kUnitWeek) fields.tm_mday -= weekday;
  std::int64_t start = LocalTimeOf(fields, DaylightRule::kGapForwardRepeatAsGiven);
  if (unit == kUnitWeek && start < EarliestTime) start = EarliestTime;
  return static_cast<TimeValue>(start);
}

TimeValue UnitLength(TimeUnit unit, TimeValue t) {
  switch (unit) {
    case kUnitMinuteAlt:
    case kUnitMinute:
      return 60;
    case kUnitHour:
      return 3600;
    case kUnitDay:
      return 86400;
    case kUnitWeek:
      return 604800;
    case kUnitMonth: {
      const TimeValue begin = StartOfUnit(kUnitMonth, t);
      const TimeValue next = StartOfUnit(kUnitMonth, begin + 2764800);
      std::int64_t length = static_cast<std::int64_t>(next) - begin;
      if (t != begin) {
        // Make t + length the same wall-clock time one month later.
        if (InDaylight(t) && !InDaylight(begin)) length += 3600;
        if (InDaylight(begin) && !InDaylight(t)) length -= 3600;
        const TimeValue later = static_cast<TimeValue>(t + length);
        if (InDaylight(later) && !InDaylight(next)) length -= 3600;
        if (InDaylight(next) && !InDaylight(later)) length += 3600;
      }
      return static_cast<TimeValue>(length);
    }
    case kUnitYear:
    case kUnitYearNoStart: {
      const TimeValue begin = StartOfUnit(kUnitYear, t);
      // Past the 28th of February the step reaches into the next year's February.
      const TimeValue year = (t - begin > 5097599) ? begin + 31622400 : begin;
      return IsLeapYear(year) ? 31622400 : 31536000;
    }
    default:
      return 1;
  }
}

TimeValue StepBack(TimeUnit unit, TimeValue t, TimeValue limit) {
  if (unit > kUnitLast || t < EarliestTime) return t;
  std::int64_t next;
  do {
    TimeValue from = t;
    if (unit >= kUnitMonth) {
      const TimeValue begin = StartOfUnit(unit, t);
      from = StartOfUnit(unit, begin - 1);
      if (from < EarliestTime) return t;
    }
    const TimeValue length = UnitLength(unit, from);
    next = static_cast<std::int64_t>(t) - length;
    if (next < EarliestTime) return EarliestTime;
    if (unit < kUnitMonth) {
      if (!InDaylight(t) && InDaylight(static_cast<TimeValue>(next))) next -= 3600;
      else if (InDaylight(t) && !InDaylight(static_cast<TimeValue>(next)) && length > 3600)
        next += 3600;
    } else {
      next = KeepWallClockOf(t, next);
    }
    t = static_cast<TimeValue>(next);
  } while (next > limit);
  return static_cast<TimeValue>(next);
}

TimeValue StepForward(TimeUnit unit, TimeValue t, TimeValue limit) {
  if (unit > kUnitLast || t < EarliestTime) return t;
  if (t >= LatestTime || limit > LatestTime) return t;
  std::int64_t next;
  do {
    const TimeValue length = UnitLength(unit, t);
    next = static_cast<std::int64_t>(t) + length;
    if (next > LatestTime) return t;
    if (unit < kUnitMonth) {
      if (!InDaylight(t) && InDaylight(static_cast<TimeValue>(next)) && length > 3600)
        next -= 3600;
      else if (InDaylight(t) && !InDaylight(static_cast<TimeValue>(next)))
        next += 3600;
    } else {
      next = KeepWallClockOf(t, next);
    }
    t = static_cast<TimeValue>(next);
  } while (next < limit);
  return static_cast<TimeValue>(next);
}

TimeUnit NaturalUnit(TimeValue t) {
  if (!InTimeWindow(t)) return kUnitSecond;
  std::tm fields;
  BreakDownTime(t, &fields);
  if (fields.tm_sec != 0) return kUnitSecond;
  if (fields.tm_min != 0) return kUnitMinute;
  if (fields.tm_hour != 0) return kUnitHour;
  if (fields.tm_mday != 1) return kUnitDay;
  return kUnitMonth;
}

TimeUnit AlignedUnit(TimeUnit unit, TimeValue t) {
  if (!InTimeWindow(t)) return unit;
  std::tm fields;
  BreakDownTime(t, &fields);
  if (fields.tm_sec != 0 || unit <= kUnitSecond) return kUnitSecond;
  if (fields.tm_min != 0 || unit <= kUnitMinute) return kUnitMinute;
  if (fields.tm_hour != 0 || unit <= kUnitHour) return kUnitHour;
  if (fields.tm_mday != 1 || unit <= kUnitDay) return kUnitDay;
  if (unit == kUnitWeek) return fields.tm_wday == 0 ? kUnitWeek : kUnitDay;
  if (fields.tm_mon != 0 || unit <= kUnitMonth) return kUnitMonth;
  return kUnitYear;
}

TimeUnit CoarserUnit(TimeUnit unit) {
  switch (unit) {
    case kUnitUnspecified:
    case kUnitSecond:
      return kUnitMinute;
    case kUnitMinute:
      return kUnitHour;
    case kUnitHour:
      return kUnitDay;
    case kUnitDay:
      return kUnitWeek;
    case kUnitWeek:
      return kUnitMonth;
    case kUnitMonth:
    case kUnitYear:
    case kUnitYearNoStart:
      return kUnitYear;
    default:
      return unit;
  }
}

TimeUnit FinerUnit(TimeUnit unit) {
  switch (unit) {
    case kUnitUnspecified:
    case kUnitSecond:
    case kUnitMinute:
      return kUnitSecond;
    case kUnitHour:
      return kUnitMinute;
    case kUnitDay:
      return kUnitHour;
    case kUnitWeek:
      return kUnitDay;
    case kUnitMonth:
      return kUnitWeek;
    case kUnitYear:
    case kUnitYearNoStart:
      return kUnitMonth;
    default:
      return unit;
  }
}

int ShouldAdoptUnitFor(TimeUnit noteUnit, TimeValue startTime, TimeValue endTime,
                       TimeUnit unit) {
  if (unit == noteUnit) return 0;
  if (unit != kUnitHour || noteUnit != kUnitMinute) return 1;
  // An hour precision arriving for a minute-precise note: only when both times are on the
  // hour (or absent) does the coarser unit lose nothing.
  auto onTheHour = [](TimeValue t) {
    return t < EarliestTime || AlignedUnit(kUnitHour, t) == kUnitHour;
  };
  return onTheHour(startTime) && onTheHour(endTime) ? 1 : 0;
}

}  // namespace quince
