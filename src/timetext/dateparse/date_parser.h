// The date and time parser: reads what a user types for a time or a period ("next monday",
// "dec 25th 97", "9 to 5", "after christmas", "12/25/97", the machine stamps the system
// writes itself) and gives the start and end of the period it names and its precision.
//
// Each call keeps its working storage to itself, so the parser may be called from any
// thread. It reads the working day from the client context and "now" from the clock.
#pragma once

#include <cstdint>

#include "timetext/field_message.h"
#include "timetext/time_value.h"

namespace quince {

// Bits of the flag word that the parser reads. Callers pass their FormatTime option word
// with kParseForward added where a text should be read towards the future; other bits are
// ignored.
inline constexpr std::uint16_t kParseForward = 0x0002;       // else backward
inline constexpr std::uint16_t kParseInferAmPm = 0x0004;     // a bare hour by the working day
inline constexpr std::uint16_t kParseDayMonthYear = 0x0008;  // else month/day/year
inline constexpr std::uint16_t kParseDashIsDate = 0x2000;    // else "-" means "to"
inline constexpr std::uint16_t kParseBare20IsTime = 0x4000;  // "2005" is 8:05 p.m.

// The parser's result codes (FieldMessage::code).
inline constexpr std::int16_t kParseNotUseful = -101;     // a word supplied nothing
inline constexpr std::int16_t kParseNotMeaningful = -102; // characters no word covers
inline constexpr std::int16_t kParseBadRange = -103;      // the end lies before the start

// Reads text (a NUL-terminated string; only its first 80 characters are looked at).
// reference is the time that missing fields are completed from (below EarliestTime: now);
// defaultUnit is the precision taken when the text names nothing. Sets start, end (the
// last second of the period, or start when the period is exactly one unit) and unit, and
// message to code 0 or one of the codes above with its text. Returns 0.
int ParseTimeText(FieldMessage* message, TimeValue reference, TimeUnit defaultUnit,
                  std::uint16_t flags, const char* text, TimeValue* start, TimeValue* end,
                  TimeUnit* unit);

// The same, for callers that want only the start.
int ParseStartTime(FieldMessage* message, TimeValue reference, TimeUnit defaultUnit,
                   std::uint16_t flags, const char* text, TimeValue* start, TimeUnit* unit);

}  // namespace quince
