// The clock: real time, or the fixed time of QUINCE_NOW.
#include "platform/clock.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "platform/local_time.h"

namespace quince {
namespace {

// Answers each request for the time by looking at QUINCE_NOW first and at the system clock when
// that gives nothing usable. ParseClockSetting tries the text as a plain count of seconds, then as
// a local stamp, whose fields ReadDigits takes from fixed positions. The only state kept is
// whether the warning has been printed.
bool ReadDigits(std::string_view text, std::size_t pos, std::size_t count, int* out) {
  if (pos + count > text.size()) return false;
  int value = 0;
  for (std::size_t i = pos; i < pos + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + (text[i] - '0');
  }
  *out = value;
  return true;
}

std::optional<std::uint32_t> ParseLocalStamp(std::string_view text) {
  // YYYY-MM-DDThh:mm:ss, exactly 19 characters.
  if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != 'T' ||
      text[13] != ':' || text[16] != ':')
    return std::nullopt;
  int year, month, day, hour, minute, second;
  if (!ReadDigits(text, 0, 4, &year) || !ReadDigits(text, 5, 2, &month) ||
      !ReadDigits(text, 8, 2, &day) || !ReadDigits(text, 11, 2, &hour) ||
      !ReadDigits(text, 14, 2, &minute) || !ReadDigits(text, 17, 2, &second))
    return std::nullopt;
  if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 59)
    return std::nullopt;
  // The autumn's repeated hour is read in standard time, as the date parser reads the
  // same stamp.
  const std::int64_t t = LocalTimeOf(WallClockFields(year, month, day, hour, minute, second),
                                     DaylightRule::kGapForwardRepeatStandard);
  // Checked while still 64 bits wide, so that a time before 1970 or beyond the 32-bit range is
  // refused and does not wrap.
  if (t < 0 || t > static_cast<std::int64_t>(UINT32_MAX)) return std::nullopt;
  return static_cast<std::uint32_t>(t);
}

}  // namespace

std::optional<std::uint32_t> ParseClockSetting(std::string_view text) {
  std::uint64_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be digits. For "2026-12-16T09:00:00" the number reader stops at the first
  // dash with 2026, and the text goes on to the stamp reader.
  if (ec == std::errc() && end == text.data() + text.size() && !text.empty()) {
    if (value > UINT32_MAX) return std::nullopt;
    return static_cast<std::uint32_t>(value);
  }
  return ParseLocalStamp(text);
}

std::uint32_t ClockNow() {
  // Read on every call; an empty value counts as unset.
  if (const char* fixed = std::getenv("QUINCE_NOW"); fixed != nullptr && *fixed != '\0') {
    if (auto pinned = ParseClockSetting(fixed)) return *pinned;
    // The warning appears once per process, though each later call falls back in the same way.
    static bool warned = false;
    if (!warned) {
      warned = true;
      std::fprintf(stderr,
                   "QUINCE_NOW=%s is neither a number of seconds nor YYYY-MM-DDThh:mm:ss; "
                   "using the real time\n",
                   fixed);
    }
  }
  return static_cast<std::uint32_t>(std::time(nullptr));
}

}  // namespace quince
