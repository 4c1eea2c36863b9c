// Reading the numbers of the family tools' command lines.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace quince {

// A decimal number, or a hexadecimal one after "0x" or "0X", no larger than limit.
std::optional<std::uint64_t> ParseNumberArg(std::string_view text, std::uint64_t limit);

// A TimeValue: a decimal count of seconds, or "now" for the clock's time.
std::optional<std::uint32_t> ParseTimeArg(std::string_view text);

}  // namespace quince
