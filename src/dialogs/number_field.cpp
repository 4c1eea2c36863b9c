// The numeric fields and their ranges.
#include "dialogs/number_field.h"

#include <cctype>
#include <cstdio>
#include <limits>
#include <string>

namespace quince {

namespace {

constexpr std::int16_t kOutOfRange = -221;

// Field 556 takes an empty text without saying what it means; it is read as 0, as the
// other fields that may be empty are.
constexpr NumberFieldRule kRules[] = {
    {316, true, -1, 1, 100},     // priority
    {319, true, 0, 0, 60},       // display next
    {479, false, 0, 1, 60},
    {481, false, 0, 1, 3650},
    {540, false, 0, 5, 1440},
    {556, true, 0, 1, 15},
    {561, false, 0, 10, 1000},
    {562, false, 0, 40, 400},
    {968, true, 0, 0, 12},       // interval count
    {10251, false, 0, 0, 1000},
    {10420, true, 0, 5, 1440},
};

bool IsBlank(const char* text) {
  for (; *text != '\0'; ++text) {
    if (!std::isspace(static_cast<unsigned char>(*text))) return false;
  }
  return true;
}

// Leading blanks, a sign and the digits up to the first other character; 0 without any.
std::int32_t NumberOf(const char* text) {
  while (std::isspace(static_cast<unsigned char>(*text))) ++text;
  const bool negative = *text == '-';
  if (*text == '-' || *text == '+') ++text;
  long long number = 0;
  for (; std::isdigit(static_cast<unsigned char>(*text)); ++text) {
    number = number * 10 + (*text - '0');
    if (number > std::numeric_limits<std::int32_t>::max()) break;
  }
  if (negative) number = -number;
  if (number > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  if (number < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(number);
}

}  // namespace

const NumberFieldRule* NumberFieldRuleOf(os2::USHORT fieldId) {
  for (const NumberFieldRule& rule : kRules) {
    if (rule.fieldId == fieldId) return &rule;
  }
  return nullptr;
}

int ValidateNumberField(os2::HWND dialog, os2::USHORT control, char* text, std::size_t textSize,
                        os2::USHORT fieldId, int mode, std::int32_t* value, FieldMessage* message,
                        FieldErrorDisplay* display) {
  ClearFieldMessage(message);
  const NumberFieldRule* rule = NumberFieldRuleOf(fieldId);
  if (rule != nullptr && rule->emptyAllowed && IsBlank(text)) {
    *value = rule->emptyValue;
    return 0;
  }
  *value = NumberOf(text);
  std::snprintf(text, textSize, "%d", static_cast<int>(*value));
  if (rule == nullptr || (*value >= rule->low && *value <= rule->high)) return 0;
  const std::string range = "Value must be between " + std::to_string(rule->low) + " and " +
                            std::to_string(rule->high) + ".";
  SetFieldMessage(message, kOutOfRange, range);
  ReportFieldError(dialog, control, text, mode, display, *message);
  return 0;
}

}  // namespace quince
