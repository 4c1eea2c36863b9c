// kexnote agenda and kexnote search on a small calendar around today (Wednesday 16
// December 2026): days with their notes, conflicts, escapes; the notes that hold a text.
#include <gtest/gtest.h>

#include "support/service_harness.h"
#include "support/test_support.h"

namespace quince {
namespace {

using testing::ProgramRun;
using testing::ServiceWorld;

// Fills a private calendar through kexnote add before each test, then runs agenda or search on it
// and compares the printed lines and exit status with exact expectations. The tests share nothing
// at run time, since gtest makes a new fixture, and so a new world, for each. The notes are one
// table that both tests read, so a note added for one can change what the other expects. A failed
// ASSERT in SetUp keeps the test body from running.
class AgendaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // She comes before the notes because one of them names her with --owner.
    ASSERT_TRUE(world_.AddPerson("Dana Fox"));
    const std::vector<std::vector<std::string>> notes = {
        {"appointment", "--start", "dec 16 2026 9am", "--end", "10am", "--what", "Dentist"},
        {"meeting", "--start", "dec 16 2026 9:30am", "--end", "11am", "--who", "Ann",
         "--what", "Budget review", "--priority", "2"},
        {"call", "--start", "dec 16 2026 2pm", "--what", "Bell\x1b[31m red"},
        {"appointment", "--start", "dec 17 2026 11pm", "--end", "dec 18 2026 1am", "--what",
         "Night train"},
        {"notation", "--start", "dec 18 2026", "--what", "Holiday"},
        {"meeting", "--start", "dec 17 2026 3pm", "--end", "4pm", "--what", "Secret review",
         "--owner", "Dana Fox"},
        {"todo", "--start", "dec 17 2026", "--what", "Review the report", "--status", "completed"},
        {"appointment", "--start", "dec 21 2026 10am", "--what", "Zug nach Köln", "--where",
         "Straße 5"},
    };
    // A copy of each row, as "add" goes in front of it and the table is const.
    for (auto args : notes) {
      args.insert(args.begin(), "add");
      const ProgramRun added = world_.Kexnote(args);
      ASSERT_EQ(added.status, 0) << added.err;
    }
  }
  ServiceWorld world_;
};

// Today and three more days make four headings, 16 to 19 December, so the note of the 21st stays
// out. Dentist (9:00 to 10:00) and Budget review (9:30 to 11:00) share half an hour, and both are
// marked. Night train crosses midnight and shows on both days, "from 23:00" and then "until
// 01:00". Dana's meeting keeps its hours but not its text.
TEST_F(AgendaTest, DaysWithTheirNotes) {
  const ProgramRun run = world_.Kexnote({"agenda", "3"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "2026-12-16 Wednesday (today)\n"
            "  09:00-10:00   appointment Dentist  ! conflict\n"
            "  09:30-11:00   meeting     (2) Ann / Budget review  ! conflict\n"
            "  14:00         call        Bell\\e[31m red\n"
            "2026-12-17 Thursday\n"
            "  all day       todo        [completed] Review the report\n"
            "  15:00-16:00   meeting     (No details available.)\n"
            "  from 23:00    appointment Night train\n"
            "2026-12-18 Friday\n"
            "  until 01:00   appointment Night train\n"
            "  all day       notation    Holiday\n"
            "2026-12-19 Saturday\n"
            "  (nothing)\n");
  // Not a terminal: no colour.
  EXPECT_EQ(run.out.find('\x1b'), std::string::npos);
  // Without DAYS, today and the next seven days.
  const std::string week = world_.Kexnote({"agenda"}).out;
  // Seven days after the 16th is the 23rd, the last heading; the 24th must be missing.
  EXPECT_NE(week.find("2026-12-23 Wednesday\n"), std::string::npos);
  EXPECT_EQ(week.find("2026-12-24"), std::string::npos);
  for (const char* bad : {"-1", "x", "367"}) EXPECT_EQ(world_.Kexnote({"agenda", bad}).status, 2) << bad;
}

// Dana's "Secret review" holds the word of the first case too, so it must be missing there as well
// as under "secret". A search that finds nothing ends with 1, wrong usage with 2.
TEST_F(AgendaTest, SearchFindsTheTextsTheUserMayRead) {
  // Both --from and --to limit by day, and the day given to --to counts: the meeting of the 16th
  // is found. STRASSE matches the place "Straße 5", though the line shows the note's text. The
  // umlaut itself is not dropped, so "koln" finds nothing.
  const struct {
    std::vector<std::string> args;
    std::vector<std::string> found;  // the texts of the lines
    int status;
  } cases[] = {
      {{"review"}, {"Ann / Budget review", "Review the report"}, 0},
      {{"REVIEW", "--from", "2026-12-17"}, {"Review the report"}, 0},
      {{"review", "--to", "2026-12-16"}, {"Ann / Budget review"}, 0},
      {{"secret"}, {}, 1},  // another user's private note
      {{"nowhere"}, {}, 1},
      // Every letter folds, and a letter with a combining mark is the same letter.
      {{"KÖLN"}, {"Zug nach Köln"}, 0},
      {{"ko\xcc\x88ln"}, {"Zug nach Köln"}, 0},
      {{"STRASSE"}, {"Zug nach Köln"}, 0},
      {{"koln"}, {}, 1},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = c.args;
    args.insert(args.begin(), "search");
    const ProgramRun run = world_.Kexnote(args);
    EXPECT_EQ(run.status, c.status) << c.args[0] << run.err;
    std::vector<std::string> texts;
    std::size_t at = 0;
    for (std::size_t end; (end = run.out.find('\n', at)) != std::string::npos; at = end + 1) {
      const std::string line = run.out.substr(at, end - at);
      // The text is what follows the last tab. On a line without a tab, npos + 1 wraps to 0 and
      // the whole line is kept.
      texts.push_back(line.substr(line.rfind('\t') + 1));
    }
    // Whole lists are compared, so an extra match or another order fails too.
    EXPECT_EQ(texts, c.found) << c.args[0];
  }
  EXPECT_EQ(world_.Kexnote({"search"}).status, 2);
  EXPECT_EQ(world_.Kexnote({"search", "a", "b"}).status, 2);
}

}  // namespace
}  // namespace quince
