// Filling a FieldMessage.
#include "timetext/field_message.h"

#include <cstring>

namespace quince {

// Resets or fills a caller's FieldMessage, keeping its text NUL-terminated within the fixed array.
void ClearFieldMessage(FieldMessage* message) {
  message->code = kFieldOk;
  message->text[0] = '\0';
}

void SetFieldMessage(FieldMessage* message, std::int16_t code, std::string_view text) {
  message->code = code;
  const std::size_t length = text.size() < kFieldMessageLength ? text.size() : kFieldMessageLength;
  std::memcpy(message->text, text.data(), length);
  // A text of 128 characters or more puts the NUL at text[128], the array's last element.
  message->text[length] = '\0';
}

}  // namespace quince
