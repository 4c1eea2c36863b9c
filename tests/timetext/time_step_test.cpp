// The view dialog's time-stepping keys on typed times, "now" pinned to Wednesday
// 16 December 2026, 10:00 in PST8PDT, with the option words a new family database holds
// (the list word 0x0004, the shown word 0x0016).
#include "timetext/dateparse/time_step.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/clock.h"
#include "support/test_support.h"
#include "timetext/client_context.h"

namespace quince {
namespace {

using testing::ScopedEnv;

constexpr std::uint16_t kListFormat = 0x0004;
constexpr std::uint16_t kShownFormat = 0x0016;
constexpr TimeStepKey kKeys[] = {TimeStepKey::kToday, TimeStepKey::kBack, TimeStepKey::kForward, TimeStepKey::kFiner,
                                 TimeStepKey::kCoarser};
constexpr const char* kKeyNames[] = {"F4 today", "F5 back", "F6 forward", "F7 finer", "F8 coarser"};

class TimeStepTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetContext(); }
  void TearDown() override { ResetContext(); }

  static std::optional<std::string> Step(TimeStepField field, TimeStepKey key, const TimeStepTexts& texts) {
    return SteppedTimeText(field, key, texts, ClockNow(), kListFormat, kShownFormat);
  }

  ScopedEnv now_{"QUINCE_NOW", "2026-12-16T10:00:00"};
};

// Unit x field x key. Today is the current time at the start's unit for the start field,
// and the first boundary of the end's unit ten minutes after the start for the end field;
// back and forward move one unit; finer and coarser change only the unit, so the same
// time is written at another precision.
TEST_F(TimeStepTest, EachKeyOnEachFieldAtEachUnit) {
  struct Row {
    const char* unit;
    TimeStepTexts texts;
    const char* expected[2][5];  // start field, end field; by key as kKeys
  } rows[] = {
      {"minute",
       {"dec 21 2026 10:30am", "dec 21 2026 11:45am"},
       {{"10:00 AM Wed Dec 16 2026", "10:29 AM Mon Dec 21 2026", "10:31 AM Mon Dec 21 2026",
         "10:30:00 AM Mon Dec 21 2026", "10:00 AM Mon Dec 21 2026"},
        {"10:40 AM Mon Dec 21 2026", "11:44 AM Mon Dec 21 2026", "11:46 AM Mon Dec 21 2026",
         "11:45:00 AM Mon Dec 21 2026", "11:00 AM Mon Dec 21 2026"}}},
      {"hour",
       {"dec 21 2026 10am", "dec 21 2026 3pm"},
       {{"10:00 AM Wed Dec 16 2026", "9:00 AM Mon Dec 21 2026", "11:00 AM Mon Dec 21 2026",
         "10:00 AM Mon Dec 21 2026", "Mon Dec 21 2026"},
        {"11:00 AM Mon Dec 21 2026", "2:00 PM Mon Dec 21 2026", "4:00 PM Mon Dec 21 2026",
         "3:00 PM Mon Dec 21 2026", "Mon Dec 21 2026"}}},
      {"day",
       {"dec 21 2026", "dec 23 2026"},
       {{"Wed Dec 16 2026", "Sun Dec 20 2026", "Tue Dec 22 2026", "12:00 AM Mon Dec 21 2026",
         "Week of Mon Dec 21 2026"},
        {"Tue Dec 22 2026", "Tue Dec 22 2026", "Thu Dec 24 2026", "12:00 AM Wed Dec 23 2026",
         "Week of Wed Dec 23 2026"}}},
      {"week",
       {"week of dec 21 2026", "week of jan 3 2027"},
       {{"Week of Sun Dec 13 2026", "Week of Sun Dec 13 2026", "Week of Sun Dec 27 2026", "Sun Dec 20 2026",
         "Dec 2026"},
        {"Week of Sun Dec 27 2026", "Week of Sun Dec 27 2026", "Week of Sun Jan 10 2027", "Sun Jan 3 2027",
         "Jan 2027"}}},
      {"month",
       {"dec 2026", "feb 2027"},
       {{"Dec 2026", "Nov 2026", "Jan 2027", "Week of Tue Dec 1 2026", "2026"},
        {"Jan 2027", "Jan 2027", "Mar 2027", "Week of Mon Feb 1 2027", "2027"}}},
      {"year",
       {"2026", "2027"},
       {{"2026", "2025", "2027", "Jan 2026", "2026"}, {"2027", "2026", "2028", "Jan 2027", "2027"}}},
      // An hour back from 3:00 on the morning the clocks go forward is 1:00: 2:00 never was.
      {"hour, spring forward",
       {"mar 8 2026 3am", "mar 9 2026"},
       {{"10:00 AM Wed Dec 16 2026", "1:00 AM Sun Mar 8 2026", "4:00 AM Sun Mar 8 2026", "3:00 AM Sun Mar 8 2026",
         "Sun Mar 8 2026"},
        {"Mon Mar 9 2026", "Sun Mar 8 2026", "Tue Mar 10 2026", "12:00 AM Mon Mar 9 2026",
         "Week of Mon Mar 9 2026"}}},
  };
  int number = 0;
  for (const Row& row : rows) {
    ++number;
    for (int field = 0; field < 2; ++field) {
      for (int key = 0; key < 5; ++key) {
        const std::optional<std::string> text =
            Step(field == 0 ? TimeStepField::kStart : TimeStepField::kEnd, kKeys[key], row.texts);
        EXPECT_EQ(text.value_or("(nothing)"), row.expected[field][key])
            << "row " << number << " (" << row.unit << "), " << (field == 0 ? "Starting" : "Ending") << ", "
            << kKeyNames[key] << ", texts \"" << row.texts.start << "\" / \"" << row.texts.end << "\"";
      }
    }
  }
}

// An empty field, or one the parser cannot read, is left as it is by every key but today,
// which fills it: the current time, or ten minutes after it for the end.
TEST_F(TimeStepTest, AnEmptyOrUnreadableFieldIsLeftButTodayFillsIt) {
  for (const TimeStepTexts& texts : {TimeStepTexts{"", ""}, TimeStepTexts{"xyzzy", "plugh"}}) {
    for (TimeStepField field : {TimeStepField::kStart, TimeStepField::kEnd}) {
      for (int key = 1; key < 5; ++key) {
        EXPECT_EQ(Step(field, kKeys[key], texts), std::nullopt)
            << kKeyNames[key] << " on \"" << (field == TimeStepField::kStart ? texts.start : texts.end) << "\"";
      }
    }
  }
  EXPECT_EQ(Step(TimeStepField::kStart, TimeStepKey::kToday, {"", ""}), "10:00 AM Wed Dec 16 2026");
  EXPECT_EQ(Step(TimeStepField::kEnd, TimeStepKey::kToday, {"", ""}), "10:10 AM Wed Dec 16 2026");
  // The end steps from the start even when only the start is typed.
  EXPECT_EQ(Step(TimeStepField::kEnd, TimeStepKey::kToday, {"dec 21 2026", ""}), "Tue Dec 22 2026");
}

}  // namespace
}  // namespace quince
