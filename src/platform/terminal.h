// Whether a program's output goes to a terminal, and whether it may colour it there.
#pragma once

#include <cstdio>

namespace quince {

bool IsTerminal(std::FILE* stream);

// Colour for stream: a terminal that can show it (TERM is not "dumb") and a user who did
// not ask for none (NO_COLOR set to anything but the empty text, https://no-color.org).
bool WantsColour(std::FILE* stream);

}  // namespace quince
