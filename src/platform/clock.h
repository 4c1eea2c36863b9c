// The one clock of the system. Every "now" (pages, the date parser, log stamps, the service)
// comes from ClockNow(), so that QUINCE_NOW can pin it for reproducible pages and tests.
// Waits and time-outs use std::chrono::steady_clock and are not affected.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace quince {

// Seconds since 1970-01-01 00:00:00 UTC, as an unsigned 32-bit count.
std::uint32_t ClockNow();

// Reads a clock setting: a decimal count of seconds, or YYYY-MM-DDThh:mm:ss in local time
// (under the process time zone; the autumn's repeated hour in standard time, the spring's
// skipped hour an hour on). Nothing when the text is neither or lies outside 32 bits.
std::optional<std::uint32_t> ParseClockSetting(std::string_view text);

}  // namespace quince
