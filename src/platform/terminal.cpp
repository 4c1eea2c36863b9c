// Terminals: isatty on the stream's descriptor.
#include "platform/terminal.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace quince {

// Asks the environment before the descriptor: a non-empty NO_COLOR or a TERM of dumb refuses
// colour on a terminal too, while an unset TERM refuses nothing.
bool IsTerminal(std::FILE* stream) { return stream != nullptr && isatty(fileno(stream)) == 1; }

bool WantsColour(std::FILE* stream) {
  const char* noColour = std::getenv("NO_COLOR");
  if (noColour != nullptr && *noColour != '\0') return false;
  const char* term = std::getenv("TERM");
  if (term != nullptr && std::strcmp(term, "dumb") == 0) return false;
  return IsTerminal(stream);
}

}  // namespace quince
