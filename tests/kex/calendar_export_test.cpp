// Notes out to calendar and card files and back in through the importer: the fields a note
// holds come back the same, repetitions as the rules the note holds, others' private notes
// without their texts, and UIDs that lead an import back to the note.
#include "kex/export/calendar_export.h"

#include <gtest/gtest.h>

#include <cstring>

#include "kex/import/note_import.h"
#include "platform/time_zone.h"
#include "support/local_time.h"
#include "support/note_builder.h"
#include "support/test_support.h"

namespace quince::kex {
namespace {

using quince::testing::Local;
using quince::testing::MakeNote;

constexpr std::uint32_t kUser = 1;

class CalendarExportTest : public ::testing::Test {
 protected:
  void SetUp() override { SetProcessTimeZone(); }

  std::vector<NoteRecord> RoundTrip(const std::vector<NoteRecord>& notes, std::uint32_t database = 0) {
    CalendarExport options;
    options.user = kUser;
    options.now = Local(2026, 12, 16, 10);
    options.database = database;
    text_ = CalendarFileText(notes, options);
    std::vector<NoteRecord> back;
    ImportReport report;
    std::string error;
    EXPECT_TRUE(ReadImportFile(text_, FileKind::kCalendar, Local(2026, 12, 16, 10), &back, &report, &error))
        << error << "\n" << text_;
    EXPECT_EQ(report.expandedRules, 0u) << text_;
    return back;
  }

