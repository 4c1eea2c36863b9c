// Line readers over the platform's file calls.
#include "install/line_reader.h"

#include <cstring>

#include "platform/os2_codes.h"

namespace quince {
namespace {

// Reads text one byte per DosRead call, so a reader stops just past a line feed and the next call
// carries on from there; the fixed-buffer readers stop at the buffer's size, while ReadWholeLine
// grows a string.
bool IsTrailingSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

}  // namespace

int ReadLine(os2::HFILE file, char* buffer, int size, bool* endOfFile) {
  *endOfFile = false;
  // With no room even for the terminating zero, nothing is read and the buffer is left untouched.
  if (size <= 0) return os2::NO_ERROR;
  int length = 0;
  buffer[0] = '\0';
  while (length < size - 1) {
    char byte = 0;
    std::uint32_t got = 0;
    const int rc = os2::DosRead(file, &byte, 1, &got);
    if (rc != os2::NO_ERROR) {
      buffer[length] = '\0';
      return rc;
    }
    if (got == 0 || byte == kEndOfFileChar) {
      *endOfFile = true;
      // A last line without its line end is given one, so callers see a whole line.
      if (length > 0) {
        // Both tests keep the last byte for the zero: "abc" in a buffer of 5 gains the CR but not
        // the LF.
        if (length < size - 1) buffer[length++] = '\r';
        if (length < size - 1) buffer[length++] = '\n';
      }
      break;
    }
    buffer[length++] = byte;
    if (byte == '\n') break;
  }
  buffer[length] = '\0';
  return os2::NO_ERROR;
}

void TrimTrailingSpace(char* text) {
  std::size_t length = std::strlen(text);
  while (length > 0 && IsTrailingSpace(text[length - 1])) text[--length] = '\0';
}

int ReadTrimmedLine(os2::HFILE file, char* buffer, int size, bool* endOfFile) {
  const int rc = ReadLine(file, buffer, size, endOfFile);
  // For a size of 0 or less ReadLine has not written the buffer, so there is no string to trim.
  if (size > 0) TrimTrailingSpace(buffer);
  return rc;
}

int ReadWholeLine(os2::HFILE file, std::string* line, bool* endOfFile) {
  *endOfFile = false;
  line->clear();
  for (;;) {
    char byte = 0;
    std::uint32_t got = 0;
    const int rc = os2::DosRead(file, &byte, 1, &got);
    // Bytes read before the error stay in `line`.
    if (rc != os2::NO_ERROR) return rc;
    if (got == 0 || byte == kEndOfFileChar) {
      *endOfFile = true;
      return os2::NO_ERROR;
    }
    *line += byte;
    if (byte == '\n') return os2::NO_ERROR;
  }
}

}  // namespace quince
