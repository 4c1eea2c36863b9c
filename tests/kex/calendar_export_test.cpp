// Notes out to calendar and card files and back in through the importer: the fields a note
// holds come back the same, repetitions as the rules the note holds, others' private notes
// without their texts, and UIDs that lead an import back to the note.
#include "kex/export/calendar_export.h"

#include <gtest/gtest.h>

#include <cstring>

#include "kex/import/note_import.h"
#include "kex/export/calendar_fields.h"
#include "platform/time_zone.h"
#include "support/local_time.h"
#include "support/note_builder.h"
#include "support/note_fields.h"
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

// A note with every field our files carry set to something a reader would not guess.
NoteRecord FullNote(std::int16_t type, TimeValue start, TimeValue end, TimeUnit unit) {
  NoteRecord note = MakeNote({.id = 1000, .type = type, .start = start, .end = end, .unit = unit,
                              .what = "Plan; review, part \\2"});
  note.duration = end > start ? end - start : 0;
  SetFieldText(note.who, "Ann, Bob");
  SetFieldText(note.where, "Room 4");
  SetFieldText(note.comment, "Bring the figures");
  note.priority = 7;
  note.status = kStatusOpen;
  note.shareState = kShareDetails;
  note.reminderStyle = 2;
  note.displayNext = 5;
  note.timesCount = 3;
  note.noteFlags = 0x0010;
  note.deferUntil = Local(2026, 12, 1, 8);
  SetNoteChangeTime(&note, Local(2026, 12, 10, 9, 30));
  return note;
}

// Every field a note file's reader can tell back, for every type and every kind of time:
// one component written, one read, the record compared field by field.
TEST_F(CalendarExportTest, EveryFieldOfEveryKindOfNoteComesBack) {
  const TimeValue start = Local(2026, 12, 21, 10), end = Local(2026, 12, 21, 11, 30);
  struct Case {
    const char* name;
    NoteRecord note;
    const char* kind;
  };
  std::vector<Case> cases;
  auto add = [&](const char* name, NoteRecord note, const char* kind) {
    cases.push_back({name, note, kind});
  };
  add("appointment with an alarm", FullNote(kNoteAppointment, start, end, kUnitMinute), "VEVENT");
  cases.back().note.alarmTime = start - 900;
  cases.back().note.alarmLead = 900;
  cases.back().note.status = kStatusAlarmSet;
  add("meeting on mondays and fridays in utc", FullNote(kNoteMeeting, start, end, kUnitMinute),
      "VEVENT");
  cases.back().note.repeatPattern = 0x0022;
  cases.back().note.repeatRule = 0x0001;
  cases.back().note.repeatUntil = Local(2027, 3, 1, 23, 59, 59);
  add("weekly on its own weekday", FullNote(kNoteMeeting, start, end, kUnitMinute), "VEVENT");
  cases.back().note.repeatPattern = 0x0002;  // the start is a Monday
  add("completed call to the second", FullNote(kNotePhoneCall, start + 30, end, kUnitSecond),
      "VEVENT");
  cases.back().note.status = kStatusCompleted;
  cases.back().note.duration = end - start - 30;
  add("program by the hour", FullNote(kNoteRunProgram, start, 0, kUnitHour), "VEVENT");
  cases.back().note.priority = 100;
  cases.back().note.shareState = kShareDetailsToHandler | kShareAccepted;
  add("new to-do item due on a date, with an alarm and an end", FullNote(kNoteToDo, Local(2026, 12, 24), Local(2026, 12, 26), kUnitDay), "VTODO");
  cases.back().note.status = kStatusNew;
  cases.back().note.alarmTime = Local(2026, 12, 23, 18);
  cases.back().note.alarmLead = 6 * 3600;
  cases.back().note.repeatEvery = kUnitMonth | (1 << 8);
  add("cancelled to-do item without a date", FullNote(kNoteToDo, 0, 0, kUnitYearNoStart), "VTODO");
  cases.back().note.status = kStatusCancelled;
  add("notation of a month at ten", FullNote(kNoteNotation, Local(2026, 12, 1, 10), 0, kUnitMonth),
      "VEVENT");
  cases.back().note.priority = -1;
  add("notation of who alone, without a date", FullNote(kNoteNotation, 0, 0, kUnitYearNoStart),
      "VJOURNAL");
  SetFieldText(cases.back().note.what, "");
  cases.back().note.priority = 0;
  add("trip to a midnight", FullNote(kNoteAppointment, Local(2026, 12, 30), Local(2027, 1, 2), kUnitDay),
      "VEVENT");
  cases.back().note.duration = 12345;
  cases.back().note.shareState = kShareEmptyDetails;
  add("comment split short", FullNote(kNoteAppointment, start, end, kUnitMinute), "VEVENT");
  SetFieldText(cases.back().note.comment, "short");
  SetFieldText(cases.back().note.commentMore, "and more");
  cases.back().note.status = kStatusTentative;
  cases.back().note.shareState = kShareHidden;

  CalendarExport options;
  options.user = kUser;
  options.now = Local(2026, 12, 16, 10);
  options.wholeNotes = true;
  options.namesOf = [](const NoteRecord&) { return NoteNames{"Ann Lee", "Board"}; };
  for (Case& c : cases) {
    c.note.ownerId = kUser;
    const std::string text = NoteComponentText(c.note, options);
    EXPECT_EQ(text.rfind(std::string("BEGIN:") + c.kind + "\r\n", 0), 0u) << c.name << "\n" << text;
    CalendarItem item;
    ItemOutcome outcome = ItemOutcome::kNotAnItem;
    ImportReport report;
    std::string error;
    ASSERT_TRUE(NoteFromComponentText(text, options.now, &item, &outcome, &report, &error))
        << c.name << ": " << error << "\n" << text;
    ASSERT_EQ(outcome, ItemOutcome::kNote) << c.name;
    EXPECT_FALSE(item.expanded) << c.name;
    NoteRecord back = item.note;
    back.ownerId = kUser;
    EXPECT_EQ(::testing::PrintToString(quince::testing::DifferingFields(
                  c.note, back, {"noteId", "reserved472", "groupId"})),
              "{}")
        << c.name << "\n" << text;
    EXPECT_EQ(item.names.group, "Board") << c.name;
    EXPECT_EQ(item.names.owner, "Ann Lee") << c.name;
  }
}

