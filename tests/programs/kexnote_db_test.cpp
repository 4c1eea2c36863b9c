// kexbuild and kexnote's database commands as a user runs them, and the imports of the
// shared calendar and card files.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "support/service_harness.h"
#include "timetext/note_file.h"

namespace quince {
namespace {

using testing::RunProgram;
using testing::ServiceWorld;

// Runs kexbuild and kexnote as separate processes and judges them by exit status, printed text and
// files written. Most tests own a fresh world with its own database and fixed clock, add notes
// through the command line and read them back with list or export. The statuses follow a pattern:
// 2 for a command or file that is malformed, 1 for something well formed that names what is not
// there. The import tests at the end feed whole calendar and card files through the same route.
TEST(Kexbuild, CreatesOnceAndLeavesAnExistingDatabase) {
  testing::TempDir dir;
  auto first = RunProgram("kexbuild", {dir.path().string()});
  EXPECT_EQ(first.status, 0) << first.err;
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "NOTE.KEX"));
  auto second = RunProgram("kexbuild", {dir.path().string()});
  EXPECT_EQ(second.status, 0);
  EXPECT_NE(second.out.find("left as it is"), std::string::npos) << second.out;
  EXPECT_EQ(RunProgram("kexbuild", {(dir.path() / "missing").string()}).status, 2);
}

// Without a folder, kexbuild makes the database where the other programs look for it:
// $QUINCE_DB, else beside the program.
TEST(Kexbuild, MakesTheDatabaseWhereTheFamilyLooks) {
  testing::TempDir dir;
  {
    // Set for this block alone; the second half needs the variable gone.
    testing::ScopedEnv named("QUINCE_DB", (dir.path() / "mine.kex").string());
    EXPECT_EQ(RunProgram("kexbuild", {}).status, 0);
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "mine.kex"));
  }
  // Unset as well as out of scope, because a value inherited from the caller's environment would
  // win over the place beside the program.
  testing::ScopedEnv unset("QUINCE_DB", std::nullopt);
  // A copy in the temporary folder makes "beside the program" mean that folder, not the build's.
  std::filesystem::copy_file(testing::ProgramPath("kexbuild"), dir.path() / "kexbuild");
  const auto run = RunProgram((dir.path() / "kexbuild").string(), {});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "NOTE.KEX"));
}

// Every program answers --version.
TEST(Programs, AnswerVersion) {
  for (const char* program : {"kexbuild", "vovevare", "qwebgen", "qprf", "bakepods", "kexnote"}) {
    const auto run = RunProgram(program, {"--version"});
    EXPECT_EQ(run.status, 0) << program;
    // The whole output is compared, so nothing may be printed besides the name and version.
    EXPECT_EQ(run.out, std::string(program) + " " + QUINCE_VERSION + "\n");
  }
}

TEST(KexnoteDb, AddListDoneDeleteAndExport) {
  ServiceWorld world;
  // From Wednesday 16 December, "next monday" is the 21st. The end gives no day and takes the
  // start's.
  auto added = world.Kexnote({"add", "appointment", "--start", "next monday 10am", "--end", "11am",
                              "--what", "Dentist", "--where", "Main St"});
  ASSERT_EQ(added.status, 0) << added.err;
  // The first line that add prints is the new note's id, which the later commands need.
  const std::string id = added.out.substr(0, added.out.find('\n'));
  auto list = world.Kexnote({"list", "--from", "dec 21 2026", "--to", "dec 21 2026"});
  EXPECT_EQ(list.out, id + "\t2026-12-21 10:00\t2026-12-21 11:00\tappointment\tnew\tDentist\n");

  testing::TempDir dir;
  const auto file = dir.path() / "note.dat";
  ASSERT_EQ(world.Kexnote({"export", id, file.string()}).status, 0);
  NoteRecord note;
  // Read back with the library's own reader, so the exported file is checked as a note record and
  // not just for being there.
  ASSERT_EQ(ReadNoteRecordFile(file.c_str(), &note).status, kNoteFileRead);
  EXPECT_STREQ(note.what, "Dentist");
  EXPECT_STREQ(note.where, "Main St");
  // Times count seconds, so one hour is 3600.
  EXPECT_EQ(note.endTime - note.startTime, 3600u);

  ASSERT_EQ(world.Kexnote({"done", id}).status, 0);
  // With no dates, list covers 30 days from today, and the 21st is within them.
  EXPECT_NE(world.Kexnote({"list"}).out.find("\tcompleted\t"), std::string::npos);
  ASSERT_EQ(world.Kexnote({"delete", id}).status, 0);
  EXPECT_EQ(world.Kexnote({"list"}).out, "");
  // The id is still well formed, so a deleted note gives status 1, not the 2 of bad usage.
  EXPECT_EQ(world.Kexnote({"delete", id}).status, 1);
  EXPECT_EQ(world.Kexnote({"done", id}).status, 1);
  EXPECT_EQ(world.Kexnote({"export", id, file.string()}).status, 1);
}

