// The working storage of one parse and the steps that work on it. Every call of
// ParseTimeText has its own ParseWork on its stack; nothing here is shared between calls.
//
// The steps, in the order the parser runs them:
//   date_machine_forms.cpp  rewrite of the stamps the system writes itself
//   date_tokenizer.cpp      tokens, the canonical string, covered characters
//   date_phrases.cpp        direction filter, number pairs, phrase rules into the two sides
//   date_ranges.cpp         pairs, range completion, defaults, filling of the sides
//   date_validity.cpp       days a month does not have, years past the latest time
//   date_resolve.cpp        each side to a TimeValue
//   date_parser.cpp         unit, result and the entry points
//   date_messages.cpp       the three messages
// date_fields.cpp holds what several steps share: the date record and calendar days.
#pragma once

#include <bitset>
#include <cstdint>

#include "timetext/dateparse/date_words.h"
#include "timetext/field_message.h"
#include "timetext/time_value.h"

namespace quince::dateparse {

inline constexpr int kMaxSourceChars = 80;
inline constexpr int kMaxTokens = 80;
inline constexpr int kCanonicalLength = 79;
inline constexpr int kMaxDigitRun = 15;

inline constexpr int kUnset = -1;
// The day of the end of February while its year may still be open.
inline constexpr int kLastDayOfFebruary = 99;
inline constexpr int kStart = 0;
inline constexpr int kEnd = 1;

using TokenMask = std::bitset<kMaxTokens>;

struct Token {
  int wordClass;
  int value;
  int word;  // entry in DateWords; -1 for a number
  int sourceStart, sourceLength;
  int canonicalStart, canonicalLength;
};

// The fields of one side of the period; kUnset where the text gave nothing.
enum DateField {
  kFieldYear,       // four digits
  kFieldMonth,      // 1..12
  kFieldWeekday,    // 1..7 Monday..Sunday, 8 weekend, 9 week
  kFieldDay,        // day of the month
  kFieldDayPart,    // 0 morning, 1 lunch, 2 afternoon, 3 evening
  kFieldHour,       // 1..12, with the meridian
  kFieldMinute,
  kFieldSecond,
  kFieldRelative,   // 1 after "next" or "prior"
  kFieldMeridian,   // 0 a.m., 1 p.m.
  kFieldEndOfUnit,  // 1: the side stands for the end of the unit it names
  kFieldOpen,       // 1 after "before" or "after"
  kDateFieldCount
};

struct DateRecord {
  int field[kDateFieldCount];
  TokenMask given[kDateFieldCount];  // the tokens each field came from
};

// A rule's result before it is merged into a side: the fields it read and its tokens.
struct PartialDate {
  DateRecord record;
  TokenMask tokens;
};

// A local calendar date and time of day (hour 0..23); weekday 1..7 Monday..Sunday.
struct CivilTime {
  int year, month, day, hour, minute, second, weekday;
};

struct ParseSettings {
  bool forward;
  bool dayMonthYear;
  bool dashIsDate;
  bool bare20IsYear;
  bool inferAmPm;
  int dayStart;  // seconds after midnight
  int dayEnd;
};

// What the unit rule needs to know of the fields the text gave.
struct GivenUnits {
  int finest;            // finest unit among fields that do not depend on resolved minutes
  bool dayPart;          // a day part was given
  bool minute;           // a minute was given
};

struct ParseWork {
  ParseSettings settings;
  TimeValue reference;
  TimeValue now;
  CivilTime referenceTime;
  CivilTime nowTime;

  char source[kMaxSourceChars + 1];
  int sourceLength;
  bool covered[kMaxSourceChars];

  Token tokens[kMaxTokens];
  int tokenCount;
  char canonical[kCanonicalLength + 1];
  int canonicalLength;

  DateRecord sides[2];
  int currentSide;
  TokenMask rangeWords;  // range words that switched to the end side
  // The tokens of the first date field taken out because the calendar does not hold it.
  int rejectedFirst;
  int rejectedLast;
  GivenUnits givenUnits;

  // Which of year, month, day range completion copied to the end and back to the start.
  bool copiedToEnd[3];
  bool copiedToStart[3];