// A date is a date in every zone: written in Berlin, read in Los Angeles and at UTC+14 it
// is the local midnight of the same day, and its last day the same last day.
TEST_F(CalendarExportTest, DatesAreReadOnTheirDayInAnotherZone) {
  auto at = [](const char* zone) {
    quince::testing::ScopedEnv in("QUINCE_TZ", zone);
    SetProcessTimeZone();
  };
  at("Europe/Berlin");
  NoteRecord holiday = FullNote(kNoteAppointment, Local(2026, 12, 24), Local(2026, 12, 26, 23, 59, 59), kUnitDay);
  holiday.ownerId = kUser;
  CalendarExport options;
  options.user = kUser;
  options.wholeNotes = true;
  const std::string text = NoteComponentText(holiday, options);
  for (const char* zone : {"America/Los_Angeles", "Pacific/Kiritimati"}) {
    quince::testing::ScopedEnv in("QUINCE_TZ", zone);
    SetProcessTimeZone();
    CalendarItem item;
    ItemOutcome outcome;
    ImportReport report;
    std::string error;
    ASSERT_TRUE(NoteFromComponentText(text, Local(2026, 12, 16), &item, &outcome, &report, &error));
    EXPECT_EQ(item.note.startTime, Local(2026, 12, 24)) << zone << "\n" << text;
    EXPECT_EQ(item.note.endTime, Local(2026, 12, 26, 23, 59, 59)) << zone;
  }
  SetProcessTimeZone();
}

// DTSTAMP is the note's last change; before changes were kept, the time its id was made;
// never later than the time of writing.
TEST_F(CalendarExportTest, TheStampIsTheLastChangeAndNeverLiesAhead) {
  const TimeValue now = Local(2026, 12, 16, 10);
  struct Case {
    TimeValue changed;
    std::uint32_t id;
    TimeValue stamp;
  } cases[] = {
      {Local(2026, 12, 1), now + 500, Local(2026, 12, 1)},  // a bulk import's id lies ahead
      {0, Local(2026, 11, 2), Local(2026, 11, 2)},
      {0, now + 500, now},
      {now + 60, 7, now},
      {0, 7, now},
  };
  int row = 0;
  for (const Case& c : cases) {
    ++row;
    NoteRecord note = MakeNote({.id = c.id});
    SetNoteChangeTime(&note, c.changed);
    EXPECT_EQ(NoteStamp(note, now), c.stamp) << "row " << row;
  }
}

// One phone-book entry to one card and back, every field that a card carries.
TEST_F(CalendarExportTest, APhoneBookEntryComesBackThroughOneCard) {
  NoteRecord entry = MakeNote({.id = 1003, .type = kNotePhoneCall, .start = PhoneBookTime,
                               .end = PhoneBookTime, .unit = kUnitDay,
                               .what = "+1 555 0100;ext=12,ann@example.org"});
  SetFieldText(entry.who, "Lee, Ann \\ Co");
  SetFieldText(entry.where, "ACME, Inc.");
  SetFieldText(entry.comment, "12 Oak St;");
  SetFieldText(entry.commentMore, "\nSpringfield");
  entry.shareState = kShareDetails;
  entry.priority = 12;
  entry.status = kStatusOpen;
  entry.ownerId = kUser;
  CalendarExport options;
  options.user = kUser;
  options.wholeNotes = true;
  options.namesOf = [](const NoteRecord&) { return NoteNames{"Ann Lee", "Friends"}; };
  const std::string text = NoteCardText(entry, options);
  CalendarItem item;
  ItemOutcome outcome = ItemOutcome::kNotAnItem;
  ImportReport report;
  std::string error;
  ASSERT_TRUE(NoteFromCardText(text, &item, &outcome, &report, &error)) << error << "\n" << text;
  ASSERT_EQ(outcome, ItemOutcome::kNote);
  item.note.ownerId = kUser;
  EXPECT_EQ(::testing::PrintToString(
                quince::testing::DifferingFields(entry, item.note, {"noteId", "reserved472"})),
            "{}")
      << text;
  EXPECT_EQ(item.names.group, "Friends");
  EXPECT_EQ(item.names.owner, "Ann Lee");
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