// The times list prints, given back to add and list.
TEST(KexnoteDb, IsoTimesAsListPrintsThem) {
  ServiceWorld world;
  // One time is written with a space and the other with a T; both forms must be taken.
  auto added = world.Kexnote(
      {"add", "meeting", "--start", "2026-12-21 10:00", "--end", "2026-12-21T11:30", "--what", "Iso"});
  ASSERT_EQ(added.status, 0) << added.err;
  const std::string id = added.out.substr(0, added.out.find('\n'));
  auto day = world.Kexnote({"list", "--from", "2026-12-21", "--to", "2026-12-21"});
  EXPECT_EQ(day.status, 0) << day.err;
  EXPECT_NE(day.out.find(id + "\t2026-12-21 10:00\t2026-12-21 11:30\t"), std::string::npos)
      << day.out;
  // One minute after the meeting ends, so it must no longer be listed.
  auto after = world.Kexnote({"list", "--from", "2026-12-21 11:31"});
  EXPECT_EQ(after.status, 0) << after.err;
  EXPECT_EQ(after.out, "");
}

TEST(KexnoteDb, LongTextsAreCutWithAWarning) {
  ServiceWorld world;
  const std::string longText(100, 'x');
  auto added =
      world.Kexnote({"add", "notation", "--what", longText, "--comment", std::string(130, 'c')});
  ASSERT_EQ(added.status, 0);
  // Texts that are too long do not make add fail: it stores the part that fits, and the warning
  // gives the limit in bytes.
  EXPECT_NE(added.err.find("--what cut to 79 bytes"), std::string::npos) << added.err;
  EXPECT_NE(added.err.find("--comment cut to 118 bytes"), std::string::npos) << added.err;
}

TEST(KexnoteDb, TextsAreStoredAsValidUtf8CutBetweenCharacters) {
  ServiceWorld world;
  std::string sixty;
  // Each character takes two bytes, 120 in all. The cut at 78 bytes keeps 39 whole characters; one
  // byte more would split the fortieth.
  for (int i = 0; i < 60; ++i) sixty += "\xC3\xA9";
  auto added = world.Kexnote({"add", "appointment", "--start", "dec 17 2026 9am", "--who", sixty,
                              "--what", "Caf\xE9"});
  ASSERT_EQ(added.status, 0) << added.err;
  EXPECT_NE(added.err.find("--who cut to 78 bytes"), std::string::npos) << added.err;
  EXPECT_NE(added.err.find("--what: 1 invalid UTF-8 sequence replaced by U+FFFD"),
            std::string::npos)
      << added.err;
  const std::string id = added.out.substr(0, added.out.find('\n'));
  testing::TempDir dir;
  const auto file = dir.path() / "note.dat";
  ASSERT_EQ(world.Kexnote({"export", id, file.string()}).status, 0);
  NoteRecord note;
  ASSERT_EQ(ReadNoteRecordFile(file.c_str(), &note).status, kNoteFileRead);
  EXPECT_EQ(FieldText(note.who), sixty.substr(0, 78));
  // The lone E9 byte starts a sequence that never finishes, so it is stored as EF BF BD, the UTF-8
  // form of U+FFFD.
  EXPECT_EQ(FieldText(note.what), "Caf\xEF\xBF\xBD");
}

