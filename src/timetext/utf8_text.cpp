// UTF-8 checks, cuts and replacements.
//
// Layout: reading one sequence; cuts; replacement; code page 850.
#include "timetext/utf8_text.h"

#include <cstdint>

namespace quince {
namespace {

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The range the second byte of a sequence must lie in, by its lead byte (the first rows
// of the well-formed table of the Unicode standard); the later bytes are 80..BF.
struct LeadByte {
  int length;  // 0: no lead byte
  unsigned char low;
  unsigned char high;
};

LeadByte LeadOf(unsigned char byte) {
  if (byte < 0x80) return {1, 0, 0};
  if (byte >= 0xC2 && byte <= 0xDF) return {2, 0x80, 0xBF};
  if (byte == 0xE0) return {3, 0xA0, 0xBF};
  if (byte == 0xED) return {3, 0x80, 0x9F};
  if (byte >= 0xE1 && byte <= 0xEF) return {3, 0x80, 0xBF};
  if (byte == 0xF0) return {4, 0x90, 0xBF};
  if (byte >= 0xF1 && byte <= 0xF3) return {4, 0x80, 0xBF};
  if (byte == 0xF4) return {4, 0x80, 0x8F};
  return {0, 0, 0};
}

// How a sequence at text[at] reads: whole (its length), or ill-formed (the length of the
// maximal part that could begin a character, at least 1), or cut short by the text's end.
struct Sequence {
  std::size_t length = 0;
  bool whole = false;
  bool cutByEnd = false;
};

Sequence ReadSequence(std::string_view text, std::size_t at) {
  const auto lead = LeadOf(static_cast<unsigned char>(text[at]));
  if (lead.length == 0) return {1, false, false};
  if (lead.length == 1) return {1, true, false};
  std::size_t n = 1;
  for (; n < static_cast<std::size_t>(lead.length); ++n) {
    if (at + n >= text.size()) return {n, false, true};
    const auto byte = static_cast<unsigned char>(text[at + n]);
    const bool fits = n == 1 ? byte >= lead.low && byte <= lead.high : IsContinuation(byte);
    if (!fits) return {n, false, false};
  }
  return {n, true, false};
}

}  // namespace

std::size_t Utf8CutLength(std::string_view text, std::size_t max) {
  if (text.size() <= max) return text.size();
  std::size_t start = max;
  // A character is at most four bytes: its lead lies at most three before the cut.
  while (start > 0 && max - start < 3 && IsContinuation(static_cast<unsigned char>(text[start])))
    --start;
  if (start == max) return max;
  const Sequence sequence = ReadSequence(text, start);
  return sequence.whole && start + sequence.length > max ? start : max;
}

std::size_t Utf8CharacterLength(std::string_view text, std::size_t at) {
  const Sequence sequence = ReadSequence(text, at);
  return sequence.whole ? sequence.length : 0;
}

bool IsValidUtf8(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const Sequence sequence = ReadSequence(text, at);
    if (!sequence.whole) return false;
    at += sequence.length;
  }
  return true;
}

std::size_t Utf8LengthWithoutCutEnd(std::string_view text) {
  for (std::size_t back = 1; back <= 3 && back <= text.size(); ++back) {
    const std::size_t at = text.size() - back;
    if (!IsContinuation(static_cast<unsigned char>(text[at]))) {
      const Sequence sequence = ReadSequence(text, at);
      return sequence.cutByEnd ? at : text.size();
    }
  }
  return text.size();
}

std::string ReplaceInvalidUtf8(std::string_view text, std::size_t* replaced) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const Sequence sequence = ReadSequence(text, at);
    if (sequence.whole) {
      out.append(text.substr(at, sequence.length));
    } else {
      out += "\xEF\xBF\xBD";
      ++*replaced;
    }
    at += sequence.length;
  }
  return out;
}

void AppendUtf8(char32_t code, std::string* out) {
  if (code < 0x80) {
    *out += static_cast<char>(code);
  } else if (code < 0x800) {
    *out += static_cast<char>(0xC0 | (code >> 6));
    *out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    *out += static_cast<char>(0xE0 | (code >> 12));
    *out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    *out += static_cast<char>(0xF0 | (code >> 18));
    *out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    *out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

std::string Utf8FromCodePage850(std::string_view text) {
  // Bytes 0x80..0xFF of code page 850; below them it is ASCII.
  static constexpr std::uint16_t kUpper[128] = {
      0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 0x80
      0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 0x88
      0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 0x90
      0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192,  // 0x98
      0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // 0xA0
      0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // 0xA8
      0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x00C0,  // 0xB0
      0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510,  // 0xB8
      0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3,  // 0xC0
      0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4,  // 0xC8
      0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x0131, 0x00CD, 0x00CE,  // 0xD0
      0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580,  // 0xD8
      0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE,  // 0xE0
      0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4,  // 0xE8
      0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8,  // 0xF0
      0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0,  // 0xF8
  };
  std::string out;
  out.reserve(text.size() * 2);
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    AppendUtf8(byte < 0x80 ? byte : kUpper[byte - 0x80], &out);
  }
  return out;
}

}  // namespace quince
