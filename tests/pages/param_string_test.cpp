// Parameter strings: lookup, append, replace, remove and collapse.
#include <gtest/gtest.h>

#include "pages/param_string.h"

namespace quince {
namespace {

// Exercises strings of pairs such as "?A=1?B=2", whose first character is the separator for all
// pairs. Append, set, remove and collapse edit the string in place, while ParamGet only reads it.
// Names must match whole and in case, and the first matching pair counts, except in ParamCollapse,
// which keeps the last. Refused calls leave the string as it was, but the codes differ:
// ParamAppend returns 1 for a missing argument and 2 for overflow, ParamSet and ParamRemove return
// -1.
TEST(ParamString, AppendAfterALoneSeparator) {
  ParamString params = "?";
  EXPECT_EQ(ParamAppend(&params, "A", "1"), 0);
  EXPECT_EQ(params, "?A=1");
  EXPECT_EQ(ParamAppend(&params, "B", "2"), 0);
  EXPECT_EQ(params, "?A=1?B=2");
  EXPECT_EQ(ParamAppend(&params, "C", ""), 0);
  EXPECT_EQ(params, "?A=1?B=2?C=");

  // The new pair takes its separator from the string's first character, here "&".
  ParamString entry = "&X=1";
  EXPECT_EQ(ParamAppend(&entry, kwViewType, "DayView"), 0);
  EXPECT_EQ(entry, "&X=1&ViewType=DayView");
}

TEST(ParamString, AppendRefusesMissingArgumentsAndOverflow) {
  ParamString params = "?A=1";
  EXPECT_EQ(ParamAppend(nullptr, "A", "1"), 1);
  EXPECT_EQ(ParamAppend(&params, std::string_view{}, "1"), 1);
  // A string_view without data counts as missing, whereas the empty value "" is accepted above.
  EXPECT_EQ(ParamAppend(&params, "B", std::string_view{}), 1);
  EXPECT_EQ(params, "?A=1");

  // 4 + 1 + 4089 + 2 = 4096 still fits; one more character does not.
  ParamString full = params;
  EXPECT_EQ(ParamAppend(&full, "B", std::string(4089, 'v')), 0);
  ParamString over = params;
  EXPECT_EQ(ParamAppend(&over, "B", std::string(4090, 'v')), 2);
  EXPECT_EQ(over, "?A=1");
}

TEST(ParamString, GetSeesTheFirstPairOfExactlyThatName) {
  struct Case {
    const char* params;
    const char* name;
    // Keeps a missing pair (nullopt) apart from a pair with an empty value.
    std::optional<std::string> value;
  } cases[] = {
      {"?A=1?B=2?A=3", "A", "1"},
      {"?A=1?B=2?A=3", "B", "2"},
      {"?AB=1?A=2", "A", "2"},
      {"?AB=1", "A", std::nullopt},
      {"?a=1", "A", std::nullopt},  // names are case-sensitive
      {"?A?A=2", "A", "2"},         // a pair without "=" never matches
      {"?A=x=y?B=", "A", "x=y"},
      {"?A=x=y?B=", "B", ""},
      {"&A=1&B=2", "B", "2"},       // the separator is the first character
      {"?", "A", std::nullopt},
      {"", "A", std::nullopt},
  };
  int row = 0;
  for (const Case& c : cases) {
    ++row;
    EXPECT_EQ(ParamGet(c.params, c.name), c.value) << "row " << row;
  }
}

TEST(ParamString, GetCutsLongValues) {
  ParamString params = "?A=" + std::string(2000, 'v') + "?B=1";
  auto value = ParamGet(params, "A");
  ASSERT_TRUE(value);
  // The cut is silent: the caller gets the start of the value and no sign that more followed.
  EXPECT_EQ(value->size(), kParamValueLimit);
}

// ViewType must not hit the tail of OrigViewType, and with two pairs named A only the first
// changes.
TEST(ParamString, SetEditsTheFirstPairInPlace) {
  struct Case {
    const char* params;
    const char* name;
    const char* value;
    const char* result;
  } cases[] = {
      {"?OrigViewType=DayView?ViewType=WeekView", "ViewType", "MonthView",
       "?OrigViewType=DayView?ViewType=MonthView"},
      {"?A=long?B=2?C=3", "A", "x", "?A=x?B=2?C=3"},           // shorter: the rest moves left
      {"?A=1?B=2?C=3", "B", "longer", "?A=1?B=longer?C=3"},  // longer: the rest moves right
      {"?A=1?B=2?C=3", "C", "", "?A=1?B=2?C="},
      {"?A=1?B=2?A=3", "A", "9", "?A=9?B=2?A=3"},
      {"?A=1", "B", "2", "?A=1?B=2"},  // no such pair: appended
      {"?", "B", "2", "?B=2"},
  };
  int row = 0;
  for (const Case& c : cases) {
    ++row;
    // Each row needs its own copy, since ParamSet edits the string it is given.
    ParamString params = c.params;
    EXPECT_EQ(ParamSet(&params, c.name, c.value), 0) << "row " << row;
    EXPECT_EQ(params, c.result) << "row " << row;
  }
}

TEST(ParamString, SetThatCannotFitChangesNothing) {
  // 7 + 4080 = 4087 characters. Putting 20 in place of 1 would make 4106, over the limit of 4096.
  ParamString params = "?A=1?B=" + std::string(4080, 'v');
  const ParamString before = params;
  EXPECT_EQ(ParamSet(&params, "A", std::string(20, 'w')), -1);
  EXPECT_EQ(params, before);
  // Here the pair would be appended, 23 more characters making 4110. The code is still -1, not the
  // 2 that ParamAppend gives for overflow.
  EXPECT_EQ(ParamSet(&params, "C", std::string(20, 'w')), -1);
  EXPECT_EQ(params, before);
}

// A pair goes together with its separator, so removing the only one leaves an empty string, not
// "?". Of two equal names only the first is removed.
TEST(ParamString, RemoveJoinsTheNeighbours) {
  struct Case {
    const char* params;
    const char* name;
    int result;
    const char* after;
  } cases[] = {
      {"?A=1?B=2?C=3", "B", 0, "?A=1?C=3"},
      {"?A=1?B=2?C=3", "A", 0, "?B=2?C=3"},
      {"?A=1?B=2?C=3", "C", 0, "?A=1?B=2"},
      {"?A=1", "A", 0, ""},
      {"?NoteTypeSave=1?NoteType=2", "NoteType", 0, "?NoteTypeSave=1"},
      {"?NoteTypeSave=1", "NoteType", -1, "?NoteTypeSave=1"},
      {"?A=1?A=2", "A", 0, "?A=2"},
  };
  int row = 0;
  for (const Case& c : cases) {
    ++row;
    ParamString params = c.params;
    EXPECT_EQ(ParamRemove(&params, c.name), c.result) << "row " << row;
    EXPECT_EQ(params, c.after) << "row " << row;
  }
}

// The surviving pair moves to the end even when it was the only one of its name: "?A=1?B=2"
// becomes "?B=2?A=1".
TEST(ParamString, CollapseKeepsTheNewestValueAtTheEnd) {
  struct Case {
    const char* params;
    const char* after;
  } cases[] = {
      {"?A=1?B=2?A=3", "?B=2?A=3"},
      {"?A=1?A=", ""},  // an empty newest value leaves no pair
      {"?A=?B=2?A=x", "?B=2?A=x"},
      {"?A=1?B=2", "?B=2?A=1"},
      {"?B=2", "?B=2"},
      {"?A=1", "?A=1"},
  };
  int row = 0;
  for (const Case& c : cases) {
    ++row;
    ParamString params = c.params;
    ParamCollapse(&params, "A");
    EXPECT_EQ(params, c.after) << "row " << row;
  }
}

// An id can stand for the name in each of these calls; values are passed as text, hence
// KeywordText.
TEST(ParamString, KeywordIdsNameTheirWords) {
  ParamString params = "?";
  ParamAppend(&params, kwViewType, KeywordText(kwDayView));
  ParamAppend(&params, kwHIDECol, KeywordText(kwHideMemo));
  EXPECT_EQ(params, "?ViewType=DayView?HIDECol=HideMemo");
  EXPECT_EQ(ParamGet(params, kwHIDECol), "HideMemo");
  EXPECT_EQ(ParamSet(&params, kwViewType, "WeekView"), 0);
  EXPECT_EQ(ParamRemove(&params, kwHIDECol), 0);
  EXPECT_EQ(params, "?ViewType=WeekView");
}

TEST(ParamString, CurrentParams) {
  // Holds only while nothing run earlier in the same process has left a pointer set.
  EXPECT_EQ(CurrentParams(), nullptr);
  ParamString params = "?A=1";
  SetCurrentParams(&params);
  EXPECT_EQ(CurrentParams(), &params);
  // The pointer itself is kept, not a copy, so it is cleared before params goes out of scope.
  SetCurrentParams(nullptr);
}

}  // namespace
}  // namespace quince
