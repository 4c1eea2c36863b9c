// The layout of a summary list's lines: the flag words and time columns chosen once per
// list from the kind of view, its units and the user's context.
#pragma once

#include <cstdint>

#include "timetext/time_value.h"

namespace quince {

// Summary kinds whose lines have a layout of their own.
inline constexpr int kSummarySchedule = 2;
inline constexpr int kSummaryToDo = 3;
inline constexpr int kSummaryPhoneBook = 9;
inline constexpr int kSummaryPeople = 11;  // tags the owner like a view of several people

// Context options that choose the layout.
inline constexpr std::uint16_t kContextEndColumn = 0x0200;
inline constexpr std::uint16_t kContextShortForms = 0x1000;

struct SummaryLayout {
  std::uint16_t timeFlags = 0;   // FormatTime word of the times
  std::uint16_t lineFlags = 0;
  std::uint16_t lineFlags2 = 0;
  int timeWidth = 0;             // width of each time column; 0 for a list without dates
};

// graphUnit: the unit of the page's period; finestUnit: the finest unit among the notes
// (10 when none has a date); formatWord and options: the context's listTimeFormat and
// options.
SummaryLayout SummaryLineLayout(int viewKind, TimeUnit graphUnit, TimeUnit finestUnit,
                                std::uint16_t formatWord, std::uint16_t options);

}  // namespace quince
