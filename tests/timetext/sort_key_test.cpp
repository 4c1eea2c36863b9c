// Sort keys: text fields, first-name and last-name forms of the who text.
#include <gtest/gtest.h>

#include <cstring>

#include "timetext/sort_key.h"

namespace quince {
namespace {

NoteRecord NoteWith(const std::string& who) {
  NoteRecord n;
  std::memset(&n, 0, sizeof n);
  SetFieldText(n.who, who);
  SetFieldText(n.what, "What text");
  SetFieldText(n.where, "Where text");
  SetFieldText(n.comment, "Comment text");
  return n;
}

// Keys written with | for the 0x07 separator.
std::string Key(std::string text) {
  for (char& c : text)
    if (c == '|') c = kSortKeySeparator;
  return text;
}

TEST(NoteSortKey, KeysOfTheSystem) {
  struct Case {
    const char* who;
    std::uint16_t flags;
    const char* key;
  } cases[] = {
      // The examples of the system.
      {"Mr John Smith", 0x0200, "John Smith|Mr John Smith"},
      {"John Smith Jr.", 0x0100, "Smith |John Smith Jr."},
      {"Smith, John", 0x0100, "Smith, John|Smith, John"},
      {"Madonna", 0x0100, "Madonna|Madonna"},
      {"*Team meeting", 0x0300, "*Team meeting"},
      // Titles, the comma form and the first name.
      {"Smith, Dr John", 0x0200, "John|Smith, Dr John"},
      {"Dr. Rev. Ann Lee", 0x0200, "Ann Lee|Dr. Rev. Ann Lee"},
      {"S Lee", 0x0200, "Lee|S Lee"},         // S counts: it ends "MS "
      {"Mr Dr ", 0x0200, "Mr Dr "},           // nothing but titles
      {"Mr", 0x0200, "Mr"},                   // titles alone, without a trailing blank
      {"Mr Dr", 0x0200, "Mr Dr"},
      {"Mr Madonna", 0x0200, "Madonna|Mr Madonna"},
      {"Ann Lee", 0x0000, "Ann Lee"},
      // Suffixes and the last name.
      {"Ann Lee PhD MD", 0x0100, "Lee |Ann Lee PhD MD"},
      {"Bob R", 0x0100, "Bob |Bob R"},        // R counts: it ends "JR "
      {"Jr", 0x0100, "Jr|Jr"},                // a suffix at the start is the name
      {"Lee, Ann,", 0x0100, "Lee, Ann|Lee, Ann,"},  // the final comma goes
      {"Ann Lee,", 0x0100, "Ann Lee|Ann Lee,"},     // a comma is the comma form
      // Quotes.
      {"Ann \"Van Dyke\"", 0x0100, "\"Van Dyke\"|Ann \"Van Dyke\""},
      {"\"Lee, Ann\" Bo", 0x0100, "Bo|\"Lee, Ann\" Bo"},
      {"\"*Star\" Lee", 0x0100, "Lee|\"*Star\" Lee"},
      // Both forms: the last name of the first-name key.
      {"Dr Ann Lee", 0x0300, "Lee|Ann Lee|Dr Ann Lee"},
      // An empty who.
      {"", 0x0300, ""},
      {"", 0x0100, ""},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    EXPECT_EQ(NoteSortKey(NoteWith(c.who), c.flags), Key(c.key))
        << "row " << i + 1 << ": " << c.who << ", flags 0x" << std::hex << c.flags;
  }
}

TEST(NoteSortKey, TextFieldsInTheirOrder) {
  const NoteRecord n = NoteWith("Ann Lee");
  EXPECT_EQ(NoteSortKey(n, 0x000E), "Comment text");
  EXPECT_EQ(NoteSortKey(n, 0x0306), "What text");
  EXPECT_EQ(NoteSortKey(n, 0x0002), "Where text");
}

TEST(NoteSortKey, KeysAreCutTo159Characters) {
  const std::string who = "Mr " + std::string(76, 'a');
  const std::string first = std::string(76, 'a') + kSortKeySeparator + who;
  const std::string both = (std::string(76, 'a') + kSortKeySeparator + first).substr(0, 159);
  EXPECT_EQ(NoteSortKey(NoteWith(who), 0x0200), first);
  EXPECT_EQ(NoteSortKey(NoteWith(who), 0x0300), both);
}

TEST(NoteSortKey, TitleAndSuffixWords) {
  for (const char* word : {"mr", "Mrs.", "DR", "hon", "S", "ON", "."})
    EXPECT_TRUE(IsTitleWord(word)) << word;
  for (const char* word : {"John", "Mr..", "Sir"}) EXPECT_FALSE(IsTitleWord(word)) << word;
  for (const char* word : {"jr.", "III", "M.D.", "Ph.D", "D", "V"})
    EXPECT_TRUE(IsSuffixWord(word)) << word;
  for (const char* word : {"Smith", "Esq", "S"}) EXPECT_FALSE(IsSuffixWord(word)) << word;
}

}  // namespace
}  // namespace quince
