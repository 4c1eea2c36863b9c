// FormatTime under the default zone (PST8PDT).
#include <gtest/gtest.h>

#include <cstring>

#include "support/local_time.h"
#include "timetext/format_time.h"

namespace quince {
namespace {

using testing::Local;

// Midnight at UTC-8, which is 28800 seconds after midnight UTC, so the rows hold only while the
// process zone is PST8PDT.
constexpr TimeValue kNewYear1980 = 315561600;  // Tuesday 1980-01-01 00:00:00

struct FormatCase {
  TimeUnit unit;
  std::uint16_t flags;
  TimeValue time;
  const char* text;
};

// Goes on after a failed row and names it by its place, counted from 1. std::hex comes after the
// row and the unit, so those two still print in decimal.
void CheckCases(const FormatCase* cases, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    const FormatCase& c = cases[i];
    EXPECT_EQ(FormatTime(c.unit, c.time, c.flags), c.text)
        << "row " << i + 1 << ": unit " << int(c.unit) << ", flags 0x" << std::hex << c.flags;
  }
}

TEST(FormatTime, ExamplesOfTheSystem) {
  const FormatCase cases[] = {
      {6, 0x0000, kNewYear1980, "Jan 1 1980"},
      {6, 0x0010, kNewYear1980, "Tue Jan 1 1980"},
      {6, 0x0030, kNewYear1980, "Tuesday, Jan 1 1980"},
      {6, 0x0040, kNewYear1980, "January 1 1980"},
      {6, 0x0080, kNewYear1980, "Jan 01 1980"},
      {4, 0x0000, kNewYear1980, "0:00 Jan 1 1980"},
      {4, 0x0004, kNewYear1980, "12:00 AM Jan 1 1980"},
      {4, 0x0804, kNewYear1980, "12:00 AM"},
      {7, 0x0000, kNewYear1980, "Week of Jan 1 1980"},
      {8, 0x0000, kNewYear1980, "Jan 1980"},
      {9, 0x0000, kNewYear1980, "1980"},
  };
  CheckCases(cases, std::size(cases));
}

TEST(FormatTime, UnitsAndNames) {
  // Minutes and seconds are not zero here, so a unit that leaves them out can be told from one
  // that prints them: unit 5 gives 13:00, unit 4 gives 13:05.
  const TimeValue afternoon = Local(1980, 1, 1, 13, 5, 9);
  const TimeValue evening = Local(2026, 12, 16, 20, 45, 30);
  const FormatCase cases[] = {
      {3, 0x0000, kNewYear1980, "0:00:00 Jan 1 1980"},
      {2, 0x0010, kNewYear1980, "0:00:00 Tue Jan 1 1980"},
      {0, 0x0004, kNewYear1980, "12:00:00 AM Jan 1 1980"},
      {4, 0x0004, afternoon, "1:05 PM Jan 1 1980"},
      {4, 0x0084, afternoon, "01:05 PM Jan 01 1980"},
      {5, 0x0000, afternoon, "13:00 Jan 1 1980"},
      {1, 0x0000, afternoon, "13:05 Jan 1 1980"},
      {11, 0x0000, afternoon, "13:05 Jan 1 1980"},  // invalid codes print as minutes
      {6, 0x0070, evening, "Wednesday, December 16 2026"},
      {4, 0x0814, evening, "8:45 PM"},
      {6, 0x0800, evening, ""},
      {8, 0x0040, evening, "December 2026"},
      {8, 0x1000, evening, "Dec "},
      {10, 0x0000, evening, "2026"},
      {6, 0x8000, kNewYear1980, "19800101T000000"},
      {4, 0x8804, evening, "20261216T204530"},  // the stamp stays whole
  };
  CheckCases(cases, std::size(cases));
}

// A one-digit hour or day has three forms: 0x0080 writes the zero, 0x0100 writes a space in its
// place, and with neither flag nothing is written. Hour 0 becomes 12 on the 12-hour clock, so it
// has no zero to suppress.
TEST(FormatTime, ZeroSuppression) {
  const TimeValue nineOhFive = Local(2026, 3, 5, 9, 5);
  const FormatCase cases[] = {
      {6, 0x0100, kNewYear1980, "Jan  1 1980"},  // the suppressed zero keeps its column
      {4, 0x0000, nineOhFive, "9:05 Mar 5 2026"},
      {4, 0x0100, nineOhFive, " 9:05 Mar  5 2026"},
      {4, 0x0080, nineOhFive, "09:05 Mar 05 2026"},
      {4, 0x0004, Local(2026, 3, 5, 0, 7), "12:07 AM Mar 5 2026"},
  };
  CheckCases(cases, std::size(cases));
}

// The part before the date is padded to a fixed width: 9 characters with 0x0200, 12 when 0x0004 is
// added, 6 with 0x0400. "0:00" thus gets five spaces, and a day, having no time, gets nine. Weeks
// put their label in that column, cut to Week where it is 6 wide.
TEST(FormatTime, ColumnForms) {
  const FormatCase cases[] = {
      {4, 0x0200, kNewYear1980, "0:00     Jan 1 1980"},
      {4, 0x0204, kNewYear1980, "12:00 AM    Jan 1 1980"},
      {4, 0x0400, kNewYear1980, "0:00  Jan 1 1980"},
      {4, 0x0A00, kNewYear1980, "0:00     "},
      {3, 0x0200, kNewYear1980, "0:00:00  Jan 1 1980"},
      {6, 0x0200, kNewYear1980, "         Jan 1 1980"},
      {8, 0x0200, kNewYear1980, "         Jan 1980"},  // months: the whole text is the date
      {7, 0x0200, kNewYear1980, " Week of Jan 1 1980"},
      {7, 0x0400, kNewYear1980, " Week Jan 1 1980"},
      {7, 0x0404, kNewYear1980, " Week of Jan 1 1980"},
      {7, 0x0010, kNewYear1980, "Week of Tue Jan 1 1980"},
  };
  CheckCases(cases, std::size(cases));
}

// A time that cannot be shown still fills its column, so the blanks have the widths of
// ColumnForms. With 0x0200 and 0x0400 together the narrower one wins: 6, or 9 with 0x0004. Without
// a column flag the text is empty, and so is the stamp.
TEST(FormatTime, OutsideTheWindow) {
  const FormatCase cases[] = {
      {6, 0x0200, EarliestTime - 1, "         "},
      {6, 0x0000, EarliestTime - 1, ""},
      {4, 0x0204, 0, "            "},
      {4, 0x0600, 0, "      "},
      {4, 0x0604, LatestTime + 1, "         "},
      {6, 0x8000, PhoneBookTime, ""},
  };
  CheckCases(cases, std::size(cases));
}

TEST(FormatTime, CFormFitsItsBuffer) {
  char out[kTimeTextSize];
  std::memset(out, 'x', sizeof out);
  // Long names plus the blank column: 9 + 28 characters and the terminator take 38 bytes. The x
  // fill would show a missing terminator as extra text.
  EXPECT_EQ(FormatTime(6, Local(2026, 9, 30), 0x0370, out), 0);
  EXPECT_STREQ(out, "         Wednesday, September 30 2026");
}

TEST(FormatTime, FollowsTheProcessZone) {
  ::setenv("TZ", "UTC", 1);
  ::tzset();
  // EXPECT_EQ carries on after a failure, so the zone is still set back for the tests that follow;
  // an ASSERT here would return first.
  EXPECT_EQ(FormatTime(4, kNewYear1980, 0), "8:00 Jan 1 1980");
  ::setenv("TZ", "PST8PDT", 1);
  ::tzset();
  EXPECT_EQ(FormatTime(4, kNewYear1980, 0), "0:00 Jan 1 1980");
}

}  // namespace
}  // namespace quince
