// Calendar and card files read into notes, as kexnote import reads them (no database).
#include <gtest/gtest.h>

#include <cstring>

#include "kex/import/note_import.h"
#include "kex/store/repetition.h"
#include "platform/time_zone.h"
#include "support/local_time.h"
#include "support/packed_value.h"
#include "support/test_support.h"
#include "timetext/utf8_text.h"

namespace quince::kex {
namespace {

using quince::testing::Local;
using quince::testing::Utc;
using quince::testing::Value;

class Import : public ::testing::Test {
 protected:
  void SetUp() override { SetProcessTimeZone(); }

  // Reads the text as a file of its kind; the notes, or a failure with its error.
  ::testing::AssertionResult Read(const std::string& text, FileKind kind) {
    notes_.clear();
    report_ = ImportReport();
    error_.clear();
    if (ReadImportFile(text, kind, Local(2026, 12, 16, 10), &notes_, &report_, &error_))
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << error_;
  }

  static std::string Card(const std::string& lines) {
    return "BEGIN:VCARD\r\nVERSION:3.0\r\n" + lines + "END:VCARD\r\n";
  }
  static std::string Calendar(const std::string& lines) {
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n" + lines + "END:VCALENDAR\r\n";
  }

  quince::testing::ScopedEnv zone_{"QUINCE_TZ", "PST8PDT"};
  std::vector<NoteRecord> notes_;
  ImportReport report_;
  std::string error_;
};

std::string Repeated(const char* piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

TEST_F(Import, CardAddressesKeepEveryPartOnItsOwnLine) {
  ASSERT_TRUE(Read(Card("FN:Ann Lee\r\nADR:PO1;;Street3;City4;;Zip6;Country7\r\n"
                        "TEL:555-1234\r\n"),
                   FileKind::kCard));
  ASSERT_EQ(notes_.size(), 1u);
  EXPECT_EQ(FieldText(notes_[0].comment), "PO1\nStreet3\nCity4\nZip6\nCountry7");
  EXPECT_EQ(FieldText(notes_[0].what), "555-1234");
  // The parts of N keep their places past empty ones: prefix, given, family.
  ASSERT_TRUE(Read(Card("N:Lee;;;Dr.;\r\n"), FileKind::kCard));
  EXPECT_EQ(FieldText(notes_[0].who), "Dr. Lee");
}

// A value reads back as it was written: the escapes of a semicolon, a comma, a backslash
// and a line break, in a plain value and in a part of a structured one; a backslash before
// anything else is kept.
TEST_F(Import, CardEscapesReadBackAsTheyWere) {
  struct Case {
    const char* line;
    const char* who;
    const char* what;
    const char* comment;
  } cases[] = {
      {"TEL:+1 555 0100\\;ext=12\r\n", "Ann", "+1 555 0100;ext=12", ""},
      {"FN:Lee\\, Ann\r\n", "Lee, Ann", "", ""},
      {"FN:Fox \\\\ Partners\r\n", "Fox \\ Partners", "", ""},
      {"FN:C:\\Programs\r\n", "C:\\Programs", "", ""},
      {"ADR:;;12 Oak St\\nSpringfield;City;;;\r\n", "Ann", "", "12 Oak St\nSpringfield\nCity"},
      {"ADR:;;Main St\\; Suite 4\\, back;Town;;;\r\n", "Ann", "", "Main St; Suite 4, back\nTown"},
      {"ADR:;;Path \\\\;Town;;;\r\n", "Ann", "", "Path \\\nTown"},
      {"TEL;ENCODING=QUOTED-PRINTABLE:555=3B12\r\n", "Ann", "555;12", ""},
  };
  int row = 0;
  for (const Case& c : cases) {
    ++row;
    const std::string line = c.line;
    const std::string name = line.rfind("FN:", 0) == 0 ? "" : "FN:Ann\r\n";
    ASSERT_TRUE(Read(Card(name + line), FileKind::kCard)) << "row " << row << ": " << error_;
    ASSERT_EQ(notes_.size(), 1u) << "row " << row;
    EXPECT_EQ(FieldText(notes_[0].who), c.who) << "row " << row;
    EXPECT_EQ(FieldText(notes_[0].what), c.what) << "row " << row;
    EXPECT_EQ(FieldText(notes_[0].comment), c.comment) << "row " << row;
  }
}

// Lines the vCard library would read through null pointers, and lines it never sees.
// CLASS:PUBLIC is what most calendar programs write for every item: a file of theirs comes
// in private, as a note added here does; only our own mode property shares a note.
TEST_F(Import, PublicItemsOfOtherProgramsComeInPrivate) {
  struct Case {
    const char* text;
    FileKind kind;
    std::uint16_t share;
  } cases[] = {
      {"BEGIN:VEVENT\r\nUID:a\r\nDTSTART:20261216T100000Z\r\nSUMMARY:Talk\r\n"
       "CLASS:PUBLIC\r\nEND:VEVENT\r\n",
       FileKind::kCalendar, kShareHidden},
      {"BEGIN:VEVENT\r\nUID:b\r\nDTSTART:20261216T100000Z\r\nSUMMARY:Talk\r\n"
       "CLASS:CONFIDENTIAL\r\nEND:VEVENT\r\n",
       FileKind::kCalendar, kShareEmptyDetails},
      {"FN:Ann Lee\r\nCLASS:PUBLIC\r\n", FileKind::kCard, kShareHidden},
  };
  for (const Case& c : cases) {
    const std::string text = c.kind == FileKind::kCard ? Card(c.text) : Calendar(c.text);
    ASSERT_TRUE(Read(text, c.kind)) << c.text;
    ASSERT_EQ(notes_.size(), 1u) << c.text;
    EXPECT_EQ(notes_[0].shareState, c.share) << c.text;
  }
}

TEST_F(Import, MalformedCardsAreRefusedWithTheirLine) {
  struct Case {
    std::string text;
    const char* error;
  } cases[] = {
      {"BEGIN:VCARD\r\nVERSION:3.0\r\n.END:VCARD\r\n", "line 3: a group or name is empty"},
      {Card("K;..\r\n"), "line 3: not a content line (no colon after the name)"},
      {Card("item1..TEL:1\r\n"), "line 3: a group or name is empty"},
      {Card("item1.:1\r\n"), "line 3: a group or name is empty"},
      {Card("FN;CHARSET=UTF-8\r\n"), "line 3: not a content line (no colon after the name)"},
      {Card("TEL;ENCODING=QUOTED-PRINTABLE:55=5\r\n"),
       "line 3: TEL: a quoted-printable value with a \"=\" not followed by two hex digits"},
  };
  int row = 0;
  for (const Case& c : cases) {
    ++row;
    EXPECT_FALSE(Read(c.text, FileKind::kCard)) << "row " << row;
    EXPECT_EQ(error_, c.error) << "row " << row;
  }
}

TEST_F(Import, CardLinesTheLibraryCannotTakeAreNotHandedToIt) {
  const std::string lines[] = {
      "item1.TEL;TYPE=x.y:555\r\n",
      "ADR;LABEL=\"1 Main St.: back door\":;;1 Main St;;;;\r\n",
      "PHOTO;ENCODING=BASE64;TYPE=JPEG:AAAA;BBBB:\r\n",
      "X-THING;A.B=1:x\r\n",
      "AGENT:\r\nBEGIN:VCARD\r\nFN:Inner\r\nEND:VCARD\r\n",
  };
  int row = 0;
  for (const std::string& line : lines) {
    ++row;
    EXPECT_TRUE(Read(Card("FN:Ann\r\n" + line), FileKind::kCard)) << "row " << row;
    ASSERT_EQ(notes_.size(), 1u) << "row " << row;
    EXPECT_EQ(FieldText(notes_[0].who), "Ann") << "row " << row;
  }
  EXPECT_TRUE(Read("BEGIN;ENCODING=BASE64:VCARD\r\nVERSION:3.0\r\nFN:B\r\nEND:VCARD\r\n",
                   FileKind::kCard));
}

TEST_F(Import, TextsAreValidUtf8CutBetweenCharacters) {
  // Latin-1 bytes where UTF-8 belongs: replaced and counted.
  ASSERT_TRUE(Read(Card("FN:Zo\xE9 \xC0\xAF\r\n"), FileKind::kCard));
  EXPECT_EQ(FieldText(notes_[0].who), "Zo\xEF\xBF\xBD \xEF\xBF\xBD\xEF\xBF\xBD");
  EXPECT_EQ(report_.invalidUtf8, 3u);
  // 60 characters of two bytes: 39 of them fit in 79 bytes.
  ASSERT_TRUE(Read(Card("FN:" + Repeated("\xC3\xA9", 60) + "\r\n"), FileKind::kCard));
  EXPECT_EQ(FieldText(notes_[0].who), Repeated("\xC3\xA9", 39));
  EXPECT_EQ(report_.cut, 1u);
  EXPECT_EQ(report_.invalidUtf8, 0u);
  // A long description runs on into commentMore between two characters.
  ASSERT_TRUE(Read(Calendar("BEGIN:VEVENT\r\nDTSTART:20261217T090000\r\nSUMMARY:s\r\n"
                            "DESCRIPTION:" + Repeated("\xE2\x82\xAC", 40) + "\r\nEND:VEVENT\r\n"),
                   FileKind::kCalendar));
  EXPECT_EQ(FieldText(notes_[0].comment), Repeated("\xE2\x82\xAC", 26));
  EXPECT_EQ(FieldText(notes_[0].commentMore), Repeated("\xE2\x82\xAC", 13));
  EXPECT_EQ(report_.cut, 1u);
}

TEST_F(Import, RepetitionsOfAUtcStartKeepTheUtcTime) {
  struct Case {
    const char* start;
    bool utc;
  } cases[] = {
      {"DTSTART:19980303T210000Z", true},
      {"DTSTART:19980303T130000", false},
      {"DTSTART;TZID=America/New_York:19980303T160000", false},
  };
  int row = 0;
  for (const Case& c : cases) {
    ++row;
    ASSERT_TRUE(Read(Calendar(std::string("BEGIN:VEVENT\r\n") + c.start +
                              "\r\nSUMMARY:Call\r\nRRULE:FREQ=WEEKLY\r\nEND:VEVENT\r\n"),
                     FileKind::kCalendar))
        << "row " << row;
    ASSERT_EQ(notes_.size(), 1u) << "row " << row;
    EXPECT_EQ(notes_[0].startTime, Utc(1998, 3, 3, 21)) << "row " << row;
    EXPECT_EQ((notes_[0].repeatRule & kRepeatRuleUtc) != 0, c.utc) << "row " << row;
    std::vector<NoteRecord> april;
    AppendOccurrences(notes_[0], Local(1998, 4, 6), Local(1998, 4, 12), 10, &april);
    ASSERT_EQ(april.size(), 1u) << "row " << row;
    EXPECT_EQ(april[0].startTime, c.utc ? Utc(1998, 4, 7, 21) : Local(1998, 4, 7, 13))
        << "row " << row;
  }
  // A weekly rule on days of its own is read on the days of UTC.
  ASSERT_TRUE(Read(Calendar("BEGIN:VEVENT\r\nDTSTART:20261202T050000Z\r\nSUMMARY:x\r\n"
                            "RRULE:FREQ=WEEKLY;BYDAY=WE,FR\r\nEND:VEVENT\r\n"),
                   FileKind::kCalendar));
  std::vector<NoteRecord> week;
  AppendOccurrences(notes_[0], Local(2026, 12, 1), Local(2026, 12, 6, 23, 59), 10, &week);
  ASSERT_EQ(week.size(), 2u);
  EXPECT_EQ(week[1].startTime, Utc(2026, 12, 4, 5));
}

TEST_F(Import, ExpandedRulesStartAtTheirOwnStart) {
  // All in the past: a daily rule with an exception (no note holds one).
  ASSERT_TRUE(Read(Calendar("BEGIN:VEVENT\r\nDTSTART:20200601T090000\r\nSUMMARY:Old\r\n"
                            "RRULE:FREQ=DAILY;COUNT=4\r\nEXDATE:20200602T090000\r\n"
                            "END:VEVENT\r\n"
                            "BEGIN:VEVENT\r\nDTSTART:20310101T090000\r\nSUMMARY:Far\r\n"
                            "RRULE:FREQ=HOURLY;COUNT=3\r\nEND:VEVENT\r\n"),
                   FileKind::kCalendar));
  EXPECT_EQ(report_.expandedRules, 2u);
  EXPECT_EQ(report_.expandedNotes, 6u);
  ASSERT_EQ(notes_.size(), 6u);
  EXPECT_EQ(notes_[0].startTime, Local(2020, 6, 1, 9));
  EXPECT_EQ(notes_[1].startTime, Local(2020, 6, 3, 9));
  EXPECT_EQ(notes_[5].startTime, Local(2031, 1, 1, 11));
  // More than the bound: the latest are kept, up to two years ahead.
  ASSERT_TRUE(Read(Calendar("BEGIN:VEVENT\r\nDTSTART:20260101T000000\r\nSUMMARY:Tick\r\n"
                            "RRULE:FREQ=HOURLY;INTERVAL=4\r\nEND:VEVENT\r\n"),
                   FileKind::kCalendar));
  ASSERT_EQ(notes_.size(), kMostExpandedPerRule);
  EXPECT_GT(report_.leftOut, 0u);
  EXPECT_LE(notes_.back().startTime, Local(2028, 12, 17, 10));
  EXPECT_GT(notes_.back().startTime, Local(2028, 12, 15));
}

// A floating time in the autumn's repeated hour is its first pass, as calendars read it,
// and a time in the spring's gap an hour on, whatever the file held before it.
TEST_F(Import, FloatingTimesAcrossTheChangesDoNotDependOnTheEventsBefore) {
  struct Case {
    const char* before;  // the start of an event earlier in the file
    const char* start;
    TimeValue time;
  } cases[] = {
      {"20260715T120000", "20261101T013000", Utc(2026, 11, 1, 8, 30)},  // 01:30 PDT
      {"20261215T120000", "20261101T013000", Utc(2026, 11, 1, 8, 30)},
      {"20261215T120000", "20261101T010000", Utc(2026, 11, 1, 8, 0)},
      {"20260715T120000", "20260308T023000", Utc(2026, 3, 8, 10, 30)},  // 03:30 PDT
      {"20261215T120000", "20260308T023000", Utc(2026, 3, 8, 10, 30)},
  };
  int row = 0;
  for (const Case& c : cases) {
    ++row;
    ASSERT_TRUE(Read(Calendar(std::string("BEGIN:VEVENT\r\nDTSTART:") + c.before +
                              "\r\nSUMMARY:Before\r\nEND:VEVENT\r\nBEGIN:VEVENT\r\nDTSTART:" +
                              c.start + "\r\nSUMMARY:Night\r\nEND:VEVENT\r\n"),
                     FileKind::kCalendar))
        << "row " << row;
    ASSERT_EQ(notes_.size(), 2u) << "row " << row;
    EXPECT_EQ(Value(notes_[1].startTime), c.time) << "row " << row;
  }
}

}  // namespace
}  // namespace quince::kex
