// FormatTime: the text of a time at a unit under a 16-bit option word. Every time that a
// page, a summary line or a dialog shows goes through here.
#pragma once

#include <cstdint>
#include <string>

#include "timetext/time_value.h"

namespace quince {

// Option bits of the FormatTime word.
inline constexpr std::uint16_t kTimeTwelveHour = 0x0004;   // "AM " / "PM " after the time
inline constexpr std::uint16_t kTimeWeekday = 0x0010;      // show the weekday
inline constexpr std::uint16_t kTimeLongWeekday = 0x0020;  // full weekday name and ","
inline constexpr std::uint16_t kTimeLongMonth = 0x0040;    // full month name
inline constexpr std::uint16_t kTimeLeadingZeros = 0x0080;
inline constexpr std::uint16_t kTimeZeroAsBlank = 0x0100;  // removed zeros become blanks
inline constexpr std::uint16_t kTimeColumn = 0x0200;       // pad the time part to a width
inline constexpr std::uint16_t kTimeNarrowColumn = 0x0400;
inline constexpr std::uint16_t kTimeOfDayOnly = 0x0800;
inline constexpr std::uint16_t kTimeNoYear = 0x1000;
inline constexpr std::uint16_t kTimeCompactStamp = 0x8000;  // 19800101T080000

// Size of the caller's buffer for the C form; no text is longer than 49 characters.
inline constexpr std::size_t kTimeTextSize = 50;

// Writes the text of t at unit under flags into out (kTimeTextSize bytes); returns 0.
int FormatTime(TimeUnit unit, TimeValue t, std::uint16_t flags, char* out);

// The same text as an owned string.
std::string FormatTime(TimeUnit unit, TimeValue t, std::uint16_t flags);

}  // namespace quince
