// Date-only notes keep their calendar dates in every zone from UTC-12 to UTC+14: written
// under one zone, a store gives them back on the same dates under every other, found by
// the periods of those dates and in the store's order among the notes with a time.
#include "kex/store/held_dates.h"

#include <gtest/gtest.h>

#include "kex/store/sqlite_note_store.h"
#include "kex/store/summary_select.h"
#include "platform/time_zone.h"
#include "support/local_time.h"
#include "support/note_builder.h"
#include "support/test_support.h"

namespace quince::kex {
namespace {

using quince::testing::Local;
using quince::testing::MakeNote;
using quince::testing::ScopedEnv;
using quince::testing::TempDir;

// The zones of the far ends and a few between: Chatham is UTC+13:45 in December.
constexpr const char* kZones[] = {"Europe/Berlin", "America/Los_Angeles", "Pacific/Chatham",
                                  "Pacific/Kiritimati", "Etc/GMT+12", "PST8PDT"};

class HeldDates : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = (dir_.path() / "NOTE.KEX").string();
    UseZone("Europe/Berlin");
    ASSERT_EQ(store_.Open(path_, OpenMode::kCreate), kStoreOk) << store_.LastError();
  }
  void TearDown() override {
    zone_.reset();
    SetProcessTimeZone();
  }

  void UseZone(const char* zone) {
    zone_.reset();
    zone_ = std::make_unique<ScopedEnv>("QUINCE_TZ", zone);
    SetProcessTimeZone();
  }

  void Add(NoteRecord note) { ASSERT_EQ(store_.AddNote(&note), kStoreOk) << store_.LastError(); }

  std::vector<NoteRecord> Day(int year, int month, int day) {
    std::vector<NoteRecord> found;
    EXPECT_EQ(store_.NotesOverlapping(Local(year, month, day),
                                      Local(year, month, day, 23, 59, 59), &found),
              kStoreOk);
    return found;
  }

  TempDir dir_;
  std::string path_;
  SqliteNoteStore store_;
  std::unique_ptr<ScopedEnv> zone_;
};

std::string DateOf(TimeValue t) {
  std::tm fields;
  const time_t value = t;
  localtime_r(&value, &fields);
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", fields.tm_year + 1900,
                fields.tm_mon + 1, fields.tm_mday, fields.tm_hour, fields.tm_min, fields.tm_sec);
  return text;
}

// A holiday of Dec 24-26 and a to-do item due on Dec 24, written in Berlin: on those dates,
// and no others, wherever they are read.
TEST_F(HeldDates, AHolidayAndADueDateKeepTheirDatesInEveryZone) {
  NoteRecord holiday = MakeNote({.id = 100, .type = kNoteAppointment,
                                 .start = Local(2026, 12, 24), .end = Local(2026, 12, 26, 23, 59, 59),
                                 .unit = kUnitDay, .what = "Holidays"});
  Add(holiday);
  Add(MakeNote({.id = 101, .type = kNoteToDo, .start = Local(2026, 12, 24), .unit = kUnitDay,
                .what = "Cards"}));
  for (const char* zone : kZones) {
    UseZone(zone);
    NoteRecord back;
    ASSERT_EQ(store_.GetNote(100, &back), kStoreOk) << zone;
    EXPECT_EQ(DateOf(back.startTime), "2026-12-24 00:00:00") << zone;
    EXPECT_EQ(DateOf(back.endTime), "2026-12-26 23:59:59") << zone;
    const std::vector<std::uint32_t> both = {100, 101};
    std::vector<std::uint32_t> ids;
    for (const NoteRecord& note : Day(2026, 12, 24)) ids.push_back(note.noteId);
    EXPECT_EQ(ids, both) << zone;
    EXPECT_EQ(Day(2026, 12, 26).size(), 1u) << zone;
    EXPECT_TRUE(Day(2026, 12, 23).empty()) << zone;
    EXPECT_TRUE(Day(2026, 12, 27).empty()) << zone;
    std::vector<NoteRecord> todo;
    ASSERT_EQ(store_.ToDoItems(&todo), kStoreOk);
    ASSERT_EQ(todo.size(), 1u);
    EXPECT_EQ(DateOf(todo[0].startTime), "2026-12-24 00:00:00") << zone;
    // Overdue from the due day's first second on, not before.
    std::vector<NoteRecord> overdue;
    ASSERT_EQ(store_.OverdueNotes(Local(2026, 12, 23, 23, 59, 59), &overdue), kStoreOk);
    EXPECT_TRUE(overdue.empty()) << zone;
    ASSERT_EQ(store_.OverdueNotes(Local(2026, 12, 24), &overdue), kStoreOk);
    EXPECT_EQ(overdue.size(), 1u) << zone;
  }
  // Changed in another zone, it stays on its dates.
  UseZone("Pacific/Kiritimati");
  NoteRecord back;
  ASSERT_EQ(store_.GetNote(100, &back), kStoreOk);
  back.status = kStatusCompleted;
  ASSERT_EQ(store_.ReplaceNote(back), kStoreOk);
  UseZone("Etc/GMT+12");
  ASSERT_EQ(store_.GetNote(100, &back), kStoreOk);
  EXPECT_EQ(DateOf(back.startTime), "2026-12-24 00:00:00");
  EXPECT_EQ(back.status, kStatusCompleted);
}

