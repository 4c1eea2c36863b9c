// Calendar and card files through kexnote on either store: every kind of note exported and
// imported again comes back field by field, into its own database and into another; dates
// without a time keep their calendar dates in every zone, in list, agenda, the pages and
// the site's calendar files; the years the notes' times can reach, and what an import says
// of the items outside them. Each test program instantiates the cases for its stores
// (StoreCalendar, with a StoreKind).
#include "calendar_cases.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "kex/store/note_store.h"
#include "support/note_fields.h"
#include "support/service_harness.h"
#include "support/test_support.h"
#include "tools/kexnote/kexnote_db.h"

namespace quince {
namespace {

namespace fs = std::filesystem;
using testing::DifferingFields;
using testing::ProgramRun;
using testing::ReadFileBytes;
using testing::RunProgram;
using testing::ScopedEnv;
using testing::ServiceProcess;
using testing::ServiceWorld;
using testing::StoreKind;
using testing::TempDir;

// Every type of note, with every field that kexnote add sets, texts with the characters a
// calendar line escapes, times of a date, of a minute and of a second, repetitions, alarms
// and none of them; on a file a note of another person too (on a server every note of a
// user is the user's).
std::vector<std::vector<std::string>> EveryKindOfNote(StoreKind kind) {
  std::vector<std::vector<std::string>> notes = {
      {"notation", "--start", "2026-12-24", "--what", "Christmas Eve", "--comment",
       "Cards; gifts, \\ and a tree"},
      {"appointment", "--start", "2026-12-21 10:00", "--end", "11:30", "--who", "Dr. Brown",
       "--what", "Dentist", "--where", "Main St. 4, 2nd floor", "--comment",
       "Bring the card of the insurance, the list of the medicines and the X-ray pictures of "
       "last year \xe2\x82\xac",
       "--priority", "3", "--status", "open", "--alarm", "2026-12-21 09:45", "--group", "Board",
       "--share", "shared"},
      {"meeting", "--start", "2026-12-22 09:00", "--end", "10:00", "--who", "Ann, Bob", "--what",
       "Plan; review", "--priority", "42", "--status", "tentative", "--repeat", "weekly",
       "--every", "2", "--until", "2027-03-01", "--share", "busy"},
      {"call", "--start", "2026-12-22 14:00:30", "--who", "Carl", "--what", "555-0199",
       "--status", "completed"},
      {"program", "--start", "2026-12-23 08:00", "--who", "Backup", "--what", "/usr/bin/backup",
       "--where", "nightly -v", "--repeat", "daily", "--until", "2026-12-31"},
      {"todo", "--start", "2026-12-20", "--what", "Report", "--priority", "1", "--status",
       "deferred", "--repeat", "monthly"},
      {"todo", "--what", "Someday", "--status", "cancelled"},
      {"appointment", "--start", "2026-12-30", "--end", "2027-01-02", "--what", "Trip"},
      {"notation", "--what", "No date, only words"},
      {"call", "--who", "Dana"},
      {"phonebook", "--who", "Lee, Ann", "--what", "+1 555 0100;ext=12, ann@example.org",
       "--where", "ACME, Inc.", "--comment", "12 Oak St\nSpringfield"},
      {"phonebook", "--who", "Fox \\ Partners", "--what", "555-0101,555-0102"},
  };
  if (kind == StoreKind::kFile)
    notes.push_back({"appointment", "--start", "2026-12-28 15:00", "--what", "For Ann",
                     "--owner", "Ann Lee"});
  return notes;
}

void AddNotes(const ServiceWorld& world, const std::vector<std::vector<std::string>>& notes) {
  for (std::vector<std::string> args : notes) {
    args.insert(args.begin(), "add");
    const ProgramRun run = world.Kexnote(args);
    ASSERT_EQ(run.status, 0) << args[1] << ": " << run.err;
  }
}

// Every note of the store, as it holds it.
std::vector<NoteRecord> StoredNotes(const ServiceWorld& world) {
  std::vector<NoteRecord> notes;
  std::unique_ptr<kex::NoteStore> store = world.OpenStore();
  if (!store) return notes;
  EXPECT_EQ(kex::VisitEveryNote(*store, [&](const NoteRecord& note) { notes.push_back(note); }),
            kex::kStoreOk);
  return notes;
}

// The name of an item of the world's store; empty for none.
std::string ItemName(const ServiceWorld& world, std::uint32_t id) {
  if (id == 0) return {};
  std::unique_ptr<kex::NoteStore> store = world.OpenStore();
  kex::StoredItem item;
  return store && store->ItemById(id, &item) == kex::kStoreOk ? item.name : "(no item " + std::to_string(id) + ")";
}

// What tells a note of the list from the others: type, what and who.
std::string KeyOf(const NoteRecord& note) {
  return std::to_string(note.noteType) + "|" + std::string(FieldText(note.what)) + "|" +
         std::string(FieldText(note.who));
}

std::string Joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
  return text;
}

TEST_P(StoreCalendar, EveryNoteComesBackFieldByField) {
  TempDir files;
  const std::string calendar = (files.path() / "all.ics").string();
  const std::string cards = (files.path() / "book.vcf").string();
  const auto notes = EveryKindOfNote(GetParam());
  std::vector<NoteRecord> before;
  std::map<std::string, std::pair<std::string, std::string>> namesBefore;  // owner, group
  {
    ServiceWorld world(GetParam());
    if (GetParam() == StoreKind::kFile) {
      ASSERT_TRUE(world.AddPerson("Ann Lee"));
    }
    ASSERT_EQ(world.Kexnote({"group", "add", "Board"}).status, 0);
    AddNotes(world, notes);
    before = StoredNotes(world);
    ASSERT_EQ(before.size(), notes.size());
    for (const NoteRecord& note : before)
      namesBefore[KeyOf(note)] = {ItemName(world, note.ownerId), ItemName(world, note.groupId)};
    ProgramRun run = world.Kexnote({"export", "--ics", calendar});
    ASSERT_EQ(run.status, 0) << run.err;
    run = world.Kexnote({"export", "--vcf", cards});
    ASSERT_EQ(run.status, 0) << run.err;

    // Into its own database: every note replaced by itself, its id kept.
    run = world.Kexnote({"import", calendar, cards});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<NoteRecord> after = StoredNotes(world);
    ASSERT_EQ(after.size(), before.size()) << run.out;
    std::map<std::uint32_t, NoteRecord> byId;
    for (const NoteRecord& note : after) byId[note.noteId] = note;
    for (const NoteRecord& note : before) {
      ASSERT_TRUE(byId.count(note.noteId)) << KeyOf(note) << "\n" << ReadFileBytes(calendar);
      // The import keeps the tag of the UID it came by.
      EXPECT_EQ(Joined(DifferingFields(note, byId[note.noteId], {"reserved472"})), "")
          << KeyOf(note) << "\n" << ReadFileBytes(calendar) << ReadFileBytes(cards);
    }
  }

  // Into another database: new ids, the owner and the group found by their names.
  ServiceWorld other(GetParam());
  if (GetParam() == StoreKind::kFile) {
    ASSERT_TRUE(other.AddPerson("Ann Lee"));
  }
  const ProgramRun run = other.Kexnote({"import", calendar, cards});
  ASSERT_EQ(run.status, 0) << run.err;
  std::map<std::string, NoteRecord> byKey;
  for (const NoteRecord& note : StoredNotes(other)) byKey[KeyOf(note)] = note;
  ASSERT_EQ(byKey.size(), before.size());
  for (const NoteRecord& note : before) {
    ASSERT_TRUE(byKey.count(KeyOf(note))) << KeyOf(note);
    const NoteRecord& copy = byKey[KeyOf(note)];
    EXPECT_EQ(Joined(DifferingFields(note, copy, {"noteId", "ownerId", "groupId", "reserved472"})),
              "")
        << KeyOf(note);
    const std::pair<std::string, std::string> names = {ItemName(other, copy.ownerId),
                                                       ItemName(other, copy.groupId)};
    EXPECT_EQ(names, namesBefore[KeyOf(note)]) << KeyOf(note);
  }
}

// The DTSTAMP lines of a calendar file, "YYYYMMDDThhmmss" each (in UTC).
std::vector<std::string> Stamps(const std::string& text) {
  std::vector<std::string> stamps;
  const std::regex stamp("\r\nDTSTAMP:([0-9T]+)Z\r\n");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), stamp); it != std::sregex_iterator();
       ++it)
    stamps.push_back((*it)[1].str());
  return stamps;
}

