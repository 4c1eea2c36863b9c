// Summary lines: markers, the columns of the three layouts in the padded and the tab form,
// person tags, accepted/returned notes, sharing modes, the comment tail and the width.
#include <gtest/gtest.h>

#include <cstring>

#include "common/selection.h"
#include "support/local_time.h"
#include "support/note_builder.h"
#include "support/test_support.h"
#include "timetext/summary_layout.h"
#include "timetext/summary_line.h"

namespace quince {
namespace {

using testing::Local;
using testing::ScopedEnv;

constexpr std::uint32_t kUser = 9;
// Wide enough that no line is cut, so tests using it see the full layout. Cutting is tested on
// NoteLineTail with small widths.
constexpr int kWidth = 401;

// The id must not be 0, because RepeatMarker shows a note without an id as an occurrence.
NoteRecord Note(std::int16_t type, TimeValue start, TimeValue end, TimeUnit unit) {
  return testing::MakeNote({.id = 1000, .type = type, .start = start, .end = end, .unit = unit});
}

// Each status needs its own bit before it shows: 0x0020 for 3, 0x0040 for 7 and 0x0100 for 9 and
// 14 in flags, 0x0400 for 0 and 0x0100 for 512 in flags2. The blank rows for 0, 3, 9 and 512 set
// the other bits and leave out the one needed. Status 1 stays blank with all of them set.
TEST(SummaryMarkers, StatusRepetitionMemo) {
  struct Case {
    std::int16_t status;
    std::uint16_t flags, flags2;
    char set0, set1, set2;
  } cases[] = {
      {1, 0x0160, 0x0500, ' ', ' ', ' '},
      {0, 0x0000, 0x0400, '?', '?', '?'},
      {0, 0x0160, 0x0100, ' ', ' ', ' '},
      {3, 0x0020, 0x0000, '\x0E', '@', '\x0E'},
      {3, 0x0140, 0x0500, ' ', ' ', ' '},
      {7, 0x0040, 0x0000, '!', '!', '!'},
      {9, 0x0100, 0x0000, '\xFB', '#', '\x9E'},
      {9, 0x0060, 0x0500, ' ', ' ', ' '},
      {14, 0x0100, 0x0000, 'x', 'x', 'x'},
      {512, 0x0000, 0x0100, 'Z', 'Z', 'Z'},
      {512, 0x0160, 0x0400, ' ', ' ', ' '},
  };
  NoteRecord n = Note(2, 0, 0, 4);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    n.status = c.status;
    EXPECT_EQ(StatusMarker(n, c.flags, c.flags2), c.set0) << "row " << i + 1;
    // Bits 0x0400 and 0x0800 of flags choose the character set. With both set, 0x0800 wins, so
    // 0x0C00 gives set two again.
    EXPECT_EQ(StatusMarker(n, c.flags | 0x0400, c.flags2), c.set1) << "row " << i + 1;
    EXPECT_EQ(StatusMarker(n, c.flags | 0x0800, c.flags2), c.set2) << "row " << i + 1;
    EXPECT_EQ(StatusMarker(n, c.flags | 0x0C00, c.flags2), c.set2) << "row " << i + 1;
  }

  NoteRecord r = Note(2, 0, 0, 4);
  EXPECT_EQ(RepeatMarker(r, 0), ' ');
  EXPECT_EQ(MemoMarker(r, 0), ' ');
  r.repeatEvery = 0x0106;
  EXPECT_EQ(RepeatMarker(r, 0), '\xFE');
  EXPECT_EQ(RepeatMarker(r, 0x0400), '=');
  EXPECT_EQ(RepeatMarker(r, 0x0800), '\xFE');
  r.repeatParent = 3;  // a later occurrence wins over the rule
  EXPECT_EQ(RepeatMarker(r, 0), '\x08');
  EXPECT_EQ(RepeatMarker(r, 0x0400), '+');
  // Rule and parent are both cleared so that the missing id alone has to produce the occurrence
  // marker.
  r.repeatEvery = 0;
  r.repeatParent = 0;
  r.noteId = 0;  // no id yet: an occurrence too
  EXPECT_EQ(RepeatMarker(r, 0), '\x08');
  r.memoId = 8;
  EXPECT_EQ(MemoMarker(r, 0), '\x14');
  EXPECT_EQ(MemoMarker(r, 0x0400), 'P');
  EXPECT_EQ(MemoMarker(r, 0x0800), '\x14');
}

// The person list names 7 and the user, 9. Other ids used below, such as 99, have no name, which
// the tag tests rely on. The selection is shared state, so it is reset before and after each test.
class SummaryLines : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetSelection();
    IdList people(kIdListNamed);
    IdListAdd(7, "Kim Park", &people);
    IdListAdd(kUser, "Me Myself", &people);
    SetPersonList(&people);
  }
  void TearDown() override { ResetSelection(); }
};

