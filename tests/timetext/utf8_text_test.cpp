// UTF-8 in fixed fields: cuts at characters, ill-formed sequences, code page 850.
#include "timetext/utf8_text.h"

#include <gtest/gtest.h>

#include "timetext/note_record.h"

namespace quince {
namespace {

TEST(Utf8Text, CutsMoveBackToTheStartOfACharacter) {
  struct Case {
    const char* text;
    std::size_t max;
    std::size_t length;
  } cases[] = {
      {"abc", 5, 3},
      {"abc", 2, 2},
      {"a\xC3\xA9", 2, 1},                  // é would be split
      {"a\xC3\xA9", 3, 3},                  // fits
      {"\xE2\x82\xAC\xE2\x82\xAC", 4, 3},   // € after one €
      {"\xE2\x82\xAC\xE2\x82\xAC", 5, 3},
      {"\xF0\x9F\x98\x80z", 3, 0},          // a four-byte character
      {"\xF0\x9F\x98\x80z", 4, 4},
      {"a\xA9\xA9\xA9\xA9", 3, 3},          // stray continuation bytes: cut where they stand
      {"a\xC3\x28", 2, 2},                  // no character there to keep whole
  };
  int row = 0;
  for (const Case& c : cases) {
    ++row;
    EXPECT_EQ(Utf8CutLength(c.text, c.max), c.length) << "row " << row;
  }
}

TEST(Utf8Text, SetFieldTextNeverSplitsACharacter) {
  NoteRecord note;
  std::string sixtyE;
  for (int i = 0; i < 60; ++i) sixtyE += "\xC3\xA9";
  SetFieldText(note.who, sixtyE);
  EXPECT_EQ(FieldText(note.who), sixtyE.substr(0, 78));
  EXPECT_TRUE(IsValidUtf8(FieldText(note.who)));
}

TEST(Utf8Text, IllFormedSequencesAreReplacedOneForEachMaximalPart) {
  struct Case {
    const char* text;
    const char* replaced;
    std::size_t count;
  } cases[] = {
      {"plain", "plain", 0},
      {"caf\xC3\xA9", "caf\xC3\xA9", 0},
      {"caf\xE9", "caf\xEF\xBF\xBD", 1},                       // Latin-1
      {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD", 2},             // overlong
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD", 3},  // a surrogate
      {"\xE2\x82x", "\xEF\xBF\xBDx", 1},                       // cut short inside
      {"\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD", 4},  // > U+10FFFF
      {"\xF0\x9F\x98", "\xEF\xBF\xBD", 1},                     // cut short by the end
  };
  int row = 0;
  for (const Case& c : cases) {
    ++row;
    std::size_t count = 0;
    const std::string out = ReplaceInvalidUtf8(c.text, &count);
    EXPECT_EQ(out, c.replaced) << "row " << row;
    EXPECT_EQ(count, c.count) << "row " << row;
    EXPECT_EQ(IsValidUtf8(c.text), c.count == 0) << "row " << row;
    EXPECT_TRUE(IsValidUtf8(out)) << "row " << row;
  }
}

TEST(Utf8Text, ACharacterCutShortAtTheEnd) {
  EXPECT_EQ(Utf8LengthWithoutCutEnd("ab\xC3"), 2u);
  EXPECT_EQ(Utf8LengthWithoutCutEnd("ab\xF0\x9F\x98"), 2u);
  EXPECT_EQ(Utf8LengthWithoutCutEnd("ab\xC3\xA9"), 4u);
  EXPECT_EQ(Utf8LengthWithoutCutEnd("ab\xA9"), 3u);  // no beginning of a character
  EXPECT_EQ(Utf8LengthWithoutCutEnd(""), 0u);
}

TEST(Utf8Text, CodePage850) {
  EXPECT_EQ(Utf8FromCodePage850("M\x81nchen \x9C" "5 \xB3 \xFF."),
            "M\xC3\xBCnchen \xC2\xA3" "5 \xE2\x94\x82 \xC2\xA0.");
  EXPECT_EQ(Utf8FromCodePage850("\x80\x9F\xD5\xF2"), "\xC3\x87\xC6\x92\xC4\xB1\xE2\x80\x97");
}

}  // namespace
}  // namespace quince