// A bulk import takes ids past now; a note's stamp is still its last change, which lies
// before now, in the site's files and in an export made later.
TEST_P(StoreCalendar, StampsAreTheNotesLastChangeNeverTheFuture) {
  ServiceWorld world(GetParam());
  std::string lines;
  for (int day = 1; day <= 5; ++day)
    lines += "BEGIN:VEVENT\r\nUID:bulk-" + std::to_string(day) + "@example.org\r\nDTSTAMP:" +
             "20301231T000000Z\r\nDTSTART:2026120" + std::to_string(day) +
             "T100000Z\r\nSUMMARY:Item " + std::to_string(day) + "\r\nEND:VEVENT\r\n";
  const fs::path file = world.Home().path() / "bulk.ics";
  testing::WriteFileBytes(file, "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n" + lines + "END:VCALENDAR\r\n");
  ASSERT_EQ(world.Kexnote({"import", file.string()}).status, 0);
  const TimeValue now = testing::LocalTime("2026-12-16T10:00:00");
  std::uint32_t largest = 0;
  for (const NoteRecord& note : StoredNotes(world)) largest = std::max(largest, note.noteId);
  EXPECT_GT(largest, now);  // the ids lie ahead
  const std::string imported = "20261216T180000";  // 10:00 Pacific, when they came in

  const fs::path programs = testing::InstallPrograms(world, {"qwebgen"});
  fs::copy(testing::SourceTree() / "data" / "GRAPHICS", programs / "HTML" / "GRAPHICS");
  fs::current_path(programs);
  {
    ServiceProcess service(world.ServiceArgs());
    ASSERT_TRUE(service.Ready());
    const fs::path site = world.Home().path() / "site";
    const ProgramRun made = RunProgram((programs / "qwebgen").string(), {"--site", site.string()});
    ASSERT_EQ(made.status, 0) << made.err;
    const std::string month = ReadFileBytes(site / "month-2026-12.ics");
    EXPECT_EQ(Stamps(month), std::vector<std::string>(5, imported)) << month;
  }
  ScopedEnv later("QUINCE_NOW", "2026-12-20T10:00:00");
  const fs::path out = world.Home().path() / "out.ics";
  ASSERT_EQ(world.Kexnote({"export", "--ics", out.string()}).status, 0);
  const std::string text = ReadFileBytes(out);
  EXPECT_EQ(Stamps(text), std::vector<std::string>(5, imported)) << text;
}