  bool fixedSide[2];  // a default time stands for the side
  TimeValue fixedTime[2];

  bool found[2];
  TimeValue times[2];
  int resolvedMinute[2];
};

// date_fields.cpp ---------------------------------------------------------------------
void ClearRecord(DateRecord* record);
void ClearPartial(PartialDate* partial);
bool HasDate(const DateRecord& record);
bool IsEmptyRecord(const DateRecord& record);
bool IsWeekOrWeekend(int weekday);
// A week or weekend without the relative flag, which dates never displace.
bool IsPlainWeekOrWeekend(const DateRecord& record);
// Sets an hour given on a 0..24 clock: 0 and 24 are 12 a.m., 12 is 12 p.m., 13..23 are
// p.m.; 1..11 leave the meridian open until the side is resolved.
void SetHour24(DateRecord* record, int hour);
// A time of day in seconds as hour, minute, second and meridian.
void SetTimeOfDay(DateRecord* record, int seconds);
// Hour on the 12-hour clock with 12 counted as 0.
int ClockHour(int hour);
// Merges a rule's fields into a side, by the rules of precedence between fields.
void MergePartial(DateRecord* side, const PartialDate& partial);
// Moves year, month or day of a record by one (delta +1 or -1), carrying into coarser
// fields through the parse's days-per-month table.
void StepDateField(DateRecord* record, int field, int delta);
// The days of a record's month (31 for a number that is no month); February has 29 while
// the year is still open.
int DaysInRecordMonth(int year, int month);
// Whether a record's day is one its month has (true while either is open).
bool HoldsDay(const DateRecord& record);
// Steps year or month by delta while the record's day is not one its month has: February
// 29 to a leap year, the 31st to a month of 31 days.
void StepToHeldDay(DateRecord* record, int field, int delta);

int DaysFromCivil(int year, int month, int day);
void CivilFromDays(int days, int* year, int* month, int* day);
int WeekdayOfDays(int days);  // 1..7 Monday..Sunday
void AddDays(int* year, int* month, int* day, int days);
void BreakDownCivil(TimeValue t, CivilTime* out);
// The TimeValue of a local wall-clock time; in the repeated autumn hour the standard-time
// reading, in the skipped spring hour the time the standard clock would show.
TimeValue MakeLocal(int year, int month, int day, int hour, int minute, int second);

// date_machine_forms.cpp ----------------------------------------------------------------
// Rewrites a machine form in text into out (kMaxSourceChars + 1 bytes) and adjusts the
// settings it implies. Returns false, leaving out untouched, when text is no such form.
bool RewriteMachineForm(const char* text, ParseSettings* settings, char* out);

// date_tokenizer.cpp --------------------------------------------------------------------
void Tokenize(ParseWork* work);

// date_phrases.cpp ----------------------------------------------------------------------
void FilterDirection(ParseWork* work);
void MarkNumberPairs(ParseWork* work);
void ReadPhrases(ParseWork* work);

// date_ranges.cpp -----------------------------------------------------------------------
void ApplyPairs(ParseWork* work);
void NoteGivenUnits(ParseWork* work);
TokenMask UsedTokens(const ParseWork& work);
void CompleteRange(ParseWork* work);
void DefaultEmptySides(ParseWork* work);
void FillSides(ParseWork* work);

// date_validity.cpp ---------------------------------------------------------------------
// Takes out of each side a day its month does not have and a year past the latest time,
// and notes the tokens of the first one in rejectedFirst..rejectedLast.
void RejectImpossibleDates(ParseWork* work);
// The days alone, once range completion has lent a side a month or year: a year it stepped
// past the latest time is left to the window, as one the text does not name.
void RejectImpossibleDays(ParseWork* work);

// date_resolve.cpp ----------------------------------------------------------------------
void ResolveSides(ParseWork* work);

// date_messages.cpp ---------------------------------------------------------------------
// Sets the first message that applies, or leaves message alone and returns false.
bool ReportNotMeaningful(const ParseWork& work, FieldMessage* message);
// Also reports the tokens of a rejected date, where they come first.
bool ReportNotUseful(const ParseWork& work, const TokenMask& used, FieldMessage* message);
void ReportBadRange(FieldMessage* message);

}  // namespace quince::dateparse
