// Command-line numbers of the family tools.
#include "tools/kexnote/command_args.h"

#include <charconv>

#include "platform/clock.h"

namespace quince {

// Turns whole command-line words into bounded unsigned numbers or 32-bit times with
// std::from_chars, giving nullopt for empty text, a leading sign, trailing characters, overflow or
// a value past the bound.
std::optional<std::uint64_t> ParseNumberArg(std::string_view text, std::uint64_t limit) {
  int base = 10;
  // The size test leaves a bare "0x" decimal, so it fails at the x; "0x1F" becomes "1F" and gives
  // 31.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (ec != std::errc() || end != text.data() + text.size() || value > limit)
    return std::nullopt;
  return value;
}

std::optional<std::uint32_t> ParseTimeArg(std::string_view text) {
  if (text == "now") return ClockNow();
  std::uint64_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() ||
      value > UINT32_MAX)
    return std::nullopt;
  return static_cast<std::uint32_t>(value);
}

}  // namespace quince
