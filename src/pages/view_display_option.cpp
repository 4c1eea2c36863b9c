// The display-option word.
#include "pages/view_display_option.h"

namespace quince {
namespace {

// Keeps one process-wide word, zero until first set; the setter replaces it whole, the getter
// returns it.
struct DisplayOptionState {
  std::int32_t word = 0;
};
DisplayOptionState g_display;

}  // namespace

void SetViewDisplayOption(std::int32_t word) { g_display.word = word; }
std::int32_t ViewDisplayOption() { return g_display.word; }

}  // namespace quince
