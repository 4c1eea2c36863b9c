// Reading the viewer's command line.
#include "viewer/command_line.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>

namespace quince {
namespace {

// Reads the viewer's options by argument count: one argument is a switch, two are an option and
// its value. Any other count leaves the result at its defaults.
bool Is(const char* argument, const char* option) { return strcasecmp(argument, option) == 0; }

}  // namespace

ViewerCommandLine ParseViewerCommandLine(int argc, const char* const* argv) {
  ViewerCommandLine line;
  const int count = argc - 1;
  if (count == 1) {
    const char* option = argv[1];
    if (Is(option, "-query")) line.query = true;
    else if (Is(option, "-keeptemp")) line.keepTemp = true;
    else if (std::strcmp(option, "--help") == 0 || std::strcmp(option, "-h") == 0) line.help = true;
    else if (std::strcmp(option, "--version") == 0) line.version = true;
  } else if (count == 2) {
    const char* option = argv[1];
    const char* value = argv[2];
    if (Is(option, "-notefile")) {
      line.noteFile = value;
    } else if (Is(option, "-notetime")) {
      char* end = nullptr;
      const unsigned long long time = std::strtoull(value, &end, 10);
      // The first-digit test refuses what strtoull would accept: blanks, a sign, an empty value.
      // An overflow yields its largest value, so the range test catches it too: 4294967295 passes,
      // 4294967296 does not.
      if (value[0] < '0' || value[0] > '9' || *end != '\0' || time > 0xFFFFFFFFull)
        line.error = std::string("-notetime takes seconds since 1970, not \"") + value + "\"";
      else
        line.noteTime = static_cast<TimeValue>(time);
    }
  }
  return line;
}

}  // namespace quince
