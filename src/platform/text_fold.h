// Texts compared without regard to case or to how their characters are composed, for
// searches that a person types: every letter folds as Unicode folds it, not only A to Z.
#pragma once

#include <string>
#include <string_view>

namespace quince {

// The case-folded, compatibility-composed form of a UTF-8 text: "KÖLN", "Köln" and "Köln"
// written with a combining diaeresis give the same text, and "STRASSE" that of "Straße".
// Bytes that form no character are replaced first, so any text folds.
std::string FoldForSearch(std::string_view text);

// Whether haystack holds needle when both are folded as FoldForSearch folds them.
bool ContainsFolded(std::string_view haystack, std::string_view needle);

}  // namespace quince