TEST(KexnoteDb, TheDatabaseMayBeNamedBeforeTheCommand) {
  ServiceWorld world;
  testing::TempDir other;
  ASSERT_EQ(RunProgram("kexbuild", {other.path().string()}).status, 0);
  const std::string db = (other.path() / "NOTE.KEX").string();
  auto added = world.Kexnote({"--db", db, "add", "todo", "--start", "dec 17 2026", "--what", "x"});
  ASSERT_EQ(added.status, 0) << added.err;
  // The option may also be joined to its value by an equals sign, and may stand before or after
  // the command.
  EXPECT_NE(world.Kexnote({"--db=" + db, "list"}).out.find("\ttodo\t"), std::string::npos);
  EXPECT_NE(world.Kexnote({"list", "--db", db}).out.find("\ttodo\t"), std::string::npos);
  EXPECT_EQ(world.Kexnote({"list"}).out, "");  // not in the default database
  // Refused in turn: the database named twice, named for a command that does not take one, given
  // with no command, and the option without its value.
  const std::vector<std::vector<std::string>> bad = {
      {"--db", db, "list", "--db", db},
      {"--db", db, "format", "6", "0", "now"},
      {"--db", db},
      {"list", "--db"},
  };
  for (const auto& args : bad) {
    auto run = world.Kexnote(args);
    EXPECT_EQ(run.status, 2) << ::testing::PrintToString(args);
    EXPECT_FALSE(run.err.empty());
  }
}

TEST(KexnoteDb, ListShowsThirtyDaysFromTodayWithControlCharactersEscaped) {
  ServiceWorld world;  // now: Wednesday, Dec 16 2026, 10:00
  // The notes sit on both edges of the window. 16 to 31 December is 16 days and 1 to 14 January
  // another 14, so 14 January is the thirtieth day and the 15th falls outside. The 8am note is
  // already past at 10:00 but still counts, because the window opens at the start of today.
  const std::vector<std::pair<const char*, const char*>> notes = {
      {"dec 15 2026 11pm", "yesterday"},
      {"dec 16 2026 8am", "this morning"},
      {"jan 14 2027 11pm", "day thirty"},
      {"jan 15 2027", "day thirty-one"},
  };
  for (const auto& [start, what] : notes)
    ASSERT_EQ(world.Kexnote({"add", "call", "--start", start, "--what", what}).status, 0);
  auto list = world.Kexnote({"list"});
  EXPECT_EQ(list.out.find("yesterday"), std::string::npos) << list.out;
  EXPECT_NE(list.out.find("this morning"), std::string::npos) << list.out;
  // The newline matters: without it "day thirty-one" would match too.
  EXPECT_NE(list.out.find("day thirty\n"), std::string::npos) << list.out;
  EXPECT_EQ(list.out.find("day thirty-one"), std::string::npos) << list.out;
  // --from alone: 30 days from there.
  list = world.Kexnote({"list", "--from", "dec 17 2026"});
  EXPECT_EQ(list.out.find("this morning"), std::string::npos) << list.out;
  // Starting a day later moves the far edge as well, from 14 to 15 January.
  EXPECT_NE(list.out.find("day thirty-one"), std::string::npos) << list.out;

  // Mixes an escape sequence, a tab, a newline, a stray 9B byte, the control character U+009B in
  // valid UTF-8 (C2 9B), and an ordinary accented letter.
  ASSERT_EQ(world.Kexnote({"add", "call", "--start", "dec 18 2026", "--who", "\x1b]0;owned\x07",
                           "--what", "a\tb\nc\x9b\xC2\x9b\xC3\xA9"})
                .status,
            0);
  list = world.Kexnote({"list", "--from", "dec 18 2026", "--to", "dec 18 2026"});
  // Control characters come out as visible escapes, the stray byte as U+FFFD, and the accented
  // letter unchanged. Tab and newline must be escaped, or one note would break into several fields
  // or lines.
  EXPECT_NE(list.out.find("\tnew\t\\e]0;owned\\x07 / a\\tb\\nc\xEF\xBF\xBD\\u009b\xC3\xA9\n"),
            std::string::npos)
      << list.out;
  EXPECT_EQ(list.out.find('\x1b'), std::string::npos);
}

