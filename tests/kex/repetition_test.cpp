// Occurrences of repeating notes.
#include "kex/store/repetition.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ctime>

#include "platform/clock.h"
#include "platform/local_time.h"
#include "platform/time_zone.h"
#include "support/local_time.h"
#include "support/note_builder.h"
#include "support/packed_value.h"
#include "support/test_support.h"

namespace quince::kex {
namespace {

TimeValue At(const char* text) { return *ParseClockSetting(text); }

NoteRecord Repeating(const char* start, const char* end, std::uint16_t every,
                     std::uint16_t pattern = 0) {
  NoteRecord note = quince::testing::MakeNote(
      {.id = 42, .start = At(start), .end = end != nullptr ? At(end) : 0});
  note.repeatEvery = every;
  note.repeatPattern = pattern;
  return note;
}

std::vector<TimeValue> Starts(const NoteRecord& note, const char* first, const char* last) {
  std::vector<NoteRecord> out;
  AppendOccurrences(note, At(first), At(last), 1000, &out);
  std::vector<TimeValue> starts;
  for (const NoteRecord& occurrence : out) {
    starts.push_back(occurrence.startTime);
    EXPECT_EQ(quince::testing::Value(occurrence.repeatParent), occurrence.startTime == note.startTime ? 0u : 42u);
  }
  return starts;
}

class Repetition : public ::testing::Test {
 protected:
  void SetUp() override { SetProcessTimeZone(); }
  quince::testing::ScopedEnv zone_{"QUINCE_TZ", "PST8PDT"};
};

TEST_F(Repetition, WeeklyKeepsTheWallClockAcrossDaylightSaving) {
  NoteRecord note = Repeating("2026-10-20T09:00:00", "2026-10-20T10:00:00", 7 | (1 << 8));
  EXPECT_EQ(Starts(note, "2026-10-25T00:00:00", "2026-11-08T23:59:59"),
            (std::vector<TimeValue>{At("2026-10-27T09:00:00"), At("2026-11-03T09:00:00")}));
  std::vector<NoteRecord> out;
  AppendOccurrences(note, At("2026-11-01T00:00:00"), At("2026-11-07T23:59:59"), 10, &out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].endTime - out[0].startTime, 3600u);
}

// An occurrence in the autumn's repeated hour is its first pass, in daylight time like the
// occurrences before it, whatever the runtime converted last.
TEST_F(Repetition, AnOccurrenceInTheRepeatedHourIsItsFirstPass) {
  using quince::testing::Utc;
  struct Case {
    std::uint16_t every;
    std::uint16_t pattern;
  } cases[] = {{6 | (1 << 8), 0}, {0, 0x007F}, {0, 0x0001}};  // daily, every day, Sundays
  int row = 0;
  for (const Case& c : cases) {
    ++row;
    NoteRecord note = Repeating("2026-10-31T01:00:00", "2026-10-31T01:30:00", c.every, c.pattern);
    const TimeValue first = At("2026-11-01T00:00:00");
    const TimeValue last = At("2026-11-01T00:59:59") + 3600;  // to the end of the first pass
    // The runtime's last conversion was of a winter time.
    std::tm winter = WallClockFields(2026, 1, 15, 12);
    winter.tm_isdst = -1;
    std::mktime(&winter);
    std::vector<NoteRecord> out;
    AppendOccurrences(note, first, last, 10, &out);
    ASSERT_EQ(out.size(), 1u) << "row " << row;
    EXPECT_EQ(quince::testing::Value(out[0].startTime), Utc(2026, 11, 1, 8)) << "row " << row;
    EXPECT_EQ(quince::testing::Value(out[0].endTime), Utc(2026, 11, 1, 8, 30)) << "row " << row;
  }
}

TEST_F(Repetition, EveryTwoDaysUntilAndTheLimit) {
  NoteRecord note = Repeating("2026-12-01T08:00:00", nullptr, 6 | (2 << 8));
  note.repeatUntil = At("2026-12-07T23:59:59");
  EXPECT_EQ(Starts(note, "2026-12-01T00:00:00", "2026-12-31T00:00:00"),
            (std::vector<TimeValue>{At("2026-12-01T08:00:00"), At("2026-12-03T08:00:00"),
                                    At("2026-12-05T08:00:00"), At("2026-12-07T08:00:00")}));
  std::vector<NoteRecord> out;
  AppendOccurrences(note, At("2026-12-01T00:00:00"), At("2026-12-31T00:00:00"), 2, &out);
  EXPECT_EQ(out.size(), 2u);
  EXPECT_EQ(quince::testing::Value(out[1].endTime), 0u);
}

TEST_F(Repetition, MonthlyOnThe31stSkipsShortMonthsAndYearlyFeb29SkipsCommonYears) {
  NoteRecord monthly = Repeating("2027-01-31T12:00:00", nullptr, 8 | (1 << 8));
  EXPECT_EQ(Starts(monthly, "2027-02-01T00:00:00", "2027-05-31T23:59:59"),
            (std::vector<TimeValue>{At("2027-03-31T12:00:00"), At("2027-05-31T12:00:00")}));
  NoteRecord leap = Repeating("2028-02-29T00:00:00", nullptr, 9 | (1 << 8));
  EXPECT_EQ(Starts(leap, "2029-01-01T00:00:00", "2032-12-31T23:59:59"),
            (std::vector<TimeValue>{At("2032-02-29T00:00:00")}));
}

TEST_F(Repetition, PatternsOfWeekdaysAndWeeksOfTheMonth) {
  // The second Tuesday of every month.
  NoteRecord second = Repeating("2026-12-08T19:00:00", nullptr, 0, 0x0204);
  EXPECT_EQ(Starts(second, "2027-01-01T00:00:00", "2027-03-31T23:59:59"),
            (std::vector<TimeValue>{At("2027-01-12T19:00:00"), At("2027-02-09T19:00:00"),
                                    At("2027-03-09T19:00:00")}));
  // Mondays and Wednesdays.
  NoteRecord days = Repeating("2026-12-07T07:30:00", nullptr, 0, 0x000A);
  EXPECT_EQ(Starts(days, "2026-12-07T00:00:00", "2026-12-13T23:59:59"),
            (std::vector<TimeValue>{At("2026-12-07T07:30:00"), At("2026-12-09T07:30:00")}));
  // The last Thursday of November, in November only.
  NoteRecord yearly = Repeating("2026-11-26T12:00:00", nullptr, 0, 0x4000 | 0x8000 | 0x0010);
  EXPECT_EQ(Starts(yearly, "2026-12-01T00:00:00", "2027-12-31T23:59:59"),
            (std::vector<TimeValue>{At("2027-11-25T12:00:00")}));
}

TEST_F(Repetition, AStartInUtcKeepsItsUtcTimeAndItsUtcDays) {
  using quince::testing::Utc;
  // 21:00 UTC is 13:00 in winter and 14:00 in summer on the local clock.
  NoteRecord weekly = Repeating("1998-03-03T13:00:00", nullptr, 7 | (1 << 8));
  weekly.repeatRule = kRepeatRuleUtc;
  EXPECT_EQ(Starts(weekly, "1998-03-30T00:00:00", "1998-04-12T23:59:59"),
            (std::vector<TimeValue>{Utc(1998, 3, 31, 21), Utc(1998, 4, 7, 21)}));
  weekly.repeatRule = 0;  // the wall clock: 13:00 on both sides of the change
  EXPECT_EQ(Starts(weekly, "1998-03-30T00:00:00", "1998-04-12T23:59:59"),
            (std::vector<TimeValue>{At("1998-03-31T13:00:00"), At("1998-04-07T13:00:00")}));
  // Wednesdays and Fridays at 05:00 UTC: Tuesday and Thursday evenings here.
  NoteRecord days = Repeating("2026-12-01T21:00:00", nullptr, 0, 0x0008 | 0x0020);
  days.repeatRule = kRepeatRuleUtc;
  EXPECT_EQ(Starts(days, "2026-12-01T00:00:00", "2026-12-06T23:59:59"),
            (std::vector<TimeValue>{Utc(2026, 12, 2, 5), Utc(2026, 12, 4, 5)}));
}

TEST_F(Repetition, NotesWithoutARuleOrAStartDoNotRepeat) {
  NoteRecord plain = Repeating("2026-12-01T08:00:00", nullptr, 0);
  EXPECT_FALSE(IsRepeatingNote(plain));
  NoteRecord floating = Repeating("2026-12-01T08:00:00", nullptr, 6 | (1 << 8));
  floating.startTime = 0;
  EXPECT_FALSE(IsRepeatingNote(floating));
}

}  // namespace
}  // namespace quince::kex
