// Searches fold every letter's case as Unicode does, and read a letter written whole and
// the same letter written with combining marks as one.
#include <gtest/gtest.h>

#include "platform/text_fold.h"

namespace quince {
namespace {

TEST(TextFold, TextsThatMeanTheSameFoldAlike) {
  const struct {
    const char* haystack;
    const char* needle;
    bool found;
  } cases[] = {
      {"Köln", "KÖLN", true},
      {"KÖLN", "köln", true},
      {"Ko\xcc\x88ln", "KÖLN", true},   // o with a combining diaeresis
      {"Köln", "KO\xcc\x88LN", true},
      {"Straße", "STRASSE", true},       // the sharp s folds to "ss"
      {"ΟΔΥΣΣΕΥΣ", "οδυσσευς", true},    // Greek, the final sigma included
      {"Добрый день", "ДЕНЬ", true},
      {"Ærøskøbing", "ÆRØ", true},
      {"Koln", "KÖLN", false},            // a letter with a mark is not the bare letter
      {"Review", "VIEW", true},
      {"Review", "views", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ContainsFolded(c.haystack, c.needle), c.found) << c.haystack << " / " << c.needle;
  }
}

TEST(TextFold, BytesThatAreNoCharacterStillFold) {
  const std::string broken = "K\xc3\x96LN \xff\xfe end";
  const std::string folded = FoldForSearch(broken);
  EXPECT_NE(folded.find("köln"), std::string::npos);
  EXPECT_NE(folded.find("end"), std::string::npos);
  EXPECT_EQ(FoldForSearch(""), "");
}

}  // namespace
}  // namespace quince
