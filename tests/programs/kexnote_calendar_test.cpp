// kexnote export --ics and import by UID: a file exported and imported again, or any
// calendar file imported twice, leaves as many notes as there were; another database takes
// the exported notes as new ones.
#include <gtest/gtest.h>

#include <sstream>

#include "calendar_cases.h"
#include "support/service_harness.h"
#include "support/test_support.h"

namespace quince {

// Runs the shared calendar cases on the file store, then sends notes out to .ics files and back
// through kexnote, taking the number of listed lines as the measure that must not change. The
// instantiation stands outside the unnamed namespace because it names a suite declared in quince
// itself. The round trip depends on its order: the count is taken before the export, and the
// imports reuse the file that export wrote.
INSTANTIATE_TEST_SUITE_P(File, StoreCalendar, ::testing::Values(testing::StoreKind::kFile));

namespace {

using testing::ProgramRun;
using testing::ServiceWorld;

// Counts line ends, so a last line without one is not counted.
int CountLines(const std::string& text) {
  int lines = 0;
  for (char c : text) lines += c == '\n';
  return lines;
}

// A repeating note gives a line for each occurrence in these two years, so the result also changes
// when a repetition is lost. An empty db leaves --db out. EXPECT is used because ASSERT cannot
// return from a function with a result.
int NoteCount(const ServiceWorld& world, const std::string& db = {}) {
  std::vector<std::string> args = {"list", "--from", "2026-01-01", "--to", "2027-12-31"};
  if (!db.empty()) args.insert(args.end(), {"--db", db});
  const ProgramRun list = world.Kexnote(args);
  EXPECT_EQ(list.status, 0) << list.err;
  return CountLines(list.out);
}

TEST(KexnoteCalendar, ExportThenImportLeavesTheCountUnchanged) {
  ServiceWorld world;
  const std::vector<std::vector<std::string>> notes = {
      {"appointment", "--start", "dec 16 2026 9am", "--end", "10am", "--what", "Dentist, Dr. Brown"},
      {"meeting", "--start", "dec 16 2026 8am", "--end", "9am", "--what", "Standup", "--repeat", "weekly"},
      {"appointment", "--start", "dec 1 2026", "--end", "dec 20 2026", "--what", "A long one"},
      {"todo", "--start", "dec 20 2026", "--what", "Report", "--priority", "2"},
  };
  for (auto args : notes) {
    args.insert(args.begin(), "add");
    ASSERT_EQ(world.Kexnote(args).status, 0);
  }
  const int before = NoteCount(world);
  // Four notes were added; more than four lines prove that the occurrences are counted.
  ASSERT_GT(before, 4);  // the standup repeats
  const std::string file = (world.Home().path() / "all.ics").string();
  ProgramRun run = world.Kexnote({"export", "--ics", file});
  ASSERT_EQ(run.status, 0) << run.err;
  // The first pass meets the notes that were exported, the second those the first one imported.
  // Either way four are replaced, the standup counting as one here.
  for (int pass = 0; pass < 2; ++pass) {
    run = world.Kexnote({"import", file});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, file + ": 4 notes (1 repeating), replacing 4 notes of an earlier import or export\n");
    EXPECT_EQ(NoteCount(world), before);
  }
  // A period: the notes in it, and the repeating one that began before it.
  const std::string part = (world.Home().path() / "part.ics").string();
  // The standup began on the 16th and comes again on the 23rd, and the long note runs until the
  // 20th, so both touch the period. The dentist was over the day before it starts.
  ASSERT_EQ(world.Kexnote({"export", "--ics", "--from", "2026-12-17", "--to", "in 2 weeks", part}).status, 0);
  std::string text = testing::ReadFileBytes(part);
  EXPECT_EQ(CountLines(text) > 0, true);
  EXPECT_NE(text.find("SUMMARY:Standup"), std::string::npos);
  EXPECT_NE(text.find("SUMMARY:A long one"), std::string::npos);
  EXPECT_EQ(text.find("SUMMARY:Dentist"), std::string::npos);

  // Another database takes them as notes of its own.
  const std::string other = (world.Home().path() / "other").string();
  std::filesystem::create_directories(other);
  ASSERT_EQ(testing::RunProgram("kexbuild", {other}).status, 0);
  const std::string otherDb = other + "/NOTE.KEX";
  ASSERT_EQ(world.Kexnote({"import", "--db", otherDb, file}).status, 0);
  // The second import must replace what the first one made, or this database would list twice as
  // many lines.
  ASSERT_EQ(world.Kexnote({"import", "--db", otherDb, file}).status, 0);
  EXPECT_EQ(NoteCount(world, otherDb), before);
  EXPECT_EQ(NoteCount(world), before);
}

// No file, two files, a date that cannot be read and a period that ends before it begins: each
// gives status 2 and a message that starts with the command's name.
TEST(KexnoteCalendar, UsageOfTheCalendarExport) {
  ServiceWorld world;
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"export", "--ics"},
                                             {"export", "--ics", "a.ics", "b.ics"},
                                             {"export", "--ics", "--from", "soonish", "a.ics"},
                                             {"export", "--ics", "--from", "2026-12-20", "--to", "2026-12-01", "a.ics"}}) {
    const ProgramRun run = world.Kexnote(args);
    EXPECT_EQ(run.status, 2) << args.back();
    EXPECT_EQ(run.err.rfind("kexnote export: ", 0), 0u) << run.err;
  }
}

}  // namespace
}  // namespace quince