TEST(KexnoteDb, ContextPersonsAndGroups) {
  ServiceWorld world;
  auto shown = world.Kexnote({"context"});
  EXPECT_NE(shown.out.find("timeFormat 0x0016\n"), std::string::npos) << shown.out;
  EXPECT_NE(shown.out.find("userId 1\n"), std::string::npos);
  ASSERT_EQ(world.Kexnote({"context", "dayStart", "28800"}).status, 0);
  EXPECT_NE(world.Kexnote({"context"}).out.find("dayStart 28800\n"), std::string::npos);
  EXPECT_EQ(world.Kexnote({"context", "nosuch", "1"}).status, 2);
  // 0x10000 is 65536, one more than 16 bits can hold; it is refused rather than cut down to 0.
  EXPECT_EQ(world.Kexnote({"context", "options", "0x10000"}).status, 2);

  ASSERT_EQ(world.Kexnote({"person", "add", "Alice"}).status, 0);
  // Names are compared without regard to case, so this is a duplicate of Alice.
  EXPECT_EQ(world.Kexnote({"person", "add", "alice"}).status, 2);
  auto persons = world.Kexnote({"person", "list"});
  EXPECT_NE(persons.out.find("\tAlice\n"), std::string::npos);
  ASSERT_EQ(world.Kexnote({"group", "add", "Work"}).status, 0);
  EXPECT_EQ(
      world.Kexnote({"add", "call", "--start", "tomorrow", "--group", "Work", "--owner", "Alice"})
          .status,
      0);
  // The command is well formed but the group is unknown, hence status 1; add does not make groups
  // or persons on the way.
  EXPECT_EQ(world.Kexnote({"add", "call", "--group", "Play"}).status, 1);
  EXPECT_EQ(world.Kexnote({"add", "call", "--owner", "Nobody"}).status, 1);
}

