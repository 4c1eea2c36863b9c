// The window position record of the window system, in its own field order.
#pragma once

#include <cstdint>

namespace os2 {

inline constexpr std::uint32_t SWP_MINIMIZE = 0x0400;
inline constexpr std::uint32_t SWP_MAXIMIZE = 0x0800;

struct SWP {
  std::uint32_t fl = 0;
  std::int32_t cy = 0;
  std::int32_t cx = 0;
  std::int32_t y = 0;
  std::int32_t x = 0;
};

}  // namespace os2