// The dates on which the agenda lists a note's what.
std::set<std::string> AgendaDays(const std::string& agenda, const std::string& what) {
  std::set<std::string> days;
  std::istringstream lines(agenda);
  std::string day;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("20", 0) == 0) day = line.substr(0, 10);
    else if (line.find(what) != std::string::npos) days.insert(day);
  }
  return days;
}

// A holiday of Dec 24 to 26 imported in Berlin is on those days wherever it is read, from
// UTC-12 to UTC+14.
TEST_P(StoreCalendar, AllDayDatesStayPutInEveryZone) {
  ServiceWorld world(GetParam());
  const fs::path file = world.Home().path() / "holidays.ics";
  testing::WriteFileBytes(file,
                          "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\n"
                          "BEGIN:VEVENT\r\nUID:holidays@example.org\r\nDTSTAMP:20261101T000000Z\r\n"
                          "DTSTART;VALUE=DATE:20261224\r\nDTEND;VALUE=DATE:20261227\r\n"
                          "SUMMARY:Holidays\r\nEND:VEVENT\r\n"
                          "BEGIN:VTODO\r\nUID:cards@example.org\r\nDTSTAMP:20261101T000000Z\r\n"
                          "DUE;VALUE=DATE:20261224\r\nSUMMARY:Cards\r\nEND:VTODO\r\n"
                          "END:VCALENDAR\r\n");
  {
    ScopedEnv berlin("QUINCE_TZ", "Europe/Berlin");
    const ProgramRun run = world.Kexnote({"import", file.string()});
    ASSERT_EQ(run.status, 0) << run.err;
  }
  const fs::path programs = testing::InstallPrograms(world, {"qwebgen"});
  fs::copy(testing::SourceTree() / "data" / "GRAPHICS", programs / "HTML" / "GRAPHICS");
  fs::current_path(programs);
  int run = 0;
  for (const char* zone : {"Europe/Berlin", "America/Los_Angeles", "Pacific/Chatham",
                           "Pacific/Kiritimati", "Etc/GMT+12"}) {
    ScopedEnv inZone("QUINCE_TZ", zone);
    ++run;
    const ProgramRun list =
        world.Kexnote({"list", "--from", "2026-12-20", "--to", "2026-12-31", "--type", "appointment"});
    EXPECT_NE(list.out.find("\t2026-12-24 00:00\t2026-12-26 23:59:59\tappointment\tnew\tHolidays\n"),
              std::string::npos)
        << zone << "\n" << list.out;
    {
      ScopedEnv now("QUINCE_NOW", "2026-12-22T10:00:00");
      const std::string agenda = world.Kexnote({"agenda", "6"}).out;
      EXPECT_EQ(AgendaDays(agenda, "Holidays"),
                (std::set<std::string>{"2026-12-24", "2026-12-25", "2026-12-26"}))
          << zone << "\n" << agenda;
    }

    ServiceProcess service(world.ServiceArgs());
    ASSERT_TRUE(service.Ready()) << zone;
    for (const char* day : {"2026-12-23", "2026-12-24", "2026-12-27"}) {
      const fs::path page = world.Home().path() / (std::string(day) + ".htm");
      const ProgramRun made = RunProgram((programs / "qwebgen").string(),
                                         {"--view", "day", "--start", day, "-o", page.string()});
      ASSERT_EQ(made.status, 0) << made.err;
      const bool shown = ReadFileBytes(page).find("Holidays") != std::string::npos;
      EXPECT_EQ(shown, std::string(day) == "2026-12-24") << zone << " " << day;
    }
    const fs::path site = world.Home().path() / ("site-" + std::to_string(run));
    const ProgramRun made = RunProgram((programs / "qwebgen").string(), {"--site", site.string()});
    ASSERT_EQ(made.status, 0) << made.err;
    const std::string month = ReadFileBytes(site / "month-2026-12.ics");
    EXPECT_NE(month.find("DTSTART;VALUE=DATE:20261224\r\nDTEND;VALUE=DATE:20261227\r\n"),
              std::string::npos)
        << zone << "\n" << month;
    EXPECT_NE(month.find("DUE;VALUE=DATE:20261224\r\n"), std::string::npos) << zone;
  }
}

