// The tokenizer: prefix matching against the word table, numbers, the canonical string and
// the characters no word covers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "timetext/dateparse/date_parse_work.h"

namespace quince::dateparse {
namespace {

// Copy of what Tokenize leaves in a ParseWork, kept so a test can compare it after the work area
// is gone. Entry i of classes and of values comes from the same token.
struct Tokens {
  std::vector<int> classes;
  std::vector<int> values;
  std::string canonical;
  std::string uncovered;  // the characters no word covers, in order
};

// Runs Tokenize on a zeroed work area that holds just the setting, the text and its length. The
// text and its terminating zero must fit work.source, since nothing here checks the length.
Tokens TokensOf(const char* text, bool dashIsDate = false) {
  ParseWork work{};
  work.settings.dashIsDate = dashIsDate;
  work.sourceLength = static_cast<int>(std::strlen(text));
  std::memcpy(work.source, text, work.sourceLength + 1);
  Tokenize(&work);
  Tokens out;
  for (int i = 0; i < work.tokenCount; ++i) {
    out.classes.push_back(work.tokens[i].wordClass);
    out.values.push_back(work.tokens[i].value);
  }
  out.canonical = work.canonical;
  for (int i = 0; i < work.sourceLength; ++i) {
    if (!work.covered[i]) out.uncovered += work.source[i];
  }
  return out;
}

// Where words share a beginning, the order of the word table decides: "t" gives tuesday, "th"
// rules that out and gives thursday, "thi" leaves this. In "tw" no word fits both letters, so t
// ends as tuesday and w starts wednesday.
TEST(DateTokenizer, PrefixesMeanTheFirstWordThatBeginsWithThem) {
  struct Case {
    const char* text;
    const char* canonical;
  } cases[] = {
      {"mon", "monday "},       {"mo", "monday "},     {"m", "monday "},
      {"tue", "tuesday "},      {"mar", "march "},     {"xm", "xmas "},
      {"t", "tuesday "},        {"th", "thursday "},   {"thi", "this "},
      {"MAY", "may "},          {"a", "am "},          {"af", "after "},
      {"f", "friday "},         {"fe", "february "},   {"wee", "week "},
      {"weeke", "weekend "},    {"d", "december "},    {"da", "day "},
      {"no", "november "},      {"noo", "noon "},      {"now", "now "},
      {"pre", "preceding "},    {"to", "to "},         {"tod", "today "},
      // A word ends where its entry stops; the rest starts a new word.
      {"monday tuesday", "monday tuesday "},
      {"tw", "tuesday wednesday "},
      // Noise makes no token.
      {"the from monday", "monday "},
  };
  for (const Case& c : cases) EXPECT_EQ(TokensOf(c.text).canonical, c.canonical) << c.text;
}

// A run of odd length gives its first digit alone and then pairs, so 123 is 1 and 23. An even run
// gives pairs, though 1997 yields just 97 while 1969 stays 19 and 69. The canonical string keeps
// the digits as typed: 05 has the value 5 but the text 05.
TEST(DateTokenizer, DigitRuns) {
  struct Case {
    const char* text;
    std::vector<int> values;
    const char* canonical;
  } cases[] = {
      {"5", {5}, "5"},
      {"05", {5}, "05"},
      {"123", {1, 23}, "123"},
      {"1230", {12, 30}, "1230"},
      {"1997", {97}, "1997"},
      {"1969", {19, 69}, "1969"},
      {"2005", {20, 5}, "2005"},
      {"12312005", {12, 31, 20, 5}, "12312005"},
      // A run is cut after 15 digits and starts again.
      {"1234567890123456", {1, 23, 45, 67, 89, 1, 23, 45, 6}, "1234567890123456"},
  };
  for (const Case& c : cases) {
    const Tokens tokens = TokensOf(c.text);
    EXPECT_EQ(tokens.values, c.values) << c.text;
    EXPECT_EQ(tokens.canonical, c.canonical) << c.text;
    EXPECT_EQ(tokens.classes, std::vector<int>(c.values.size(), kClassNumber)) << c.text;
  }
}

TEST(DateTokenizer, SeparatorsBelongAfterNumbers) {
  EXPECT_EQ(TokensOf("12/25").classes,
            (std::vector<int>{kClassNumber, kClassSlash, kClassNumber}));
  EXPECT_EQ(TokensOf("10:30").classes,
            (std::vector<int>{kClassNumber, kClassColon, kClassNumber}));
  // A slash also counts right after a month name, not only after a number.
  EXPECT_EQ(TokensOf("25/dec/97").classes,
            (std::vector<int>{kClassNumber, kClassSlash, kClassMonthName, kClassSlash,
                              kClassNumber}));
  EXPECT_EQ(TokensOf("dec 5, 1997").uncovered, "");
  // The comma after the 5 in the check above is covered; this one follows a weekday and is left
  // over.
  EXPECT_EQ(TokensOf("friday, dec 5").uncovered, ", ");
  EXPECT_EQ(TokensOf("/5").uncovered, "/");
  EXPECT_EQ(TokensOf("monday: ?").uncovered, ":?");
  EXPECT_EQ(TokensOf("zz (9)").uncovered, "zz()");
}

TEST(DateTokenizer, TheDashFollowsTheSetting) {
  EXPECT_EQ(TokensOf("9-5").classes,
            (std::vector<int>{kClassNumber, kClassTo, kClassNumber}));
  EXPECT_EQ(TokensOf("9 - 5").canonical, "9- 5");
  EXPECT_EQ(TokensOf("12-25", true).classes,
            (std::vector<int>{kClassNumber, kClassSlash, kClassNumber}));
  // The class is that of a slash, yet the canonical string still shows the dash that was typed.
  EXPECT_EQ(TokensOf("12-25", true).canonical, "12-25");
  EXPECT_EQ(TokensOf("- 5", true).uncovered, "-");
}

TEST(DateTokenizer, AnOrdinalSuffixMayEndTheText) {
  EXPECT_EQ(TokensOf("25th").classes, (std::vector<int>{kClassNumber, kClassOrdinal}));
  // With a space in between, th is no suffix but a word prefix, and it means thursday.
  EXPECT_EQ(TokensOf("25 th").classes, (std::vector<int>{kClassNumber, kClassWeekday}));
  EXPECT_EQ(TokensOf("1st 2nd 3rd").canonical, "1st 2nd 3rd ");
}

TEST(DateTokenizer, TheCanonicalStringStopsAt79Characters) {
  const Tokens tokens = TokensOf("september september september september september september "
                                 "september september");
  // Eight times "september " would be 80 characters, so just the last space is lost. The tokens
  // are not cut with the string: all eight are there.
  EXPECT_EQ(tokens.canonical.size(), 79u);
  EXPECT_EQ(tokens.classes.size(), 8u);
}

}  // namespace
}  // namespace quince::dateparse
