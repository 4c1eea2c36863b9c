// The word table and its prefix search. The order of the entries matters: a prefix means
// the first entry that begins with it, so "t" is tuesday and "th" thursday.
#include "timetext/dateparse/date_words.h"

namespace quince {

// Maps typed text to meanings by linear prefix search: FindDateWord compares a prefix with each
// entry as DateWordAt presents it, and the index it returns leads back through DateWordAt to the
// class and value. Both calls need the same dashIsDate, or the dash changes meaning between them.
// Moving a row can change what short input means: "ju" is june and needs "jul" to reach july. The
// dash row must stay at kDashWordIndex and the "?" row last.
const DateWord DateWords[kDateWordCount] = {
    {" ", kClassNoise, 0},
    {"/", kClassSlash, 0},
    {"\\", kClassSlash, 0},
    {"- ", kClassDash, 0},
    {", ", kClassComma, 0},
    {":", kClassColon, 0},
    {"@", kClassAt, 0},
    {"am ", kClassMeridian, 0},
    {"pm ", kClassMeridian, 1},
    {"monday ", kClassWeekday, 1},
    {"tuesday ", kClassWeekday, 2},
    {"wednesday ", kClassWeekday, 3},
    {"thursday ", kClassWeekday, 4},
    {"friday ", kClassWeekday, 5},
    {"saturday ", kClassWeekday, 6},
    {"sunday ", kClassWeekday, 7},
    {"january ", kClassMonthName, 1},
    {"february ", kClassMonthName, 2},
    {"march ", kClassMonthName, 3},
    {"april ", kClassMonthName, 4},
    {"may ", kClassMonthName, 5},
    {"june ", kClassMonthName, 6},
    {"july ", kClassMonthName, 7},
    {"august ", kClassMonthName, 8},
    {"september ", kClassMonthName, 9},
    {"october ", kClassMonthName, 10},
    {"november ", kClassMonthName, 11},
    {"december ", kClassMonthName, 12},
    {"after ", kClassAfter, 0},
    {"before ", kClassBefore, 0},
    {"of ", kClassOf, 0},
    {"past ", kClassPast, 0},
    {"th ", kClassOrdinal, 0},
    {"this ", kClassThis, 0},
    {"that ", kClassThat, 0},
    {"next ", kClassNext, 0},
    {"prior ", kClassPrior, 0},
    {"preceding ", kClassPrior, 0},
    {"at ", kClassAt, 0},
    {"to ", kClassTo, 0},
    {"today ", kClassToday, 0},
    {"tomorrow ", kClassTomorrow, 0},
    {"tonight ", kClassTonight, 0},
    {"through ", kClassTo, 0},
    {"noon ", kClassNoon, 0},
    {"midnight ", kClassMidnight, 0},
    {"morning ", kClassDayPart, 0},
    {"lunch ", kClassDayPart, 1},
    {"afternoon ", kClassDayPart, 2},
    {"evening ", kClassDayPart, 3},
    {"night ", kClassDayPart, 3},
    {"wk ", kClassWeekday, kWholeWeek},
    {"week ", kClassWeekday, kWholeWeek},
    {"day ", kClassDayWord, 0},
    {"month ", kClassMonthWord, 0},
    {"year ", kClassYearWord, 0},
    {"yr ", kClassYearWord, 0},
    {"half ", kClassHalf, 0},
    {"quarter ", kClassQuarter, 0},
    {"weekend ", kClassWeekday, kWeekend},
    {"christmas ", kClassHoliday, 1},
    {"xmas ", kClassHoliday, 1},
    {"st ", kClassOrdinal, 0},
    {"nd ", kClassOrdinal, 0},
    {"rd ", kClassOrdinal, 0},
    {"the ", kClassNoise, 0},
    {"from ", kClassNoise, 0},
    {"now ", kClassNow, 0},
    {"?", kClassNoise, 0},  // ends the table; never matched
};

DateWord DateWordAt(int index, bool dashIsDate) {
  // The dash is replaced in the returned copy, so the shared table stays constant and kClassDash
  // never comes out of here.
  if (index == kDashWordIndex)
    return dashIsDate ? DateWord{"-", kClassSlash, 0} : DateWord{"- ", kClassTo, 0};
  // No range check: a -1 from FindDateWord must be filtered out before it is used as an index.
  return DateWords[index];
}

int FindDateWord(const char* prefix, int length, bool dashIsDate) {
  for (int index = 0; index < kDateWordCount - 1; ++index) {
    const char* word = DateWordAt(index, dashIsDate).word;
    // Testing length first means prefix needs no terminating NUL; the NUL test stops at the end of
    // a shorter word.
    int i = 0;
    while (i < length && word[i] != '\0' && word[i] == prefix[i]) ++i;
    // The whole prefix matched, though the word may go on: "ma" stops at march, while "may" fails
    // there on its third letter and reaches may. A length of 0 returns entry 0.
    if (i == length) return index;
  }
  return -1;
}

}  // namespace quince