// The schedule of a day: 12-hour times of day in columns of 9.
class ScheduleLines : public SummaryLines {
 protected:
  // These flags, the time flags and the width are what SummaryLineLayout returns for the first row
  // of ChoicesForEachView. If the layout changes, both places have to change.
  static constexpr std::uint16_t kFlags = 0x636D;
  // Bit 0x0010 adds the end column.
  static constexpr std::uint16_t kFlagsWithEnd = 0x637D;
  static constexpr std::uint16_t kFlags2 = 0x4500;
  // Bit 0x1000 switches from padded columns to tabs. Bit 0x2000 adds one more blank before a
  // one-digit hour, as the last two rows of TabForm show.
  static constexpr std::uint16_t kTabs = 0x4500 | 0x3000;
  static constexpr std::uint16_t kTimeFlags = 0x0904;
  static constexpr int kTimeWidth = 9;

  std::string Line(const NoteRecord& n, std::uint16_t flags, std::uint16_t flags2) const {
    return NoteSummaryLine(n, kWidth, flags, flags2, kUser, kTimeWidth, kTimeFlags, dayStart_,
                           dayEnd_);
  }
  NoteRecord Appointment(TimeValue start, TimeValue end) const {
    NoteRecord n = Note(2, start, end, 4);
    SetFieldText(n.who, "Dr Lee");
    SetFieldText(n.where, "Clinic");
    SetFieldText(n.what, "Checkup");
    return n;
  }

  TimeValue dayStart_ = Local(2026, 12, 16);
  // The range includes its end, so the last second of the day is used; midnight of the 17th
  // already lies outside.
  TimeValue dayEnd_ = Local(2026, 12, 17) - 1;
  TimeValue ten_ = Local(2026, 12, 16, 10, 0);
  TimeValue eleven_ = Local(2026, 12, 16, 11, 0);
};

// The first six characters are the three markers, each followed by a blank. A time column is 9
// wide, so "10:00 AM" gets one blank of padding, and another blank separates the columns from the
// label. A time outside the day shows as "->->" and a missing start as "----", padded to the same
// width so that the labels stay aligned.
TEST_F(ScheduleLines, PaddedForm) {
  const std::string details = "Appointment: Dr Lee: Clinic: Checkup";
  struct Case {
    TimeValue start, end;
    std::uint16_t flags;
    std::string line;
  } cases[] = {
      {ten_, eleven_, kFlags, "      10:00 AM  " + details},
      {Local(2026, 12, 15, 9, 0), eleven_, kFlags, "      ->->      " + details},
      {0, eleven_, kFlags, "      ----      " + details},
      {ten_, eleven_, kFlagsWithEnd, "      10:00 AM to 11:00 AM  " + details},
      {ten_, Local(2026, 12, 17, 1, 0), kFlagsWithEnd, "      10:00 AM to ->->      " + details},
      // An end not after the start: blanks for "to " and the column.
      {ten_, 0, kFlagsWithEnd, "      10:00 AM " + std::string(3 + 9, ' ') + " " + details},
      {ten_, ten_, kFlagsWithEnd, "      10:00 AM " + std::string(3 + 9, ' ') + " " + details},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    EXPECT_EQ(Line(Appointment(c.start, c.end), c.flags, kFlags2), c.line) << "row " << i + 1;
  }
}

