// The date record of a side and the calendar arithmetic the parser does on its fields.
//
// Layout: records and their precedence rules; field steps through the days-per-month
// table; calendar days; local time.
//
// Dates are moved as day numbers rather than through mktime, so that adding a day to a
// date never depends on the hour that a daylight-saving change takes away or repeats.
#include <cstdint>
#include <ctime>

#include "platform/local_time.h"
#include "timetext/calendar.h"
#include "timetext/dateparse/date_parse_work.h"

namespace quince::dateparse {

void ClearRecord(DateRecord* record) {
  for (int f = 0; f < kDateFieldCount; ++f) {
    record->field[f] = kUnset;
    record->given[f].reset();
  }
}

void ClearPartial(PartialDate* partial) {
  ClearRecord(&partial->record);
  partial->tokens.reset();
}

bool HasDate(const DateRecord& record) {
  return record.field[kFieldYear] != kUnset || record.field[kFieldMonth] != kUnset ||
         record.field[kFieldDay] != kUnset;
}

bool IsEmptyRecord(const DateRecord& record) {
  for (int f = 0; f < kDateFieldCount; ++f) {
    if (record.field[f] != kUnset) return false;
  }
  return true;
}

bool IsWeekOrWeekend(int weekday) { return weekday == kWeekend || weekday == kWholeWeek; }

bool IsPlainWeekOrWeekend(const DateRecord& record) {
  return IsWeekOrWeekend(record.field[kFieldWeekday]) && record.field[kFieldRelative] != 1;
}

void SetHour24(DateRecord* record, int hour) {
  int* f = record->field;
  if (hour == 0 || hour == 24) {
    f[kFieldHour] = 12;
    f[kFieldMeridian] = 0;
  } else if (hour < 12) {
    f[kFieldHour] = hour;
  } else if (hour == 12) {
    f[kFieldHour] = 12;
    f[kFieldMeridian] = 1;
  } else {
    f[kFieldHour] = hour - 12;
    f[kFieldMeridian] = 1;
  }
}

void SetTimeOfDay(DateRecord* record, int seconds) {
  int* f = record->field;
  const int hour = seconds / 3600;
  f[kFieldHour] = hour % 12 == 0 ? 12 : hour % 12;
  f[kFieldMeridian] = hour >= 12 ? 1 : 0;
  f[kFieldMinute] = seconds / 60 % 60;
  f[kFieldSecond] = seconds % 60;
}

int ClockHour(int hour) { return hour == 12 ? 0 : hour; }

namespace {

void Take(DateRecord* side, int field, int value, const TokenMask& tokens) {
  side->field[field] = value;
  if (value == kUnset) {
    side->given[field].reset();
  } else {
    side->given[field] = tokens;
  }
}

}  // namespace

void MergePartial(DateRecord* side, const PartialDate& partial) {
  const int* in = partial.record.field;
  const TokenMask& tokens = partial.tokens;
  // A weekday never displaces another, nor stands beside a date unless it is a whole week
  // or weekend ("week of dec 5").
  if (in[kFieldWeekday] != kUnset && side->field[kFieldWeekday] == kUnset) {
    const bool plain = IsWeekOrWeekend(in[kFieldWeekday]) && in[kFieldRelative] != 1;
    if (!HasDate(*side) || plain) {
      Take(side, kFieldWeekday, in[kFieldWeekday], tokens);
      Take(side, kFieldRelative, in[kFieldRelative], tokens);
    }
  }
  for (int f : {kFieldYear, kFieldMonth, kFieldDay}) {
    if (in[f] == kUnset) continue;
    Take(side, f, in[f], tokens);
    if (!IsPlainWeekOrWeekend(*side)) {
      Take(side, kFieldWeekday, kUnset, tokens);
      Take(side, kFieldRelative, kUnset, tokens);
    }
  }
  if (in[kFieldDayPart] != kUnset && side->field[kFieldHour] == kUnset)
    Take(side, kFieldDayPart, in[kFieldDayPart], tokens);
  if (in[kFieldHour] != kUnset) {
    // Hour, minute and second are one time of day: a later hour brings its own minutes.
    Take(side, kFieldHour, in[kFieldHour], tokens);
    Take(side, kFieldMinute, in[kFieldMinute], tokens);
    Take(side, kFieldSecond, in[kFieldSecond], tokens);
    Take(side, kFieldEndOfUnit, in[kFieldEndOfUnit], tokens);
  }
  if (in[kFieldMeridian] != kUnset) {
    Take(side, kFieldMeridian, in[kFieldMeridian], tokens);
    Take(side, kFieldDayPart, kUnset, tokens);
    Take(side, kFieldEndOfUnit, in[kFieldEndOfUnit], tokens);
  }
  if (in[kFieldOpen] != kUnset) Take(side, kFieldOpen, in[kFieldOpen], tokens);
}

int DaysInRecordMonth(int year, int month) {
  if (month < 1 || month > 12) return 31;
  // While the year is still open February may have its 29th.
  if (month == 2 && year == kUnset) return 29;
  return DaysInMonth(year, month);
}

void StepDateField(DateRecord* record, int field, int delta) {
  int* f = record->field;
  if (f[field] == kUnset) return;
  switch (field) {
    case kFieldYear:
      f[kFieldYear] += delta;
      break;
    case kFieldMonth:
      f[kFieldMonth] += delta;
      if (f[kFieldMonth] > 12) {
        f[kFieldMonth] = 1;
        StepDateField(record, kFieldYear, 1);
      } else if (f[kFieldMonth] < 1) {
        f[kFieldMonth] = 12;
        StepDateField(record, kFieldYear, -1);
      }
      break;
    case kFieldDay:
      f[kFieldDay] += delta;
      // Without a month the day stays as it is; the month completed later absorbs it.
      if (f[kFieldMonth] == kUnset) break;
      if (f[kFieldDay] > DaysInRecordMonth(f[kFieldYear], f[kFieldMonth])) {
        f[kFieldDay] = 1;
        StepDateField(record, kFieldMonth, 1);
      } else if (f[kFieldDay] < 1) {
        StepDateField(record, kFieldMonth, -1);
        f[kFieldDay] = DaysInRecordMonth(f[kFieldYear], f[kFieldMonth]);
      }
      break;
    default:
      break;
  }
}

bool HoldsDay(const DateRecord& record) {
  const int* f = record.field;
  if (f[kFieldDay] == kUnset || f[kFieldMonth] == kUnset) return true;
  if (f[kFieldMonth] == 2 && f[kFieldDay] == kLastDayOfFebruary) return true;
  return f[kFieldDay] >= 1 && f[kFieldDay] <= DaysInRecordMonth(f[kFieldYear], f[kFieldMonth]);
}

void StepToHeldDay(DateRecord* record, int field, int delta) {
  // Four years reach a leap year, two months one of 31 days.
  for (int k = 0; k < 4 && !HoldsDay(*record); ++k) StepDateField(record, field, delta);
}

int DaysFromCivil(int year, int month, int day) {
  // Days since 1970-01-01 of a proleptic Gregorian date; the day may lie outside its
  // month (0 is the last day of the month before).
  year -= month <= 2 ? 1 : 0;
  const int era = (year >= 0 ? year : year - 399) / 400;
  const int yearOfEra = year - era * 400;
  const int dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

void CivilFromDays(int days, int* year, int* month, int* day) {
  days += 719468;
  const int era = (days >= 0 ? days : days - 146096) / 146097;
  const int dayOfEra = days - era * 146097;
  const int yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const int dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const int shifted = (5 * dayOfYear + 2) / 153;
  *day = dayOfYear - (153 * shifted + 2) / 5 + 1;
  *month = shifted < 10 ? shifted + 3 : shifted - 9;
  *year = yearOfEra + era * 400 + (*month <= 2 ? 1 : 0);
}

int WeekdayOfDays(int days) {
  // 1970-01-01 was a Thursday.
  return ((days + 3) % 7 + 7) % 7 + 1;
}

void AddDays(int* year, int* month, int* day, int days) {
  CivilFromDays(DaysFromCivil(*year, *month, *day) + days, year, month, day);
}

void BreakDownCivil(TimeValue t, CivilTime* out) {
  std::tm fields;
  BreakDownTime(t, &fields);
  out->year = fields.tm_year + 1900;
  out->month = fields.tm_mon + 1;
  out->day = fields.tm_mday;
  out->hour = fields.tm_hour;
  out->minute = fields.tm_min;
  out->second = fields.tm_sec;
  out->weekday = fields.tm_wday == 0 ? 7 : fields.tm_wday;
}

TimeValue MakeLocal(int year, int month, int day, int hour, int minute, int second) {
  AddDays(&year, &month, &day, 0);
  // In the repeated autumn hour the standard-time reading is the one we take; the skipped
  // spring hour gives the time the standard clock would show.
  const std::int64_t t = LocalTimeOf(WallClockFields(year, month, day, hour, minute, second),
                                     DaylightRule::kGapForwardRepeatStandard);
  if (t < 0) return 0;
  if (t > static_cast<std::int64_t>(UINT32_MAX)) return UINT32_MAX;
  return static_cast<TimeValue>(t);
}

}  // namespace quince::dateparse
