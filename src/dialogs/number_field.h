// Numeric fields of the dialogs, checked against a fixed table of ranges by field id.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dialogs/field_helpers.h"

namespace quince {

// One row of the table: whether an empty field is allowed and what it then gives, and
// the accepted range.
struct NumberFieldRule {
  os2::USHORT fieldId = 0;
  bool emptyAllowed = false;
  std::int32_t emptyValue = 0;
  std::int32_t low = 0;
  std::int32_t high = 0;
};

// The rule of a field id; null for a field that is not checked.
const NumberFieldRule* NumberFieldRuleOf(os2::USHORT fieldId);

// Reads text as a number (leading blanks, a sign, digits), writes the number back into
// text in decimal (an allowed empty field stays empty) and checks it against the table.
// Out of range: code -221 and "Value must be between LOW and HIGH.", reported by `mode`
// (field_helpers.h). Returns 0.
int ValidateNumberField(os2::HWND dialog, os2::USHORT control, char* text, std::size_t textSize,
                        os2::USHORT fieldId, int mode, std::int32_t* value, FieldMessage* message,
                        FieldErrorDisplay* display = nullptr);

}  // namespace quince