// The columns are markers, start, end, label and details, always split by four tabs. An end that
// is not wanted or not set leaves its column empty instead of dropping the tab, so the later
// columns keep their place. The word "to" of the padded form is not written.
TEST_F(ScheduleLines, TabForm) {
  const std::string tail = "Appointment: \tDr Lee: Clinic: Checkup";
  const TimeValue nineOhFive = Local(2026, 12, 16, 9, 5);
  struct Case {
    TimeValue start, end;
    std::uint16_t flags, flags2;
    std::string line;
  } cases[] = {
      {ten_, eleven_, kFlags, kTabs, "      \t10:00 AM\t\t" + tail},
      {ten_, eleven_, kFlagsWithEnd, kTabs, "      \t10:00 AM\t11:00 AM\t" + tail},
      {ten_, 0, kFlagsWithEnd, kTabs, "      \t10:00 AM\t\t" + tail},
      {ten_, Local(2026, 12, 18), kFlagsWithEnd, kTabs, "      \t10:00 AM\t->->\t" + tail},
      {nineOhFive, eleven_, kFlags, kTabs, "      \t  9:05 AM\t\t" + tail},
      {nineOhFive, eleven_, kFlags, 0x5500, "      \t 9:05 AM\t\t" + tail},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    EXPECT_EQ(Line(Appointment(c.start, c.end), c.flags, c.flags2), c.line) << "row " << i + 1;
  }
}

// One flag, 0x0400, moves all three markers to set one together. Giving the note a parent then
// changes the middle marker from the rule's to the occurrence's, although repeatEvery is still
// set.
TEST_F(ScheduleLines, MarkersOfSetZeroAndSetOne) {
  NoteRecord n = Appointment(ten_, eleven_);
  n.status = kStatusAlarmSet;
  n.repeatEvery = 0x0107;
  n.memoId = 4;
  EXPECT_EQ(Line(n, kFlags, kTabs),
            "\x0E \xFE \x14 \t10:00 AM\t\tAppointment: \tDr Lee: Clinic: Checkup");
  EXPECT_EQ(Line(n, kFlags | 0x0400, kTabs),
            "@ = P \t10:00 AM\t\tAppointment: \tDr Lee: Clinic: Checkup");
  n.status = kStatusCompleted;
  n.repeatParent = 2;
  EXPECT_EQ(Line(n, kFlags, kTabs),
            "\xFB \x08 \x14 \t10:00 AM\t\tAppointment: \tDr Lee: Clinic: Checkup");
  EXPECT_EQ(Line(n, kFlags | 0x0400, kTabs),
            "# + P \t10:00 AM\t\tAppointment: \tDr Lee: Clinic: Checkup");
}

// The to-do list of a month: dates in columns of 13, priority, no type label, and no end
// column unless one is asked for.
class ToDoLines : public SummaryLines {
 protected:
  // Against the schedule's flags this adds 0x0080, which gives the priority column, and 0x0002,
  // which drops the type label.
  static constexpr std::uint16_t kFlags = 0x63EF;
  static constexpr std::uint16_t kWithEnd = 0x63EF | 0x0010;

  std::string Line(const NoteRecord& n, std::uint16_t flags, std::uint16_t flags2) const {
    // The range is the whole month up to its last second, so Nov 28 and Jan 2 in the rows below
    // fall outside it and show as "->->".
    return NoteSummaryLine(n, kWidth, flags, flags2, kUser, 13, 0x0100, Local(2026, 12, 1),
                           Local(2027, 1, 1) - 1);
  }
  NoteRecord Item(TimeValue start, TimeValue end, std::int16_t priority) const {
    NoteRecord n = Note(7, start, end, 6);
    n.status = kStatusCompleted;
    n.priority = priority;
    n.memoId = 3;
    SetFieldText(n.who, "Report");
    return n;
  }
};

