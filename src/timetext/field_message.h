// FieldMessage: the result of reading one entry field (a date text, a number, a name):
// a result code and the text the dialogs show the user when the entry cannot be used.
#pragma once

#include <cstdint>
#include <string_view>

namespace quince {

// Longest message text, not counting the terminating NUL.
inline constexpr std::size_t kFieldMessageLength = 128;

// Result codes shared by the field checks.
inline constexpr std::int16_t kFieldOk = 0;
inline constexpr std::int16_t kFieldChecked = -1;  // checked, nothing to report

struct FieldMessage {
  std::int16_t code = kFieldOk;
  char text[kFieldMessageLength + 1] = {};
};

// Code 0 and an empty text.
void ClearFieldMessage(FieldMessage* message);

// Sets code and text; a longer text is cut to kFieldMessageLength characters.
void SetFieldMessage(FieldMessage* message, std::int16_t code, std::string_view text);

}  // namespace quince
