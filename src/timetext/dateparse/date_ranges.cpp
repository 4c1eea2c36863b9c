// Between reading and resolving: the number pairs become days, hours or years; the two
// sides lend each other what one of them lacks ("dec 5 9 to 5" is 9 to 5 on dec 5 for
// both); an open side without a partner gets a default; and every side is filled down to
// a time of day.
//
// Layout: pairs; what the text gave (unit and used tokens); range completion; defaults;
// filling.
#include <algorithm>

#include "timetext/dateparse/date_parse_work.h"

namespace quince::dateparse {
namespace {

bool IsDayOfWeek(int weekday) { return weekday >= 1 && weekday <= 7; }

void MergeNumber(ParseWork* work, int side, int token, bool asDay) {
  PartialDate partial;
  ClearPartial(&partial);
  const int value = work->tokens[token].value;
  if (asDay) {
    partial.record.field[kFieldDay] = value;
  } else {
    SetHour24(&partial.record, value);
  }
  partial.tokens.set(token);
  MergePartial(&work->sides[side], partial);
}

void MergeCenturyPair(ParseWork* work, int side, int token) {
  const DateRecord& record = work->sides[side];
  const int* f = record.field;
  const int n = work->tokens[token + 1].value;
  const bool noYear = f[kFieldYear] == kUnset;
  const bool timeGiven = f[kFieldHour] != kUnset || f[kFieldDayPart] != kUnset;
  const bool isYear =
      (noYear && timeGiven) || (work->settings.bare20IsYear && (noYear || timeGiven));
  PartialDate partial;
  ClearPartial(&partial);
  if (isYear) {
    partial.record.field[kFieldYear] = 2000 + n;
  } else {
    SetHour24(&partial.record, 20);
    partial.record.field[kFieldMinute] = n;
  }
  partial.tokens.set(token);
  partial.tokens.set(token + 1);
  MergePartial(&work->sides[side], partial);
}

}  // namespace

void ApplyPairs(ParseWork* work) {
  for (int i = 0; i < work->tokenCount; ++i) {
    const int c = work->tokens[i].wordClass;
    if (c == kClassHourRangeFrom) {
      // "dec 5-9" is a range of days, "9 to 5" one of hours.
      const int* s = work->sides[kStart].field;
      const int* e = work->sides[kEnd].field;
      const bool days = s[kFieldDay] == kUnset && e[kFieldDay] == kUnset &&
                        !IsDayOfWeek(s[kFieldWeekday]) && !IsDayOfWeek(e[kFieldWeekday]) &&
                        (s[kFieldMonth] != kUnset || e[kFieldMonth] != kUnset);
      MergeNumber(work, kStart, i, days);
      MergeNumber(work, kEnd, i + 2, days);
    } else if (c == kClassCenturyStart) {
      MergeCenturyPair(work, kStart, i);
    } else if (c == kClassCenturyEnd) {
      MergeCenturyPair(work, kEnd, i);
    }
  }
}

void NoteGivenUnits(ParseWork* work) {
  GivenUnits& units = work->givenUnits;
  units.finest = kUnset;
  units.dayPart = false;
  units.minute = false;
  auto finer = [&units](int unit) {
    if (units.finest == kUnset || unit < units.finest) units.finest = unit;
  };
  for (const DateRecord& side : work->sides) {
    const int* f = side.field;
    if (f[kFieldYear] != kUnset) finer(9);
    if (f[kFieldMonth] != kUnset) finer(8);
    if (f[kFieldWeekday] == kWholeWeek) finer(7);
    else if (f[kFieldWeekday] != kUnset) finer(6);
    // Beside a weekday field the day is not looked at: "week of dec 5" stays a week.
    if (f[kFieldDay] != kUnset && f[kFieldWeekday] == kUnset) finer(6);
    if (f[kFieldDayPart] != kUnset) units.dayPart = true;
    if (f[kFieldHour] != kUnset) finer(5);
    if (f[kFieldMinute] != kUnset) units.minute = true;
    if (f[kFieldSecond] != kUnset) finer(3);
  }
}

TokenMask UsedTokens(const ParseWork& work) {
  TokenMask used = work.rangeWords;
  for (const DateRecord& side : work.sides) {
    for (int f = 0; f < kDateFieldCount; ++f) {
      if (side.field[f] != kUnset) used |= side.given[f];
    }
  }
  return used;
}

// ---- range completion ------------------------------------------------------------------
namespace {

constexpr int kDateFields[3] = {kFieldYear, kFieldMonth, kFieldDay};

// Copies to `to` what `from` has and `to` lacks; copied[] notes year, month and day.
//
// The relative flag and the end-of-unit flag of midnight belong to the day the start names,
// and go to an end that takes its day from the start: "next mon through wed" is Wednesday
// of that same next week, and in "sat midnight to 6am" the end is 6 a.m. of the Sunday that
// Saturday's midnight begins. An end with a date of its own keeps its own day. Copied back
// they would move a start that precedes the end's day ("6am to sat midnight" begins on
// Saturday, "wed through next fri" today), so backwards they go only with what they always
// went with: the relative flag with a weekday, the end-of-unit flag with an hour.
void CopyMissing(const DateRecord& from, DateRecord* to, bool toIsEnd, bool copied[3]) {
  const int* in = from.field;
  int* out = to->field;
  const bool ownDate = HasDate(*to);
  // A week or weekend beside a date of its own ("week of dec 20") is that date's.
  const bool weekOfDate = ownDate && IsWeekOrWeekend(out[kFieldWeekday]);
  for (int k = 0; k < 3; ++k) {
    copied[k] = false;
    const int f = kDateFields[k];
    if (out[f] == kUnset && in[f] != kUnset) {
      out[f] = in[f];
      copied[k] = true;
    }
  }
  bool dayCopied = copied[2];
  if (out[kFieldWeekday] == kUnset && in[kFieldWeekday] != kUnset) {
    out[kFieldWeekday] = in[kFieldWeekday];
    out[kFieldRelative] = in[kFieldRelative];
    if (!ownDate) dayCopied = true;
  }
  if (toIsEnd && out[kFieldRelative] == kUnset && !weekOfDate)
    out[kFieldRelative] = in[kFieldRelative];
  if (out[kFieldDayPart] == kUnset) out[kFieldDayPart] = in[kFieldDayPart];
  bool hourCopied = false;
  if (out[kFieldHour] == kUnset && in[kFieldHour] != kUnset) {
    out[kFieldHour] = in[kFieldHour];
    out[kFieldMinute] = in[kFieldMinute];
    out[kFieldSecond] = in[kFieldSecond];
    hourCopied = true;
  }
  if (hourCopied || (toIsEnd && dayCopied && out[kFieldEndOfUnit] == kUnset))
    out[kFieldEndOfUnit] = in[kFieldEndOfUnit];
  if (out[kFieldMeridian] == kUnset && in[kFieldMeridian] != kUnset) {
    // 9 a.m. to 5 is 5 p.m.; 9 to 5 p.m. begins at 9 a.m.
    bool flip = false;
    if (out[kFieldHour] != kUnset && in[kFieldHour] != kUnset) {
      const int endHour = ClockHour(toIsEnd ? out[kFieldHour] : in[kFieldHour]);
      const int startHour = ClockHour(toIsEnd ? in[kFieldHour] : out[kFieldHour]);
      flip = endHour < startHour;
    }
    out[kFieldMeridian] = flip ? 1 - in[kFieldMeridian] : in[kFieldMeridian];
  }
}

// -1 when the end lies before the start as far as the fields both sides have tell, else 0
// or 1.
int CompareSides(const DateRecord& start, const DateRecord& end) {
  const int* s = start.field;
  const int* e = end.field;
  for (int f : kDateFields) {
    if (s[f] == kUnset || e[f] == kUnset) continue;
    if (e[f] != s[f]) return e[f] < s[f] ? -1 : 1;
  }
  // A side at the end of its unit (the midnight that ends the day) lies after every time
  // of that day: "noon to midnight" ends the same day.
  const bool startAtEnd = s[kFieldEndOfUnit] == 1;
  const bool endAtEnd = e[kFieldEndOfUnit] == 1;
  if (startAtEnd != endAtEnd) return endAtEnd ? 1 : -1;
  const bool meridians = s[kFieldMeridian] != kUnset && e[kFieldMeridian] != kUnset;
  if (meridians && s[kFieldHour] != kUnset && e[kFieldHour] != kUnset &&
      s[kFieldMeridian] == e[kFieldMeridian]) {
    const int startHour = ClockHour(s[kFieldHour]);
    const int endHour = ClockHour(e[kFieldHour]);
    if (endHour != startHour) return endHour < startHour ? -1 : 1;
  }
  if (meridians && e[kFieldMeridian] != s[kFieldMeridian])
    return e[kFieldMeridian] < s[kFieldMeridian] ? -1 : 1;
  return 0;
}

int FinestCopied(const bool copied[3]) {
  for (int k = 2; k >= 0; --k) {
    if (copied[k]) return kDateFields[k];
  }
  return kUnset;
}

}  // namespace

void CompleteRange(ParseWork* work) {
  DateRecord& start = work->sides[kStart];
  DateRecord& end = work->sides[kEnd];
  std::fill(std::begin(work->copiedToEnd), std::end(work->copiedToEnd), false);
  std::fill(std::begin(work->copiedToStart), std::end(work->copiedToStart), false);
  if (start.field[kFieldOpen] != 1) {
    CopyMissing(start, &end, true, work->copiedToEnd);
    const int field = FinestCopied(work->copiedToEnd);
    if (field != kUnset && CompareSides(start, end) < 0) {
      StepDateField(&end, field, 1);
      StepToHeldDay(&end, field, 1);
    }
  }
  if (end.field[kFieldOpen] != 1) {
    CopyMissing(end, &start, false, work->copiedToStart);
    const int field = FinestCopied(work->copiedToStart);
    if (field != kUnset && CompareSides(start, end) < 0) {
      StepDateField(&start, field, -1);
      StepToHeldDay(&start, field, -1);
    }
  }
}

// ---- defaults --------------------------------------------------------------------------

void DefaultEmptySides(ParseWork* work) {
  const bool forward = work->settings.forward;
  for (int side : {kStart, kEnd}) {
    work->fixedSide[side] = false;
    work->fixedTime[side] = 0;
  }
  const DateRecord& start = work->sides[kStart];
  const DateRecord& end = work->sides[kEnd];
  // "before X" without a start, "after X" without an end.
  if (IsEmptyRecord(start) && end.field[kFieldOpen] == 1) {
    work->fixedSide[kStart] = true;
    work->fixedTime[kStart] = forward ? work->reference : MakeLocal(1980, 1, 1, 0, 0, 0);
  }
  if (IsEmptyRecord(end) && start.field[kFieldOpen] == 1) {
    work->fixedSide[kEnd] = true;
    work->fixedTime[kEnd] = forward ? MakeLocal(2030, 1, 1, 0, 0, 0) : work->reference;
  }
}

// ---- filling ---------------------------------------------------------------------------
namespace {

constexpr int kLunchStart = 12 * 3600;
constexpr int kAfternoonStart = 13 * 3600;
constexpr int kDayParts = 4;  // the part after the evening is the next day

int DayPartStart(const ParseSettings& settings, int part) {
  switch (part) {
    case 0:
      return settings.dayStart;
    case 1:
      return kLunchStart;
    case 2:
      return kAfternoonStart;
    default:
      return settings.dayEnd;
  }
}

// 12:00 a.m.; with endOfUnit the midnight that ends the day.
void SetMidnight(DateRecord* record, bool endOfUnit) {
  int* f = record->field;
  f[kFieldHour] = 12;
  f[kFieldMinute] = 0;
  f[kFieldSecond] = 0;
  f[kFieldMeridian] = 0;
  if (endOfUnit) f[kFieldEndOfUnit] = 1;
}

int LastDayOfMonth(int month) {
  // February's last day depends on a year that may still be open.
  return month == 2 ? kLastDayOfFebruary : DaysInRecordMonth(2001, month);
}

void FillSide(const ParseSettings& settings, DateRecord* record, bool isStart) {
  int* f = record->field;
  const bool open = f[kFieldOpen] == 1;
  // The start of a closed side and the end of an open one begin their unit; the other two
  // stand for its end.
  const bool toEnd = isStart == open;
  const bool timeGiven = f[kFieldHour] != kUnset || f[kFieldDayPart] != kUnset;
  if (HasDate(*record)) {
    if (f[kFieldYear] != kUnset && f[kFieldMonth] == kUnset) {
      f[kFieldMonth] = toEnd ? 12 : 1;
      if (f[kFieldDay] == kUnset) f[kFieldDay] = toEnd ? 31 : 1;
      if (toEnd) f[kFieldEndOfUnit] = 1;
    }
    if (f[kFieldMonth] != kUnset && f[kFieldDay] == kUnset) {
      f[kFieldDay] = toEnd ? LastDayOfMonth(f[kFieldMonth]) : 1;
      if (toEnd) f[kFieldEndOfUnit] = 1;
    }
    if (!timeGiven) SetMidnight(record, toEnd);
  }
  if (f[kFieldHour] == kUnset && f[kFieldDayPart] != kUnset) {
    const int part = toEnd ? f[kFieldDayPart] + 1 : f[kFieldDayPart];
    if (part >= kDayParts) {
      SetMidnight(record, true);
    } else {
      SetTimeOfDay(record, DayPartStart(settings, part));
    }
  }
  const int weekday = f[kFieldWeekday];
  if (IsWeekOrWeekend(weekday) || (weekday != kUnset && !timeGiven)) SetMidnight(record, toEnd);
  if (HasDate(*record) && !IsPlainWeekOrWeekend(*record)) {
    f[kFieldWeekday] = kUnset;
    f[kFieldRelative] = kUnset;
  }
  if (f[kFieldMeridian] != kUnset) f[kFieldDayPart] = kUnset;
}

}  // namespace

void FillSides(ParseWork* work) {
  for (int side : {kStart, kEnd}) {
    if (!work->fixedSide[side]) FillSide(work->settings, &work->sides[side], side == kStart);
  }
}

}  // namespace quince::dateparse
