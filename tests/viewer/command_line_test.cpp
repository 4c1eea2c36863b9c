// The viewer's command line: options without regard to case, one option alone, one
// option with its value, nothing with three or more arguments.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "viewer/command_line.h"

namespace quince {
namespace {

// The expected parse for one argument list. A noteTime of 0 and an empty noteFile stand for
// nothing given, and error says only whether a message is expected, not its wording.
struct Case {
  std::vector<const char*> args;
  bool query;
  bool keepTemp;
  std::string noteFile;
  TimeValue noteTime;
  bool error;
};

TEST(ViewerCommandLineTest, OptionsAndTheirPairing) {
  // Two arguments are read as one option and its value, so "-keeptemp" "-query" sets neither flag,
  // and "-query" "x" is no query and no error either. Three or four arguments leave the defaults.
  // A time must be a number in range: "soon" and 99999999999, which is above the 32-bit limit of
  // 4294967295, both give an error.
  const Case cases[] = {
      {{}, false, false, "", 0, false},
      {{"-query"}, true, false, "", 0, false},
      {{"-QUERY"}, true, false, "", 0, false},
      {{"-query", "x"}, false, false, "", 0, false},
      {{"-KeepTemp"}, false, true, "", 0, false},
      {{"-keeptemp", "-query"}, false, false, "", 0, false},
      {{"-NOTEFILE", "C:\\QUINCE\\A.NOT"}, false, false, "C:\\QUINCE\\A.NOT", 0, false},
      {{"-notetime", "1797408000"}, false, false, "", 1797408000u, false},
      {{"-notetime", "1797408000", "-keeptemp"}, false, false, "", 0, false},
      {{"-notefile", "a", "-notetime", "5"}, false, false, "", 0, false},
      {{"-notetime", "soon"}, false, false, "", 0, true},
      {{"-notetime", "99999999999"}, false, false, "", 0, true},
      {{"-other"}, false, false, "", 0, false},
  };
  for (std::size_t row = 0; row < std::size(cases); ++row) {
    const Case& c = cases[row];
    // Parsing starts after the program name, so a row with one argument is passed with a count of
    // 2.
    std::vector<const char*> argv{"qweb"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const ViewerCommandLine line = ParseViewerCommandLine(static_cast<int>(argv.size()), argv.data());
    EXPECT_EQ(line.query, c.query) << "row " << row;
    EXPECT_EQ(line.keepTemp, c.keepTemp) << "row " << row;
    EXPECT_EQ(line.noteFile, c.noteFile) << "row " << row;
    EXPECT_EQ(line.noteTime, c.noteTime) << "row " << row;
    EXPECT_EQ(!line.error.empty(), c.error) << "row " << row << ": " << line.error;
  }
}

}  // namespace
}  // namespace quince