TEST_F(ToDoLines, PaddedAndTabForms) {
  const TimeValue dec16 = Local(2026, 12, 16);
  const TimeValue dec20 = Local(2026, 12, 20);
  // Completed, no repetition, memo: the blank repeat marker keeps its place, which makes the three
  // blanks in the middle.
  const std::string marks = "\xFB   \x14 ";
  // Fills "->->" or "----" up to the column width: 4 + 9 = 13.
  const std::string nine(9, ' ');
  // The priority column is 6 wide, enough for "(100) ". A priority of -1 means none and leaves it
  // blank, while 0 is a real priority and prints "(0)". "Dec 16 2026" has 11 characters and is
  // padded to 13. In the tab form the priority sits in the first column right behind the markers,
  // without padding, and the unused label column stays empty.
  struct Case {
    TimeValue start, end;
    std::int16_t priority;
    std::uint16_t flags, flags2;
    std::string line;
  } cases[] = {
      {dec16, dec20, 5, kFlags, 0x4500, marks + "(5)   Dec 16 2026  Report"},
      {dec16, dec20, -1, kFlags, 0x4500, marks + "      Dec 16 2026  Report"},
      {dec16, dec20, 0, kFlags, 0x4500, marks + "(0)   Dec 16 2026  Report"},
      {dec16, dec20, 100, kFlags, 0x4500, marks + "(100) Dec 16 2026  Report"},
      {Local(2026, 11, 28), dec20, 5, kFlags, 0x4500, marks + "(5)   ->->" + nine + "Report"},
      {0, dec20, 5, kFlags, 0x4500, marks + "(5)   ----" + nine + "Report"},
      {dec16, dec20, 5, kWithEnd, 0x4500, marks + "(5)   Dec 16 2026  to Dec 20 2026  Report"},
      {dec16, 0, 5, kWithEnd, 0x4500,
       marks + "(5)   Dec 16 2026  " + std::string(3 + 13, ' ') + "Report"},
      {Local(2026, 11, 28), dec20, 5, kWithEnd, 0x4500,
       marks + "(5)   ->->" + nine + "to Dec 20 2026  Report"},
      {dec16, Local(2027, 1, 2), 5, kWithEnd, 0x4500,
       marks + "(5)   Dec 16 2026  to ->->" + nine + "Report"},
      {dec16, dec20, 5, kFlags, 0x7500, marks + "(5)\tDec 16 2026\t\t\tReport"},
      {dec16, dec20, -1, kFlags, 0x7500, marks + "\tDec 16 2026\t\t\tReport"},
      {dec16, dec20, 5, kWithEnd, 0x7500, marks + "(5)\tDec 16 2026\tDec 20 2026\t\tReport"},
      {dec16, 0, 5, kWithEnd, 0x7500, marks + "(5)\tDec 16 2026\t\t\tReport"},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    EXPECT_EQ(Line(Item(c.start, c.end, c.priority), c.flags, c.flags2), c.line)
        << "row " << i + 1;
  }
}

// Without 0x0080 in flags2 each line break of the comment, "\r\n" or "\n", turns into ", ". With
// it the breaks stay and the detail fields go on separate lines, indented by four blanks. Bit
// 0x0040 appends commentMore, which is why "USA" is missing from the last two lines. The comment
// follows a tab in the tab form; in the padded form it follows ": " or, with 0x0080, a line break.
TEST_F(SummaryLines, PhoneBookLines) {
  NoteRecord n = Note(4, PhoneBookTime, PhoneBookTime, 2);
  SetFieldText(n.who, "Lee, Ann");
  SetFieldText(n.what, "555-1234");
  SetFieldText(n.comment, "1 Main St\r\nSpringfield");
  SetFieldText(n.commentMore, "\nUSA");
  auto line = [&](std::uint16_t flags2) {
    return NoteSummaryLine(n, kWidth, 0x2207, flags2, kUser, 0, 0x0100, 0, 0);
  };
  EXPECT_EQ(line(0x7740), "    \t\t\t\tLee, Ann: 555-1234\t1 Main St, Springfield, USA");
  EXPECT_EQ(line(0x77C0), "    \t\t\t\tLee, Ann\n    555-1234\t1 Main St\r\nSpringfield\nUSA");
  EXPECT_EQ(line(0x4700), "    Lee, Ann: 555-1234: 1 Main St, Springfield");
  EXPECT_EQ(line(0x4780), "    Lee, Ann\n    555-1234\n1 Main St\r\nSpringfield");
}

