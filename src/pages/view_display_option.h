// The display-option word of the stored view options: the stored options set it, the
// view pages read it (bits 0x0400 and 0x0800 ask for the current period's repetitions).
#pragma once

#include <cstdint>

namespace quince {

void SetViewDisplayOption(std::int32_t word);
std::int32_t ViewDisplayOption();

}  // namespace quince