  quince::testing::ScopedEnv zone_{"QUINCE_TZ", "PST8PDT"};
  std::string text_;
};

NoteRecord Appointment(TimeValue start, TimeValue end, const char* what) {
  NoteRecord note = MakeNote({.id = 1000, .type = kNoteAppointment, .start = start, .end = end,
                              .unit = kUnitMinute, .what = what});
  note.ownerId = kUser;
  if (end > start) note.duration = end - start;
  return note;
}

// Every repetition a note holds is written as a rule that reads back into the same fields.
TEST_F(CalendarExportTest, RepetitionsReadBackAsTheSameRule) {
  const TimeValue start = Local(2026, 12, 8, 9), end = Local(2026, 12, 8, 10);
  struct Case {
    const char* name;
    std::uint16_t every;
    std::uint16_t pattern;
    TimeValue until;
    const char* rule;
  } cases[] = {
      {"daily", kUnitDay | (1 << 8), 0, 0, "RRULE:FREQ=DAILY\r\n"},
      {"every second week", kUnitWeek | (2 << 8), 0, 0, "RRULE:FREQ=WEEKLY;INTERVAL=2\r\n"},
      {"monthly until", kUnitMonth | (1 << 8), 0, Local(2027, 6, 30, 23, 59, 59), "RRULE:FREQ=MONTHLY;UNTIL="},
      {"yearly", kUnitYear | (1 << 8), 0, 0, "RRULE:FREQ=YEARLY\r\n"},
      {"mondays and fridays", 0, 0x0022, 0, "RRULE:FREQ=WEEKLY;BYDAY=MO,FR\r\n"},
      {"second tuesday", 0, 0x0204, 0, "RRULE:FREQ=MONTHLY;BYDAY=2TU\r\n"},
      {"last friday of december", 0, 0x4000 | 0x8000 | 0x0020, 0,
       "RRULE:FREQ=YEARLY;BYDAY=-1FR;BYMONTH=12\r\n"},
  };
  for (const Case& c : cases) {
    NoteRecord note = Appointment(start, end, c.name);
    note.repeatEvery = c.every;
    note.repeatPattern = c.pattern;
    note.repeatUntil = c.until;
    // The list holds several occurrences of the note: it is written once.
    NoteRecord later = note;
    later.startTime += 7 * 86400;
    later.repeatParent = note.noteId;
    const std::vector<NoteRecord> back = RoundTrip({note, later});
    ASSERT_EQ(back.size(), 1u) << c.name;
    EXPECT_NE(text_.find(c.rule), std::string::npos) << c.name << "\n" << text_;
    EXPECT_EQ(back[0].startTime, start) << c.name;
    EXPECT_EQ(back[0].endTime, end) << c.name;
    EXPECT_EQ(back[0].repeatEvery, c.every) << c.name;
    EXPECT_EQ(back[0].repeatPattern, c.pattern) << c.name;
    EXPECT_EQ(back[0].repeatUntil, c.until) << c.name;
  }
}

// Texts with the characters a calendar line escapes, long ones folded between characters,
// an all-day note over three days, a to-do item with its priority and state.
TEST_F(CalendarExportTest, FieldsReadBackAsTheyWere) {
  NoteRecord meeting = Appointment(Local(2026, 12, 16, 10), Local(2026, 12, 16, 11, 30),
                                   "Budget; review, part \\2");
  meeting.noteType = kNoteMeeting;
  SetFieldText(meeting.where, "Room 4, \xc3\xa9tage 2");
  const std::string comment = "Bring:\nthe figures \xe2\x82\xac and the notes of the quarter, all";
  SetFieldText(meeting.comment, comment.substr(0, 79));
  NoteRecord trip = Appointment(Local(2026, 12, 30), Local(2027, 1, 1, 23, 59, 59), "Trip");
  trip.timeUnit = kUnitDay;
  NoteRecord todo = MakeNote({.id = 1002, .type = kNoteToDo, .start = Local(2026, 12, 20),
                              .unit = kUnitDay, .what = "Report"});
  todo.priority = 3;
  todo.status = kStatusCompleted;
  const std::vector<NoteRecord> back = RoundTrip({meeting, trip, todo});
  ASSERT_EQ(back.size(), 3u);
  EXPECT_EQ(FieldText(back[0].what), "Budget; review, part \\2");
  EXPECT_EQ(FieldText(back[0].where), "Room 4, \xc3\xa9tage 2");
  EXPECT_EQ(std::string(FieldText(back[0].comment)) + std::string(FieldText(back[0].commentMore)),
            comment.substr(0, 79));
  EXPECT_EQ(back[0].startTime, meeting.startTime);
  EXPECT_EQ(back[0].endTime, meeting.endTime);
  EXPECT_EQ(back[1].startTime, trip.startTime);
  EXPECT_EQ(back[1].endTime, trip.endTime);
  EXPECT_EQ(back[1].timeUnit, kUnitDay);
  EXPECT_EQ(back[2].noteType, kNoteToDo);
  EXPECT_EQ(back[2].priority, 3);
  EXPECT_EQ(back[2].status, kStatusCompleted);
  // Every line ends in CRLF and holds at most 75 octets.
  std::size_t at = 0;
  for (std::size_t end; (end = text_.find("\r\n", at)) != std::string::npos; at = end + 2)
    EXPECT_LE(end - at, 75u) << text_.substr(at, end - at);
  EXPECT_EQ(at, text_.size());
}

// Another user's note that the user may not read shows its time only, or is left out;
// one shared with the user shows whole.
TEST_F(CalendarExportTest, OthersPrivateNotes) {
  NoteRecord secret = Appointment(Local(2026, 12, 18, 15), Local(2026, 12, 18, 16), "Secret");
  secret.ownerId = 2;
  SetFieldText(secret.where, "Board room");
  NoteRecord shared = secret;
  shared.noteId = 1001;
  shared.shareState = 1;
  CalendarExport options;
  options.user = kUser;
  std::string text = CalendarFileText({secret, shared}, options);
  EXPECT_EQ(text.find("Board room\r\nEND"), text.rfind("Board room\r\nEND"));  // the shared one's
  EXPECT_NE(text.find("SUMMARY:(No details available.)\r\nCLASS:PRIVATE\r\n"), std::string::npos);
  EXPECT_NE(text.find("UID:note-1000@quinceweb\r\n"), std::string::npos);
  options.leaveOutPrivate = true;
  text = CalendarFileText({secret, shared}, options);
  EXPECT_EQ(text.find("No details"), std::string::npos);
  EXPECT_EQ(text.find("note-1000@"), std::string::npos);
  EXPECT_NE(text.find("note-1001@"), std::string::npos);
}

// A UID of a note of this database gives the note back its id; one of another database,
// or of another program, only a tag.
TEST_F(CalendarExportTest, UidsLeadBackToTheirNotes) {
  const std::vector<NoteRecord> back = RoundTrip({Appointment(Local(2026, 12, 16, 10), 0, "Mine")}, 0xabc123);
  ASSERT_EQ(back.size(), 1u);
  EXPECT_NE(text_.find("UID:note-1000-00abc123@quinceweb\r\n"), std::string::npos);
  NoteRecord same = back[0], other = back[0];
  SettleNoteUid(&same, 0xabc123);
  SettleNoteUid(&other, 0x777);
  EXPECT_EQ(same.noteId, 1000u);
  EXPECT_EQ(other.noteId, 0u);
  EXPECT_EQ(same.reserved476, 0u);
  EXPECT_EQ(NoteUidTag(same), UidTag("note-1000-00abc123@quinceweb"));
  const struct {
    const char* uid;
    bool ours;
  } uids[] = {{"note-5-0000000a@quinceweb", true}, {"note-5@quinceweb", false},
              {"note-x-0000000a@quinceweb", false}, {"note-5-0000000A@quinceweb", false},
              {"note-99999999999-0000000a@quinceweb", false}, {"abc@example.org", false}};
  for (const auto& c : uids) {
    std::uint32_t id = 0, database = 0;
    EXPECT_EQ(ReadNoteUid(c.uid, &id, &database), c.ours) << c.uid;
  }
  EXPECT_NE(UidTag(""), 0u);
}

TEST_F(CalendarExportTest, CardsOfThePhoneBook) {
  NoteRecord entry = MakeNote({.id = 1003, .type = kNotePhoneCall, .start = PhoneBookTime,
                               .end = PhoneBookTime, .what = "555-0101, ann@example.org"});
  SetFieldText(entry.who, "Lee, Ann");
  SetFieldText(entry.comment, "12 Oak Street;\nSpringfield");
  const std::string text = CardFileText({entry, Appointment(Local(2026, 12, 16, 10), 0, "x")}, {});
  EXPECT_EQ(text,
            "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:note-1003@quinceweb\r\nFN:Lee\\, Ann\r\n"
            "N:Lee;Ann;;;\r\nTEL:555-0101\r\nEMAIL:ann@example.org\r\n"
            "ADR:;;12 Oak Street\\;\\nSpringfield;;;;\r\nEND:VCARD\r\n");
  std::vector<NoteRecord> back;
  ImportReport report;
  std::string error;
  ASSERT_TRUE(ReadImportFile(text, FileKind::kCard, 0, &back, &report, &error)) << error;
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(FieldText(back[0].who), "Lee, Ann");
  EXPECT_EQ(NoteUidTag(back[0]), UidTag("note-1003@quinceweb"));
}

}  // namespace
}  // namespace quince::kex