// Bit 0x8000 of flags2 puts a count in front of the line. It is padded to 12 columns, so "[2
// times]" gets three blanks, and a count of 0 leaves all 12 blank. When the priority column
// follows, the count takes only 10: 10 + 6 = 16 characters stand before the X. In the tab form it
// gets a single blank and then the tabs.
TEST_F(SummaryLines, TimesColumn) {
  NoteRecord n = Note(2, 0, 0, 4);
  SetFieldText(n.who, "X");
  struct Case {
    std::uint16_t timesCount;
    std::int16_t priority;
    std::uint16_t flags, flags2;
    const char* line;
  } cases[] = {
      {1, -1, 0x0002, 0x8000, "[1 time]    X"},
      {2, -1, 0x0002, 0x8000, "[2 times]   X"},
      {0, -1, 0x0002, 0x8000, "            X"},
      {2, -1, 0x0002, 0x9000, "[2 times] \t\t\t\tX"},
      {2, -1, 0x0082, 0x8000, "[2 times]       X"},
      {2, 100, 0x0082, 0x8000, "[2 times] (100) X"},
      {65535, -1, 0x0002, 0x8000, "[65535 times"},  // cut to its 12 columns
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    n.timesCount = c.timesCount;
    n.priority = c.priority;
    const std::string line = NoteSummaryLine(n, kWidth, c.flags, c.flags2, kUser, 0, 0, 0, 0);
    // "[65535 times]" has 13 characters, so the closing bracket is lost. Only the column itself is
    // compared in this row.
    if (c.timesCount == 65535) EXPECT_EQ(line.substr(0, 12), c.line) << "row " << i + 1;
    else EXPECT_EQ(line, c.line) << "row " << i + 1;
  }
}

// Bit 0x4000 of flags2 turns the sharing check on; without it the text is shown whatever the mode.
// For another owner's note, mode 0 hides the details, 1 shows them, 2 leaves the line empty and 3
// shows them only to the person in handledBy. Notes of the user or of nobody are shown. Bit 0x0004
// of flags asks for the "(No details available.)" text, which also stands in for details that are
// empty; without it nothing is printed.
TEST_F(SummaryLines, SharingModes) {
  struct Case {
    std::uint32_t owner, handledBy;
    std::uint16_t share, flags, flags2;
    const char* who;
    const char* line;
  } cases[] = {
      {5, 0, 0, 0x0006, 0x4000, "Secret", "(No details available.)"},
      {5, 0, 0, 0x0002, 0x4000, "Secret", ""},
      {5, 0, 1, 0x0006, 0x4000, "Secret", "Secret"},
      {5, 0, 2, 0x0006, 0x4000, "Secret", ""},
      {5, kUser, 3, 0x0006, 0x4000, "Secret", "Secret"},
      {5, 7, 3, 0x0006, 0x4000, "Secret", "(No details available.)"},
      {5, 7, 3, 0x0002, 0x4000, "Secret", ""},
      {0, 0, 0, 0x0006, 0x4000, "Secret", "Secret"},
      {kUser, 0, 0, 0x0006, 0x4000, "Secret", "Secret"},
      {5, 0, 0, 0x0006, 0x0000, "Secret", "Secret"},
      {0, 0, 0, 0x0006, 0x4000, "", "(No details available.)"},
      {0, 0, 0, 0x0002, 0x4000, "", ""},
      // Hidden details take the comment with them.
      {5, 0, 0, 0x0006, 0x4200, "Secret", "(No details available.)"},
      {5, 0, 2, 0x0006, 0x4200, "Secret", ""},
      {5, 0, 1, 0x0006, 0x4200, "Secret", "Secret: Room 4"},
      {0, 0, 0, 0x0002, 0x4200, "", ": Room 4"},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    NoteRecord n = Note(2, 0, 0, 4);
    n.ownerId = c.owner;
    n.handledBy = c.handledBy;
    n.shareState = c.share;
    SetFieldText(n.who, c.who);
    // Only the rows with 0x0200 in flags2 ask for the comment. The last of them shows that the ":
    // " separator is written even when no details come before it.
    SetFieldText(n.comment, "Room 4");
    EXPECT_EQ(NoteSummaryLine(n, kWidth, c.flags, c.flags2, kUser, 0, 0, 0, 0), c.line)
        << "row " << i + 1;
  }
}