TEST(KexnoteDb, BadInputIsStatus2AndAMissingDatabaseStatus1) {
  ServiceWorld world;
  const std::vector<std::vector<std::string>> bad = {
      {"add"},
      {"add", "party"},
      {"add", "appointment", "--start", "blah blah"},
      // Dates the calendar does not hold, never another date in their place.
      {"add", "appointment", "--start", "feb 30"},
      {"add", "appointment", "--start", "jan 1 2040"},
      {"add", "appointment", "--start", "dec 21 2026 10am", "--end", "feb 30"},
      {"add", "appointment", "--start", "dec 21 2026 10am", "--end", "dec 20 2026"},
      {"add", "appointment", "--end", "9am"},
      {"add", "todo", "--priority", "0"},
      {"add", "todo", "--status", "maybe"},
      {"add", "todo", "--repeat", "daily"},
      {"add", "meeting", "--start", "dec 21 2026", "--repeat", "hourly"},
      {"add", "meeting", "--start", "dec 21 2026", "--repeat", "daily", "--every", "13"},
      {"add", "phonebook", "--start", "dec 21 2026"},
      {"add", "todo", "--bogus", "1"},
      {"list", "--from", "blah blah"},
      {"list", "--from", "2026-02-30"},
      {"add", "appointment", "--start", "2026-12-21 25:00"},
      {"delete"},
      {"delete", "x"},
      {"export", "1"},
      {"person"},
      {"person", "add", std::string(21, 'p')},
      {"import"},
  };
  for (const auto& args : bad) {
    auto run = world.Kexnote(args);
    EXPECT_EQ(run.status, 2) << ::testing::PrintToString(args) << run.err;
    // A bare status is not enough: the user must also be told something.
    EXPECT_FALSE(run.err.empty());
  }
  // A path that is not there is no usage error, so status 1, and the message points to the program
  // that makes databases.
  auto missing = world.Kexnote({"list", "--db", "/nonexistent/NOTE.KEX"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("kexbuild"), std::string::npos) << missing.err;
}

TEST(KexnoteImport, TheSharedCalendarAndCardFiles) {
  const auto shared = testing::SharedTestData();
  if (shared.empty()) GTEST_SKIP() << "no shared test data";
  ServiceWorld world;
  // The files that are malformed on purpose, and the line their report names.
  const std::map<std::string, std::string> refused = {
      {"ical4j_invalid_phpicalendar_vtodo.ics", "line 182: in VEVENT: Can't parse as DATE-TIME"},
      {"icaljs_blank_line_mid_invalid.ics", "line 3: blank line inside VCALENDAR"},
      {"libical_zday_fuzz.ics", "line 11: END:DAYLIGHT where END:VTIMEZONE was expected"},
      {"pyical_fuzz_vtimezone_lone_cr.ics", "line 3: not a content line"},
      {"pyical_small_bad_calendar_unterminated.ics", "line 1: VCALENDAR is not ended"},
      {"libical_test_v40_malformed.vcf", "line 2: VERSION ' 4.0' is not 2.1, 3.0 or 4.0"},
  };
  std::size_t imported = 0;
  for (const char* folder : {"ical", "vcard"}) {
    for (const auto& entry : std::filesystem::directory_iterator(shared / folder)) {
      const std::string name = entry.path().filename().string();
      // All files go into the same database, one process each, so a refused file must not spoil
      // the imports after it.
      auto run = world.Kexnote({"import", entry.path().string()});
      auto found = refused.find(name);
      if (found != refused.end()) {
        EXPECT_EQ(run.status, 2) << name;
        // The report has to name the file, the line and the reason, which ties each refusal to the
        // intended defect and not to some other failure.
        EXPECT_NE(run.err.find(name + ": " + found->second), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("nothing imported"), std::string::npos) << run.err;
      } else {
        EXPECT_EQ(run.status, 0) << name << ": " << run.err;
        EXPECT_NE(run.out.find(name + ": "), std::string::npos) << run.out;
        ++imported;
      }
    }
  }
  // Here 45 files less 6 refused leaves 39. The fixed totals also catch a folder that is empty or
  // has gained files, which the loop alone would pass over; change them together with the data.
  EXPECT_EQ(imported, 30u + 15u - refused.size());
  // A refused file left nothing behind: its summary is nowhere in the list.
  EXPECT_EQ(world.Kexnote({"list"}).out.find("Unterminated"), std::string::npos);

  // The RFC 2426 cards as phone-book entries: who, phones and address.
  auto phone = world.Kexnote({"list", "--type", "phonebook"});
  EXPECT_NE(phone.out.find("Frank Dawson / "), std::string::npos) << phone.out;
  EXPECT_NE(phone.out.find("Tim Howes / "), std::string::npos);
}

TEST(KexnoteImport, ABadFileIsReportedAndTheFilesAfterItAreImported) {
  ServiceWorld world;
  testing::TempDir dir;
  const auto bad = dir.path() / "x.vcf";
  const auto latin = dir.path() / "latin.vcf";
  testing::WriteFileBytes(bad, "BEGIN:VCARD\r\nVERSION:3.0\r\n.END:VCARD\r\n");
  // E9 and FC are single Latin-1 bytes and not valid UTF-8. The literal is split after E9 because
  // a hex escape would otherwise take in the "e" that follows.
  testing::WriteFileBytes(latin,
                          "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ren\xE9" "e M\xFCller\r\n"
                          "ADR:PO1;;Street3;City4;;Zip6;Country7\r\nEND:VCARD\r\n");
  auto run = world.Kexnote({"import", bad.string(), latin.string()});
  // One bad file sets the status for the whole run, even though the other is imported.
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("x.vcf: line 3: a group or name is empty; nothing imported"),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.out.find("latin.vcf: 1 note"), std::string::npos) << run.out;
  EXPECT_NE(run.err.find("latin.vcf: 2 invalid UTF-8 sequences replaced by U+FFFD"),
            std::string::npos)
      << run.err;
  auto phone = world.Kexnote({"list", "--type", "phonebook"});
  EXPECT_NE(phone.out.find("\tRen\xEF\xBF\xBD" "e M\xEF\xBF\xBDller\n"), std::string::npos)
      << phone.out;
}

