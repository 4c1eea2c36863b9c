// The parser's vocabulary: the word table DateWords, the classes of its words, and the
// prefix search that lets "mon", "mo" and "m" all stand for monday.
#pragma once

#include <cstdint>

namespace quince {

// Word classes. Classes 16 and 49..54 are given to numbers by the tokenizer and the pair
// pass; they are not in the table.
enum DateClass : std::int8_t {
  kClassConsumed = -1,
  kClassNoise = 0,  // blank, "the", "from": make no token
  kClassComma = 1,
  kClassColon = 2,
  kClassSlash = 3,  // "/", a backslash, "-" when the dash separates dates
  kClassDash = 4,   // entry 3 before it is rewritten for the call
  kClassThis = 5,
  kClassThat = 6,
  kClassNext = 7,
  kClassPrior = 8,
  kClassToday = 9,
  kClassTomorrow = 10,
  kClassTonight = 11,
  kClassNumber = 16,
  kClassBefore = 30,
  kClassAfter = 31,
  kClassTo = 32,  // "to", "through", "-" when the dash means a range
  kClassMeridian = 33,
  kClassAt = 34,
  kClassHalf = 35,
  kClassHoliday = 36,
  kClassMidnight = 37,
  kClassMonthWord = 38,
  kClassMonthName = 39,
  kClassNoon = 40,
  kClassOf = 41,
  kClassPast = 42,
  kClassQuarter = 43,
  kClassDayPart = 44,
  kClassWeekday = 45,  // monday..sunday 1..7, weekend 8, week 9
  kClassOrdinal = 46,
  kClassYearWord = 47,
  kClassDayWord = 48,
  kClassHourRangeFrom = 49,
  kClassHourRangeTo = 50,
  kClassCenturyStart = 51,  // 20 of a century pair on the start side
  kClassCenturyStartYear = 52,
  kClassCenturyEnd = 53,  // the same after a range word
  kClassCenturyEndYear = 54,
  kClassNow = 55,
};

// Values of the weekday class beyond the seven days.
inline constexpr int kWeekend = 8;
inline constexpr int kWholeWeek = 9;

struct DateWord {
  const char* word;  // most words end in a blank, which belongs to the word
  std::int8_t wordClass;
  std::int8_t value;
};

inline constexpr int kDateWordCount = 69;
inline constexpr int kDashWordIndex = 3;
inline constexpr int kLongestDateWord = 15;

extern const DateWord DateWords[kDateWordCount];

// Entry index as the call sees it: the dash entry is "-" with the slash class when the dash
// separates dates, else "- " with the range class.
DateWord DateWordAt(int index, bool dashIsDate);

// The first entry, searched from the top, whose word begins with the length characters of
// prefix (lower case). The last entry ends the table and is never found. -1 when none.
int FindDateWord(const char* prefix, int length, bool dashIsDate);

}  // namespace quince