// Share bits 0x0010 and 0x0020 mean accepted and returned; with both set, accepted wins. The
// person in handledBy is named even without 0x0001 in flags2, which only asks for the owner's tag.
// Likewise 0x0004 hides the user's own tag as owner but not as the one who accepted. An unknown
// person, 99, drops the word "by" as well. Bit 0x1000 of flags picks the short words, and 0x0800
// of flags2 removes the accepted part.
TEST_F(SummaryLines, TagsAndAcceptedNotes) {
  struct Case {
    std::uint16_t share;
    std::uint32_t owner, handledBy;
    std::uint16_t flags, flags2;
    const char* line;
  } cases[] = {
      {0x0010, 0, 7, 0x0000, 0x0000, " Accepted by [Kim Park] Appointment:  Lunch"},
      {0x0010, 0, 7, 0x1000, 0x0000, " Acpt by [Kim Park] Appt:  Lunch"},
      {0x0020, 0, 7, 0x0000, 0x0000, " Returned by [Kim Park] Appointment:  Lunch"},
      {0x0020, 0, 7, 0x1000, 0x0000, " Rtrn by [Kim Park] Appt:  Lunch"},
      {0x0030, 0, 7, 0x0000, 0x0000, " Accepted by [Kim Park] Appointment:  Lunch"},
      {0x0010, 0, 7, 0x0000, 0x0800, " Appointment:  Lunch"},
      {0x0010, 0, 99, 0x0000, 0x0000, " Accepted Appointment:  Lunch"},
      {0x0010, 0, kUser, 0x0000, 0x0004, " Accepted by [Me Myself] Appointment:  Lunch"},
      {0x0010, 0, 7, 0x0000, 0x0012, " Accepted by KP Appointment:  Lunch"},
      {0x0000, 7, 0, 0x0000, 0x0001, " [Kim Park]  Appointment:  Lunch"},
      {0x0000, kUser, 0, 0x0000, 0x0005, " Appointment:  Lunch"},
      {0x0000, 7, 0, 0x0001, 0x0001, " [Kim Park]  Appointment: Lunch"},
      {0x0010, 7, kUser, 0x1000, 0x0001, " [Kim Park]  Acpt by [Me Myself] Appt:  Lunch"},
      {0x0010, 7, kUser, 0x1000, 0x1001, "\t\t\t[Kim Park]  Acpt by [Me Myself] Appt: \tLunch"},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    // A fresh note for each row. The sharing check is off in all of them, so the share bits affect
    // only the wording.
    NoteRecord n = Note(2, 0, 0, 4);
    n.shareState = c.share;
    n.ownerId = c.owner;
    n.handledBy = c.handledBy;
    SetFieldText(n.who, "Lunch");
    EXPECT_EQ(NoteSummaryLine(n, kWidth, c.flags, c.flags2, kUser, 0, 0, 0, 0), c.line)
        << "row " << i + 1;
  }
}

// The width counts one place more than the text may use: width 34 gives 33 characters. The label
// with its blanks takes 14, the details 14 and ": Room 4" 8, so 36 characters fit into 40. At
// width 30 one place is left after the details, too little for the separator, and the comment is
// dropped whole. Bit 0x8000 moves a cut back to the end of a word: width 27 gives "Lunch with"
// instead of "Lunch with B".
TEST_F(SummaryLines, TheTailKeepsWithinItsWidth) {
  NoteRecord n = Note(2, 0, 0, 4);
  SetFieldText(n.who, "Lunch with Bob");
  SetFieldText(n.comment, "Room 4");
  struct Case {
    int width;
    std::uint16_t flags;
    const char* tail;
  } cases[] = {
      {40, 0x0000, "Appointment:  Lunch with Bob: Room 4"},
      {34, 0x0000, "Appointment:  Lunch with Bob: Roo"},
      {30, 0x0000, "Appointment:  Lunch with Bob"},
      {27, 0x0000, "Appointment:  Lunch with B"},
      {27, 0x8000, "Appointment:  Lunch with"},
      {26, 0x0000, "Appointment:  Lunch with "},
      {20, 0x0000, "Appointment:  Lunch"},
      {5, 0x0000, "Appo"},
      {2, 0x0000, "L"},  // no room for a label
      {1, 0x0000, ""},
      {0, 0x0000, ""},
      {-4, 0x0000, ""},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    EXPECT_EQ(NoteLineTail(n, c.width, c.flags, 0x0200, kUser), c.tail) << "row " << i + 1;
  }
}

