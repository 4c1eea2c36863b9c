// A month as a calendar grid: weeks as rows, seven day cells each, every day's notes in its
// cell with its start and end times, type icon, a short description and its comment. Days of the months before and
// after are dimmed and hold no notes (their notes are not asked for), today is marked, a
// note that spans days stands on every day of the month it covers, and a day with more
// notes than fit shows the first ones and a "+N more" link to that day's schedule.
//
// Plain tables, as the other pages are, so that it opens in any browser and prints on a
// page; every note text is escaped. The notes carry the event classes that tools reading
// events from pages look for (h-event, dt-start, p-name).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "timetext/time_value.h"

namespace quince {

// One note as the grid shows it.
struct GridNote {
  TimeValue start = 0;
  TimeValue end = 0;  // after start when the note lasts; else it stands on its start day
  std::uint8_t type = 0;  // the note type
  std::string timeText;   // the start time as the schedules print it; empty for none
  std::string endText;    // the end time printed the same way; empty for none
  std::string typeLabel;  // "Appointment", ...
  std::string text;       // the description as the schedules show it (details hidden included)
  std::string comment;    // the note's comment, shown under its text; empty for none
  bool conflict = false;
};

struct GridSettings {
  int year = 2026;
  int month = 1;  // 1..12
  bool mondayFirst = false;
  TimeValue now = 0;        // marks today
  std::size_t perDay = 4;   // notes shown in a cell before "+N more"
  bool icons = true;        // type icons from the icon directory, else the type label
  bool conflicts = false;   // mark notes that overlap another
  std::size_t textLimit = 40;  // characters of a description in a cell
  std::string previousLink;  // the grid of the month before, or empty
  std::string nextLink;      // the grid of the month after, or empty
};

// The page that "+N more" on a day links to: "day-2026-12-21.htm".
std::string DayPageName(int year, int month, int day);

// The days of the month (1..31) whose notes do not all fit in their cell.
std::vector<int> OverfullDays(const GridSettings& settings, const std::vector<GridNote>& notes);

// Appends the grid table.
void AppendMonthGrid(std::string* out, const GridSettings& settings,
                     const std::vector<GridNote>& notes);

}  // namespace quince