// The notes' times lie in 1980..2037: a series begun before comes in with its rule from its
// first occurrence in 1980; what lies wholly outside is named, not counted as without a
// time; a time past 2037 typed on the command line is refused with the years that work.
TEST_P(StoreCalendar, TheYearsOfTheWindow) {
  ServiceWorld world(GetParam());
  const fs::path file = world.Home().path() / "years.ics";
  testing::WriteFileBytes(
      file,
      "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n"
      "BEGIN:VEVENT\r\nUID:b@x\r\nDTSTART;VALUE=DATE:19650314\r\nRRULE:FREQ=YEARLY\r\n"
      "SUMMARY:Birthday of Ann\r\nEND:VEVENT\r\n"
      "BEGIN:VEVENT\r\nUID:m@x\r\nDTSTART:19690720T201700Z\r\nSUMMARY:Moon landing\r\nEND:VEVENT\r\n"
      "BEGIN:VEVENT\r\nUID:f@x\r\nDTSTART;VALUE=DATE:20400101\r\nSUMMARY:New year 2040\r\nEND:VEVENT\r\n"
      "BEGIN:VEVENT\r\nUID:e@x\r\nDTSTART;VALUE=DATE:19700101\r\nRRULE:FREQ=YEARLY;UNTIL=19751231\r\n"
      "SUMMARY:Ended long ago\r\nEND:VEVENT\r\n"
      "BEGIN:VEVENT\r\nUID:n@x\r\nSUMMARY:No time at all\r\nEND:VEVENT\r\n"
      "END:VCALENDAR\r\n");
  const ProgramRun run = world.Kexnote({"import", file.string()});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string name = file.string();
  EXPECT_EQ(run.out,
            name + ": 1 note (1 repeating, 1 repetition begun before 1980 starting at the first "
                   "occurrence from then on, 3 items outside the years 1980 to 2037 left out, "
                   "1 item without a time or name skipped)\n" +
                name + ": left out, outside the years 1980 to 2037: Moon landing (1969-07-20)\n" +
                name + ": left out, outside the years 1980 to 2037: New year 2040 (2040-01-01)\n" +
                name + ": left out, outside the years 1980 to 2037: Ended long ago (1970-01-01)\n");
  for (const char* year : {"1980", "2026", "2037"}) {
    const ProgramRun list = world.Kexnote(
        {"list", "--from", std::string(year) + "-03-14", "--to", std::string(year) + "-03-14"});
    EXPECT_NE(list.out.find("\t" + std::string(year) + "-03-14 00:00\t"), std::string::npos)
        << year << "\n" << list.out;
    EXPECT_NE(list.out.find("Birthday of Ann"), std::string::npos) << year;
  }
  const ProgramRun past = world.Kexnote({"add", "appointment", "--start", "2038-01-18"});
  EXPECT_EQ(past.status, 2);
  EXPECT_NE(past.err.find("Times from 1980 to 2037 are accepted."), std::string::npos) << past.err;
  const ProgramRun before = world.Kexnote({"list", "--from", "dec 31 1979"});
  EXPECT_EQ(before.status, 2);
  EXPECT_NE(before.err.find("Times from 1980 to 2037 are accepted."), std::string::npos)
      << before.err;
}

}  // namespace
}  // namespace quince
