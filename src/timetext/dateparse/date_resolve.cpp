// Resolution: each filled side becomes a TimeValue. What the text left open is taken from
// the reference time and moved to the nearest such time in the parse's direction; an end
// that would still lie before its start moves one unit further.
//
// Layout: times of day; the meridian; the date of a side as a TimeValue; completion of day,
// month and year; the two sides.
#include "timetext/dateparse/date_parse_work.h"

namespace quince::dateparse {
namespace {

constexpr int kSecondsPerDay = 86400;

int TimeOfDay(const int* f, int meridian) {
  return ((ClockHour(f[kFieldHour]) + 12 * meridian) * 60 + f[kFieldMinute]) * 60 +
         f[kFieldSecond];
}

int ReferenceTimeOfDay(const ParseWork& work) {
  const CivilTime& r = work.referenceTime;
  return (r.hour * 60 + r.minute) * 60 + r.second;
}

// The clock of a resolved start, which an end without a meridian follows.
struct StartClock {
  bool known;
  int hour;  // 1..12
  int minute;
  int meridian;
};

bool WithinDayPart(const ParseSettings& settings, int part, int seconds) {
  switch (part) {
    case 0:
      return seconds >= settings.dayStart && seconds < 12 * 3600;
    case 1:
      return seconds >= 12 * 3600 && seconds < 13 * 3600;
    case 2:
      return seconds >= 13 * 3600 && seconds < settings.dayEnd;
    default:
      return seconds >= settings.dayEnd;
  }
}

bool IsReferenceDate(const ParseWork& work, const int* f) {
  const CivilTime& r = work.referenceTime;
  if (f[kFieldDay] == kUnset) return true;
  return f[kFieldDay] == r.day && (f[kFieldMonth] == kUnset || f[kFieldMonth] == r.month) &&
         (f[kFieldYear] == kUnset || f[kFieldYear] == r.year);
}

// A bare hour on the start side, or an end without a start to follow.
int InferMeridian(const ParseWork& work, const int* f) {
  const ParseSettings& settings = work.settings;
  if (!settings.inferAmPm) return f[kFieldHour] == 12 ? 1 : 0;
  if (IsReferenceDate(work, f)) {
    // On the reference's own day the hour is the next (or last) such hour of the clock.
    const int referenceMeridian = work.referenceTime.hour >= 12 ? 1 : 0;
    const int reference = ReferenceTimeOfDay(work);
    const int same = TimeOfDay(f, referenceMeridian);
    if (settings.forward) {
      if (same > reference) return referenceMeridian;
      if (referenceMeridian == 0) return 1;
    } else {
      if (same < reference) return referenceMeridian;
      if (referenceMeridian == 1) return 0;
    }
  }
  const int morning = TimeOfDay(f, 0);
  const bool within = f[kFieldDayPart] != kUnset
                          ? WithinDayPart(settings, f[kFieldDayPart], morning)
                          : morning >= settings.dayStart && morning <= settings.dayEnd;
  return within ? 0 : 1;
}

int FinestCopiedToEnd(const ParseWork& work) {
  if (work.copiedToEnd[2]) return kFieldDay;
  if (work.copiedToEnd[1]) return kFieldMonth;
  if (work.copiedToEnd[0]) return kFieldYear;
  return kUnset;
}

void ResolveMeridian(const ParseWork& work, int side, const StartClock& start,
                     DateRecord* record) {
  int* f = record->field;
  if (side == kEnd && start.known) {
    const int endHour = ClockHour(f[kFieldHour]);
    const int startHour = ClockHour(start.hour);
    const bool earlier =
        endHour < startHour || (endHour == startHour && f[kFieldMinute] < start.minute);
    f[kFieldMeridian] = earlier ? 1 - start.meridian : start.meridian;
    // 10 p.m. to 2 ends at 2 a.m. of the next day.
    if (f[kFieldMeridian] == 0 && start.meridian == 1) {
      const int field = FinestCopiedToEnd(work);
      if (field != kUnset) {
        StepDateField(record, field, 1);
        StepToHeldDay(record, field, 1);
      }
    }
    return;
  }
  f[kFieldMeridian] = InferMeridian(work, f);
}

// The year a side without one is given: the reference's, moved to the next (previous)
// year when month and day lie before (after) the reference's.
int CompletedYear(const ParseWork& work, const int* f) {
  const CivilTime& r = work.referenceTime;
  const int month = f[kFieldMonth], day = f[kFieldDay];
  const bool before = month < r.month || (month == r.month && day < r.day);
  const bool after = month > r.month || (month == r.month && day > r.day);
  if (work.settings.forward && before) return r.year + 1;
  if (!work.settings.forward && after) return r.year - 1;
  return r.year;
}

// The TimeValue of a side whose day and month are known: a week or weekend becomes its
// Sunday, Friday or the Sunday after; the end-of-unit flag adds a day.
TimeValue SideTime(const ParseWork& work, const DateRecord& record) {
  const int* f = record.field;
  const int year = f[kFieldYear] != kUnset ? f[kFieldYear] : CompletedYear(work, f);
  const int month = f[kFieldMonth];
  int days = DaysFromCivil(year, month, f[kFieldDay]);
  // Day 99 of February is its last day: the day before the 1st of March.
  if (month == 2 && f[kFieldDay] == kLastDayOfFebruary) days = DaysFromCivil(year, 3, 1) - 1;
  bool endOfUnit = f[kFieldEndOfUnit] == 1;
  const int weekday = f[kFieldWeekday];
  if (IsWeekOrWeekend(weekday)) {
    if (f[kFieldRelative] == 1) days += work.settings.forward ? 7 : -7;
    const int sunday = days - WeekdayOfDays(days) % 7;
    // The end of a week or weekend is the Sunday after it; its start is its Sunday or
    // its Friday.
    if (endOfUnit) {
      days = sunday + 7;
    } else {
      days = weekday == kWholeWeek ? sunday : sunday + 5;
    }
    endOfUnit = false;
  }
  if (endOfUnit) ++days;
  int y = 0, m = 0, d = 0;
  CivilFromDays(days, &y, &m, &d);
  const int hour = ClockHour(f[kFieldHour]) + 12 * f[kFieldMeridian];
  return MakeLocal(y, m, d, hour, f[kFieldMinute], f[kFieldSecond]);
}

void SetDate(int* f, int days) {
  CivilFromDays(days, &f[kFieldYear], &f[kFieldMonth], &f[kFieldDay]);
}

// The day of a side without a date: the reference's day, moved to the weekday named, or to
// the next (previous) day when the time has passed (is still to come) on the reference's.
// Returns whether the day was completed without a weekday.
bool CompleteDay(const ParseWork& work, bool bothEndOfUnit, int* f) {
  const CivilTime& r = work.referenceTime;
  const int referenceDays = DaysFromCivil(r.year, r.month, r.day);
  const int reference = ReferenceTimeOfDay(work);
  const int weekday = f[kFieldWeekday];
  const bool relative = f[kFieldRelative] == 1;
  int days = referenceDays;
  if (weekday >= 1 && weekday <= 7) {
    if (work.settings.forward) {
      days += (weekday - r.weekday + 7) % 7;
      if (relative && weekday >= r.weekday) days += 7;
    } else {
      int back = (r.weekday - weekday + 7) % 7;
      if (back == 0 && (TimeOfDay(f, f[kFieldMeridian]) > reference || bothEndOfUnit)) back = 7;
      if (relative) back += 7;
      days -= back;
    }
    SetDate(f, days);
    return false;
  }
  if (weekday == kUnset) {
    const int time =
        TimeOfDay(f, f[kFieldMeridian]) + (f[kFieldEndOfUnit] == 1 ? kSecondsPerDay : 0);
    if (work.settings.forward && time < reference) ++days;
    if (!work.settings.forward && time > reference) --days;
  }
  SetDate(f, days);
  return weekday == kUnset;
}

void CompleteMonth(const ParseWork& work, DateRecord* record) {
  int* f = record->field;
  const CivilTime& r = work.referenceTime;
  f[kFieldMonth] = r.month;
  // The month carries into the year only once the year is known.
  if (work.settings.forward && f[kFieldDay] < r.day) StepDateField(record, kFieldMonth, 1);
  if (!work.settings.forward && f[kFieldDay] > r.day) StepDateField(record, kFieldMonth, -1);
}

void ResolveSide(ParseWork* work, int side, bool bothEndOfUnit, const StartClock& start) {
  work->found[side] = false;
  work->resolvedMinute[side] = 0;
  if (work->fixedSide[side]) {
    CivilTime fixed;
    BreakDownCivil(work->fixedTime[side], &fixed);
    work->found[side] = true;
    work->times[side] = work->fixedTime[side];
    work->resolvedMinute[side] = fixed.minute;
    return;
  }
  DateRecord record = work->sides[side];
  int* f = record.field;
  if (f[kFieldHour] == kUnset) return;
  if (f[kFieldMinute] == kUnset) f[kFieldMinute] = 0;
  if (f[kFieldSecond] == kUnset) f[kFieldSecond] = 0;
  if (f[kFieldMeridian] == kUnset) ResolveMeridian(*work, side, start, &record);

  // An end that falls before its start moves on by the unit that was completed; a
  // weekday named is kept as it is.
  const bool checkEnd = side == kEnd && work->found[kStart];
  auto before = [&](const DateRecord& r) {
    return checkEnd && SideTime(*work, r) < work->times[kStart];
  };
  auto beforeStart = [&] { return before(record); };
  if (f[kFieldDay] == kUnset) {
    if (CompleteDay(*work, bothEndOfUnit, f) && beforeStart()) {
      SetDate(f, DaysFromCivil(f[kFieldYear], f[kFieldMonth], f[kFieldDay]) + 1);
    }
  } else {
    const bool monthOpen = f[kFieldMonth] == kUnset;
    const bool yearOpen = f[kFieldYear] == kUnset;
    if (monthOpen) {
      CompleteMonth(*work, &record);
      if (beforeStart()) StepDateField(&record, kFieldMonth, 1);
    }
    if (yearOpen) {
      f[kFieldYear] = CompletedYear(*work, f);
      // A start on February 29 may lie a few years on: so many for the end, too.
      for (int k = 0; k < 4 && beforeStart(); ++k) ++f[kFieldYear];
    }
    // The 31st completed into November, or February 29 into 2027, is no day: the nearest
    // month (or year) that has it, the way the parse goes, is the one meant; for an end,
    // the nearest after its start.
    if (monthOpen || yearOpen) {
      const int field = monthOpen ? kFieldMonth : kFieldYear;
      DateRecord moved = record;
      StepToHeldDay(&moved, field, work->settings.forward ? 1 : -1);
      if (before(moved)) {
        StepToHeldDay(&record, field, 1);
      } else {
        record = moved;
      }
    }
  }
  work->found[side] = true;
  work->times[side] = SideTime(*work, record);
  work->resolvedMinute[side] = f[kFieldMinute];
  work->sides[side] = record;
}

}  // namespace

void ResolveSides(ParseWork* work) {
  const bool bothEndOfUnit = work->sides[kStart].field[kFieldEndOfUnit] == 1 &&
                             work->sides[kEnd].field[kFieldEndOfUnit] == 1;
  StartClock start{false, 0, 0, 0};
  ResolveSide(work, kStart, bothEndOfUnit, start);
  if (work->found[kStart]) {
    start.known = true;
    if (work->fixedSide[kStart]) {
      CivilTime fixed;
      BreakDownCivil(work->times[kStart], &fixed);
      start.hour = fixed.hour % 12 == 0 ? 12 : fixed.hour % 12;
      start.minute = fixed.minute;
      start.meridian = fixed.hour >= 12 ? 1 : 0;
    } else {
      const int* f = work->sides[kStart].field;
      start.hour = f[kFieldHour];
      start.minute = f[kFieldMinute];
      start.meridian = f[kFieldMeridian];
    }
  }
  ResolveSide(work, kEnd, bothEndOfUnit, start);
}

}  // namespace quince::dateparse