// A file that is not there, or a folder, is said to be so.
TEST(KexnoteImport, MissingFilesAndFoldersAreNamed) {
  ServiceWorld world;
  testing::TempDir dir;
  std::filesystem::create_directory(dir.path() / "cards.vcf");
  // The folder's name ends in .vcf, so the name alone cannot tell it from a card file. Both cases
  // give status 1, unlike a file that is read and found malformed.
  const struct {
    std::string path;
    int status;
    std::string said;
  } cases[] = {
      {(dir.path() / "gone.ics").string(), 1, ": No such file\n"},
      {(dir.path() / "cards.vcf").string(), 1, ": is a directory\n"},
  };
  for (const auto& c : cases) {
    const auto run = world.Kexnote({"import", c.path});
    EXPECT_EQ(run.status, c.status) << c.path;
    EXPECT_EQ(run.err, "kexnote import: " + c.path + c.said);
  }
}

TEST(KexnoteImport, RepetitionsTheNoteCanHoldAndOthersExpanded) {
  ServiceWorld world;
  testing::TempDir dir;
  const auto file = dir.path() / "rules.ics";
  // Event a repeats weekly, which a note can hold, so it stays one repeating note. Events b and e
  // repeat hourly, which a note cannot hold, so they become separate notes, 4 and 3 of them.
  testing::WriteFileBytes(
      file,
      "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n"
      "BEGIN:VEVENT\r\nUID:a\r\nDTSTART:20261207T090000\r\nDTEND:20261207T100000\r\n"
      "SUMMARY:Weekly\r\nRRULE:FREQ=WEEKLY;COUNT=3\r\nEND:VEVENT\r\n"
      "BEGIN:VEVENT\r\nUID:b\r\nDTSTART:20261217T080000\r\n"
      "SUMMARY:Hourly\r\nRRULE:FREQ=HOURLY;INTERVAL=12;COUNT=4\r\nEND:VEVENT\r\n"
      "BEGIN:VTODO\r\nUID:c\r\nDUE;VALUE=DATE:20261224\r\nSUMMARY:Gifts\r\n"
      "STATUS:NEEDS-ACTION\r\nPRIORITY:2\r\nEND:VTODO\r\n"
      "BEGIN:VEVENT\r\nUID:d\r\nDTSTART:20261210T150000\r\nSUMMARY:Review\r\n"
      "ATTENDEE;CN=Ann Lee:mailto:ann@example.com\r\nEND:VEVENT\r\n"
      "BEGIN:VEVENT\r\nUID:e\r\nDTSTART:20190301T080000\r\n"
      "SUMMARY:Past\r\nRRULE:FREQ=HOURLY;COUNT=3\r\nEND:VEVENT\r\n"
      "END:VCALENDAR\r\n");
  auto run = world.Kexnote({"import", file.string()});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("1 repeating"), std::string::npos) << run.out;
  // The 4 notes of event b and the 3 of event e make 7.
  EXPECT_NE(run.out.find("2 repetition rules expanded into 7 notes"), std::string::npos)
      << run.out;
  // The last of three hourly occurrences from 08:00 is at 10:00. The event gave no end, so the end
  // column shows a dash.
  EXPECT_NE(world.Kexnote({"list", "--from", "mar 1 2019"}).out.find("2019-03-01 10:00\t-\t"),
            std::string::npos);
  auto list = world.Kexnote({"list", "--from", "dec 1 2026", "--to", "dec 31 2026"});
  // COUNT=3 from Monday the 7th gives the 7th, 14th and 21st; a fourth on the 28th must not
  // appear.
  EXPECT_NE(list.out.find("2026-12-21 09:00\t2026-12-21 10:00\tappointment\tnew\tWeekly (repeats)"),
            std::string::npos)
      << list.out;
  EXPECT_EQ(list.out.find("2026-12-28 09:00"), std::string::npos) << list.out;
  // Four occurrences 12 hours apart put the last 36 hours after the first: from the 17th at 08:00
  // to the 18th at 20:00.
  EXPECT_NE(list.out.find("2026-12-18 20:00\t-\tappointment\tnew\tHourly"), std::string::npos);
  // A due date without a time becomes midnight of that day, and NEEDS-ACTION is listed as open.
  EXPECT_NE(list.out.find("2026-12-24 00:00\t-\ttodo\topen\tGifts"), std::string::npos);
  // The attendee makes this event a meeting, where events without one become appointments; the CN
  // value is shown before the summary.
  EXPECT_NE(list.out.find("meeting\tnew\tAnn Lee / Review"), std::string::npos);
}

}  // namespace
}  // namespace quince
