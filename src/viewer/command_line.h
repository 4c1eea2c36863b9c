// The viewer's command line: -query, -keeptemp, -notefile PATH, -notetime N, compared
// without regard to case. One argument is tested against -query first, then -keeptemp; a
// pair against -notefile and -notetime; with three or more arguments no option applies.
// Any other argument is ignored.
#pragma once

#include <string>

#include "timetext/time_value.h"

namespace quince {

struct ViewerCommandLine {
  bool query = false;
  bool keepTemp = false;
  bool help = false;
  bool version = false;
  std::string noteFile;
  TimeValue noteTime = 0;  // 0: none
  std::string error;       // a value that cannot be taken (-notetime that is no number)
};

ViewerCommandLine ParseViewerCommandLine(int argc, const char* const* argv);

}  // namespace quince
