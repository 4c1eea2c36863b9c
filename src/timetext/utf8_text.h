// UTF-8 texts in fixed fields: where a cut may fall, whether a text is well formed, and
// well-formed copies of texts that are not.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quince {

// The length of the longest prefix of text that fits in max bytes without ending inside
// a character: a cut through a well-formed character moves back to where it begins. Bytes
// that form no character are cut where they stand.
std::size_t Utf8CutLength(std::string_view text, std::size_t max);

// The length of the well-formed character that begins at text[at]; 0 when none does.
std::size_t Utf8CharacterLength(std::string_view text, std::size_t at);

// Whether text is well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool IsValidUtf8(std::string_view text);

// The length of text without a character cut short at its end (a well-formed beginning of
// a character that the text ends in); text.size() when it ends whole.
std::size_t Utf8LengthWithoutCutEnd(std::string_view text);

// text with every ill-formed sequence (each maximal part that could begin a character)
// replaced by U+FFFD; the number of replacements is added to *replaced.
std::string ReplaceInvalidUtf8(std::string_view text, std::size_t* replaced);

// The text of code page 850 (the platform's own) in UTF-8.
std::string Utf8FromCodePage850(std::string_view text);

// The UTF-8 of one code point (at most U+10FFFF) appended to out.
void AppendUtf8(char32_t code, std::string* out);

}  // namespace quince
