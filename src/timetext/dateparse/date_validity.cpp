// Dates the calendar does not hold: a day its month does not have ("feb 30", "apr 31",
// "dec 32"), and a year whose date lies past the latest time the system keeps ("jan 1
// 2040"). Read as written they would turn into another date (March 2, or the last second
// of 2037), so the field is taken out of its side, like any text that supplies nothing,
// and its tokens are kept for the message.
//
// Layout: finding the tokens of a field; the checks; the step.
#include "timetext/calendar.h"
#include "timetext/dateparse/date_parse_work.h"

namespace quince::dateparse {
namespace {

bool IsNumberToken(const Token& token) {
  return token.wordClass == kClassNumber ||
         (token.wordClass >= kClassHourRangeFrom && token.wordClass <= kClassCenturyEndYear);
}

struct TokenSpan {
  int first = kUnset;
  int last = kUnset;
};

// All the tokens a field came from, first to last.
TokenSpan SpanOf(const ParseWork& work, const TokenMask& tokens) {
  TokenSpan span;
  for (int i = 0; i < work.tokenCount; ++i) {
    if (!tokens.test(i)) continue;
    if (span.first == kUnset) span.first = i;
    span.last = i;
  }
  return span;
}

// The number that gave a day: a rule reads the month and the year with it, and only the
// number is to blame.
TokenSpan DayTokens(const ParseWork& work, const TokenMask& tokens, int day) {
  for (int i = 0; i < work.tokenCount; ++i) {
    if (tokens.test(i) && IsNumberToken(work.tokens[i]) && work.tokens[i].value == day)
      return {i, i};
  }
  return SpanOf(work, tokens);
}

// The numbers that gave a year of this century: 20 and the two digits after it.
TokenSpan YearTokens(const ParseWork& work, const TokenMask& tokens, int year) {
  for (int i = 0; i + 1 < work.tokenCount; ++i) {
    if (tokens.test(i) && tokens.test(i + 1) && IsNumberToken(work.tokens[i]) &&
        IsNumberToken(work.tokens[i + 1]) && work.tokens[i].value == 20 &&
        work.tokens[i + 1].value == year - 2000)
      return {i, i + 1};
  }
  return SpanOf(work, tokens);
}

void Reject(ParseWork* work, const TokenSpan& span) {
  if (span.first == kUnset) return;
  if (work->rejectedFirst == kUnset || span.first < work->rejectedFirst) {
    work->rejectedFirst = span.first;
    work->rejectedLast = span.last;
  }
}

// Whether the earliest day a year, month and day can mean lies after the latest time: the
// year past that time's local year, or within it (in zones east of the system's own) on a
// later date.
bool PastLatestTime(const int* f) {
  const int year = f[kFieldYear];
  if (year < 2037) return false;  // the latest time is in 2037 or 2038 in every zone
  CivilTime latest;
  BreakDownCivil(LatestTime, &latest);
  if (year != latest.year) return year > latest.year;
  const int month = f[kFieldMonth] != kUnset ? f[kFieldMonth] : 1;
  const int day = f[kFieldDay] != kUnset ? f[kFieldDay] : 1;
  return month > latest.month || (month == latest.month && day > latest.day);
}

void CheckDay(ParseWork* work, DateRecord* side) {
  int* f = side->field;
  // Day 0 ("0th") is no day of any month.
  if (!HoldsDay(*side) || f[kFieldDay] == 0) {
    Reject(work, DayTokens(*work, side->given[kFieldDay], f[kFieldDay]));
    f[kFieldDay] = kUnset;
    side->given[kFieldDay].reset();
  }
}

void CheckYear(ParseWork* work, DateRecord* side) {
  int* f = side->field;
  if (f[kFieldYear] != kUnset && PastLatestTime(f)) {
    Reject(work, YearTokens(*work, side->given[kFieldYear], f[kFieldYear]));
    f[kFieldYear] = kUnset;
    side->given[kFieldYear].reset();
  }
}

}  // namespace

void RejectImpossibleDates(ParseWork* work) {
  for (DateRecord& side : work->sides) {
    CheckDay(work, &side);
    CheckYear(work, &side);
  }
}

void RejectImpossibleDays(ParseWork* work) {
  for (DateRecord& side : work->sides) CheckDay(work, &side);
}

}  // namespace quince::dateparse