// A period's notes come by start, then id, the dates at their local midnight among the
// notes with a time; a yearly birthday repeats on its date; a visitor that stops early
// gets no more.
TEST_F(HeldDates, DatesComeInTheStoresOrderAmongTimedNotesAndRepeatOnTheirDate) {
  Add(MakeNote({.id = 200, .type = kNoteAppointment, .start = Local(2026, 12, 24, 10),
                .unit = kUnitMinute, .what = "Berlin 10:00"}));
  Add(MakeNote({.id = 201, .type = kNoteNotation, .start = Local(2026, 12, 24),
                .unit = kUnitDay, .what = "Day"}));
  NoteRecord birthday = MakeNote({.id = 202, .type = kNoteNotation, .start = Local(2000, 7, 14),
                                  .unit = kUnitDay, .what = "Birthday"});
  birthday.repeatEvery = kUnitYear | (1 << 8);
  Add(birthday);
  for (const char* zone : kZones) {
    UseZone(zone);
    std::vector<NoteRecord> found;
    ASSERT_EQ(store_.NotesOverlapping(Local(2026, 12, 23), Local(2026, 12, 25), &found), kStoreOk);
    ASSERT_EQ(found.size(), 2u) << zone;
    for (std::size_t i = 1; i < found.size(); ++i)
      EXPECT_TRUE(StoreOrderBefore(found[i - 1], found[i])) << zone;
    std::size_t seen = 0;
    ASSERT_EQ(store_.VisitNotesOverlapping(Local(2026, 12, 23), Local(2026, 12, 25),
                                           [&seen](const NoteRecord&) { return ++seen < 1; }),
              kStoreOk);
    EXPECT_EQ(seen, 1u) << zone;

    NoteRecord templ = MakeNote({.start = Local(2027, 7, 14), .end = Local(2027, 7, 14, 23, 59, 59)});
    templ.noteType = 0;
    std::vector<NoteRecord> summary;
    std::string problem;
    ASSERT_EQ(SelectSummary(store_, templ, 100, &summary, &problem), kStoreOk) << problem;
    ASSERT_EQ(summary.size(), 1u) << zone;
    EXPECT_EQ(DateOf(summary[0].startTime), "2027-07-14 00:00:00") << zone;
  }
}

// The first and the last day of the window keep their dates where the window holds only
// part of them.
TEST_F(HeldDates, TheWindowsEdgesKeepTheirDates) {
  UseZone("PST8PDT");
  Add(MakeNote({.id = 300, .type = kNoteNotation, .start = EarliestTime,
                .end = EarliestTime + 86399, .unit = kUnitDay}));
  UseZone("Etc/GMT+12");
  Add(MakeNote({.id = 301, .type = kNoteNotation, .start = Local(2037, 12, 31),
                .end = Local(2037, 12, 31, 23, 59, 59), .unit = kUnitDay}));
  for (const char* zone : kZones) {
    UseZone(zone);
    NoteRecord first, last;
    ASSERT_EQ(store_.GetNote(300, &first), kStoreOk);
    ASSERT_EQ(store_.GetNote(301, &last), kStoreOk);
    EXPECT_TRUE(InTimeWindow(first.startTime) && InTimeWindow(last.endTime)) << zone;
    EXPECT_EQ(DateOf(first.startTime).substr(0, 10), "1980-01-01") << zone;
    EXPECT_EQ(DateOf(last.endTime).substr(0, 10), "2037-12-31") << zone;
  }
}

}  // namespace
}  // namespace quince::kex