class Layout : public SummaryLines {
 protected:
  // Pins the clock to the moment of the sample texts quoted in the rows below.
  ScopedEnv now_{"QUINCE_NOW", "2026-12-16T10:00:00"};
};

// The time width is the length of the sample text plus 2, or plus 1 when the format has 0x0004,
// the 12-hour form: "10:00" gives 5 + 2 = 7 and "10:00 AM" gives 8 + 1 = 9. Option 0x0200 adds the
// end column (0x0010) and option 0x1000 the short words (0x1000). Kinds 3 and 9 ignore both
// options, and kind 9 has no time column, hence width 0.
TEST_F(Layout, ChoicesForEachView) {
  struct Case {
    int kind;
    TimeUnit graph, finest;
    std::uint16_t format, options;
    std::uint16_t timeFlags, flags, flags2;
    int timeWidth;
  } cases[] = {
      {2, 6, 4, 0x0004, 0x0000, 0x0904, 0x636D, 0x4500, 9},   // "10:00 AM"
      {2, 6, 4, 0x0084, 0x0000, 0x0984, 0x636D, 0x4500, 9},
      {2, 7, 4, 0x0000, 0x0000, 0x1500, 0x636D, 0x4500, 15},  // "10:00 Dec 16 "
      {2, 7, 3, 0x0004, 0x0000, 0x1304, 0x636D, 0x4500, 20},  // "10:00:00 AM Dec 16 "
      {2, 8, 6, 0x0000, 0x0200, 0x1100, 0x637D, 0x4500, 9},   // "Dec 16 "
      {2, 6, 4, 0x0000, 0x1000, 0x0900, 0x736D, 0x4500, 7},   // "10:00"
      {2, 6, 4, 0x0000, 0x1200, 0x0900, 0x737D, 0x4500, 7},
      {3, 6, 6, 0x0000, 0x1200, 0x0100, 0x63EF, 0x4500, 13},  // "Dec 16 2026"
      {9, 6, 10, 0x0000, 0x1200, 0x0100, 0x2207, 0x4500, 0},
      {1, 6, 4, 0x0000, 0x1000, 0x0500, 0x736D, 0x4500, 19},  // "10:00 Dec 16 2026"
      {11, 6, 4, 0x0000, 0x0000, 0x0500, 0x636D, 0x4505, 19},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    const SummaryLayout layout = SummaryLineLayout(c.kind, c.graph, c.finest, c.format, c.options);
    EXPECT_EQ(layout.timeFlags, c.timeFlags) << "row " << i + 1;
    EXPECT_EQ(layout.lineFlags, c.flags) << "row " << i + 1;
    EXPECT_EQ(layout.lineFlags2, c.flags2) << "row " << i + 1;
    EXPECT_EQ(layout.timeWidth, c.timeWidth) << "row " << i + 1;
  }
}

// 0x0005 is the owner's tag (0x0001) together with leaving out the user's own (0x0004). It appears
// only from the second person on: with no list or a single person the flags stay at 0x4500.
TEST_F(Layout, SeveralPeopleInTheViewTagTheOwner) {
  EXPECT_EQ(SummaryLineLayout(2, 6, 4, 0, 0).lineFlags2, 0x4500);
  IdList view(kIdListNamed);
  IdListAdd(7, "Kim", &view);
  SetViewList(-1u, "Two", 0, &view);
  EXPECT_EQ(SummaryLineLayout(2, 6, 4, 0, 0).lineFlags2, 0x4500);
  IdListAdd(8, "Lou", &view);
  SetViewList(-1u, "Two", 0, &view);
  EXPECT_EQ(SummaryLineLayout(2, 6, 4, 0, 0).lineFlags2, 0x4505);
}

}  // namespace
}  // namespace quince
