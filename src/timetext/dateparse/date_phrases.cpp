// From tokens to the two sides of the period: the direction filter, the number pairs
// (hour ranges, 20nn), and the phrase rules, each of which reads a few tokens into a
// partial date that is merged into the side being read.
//
// Layout: filter and pairs; token access; date helpers; the rules of words; the rules of
// numbers; the reading loop.
#include "timetext/dateparse/date_parse_work.h"

namespace quince::dateparse {

// Turns the token list into two partly filled records, start and end, leaving what the text does
// not say unset for the later stages. FilterDirection goes first, because it renumbers the tokens
// and the later steps keep token indices. MarkNumberPairs then relabels ambiguous numbers, which
// hides them from the phrase rules. ReadPhrases finally walks the list: at each token ReadPhrase
// picks a rule by word class, the rule fills a fresh partial date and returns how many tokens it
// took, and the result is merged into the side that currentSide names.
void FilterDirection(ParseWork* work) {
  // Going back in time, "this", "next", "today", "tomorrow" and "tonight" mean nothing;
  // going forward, "that" and "prior" mean nothing.
  int kept = 0;
  for (int i = 0; i < work->tokenCount; ++i) {
    const int c = work->tokens[i].wordClass;
    const bool drop = work->settings.forward
                          ? (c == kClassThat || c == kClassPrior)
                          : (c == kClassThis || c == kClassNext || c == kClassToday ||
                             c == kClassTomorrow || c == kClassTonight);
    // Compacts in place: kept does not run ahead of i, so a token is not overwritten before it has
    // been looked at.
    if (!drop) work->tokens[kept++] = work->tokens[i];
  }
  work->tokenCount = kept;
}

namespace {

// An index outside the list reads as a consumed token, so the rules can look behind the first
// token and past the last without bounds checks of their own.
int ClassAt(const ParseWork& work, int i) {
  return i >= 0 && i < work.tokenCount ? work.tokens[i].wordClass : kClassConsumed;
}

int ValueAt(const ParseWork& work, int i) {
  return i >= 0 && i < work.tokenCount ? work.tokens[i].value : kUnset;
}

// A number that MarkNumberPairs has relabelled fails this test, which keeps the phrase rules off
// it: in "dec 5 to 9" the month name finds no day after it and takes just the month.
bool IsNumberAt(const ParseWork& work, int i) { return ClassAt(work, i) == kClassNumber; }

// A number, a slash or a colon: what may not stand next to a pair.
bool IsNumberLikeAt(const ParseWork& work, int i) {
  const int c = ClassAt(work, i);
  // The test by range needs the pair classes to stay contiguous in the enum, from
  // kClassHourRangeFrom to kClassCenturyEndYear; ReadPhrases relies on the same order.
  return c == kClassNumber || (c >= kClassHourRangeFrom && c <= kClassCenturyEndYear) ||
         c == kClassSlash || c == kClassColon;
}

}  // namespace

// Sets aside numbers whose meaning depends on the rest of the text. In "5 to 9" they may be days
// or hours, and 20 05 may be a year or five past eight in the evening; ApplyPairs decides once
// both sides have been read.
void MarkNumberPairs(ParseWork* work) {
  bool rangePassed = false;
  for (int i = 0; i < work->tokenCount;) {
    Token& token = work->tokens[i];
    if (token.wordClass == kClassNumber) {
      // Both numbers must be possible hours and stand free of other numbers, slashes and colons.
      // In "9 to 5:30" the colon after the 5 blocks the pair, and the phrase rules read 9 and 5:30
      // one by one. Once a range word has passed, no further hour range is marked.
      if (!rangePassed && token.value <= 24 && ClassAt(*work, i + 1) == kClassTo &&
          IsNumberAt(*work, i + 2) && ValueAt(*work, i + 2) < 25 &&
          !IsNumberLikeAt(*work, i - 1) && !IsNumberLikeAt(*work, i + 3)) {
        token.wordClass = kClassHourRangeFrom;
        work->tokens[i + 2].wordClass = kClassHourRangeTo;
        rangePassed = true;
        // Steps over the "to" but leaves its class alone, so that ReadPhrase still meets it and
        // switches to the end side.
        i += 3;
        continue;
      }
      // The second number must be below 60 because it may turn out to be a minute. A number in
      // front prevents the pair: in "jan 5 20 05" the 20 stays a plain number and ReadMonthName
      // reads 2005 as the year.
      if (token.value == 20 && IsNumberAt(*work, i + 1) && ValueAt(*work, i + 1) < 60 &&
          !IsNumberLikeAt(*work, i - 1) && !IsNumberLikeAt(*work, i + 2)) {
        token.wordClass = rangePassed ? kClassCenturyEnd : kClassCenturyStart;
        work->tokens[i + 1].wordClass = rangePassed ? kClassCenturyEndYear : kClassCenturyStartYear;
        i += 2;
        continue;
      }
    } else if (token.wordClass == kClassBefore || token.wordClass == kClassTo) {
      // These are the two words at which ReadPhrase turns to the end side, so a 20nn pair after
      // them is marked for the end.
      rangePassed = true;
    }
    ++i;
  }
}

namespace {

void SetDate(PartialDate* partial, int year, int month, int day) {
  int* f = partial->record.field;
  f[kFieldYear] = year;
  f[kFieldMonth] = month;
  f[kFieldDay] = day;
}

// Writes year, month and day together, so resolution has no part of the date left to complete or
// to move.
void SetDateFrom(PartialDate* partial, const CivilTime& time, int days) {
  int year = time.year, month = time.month, day = time.day;
  if (days != 0) AddDays(&year, &month, &day, days);
  SetDate(partial, year, month, day);
}

// The hour is on the 12-hour clock and the meridian is 0 for a.m. and 1 for p.m.; kUnset leaves
// the meridian to a later word or to resolution.
void SetClock(PartialDate* partial, int hour, int minute, int meridian) {
  int* f = partial->record.field;
  f[kFieldHour] = hour;
  f[kFieldMinute] = minute;
  f[kFieldMeridian] = meridian;
}

// A year at i: nn of 80 and above (19nn), 19 then nn of 80 and above, or 20 then nn.
// Returns the tokens it takes, 0 when there is no year at i.
int ReadYear(const ParseWork& work, int i, int* year) {
  if (!IsNumberAt(work, i)) return 0;
  const int n = ValueAt(work, i);
  // A lone number below 80 is not taken as a year, since it may be a day, an hour or a minute: 97
  // gives 1997, while 05 needs a 20 before it.
  if (n >= 80) {
    *year = 1900 + n;
    return 1;
  }
  if (n == 19 && IsNumberAt(work, i + 1) && ValueAt(work, i + 1) >= 80) {
    *year = 1900 + ValueAt(work, i + 1);
    return 2;
  }
  if (n == 20 && IsNumberAt(work, i + 1)) {
    *year = 2000 + ValueAt(work, i + 1);
    return 2;
  }
  return 0;
}

// "this month", "that month", "next month" as a month and year; 2 tokens, or 0.
int ReadNamedMonth(const ParseWork& work, int i, PartialDate* partial) {
  if (ClassAt(work, i + 1) != kClassMonthWord) return 0;
  int* f = partial->record.field;
  switch (ClassAt(work, i)) {
    case kClassThis:
      f[kFieldYear] = work.nowTime.year;
      f[kFieldMonth] = work.nowTime.month;
      return 2;
    case kClassThat:
      f[kFieldYear] = work.referenceTime.year;
      f[kFieldMonth] = work.referenceTime.month;
      return 2;
    case kClassNext:
      // The year has to be written before the step, because a month carries into the year only
      // when the year is known: from December the result is January of the year after.
      f[kFieldYear] = work.nowTime.year;
      f[kFieldMonth] = work.nowTime.month;
      StepDateField(&partial->record, kFieldMonth, 1);
      return 2;
    default:
      return 0;
  }
}

// The month after a day: a month name with an optional year, or a named month.
int ReadMonthAfterDay(const ParseWork& work, int i, PartialDate* partial) {
  if (ClassAt(work, i) == kClassMonthName) {
    partial->record.field[kFieldMonth] = ValueAt(work, i);
    int year = 0;
    const int yearTokens = ReadYear(work, i + 1, &year);
    if (yearTokens > 0) partial->record.field[kFieldYear] = year;
    return 1 + yearTokens;
  }
  return ReadNamedMonth(work, i, partial);
}

// ---- rules of words --------------------------------------------------------------------

int ReadMonthName(const ParseWork& work, int i, PartialDate* partial) {
  int* f = partial->record.field;
  f[kFieldMonth] = ValueAt(work, i);
  if (!IsNumberAt(work, i + 1)) return 1;
  const int n = ValueAt(work, i + 1);
  int year = 0;
  // The ordinal settles that the number is a day. A year behind it is left to the next phrase,
  // which merges into the same side.
  if (n <= 32 && ClassAt(work, i + 2) == kClassOrdinal) {
    f[kFieldDay] = n;
    return 3;
  }
  // Day and year are tried before a year alone, and a day alone comes last, so the longest reading
  // wins: "dec 5 97" takes three tokens, "dec 97" two as a year, "dec 5" two as a day.
  if (n <= 32) {
    if (const int yearTokens = ReadYear(work, i + 2, &year)) {
      f[kFieldDay] = n;
      f[kFieldYear] = year;
      return 2 + yearTokens;
    }
  }
  if (const int yearTokens = ReadYear(work, i + 1, &year)) {
    f[kFieldYear] = year;
    return 1 + yearTokens;
  }
  if (n <= 32) {
    f[kFieldDay] = n;
    return 2;
  }
  return 1;
}

// The latest Christmas not after the reference date: a reference of 10 March 1998 gives 1997, and
// one of 25 December 1998 gives 1998 itself.
int ChristmasYearOfReference(const CivilTime& reference) {
  const bool beforeChristmas =
      reference.month < 12 || (reference.month == 12 && reference.day < 25);
  return beforeChristmas ? reference.year - 1 : reference.year;
}

// "this", "next", "that", "prior" with the word after them.
int ReadRelative(const ParseWork& work, int i, PartialDate* partial) {
  const int word = ClassAt(work, i);
  const int next = ClassAt(work, i + 1);
  int* f = partial->record.field;
  const CivilTime& now = work.nowTime;
  const CivilTime& reference = work.referenceTime;
  // "this" and "next" count from the present, "that" and "prior" from the reference time, which
  // may be another day.
  const bool countsFromNow = word == kClassThis || word == kClassNext;
  switch (next) {
    case kClassHoliday:
      if (word == kClassThis) {
        // From the 25th of December on, "this" holiday already means the one in the following
        // year.
        const bool passed = now.month == 12 && now.day >= 25;
        SetDate(partial, passed ? now.year + 1 : now.year, 12, 25);
      } else if (word == kClassNext) {
        SetDate(partial, now.year + 1, 12, 25);
      } else {
        SetDate(partial, ChristmasYearOfReference(reference), 12, 25);
      }
      return 2;
    case kClassWeekday:
      f[kFieldWeekday] = ValueAt(work, i + 1);
      // CompleteDay turns the flag into a week's shift. Going forward from a Wednesday, "next fri"
      // is 9 days on, but "next mon" is 5, as that Monday already lies in the next week.
      f[kFieldRelative] = (word == kClassNext || word == kClassPrior) ? 1 : 0;
      return 2;
    case kClassYearWord: {
      const int year = countsFromNow ? now.year : reference.year;
      f[kFieldYear] = year + (word == kClassNext ? 1 : word == kClassPrior ? -1 : 0);
      return 2;
    }
    case kClassMonthWord:
      if (word == kClassPrior) {
        f[kFieldYear] = reference.year;
        f[kFieldMonth] = reference.month;
        StepDateField(&partial->record, kFieldMonth, -1);
        return 2;
      }
      return ReadNamedMonth(work, i, partial);
    case kClassDayWord:
      if (countsFromNow) return 0;
      SetDateFrom(partial, reference, word == kClassPrior ? -1 : 0);
      return 2;
    case kClassDayPart:
      if (word == kClassNext) return 0;
      // Only the date and the part of the day are set here; the hour follows in FillSide from the
      // settings.
      SetDateFrom(partial, countsFromNow ? now : reference, 0);
      f[kFieldDayPart] = ValueAt(work, i + 1);
      return 2;
    default:
      return 0;
  }
}

// "the day before" (going back) and "the day after tomorrow" (going forward).
int ReadDayWord(const ParseWork& work, int i, PartialDate* partial) {
  if (!work.settings.forward && ClassAt(work, i + 1) == kClassBefore) {
    // Taking "before" together with the day word keeps ReadPhrase from meeting it alone, where it
    // would switch to the end side and mark it open.
    SetDateFrom(partial, work.referenceTime, -1);
    return 2;
  }
  if (work.settings.forward && ClassAt(work, i + 1) == kClassAfter &&
      ClassAt(work, i + 2) == kClassTomorrow) {
    SetDateFrom(partial, work.nowTime, 2);
    return 3;
  }
  return 0;
}

// "quarter to 3", "quarter past noon", "half past 3".
int ReadFraction(const ParseWork& work, int i, PartialDate* partial) {
  const bool quarter = ClassAt(work, i) == kClassQuarter;
  const int link = ClassAt(work, i + 1);
  // "to" is consumed as part of the fraction here, so it does not start the end side. "half"
  // accepts "past" and nothing else.
  const bool before = quarter && (link == kClassTo || link == kClassOf);
  const bool after = link == kClassPast || (quarter && link == kClassAfter);
  if (!before && !after) return 0;
  const int minutes = quarter ? (before ? 45 : 15) : 30;
  const int what = ClassAt(work, i + 2);
  const int h = ValueAt(work, i + 2);
  if (what == kClassNumber && h >= 1 && h <= 12) {
    // Before the hour, the clock still shows the previous one: "quarter to 3" is 2:45 and "quarter
    // to 1" is 12:45.
    const int hour = before ? (h == 1 ? 12 : h - 1) : h;
    SetClock(partial, hour, minutes, kUnset);
  } else if (what == kClassNoon) {
    if (before) {
      SetClock(partial, 11, minutes, 0);
    } else {
      SetClock(partial, 12, minutes, 1);
    }
  } else if (what == kClassMidnight) {
    if (before) {
      SetClock(partial, 11, minutes, 1);
    } else {
      // 12:15 a.m. without the end-of-unit flag that a bare midnight gets, so it falls in the
      // first hour of its date and not after its last.
      SetClock(partial, 12, minutes, 0);
    }
  } else {
    return 0;
  }
  return 3;
}

// ---- rules of numbers ------------------------------------------------------------------

// d. A numeric date in the caller's order: n/d[/y] or n d y (month/day), d/n[/y] or d n y.
int ReadNumericDate(const ParseWork& work, int i, PartialDate* partial) {
  const int n = ValueAt(work, i);
  const bool dayFirst = work.settings.dayMonthYear;
  auto valid = [dayFirst](int first, int second) {
    return dayFirst ? (first >= 1 && first <= 31 && second >= 1 && second <= 12)
                    : (first >= 1 && first <= 12 && second >= 1 && second <= 31);
  };
  auto set = [&](int second) {
    int* f = partial->record.field;
    f[kFieldMonth] = dayFirst ? second : n;
    f[kFieldDay] = dayFirst ? n : second;
  };
  int year = 0;
  if (ClassAt(work, i + 1) == kClassSlash && IsNumberAt(work, i + 2) &&
      valid(n, ValueAt(work, i + 2))) {
    set(ValueAt(work, i + 2));
    // If no year follows the second slash, the date ends after its second number and the reading
    // loop passes over the slash.
    if (ClassAt(work, i + 3) == kClassSlash) {
      if (const int yearTokens = ReadYear(work, i + 4, &year)) {
        partial->record.field[kFieldYear] = year;
        return 4 + yearTokens;
      }
    }
    return 3;
  }
  // Without slashes a year is required, since two bare numbers may equally be a time: "12 25 97"
  // is a date, "12 25" goes on to ReadClockTime as 12:25.
  if (IsNumberAt(work, i + 1) && valid(n, ValueAt(work, i + 1))) {
    if (const int yearTokens = ReadYear(work, i + 2, &year)) {
      set(ValueAt(work, i + 1));
      partial->record.field[kFieldYear] = year;
      return 2 + yearTokens;
    }
  }
  return 0;
}

// g. A time: 1430, "10 of 5", "20 past 3", 9, 9:30, 9:30:15.
int ReadClockTime(const ParseWork& work, int i, PartialDate* partial) {
  const int n = ValueAt(work, i);
  int* f = partial->record.field;
  if (n > 59) return 0;
  const int link = ClassAt(work, i + 1);
  if (n <= 24 && IsNumberAt(work, i + 1) && ValueAt(work, i + 1) <= 59) {
    SetHour24(&partial->record, n);
    f[kFieldMinute] = ValueAt(work, i + 1);
    return 2;
  }
  // "10 of 5" is 4:50, hour 5 - 1 and minute 60 - 10. A zero is refused because it would give
  // minute 60. "to" is not accepted as a link, as "10 to 5" is a range.
  if (n > 0 && (link == kClassOf || link == kClassBefore) && IsNumberAt(work, i + 2)) {
    const int h = ValueAt(work, i + 2);
    if (h >= 1 && h <= 12) {
      f[kFieldHour] = h == 1 ? 12 : h - 1;
      f[kFieldMinute] = 60 - n;
      return 3;
    }
  }
  if (n > 0 && (link == kClassPast || link == kClassAfter) && IsNumberAt(work, i + 2)) {
    const int h = ValueAt(work, i + 2);
    if (h <= 24) {
      SetHour24(&partial->record, h);
      f[kFieldMinute] = n;
      return 3;
    }
  }
  // 25 to 59 can be minutes in the forms above but not an hour, so such a number alone is left
  // unread.
  if (n > 24) return 0;
  SetHour24(&partial->record, n);
  int used = 1;
  if (link == kClassColon && IsNumberAt(work, i + 2) && ValueAt(work, i + 2) < 60) {
    f[kFieldMinute] = ValueAt(work, i + 2);
    used = 3;
    if (ClassAt(work, i + 3) == kClassColon && IsNumberAt(work, i + 4) &&
        ValueAt(work, i + 4) < 60) {
      f[kFieldSecond] = ValueAt(work, i + 4);
      used = 5;
    }
  }
  return used;
}

// The rules run from the most specific to the least, and the first that fits wins. A time of day
// must stay last, since it accepts a bare number up to 24 and would otherwise take the day of "25
// december" or the month of "12/97" out of range or context.
int ReadNumber(const ParseWork& work, int i, PartialDate* partial) {
  const int n = ValueAt(work, i);
  int* f = partial->record.field;
  // a. 25th [of] [december [97]]
  if (n < 32 && ClassAt(work, i + 1) == kClassOrdinal) {
    f[kFieldDay] = n;
    int at = i + 2;
    if (ClassAt(work, at) == kClassOf) ++at;
    // Adds nothing when no month follows, so "25th" alone still yields a day and resolution
    // supplies the month.
    at += ReadMonthAfterDay(work, at, partial);
    return at - i;
  }
  // b. 25 december [97], 5 this month
  if (n < 32) {
    if (const int monthTokens = ReadMonthAfterDay(work, i + 1, partial)) {
      f[kFieldDay] = n;
      return 1 + monthTokens;
    }
  }
  // c. 25/dec/97
  if (n < 32 && ClassAt(work, i + 1) == kClassSlash &&
      ClassAt(work, i + 2) == kClassMonthName && ClassAt(work, i + 3) == kClassSlash &&
      IsNumberAt(work, i + 4) && ValueAt(work, i + 4) >= 70) {
    SetDate(partial, 1900 + ValueAt(work, i + 4), ValueAt(work, i + 2), n);
    return 5;
  }
  // d. 12/25/97
  if (const int used = ReadNumericDate(work, i, partial)) return used;
  // e. 97, 19 97, 20 05
  int year = 0;
  if (const int used = ReadYear(work, i, &year)) {
    f[kFieldYear] = year;
    return used;
  }
  // f. 12/97, 12 97
  if (n >= 1 && n <= 12) {
    int yearTokens = 0;
    if (ClassAt(work, i + 1) == kClassSlash) {
      yearTokens = ReadYear(work, i + 2, &year);
      // Counts the slash: "12/97" takes three tokens, "12 97" two.
      if (yearTokens > 0) ++yearTokens;
    } else {
      yearTokens = ReadYear(work, i + 1, &year);
    }
    if (yearTokens > 0) {
      f[kFieldMonth] = n;
      f[kFieldYear] = year;
      return 1 + yearTokens;
    }
  }
  // g. a time of day
  return ReadClockTime(work, i, partial);
}

// One phrase at token i: fills partial and returns the tokens it takes, 0 when no rule
// understands the token.
int ReadPhrase(ParseWork* work, int i, PartialDate* partial) {
  const Token& token = work->tokens[i];
  int* f = partial->record.field;
  switch (token.wordClass) {
    case kClassToday:
      SetDateFrom(partial, work->nowTime, 0);
      return 1;
    case kClassTomorrow:
      SetDateFrom(partial, work->nowTime, 1);
      return 1;
    case kClassTonight:
      SetDateFrom(partial, work->nowTime, 0);
      // Part 3 is the evening, which DayPartStart begins at the dayEnd setting.
      f[kFieldDayPart] = 3;
      return 1;
    case kClassNow:
      SetDateFrom(partial, work->nowTime, 0);
      SetTimeOfDay(&partial->record, work->nowTime.hour * 3600 + work->nowTime.minute * 60);
      // "now" is meant to the minute. A second left in place would make NoteGivenUnits record
      // seconds as the finest unit the text gave; unset, it resolves to 0.
      f[kFieldSecond] = kUnset;
      return 1;
    case kClassBefore:
      // The side changes before ReadPhrases merges, so the open flag lands on the end: "before X"
      // has X as its end and an open start.
      work->currentSide = kEnd;
      f[kFieldOpen] = 1;
      return 1;
    case kClassAfter:
      f[kFieldOpen] = 1;
      return 1;
    case kClassTo:
      work->currentSide = kEnd;
      // The word fills no field, and UsedTokens counts tokens through the fields they filled, so
      // it is recorded separately.
      work->rangeWords.set(i);
      return 1;
    case kClassMeridian:
      f[kFieldMeridian] = token.value;
      return 1;
    case kClassNoon:
      SetClock(partial, 12, 0, 1);
      return 1;
    case kClassMidnight:
      // The midnight that ends the day.
      SetClock(partial, 12, 0, 0);
      // The flag makes SideTime add a day: Saturday's midnight becomes 12:00 a.m. on Sunday.
      f[kFieldEndOfUnit] = 1;
      return 1;
    case kClassHoliday:
      // The year stays open, so resolution takes the nearest such day from the reference in the
      // parse's direction.
      f[kFieldMonth] = 12;
      f[kFieldDay] = 25;
      return 1;
    case kClassDayPart:
      f[kFieldDayPart] = token.value;
      return 1;
    case kClassWeekday:
      f[kFieldWeekday] = token.value;
      // Swallows the "of" in "week of dec 5"; the date after it is read as a phrase of its own and
      // merged beside the week.
      if (token.value == kWholeWeek && ClassAt(*work, i + 1) == kClassOf) return 2;
      return 1;
    case kClassMonthName:
      return ReadMonthName(*work, i, partial);
    case kClassThis:
    case kClassNext:
    case kClassThat:
    case kClassPrior:
      return ReadRelative(*work, i, partial);
    case kClassDayWord:
      return ReadDayWord(*work, i, partial);
    case kClassQuarter:
    case kClassHalf:
      return ReadFraction(*work, i, partial);
    case kClassNumber:
      return ReadNumber(*work, i, partial);
    default:
      return 0;
  }
}

}  // namespace

void ReadPhrases(ParseWork* work) {
  ClearRecord(&work->sides[kStart]);
  ClearRecord(&work->sides[kEnd]);
  work->currentSide = kStart;
  work->rangeWords.reset();
  for (int i = 0; i < work->tokenCount;) {
    const int c = work->tokens[i].wordClass;
    // The pairs are read once both sides are known.
    if (c >= kClassHourRangeFrom && c <= kClassCenturyEndYear) {
      ++i;
      continue;
    }
    // A fresh partial for each phrase keeps anything a declining rule may have written out of the
    // sides.
    PartialDate partial;
    ClearPartial(&partial);
    const int used = ReadPhrase(work, i, &partial);
    // A token that no rule understands is passed over without being marked, so UsedTokens does not
    // report it.
    if (used == 0) {
      ++i;
      continue;
    }
    for (int k = i; k < i + used; ++k) partial.tokens.set(k);
    // currentSide is looked up after ReadPhrase has run, because "before" and "to" change it
    // during the call.
    MergePartial(&work->sides[work->currentSide], partial);
    i += used;
  }
}

}  // namespace quince::dateparse
