// SummaryLineLayout.
#include "timetext/summary_layout.h"

#include "common/selection.h"
#include "platform/clock.h"
#include "timetext/format_time.h"

namespace quince {

// Settles one layout for a whole list. The time format comes first because the column width is
// measured by formatting the current time with it, plus one blank for twelve-hour times or two
// otherwise. The kind of view then picks the line flags.
SummaryLayout SummaryLineLayout(int viewKind, TimeUnit graphUnit, TimeUnit finestUnit,
                                std::uint16_t formatWord, std::uint16_t options) {
  SummaryLayout layout;

  // Column form for notes timed to the second, narrow column for minutes and hours.
  std::uint16_t columns = 0;
  if (finestUnit < kUnitMinute) columns = kTimeColumn;
  else if (finestUnit < kUnitDay) columns = kTimeNarrowColumn;
  columns |= formatWord;

  if (viewKind == kSummarySchedule && graphUnit < kUnitWeek)
    layout.timeFlags = formatWord | kTimeOfDayOnly | kTimeZeroAsBlank;
  else if (viewKind == kSummarySchedule)
    layout.timeFlags = columns | kTimeNoYear | kTimeZeroAsBlank;
  else
    layout.timeFlags = columns | kTimeZeroAsBlank;

  if (finestUnit != kUnitYearNoStart) {
    const int length = static_cast<int>(FormatTime(finestUnit, ClockNow(), layout.timeFlags).size());
    layout.timeWidth = length + ((layout.timeFlags & kTimeTwelveHour) ? 1 : 2);
  }

  if (viewKind == kSummaryToDo) {
    // 0x63EF has the start column (0x0008) but neither the end column (0x0010) nor a type label,
    // which 0x0002 turns off.
    layout.lineFlags = 0x63EF;
  } else if (viewKind == kSummaryPhoneBook) {
    layout.lineFlags = 0x2207;
  } else {
    layout.lineFlags = (options & kContextEndColumn) ? 0x637D : 0x636D;
    if (options & kContextShortForms) layout.lineFlags |= 0x1000;
  }

  layout.lineFlags2 = 0x4500;
  // 0x0005 is owner tag (0x0001) plus no tag for the user's own notes (0x0004).
  if (ViewListCount() > 1 || viewKind == kSummaryPeople) layout.lineFlags2 |= 0x0005;
  return layout;
}

}  // namespace quince
