// The month grid: which notes stand on which day, and the table.
//
// Layout: days of the month as times; the notes of each day; one note's line; the cells;
// the table.
#include "pages/month_grid.h"

#include <cstdio>
#include <ctime>

#include "pages/html_escape.h"
#include "pages/html_writer.h"
#include "platform/local_time.h"
#include "timetext/calendar.h"

namespace quince {
namespace {

const char* const kMonthNames[] = {"January", "February", "March",     "April",
                                   "May",     "June",     "July",      "August",
                                   "September", "October", "November", "December"};
const char* const kDayNames[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                 "Thursday", "Friday", "Saturday"};

// ---- days of the month as times ----------------------------------------------------------

// The midnights that start the days 1..N of the month, and the one after its last day.
std::vector<std::int64_t> DayStarts(int year, int month) {
  const int days = DaysInMonth(year, month);
  std::vector<std::int64_t> starts;
  starts.reserve(days + 1);
  for (int day = 1; day <= days + 1; ++day)
    starts.push_back(LocalTimeOf(WallClockFields(year, month, day),
                                 DaylightRule::kGapForwardRepeatDaylight));
  return starts;
}

int WeekdayOfFirst(int year, int month) {
  std::tm fields = WallClockFields(year, month, 1, 12);
  BreakDownTime(static_cast<TimeValue>(LocalTimeOf(fields, DaylightRule::kGapForwardRepeatDaylight)),
                &fields);
  return fields.tm_wday;
}

// ---- the notes of each day ---------------------------------------------------------------

struct Placed {
  std::size_t note;
  bool continued;     // the note began on an earlier day
  bool first;         // the first day of the month the note stands on
  bool last = false;  // the day the note ends on (within the month)
};

// For each day 1..N, the notes that stand on it, in the order given (start order).
std::vector<std::vector<Placed>> NotesByDay(const GridSettings& settings,
                                            const std::vector<GridNote>& notes) {
  const std::vector<std::int64_t> starts = DayStarts(settings.year, settings.month);
  const int days = static_cast<int>(starts.size()) - 1;
  std::vector<std::vector<Placed>> byDay(days + 1);
  for (std::size_t n = 0; n < notes.size(); ++n) {
    const GridNote& note = notes[n];
    if (!InTimeWindow(note.start)) continue;  // no date: nothing to place
    // The last second the note covers; a note that ends at midnight is not on the next day.
    const std::int64_t last = note.end > note.start ? static_cast<std::int64_t>(note.end) - 1
                                                    : static_cast<std::int64_t>(note.start);
    bool first = true;
    int lastDay = 0;
    for (int day = 1; day <= days; ++day) {
      if (note.start >= starts[day] || last < starts[day - 1]) continue;
      byDay[day].push_back({n, note.start < starts[day - 1], first});
      first = false;
      lastDay = day;
    }
    if (lastDay > 0 && last < starts[days]) byDay[lastDay].back().last = true;
  }
  return byDay;
}

// ---- one note's line ---------------------------------------------------------------------

const char* IconOfType(std::uint8_t type) {
  switch (type) {
    case 2:
      return "appt.gif";
    case 3:
      return "meet.gif";
    case 4:
      return "call.gif";
    case 5:
      return "Prog.gif";
    case 7:
      return "todo.gif";
    default:
      return "note.gif";
  }
}

// A description cut to limit characters, never inside a UTF-8 sequence, "..." when cut.
std::string ShortText(const std::string& text, std::size_t limit) {
  std::string flat;
  for (char c : text) flat.push_back(c == '\n' || c == '\t' ? ' ' : c);
  if (flat.size() <= limit) return flat;
  std::size_t cut = limit;
  while (cut > 0 && (static_cast<unsigned char>(flat[cut]) & 0xC0) == 0x80) --cut;
  flat.resize(cut);
  return flat + "...";
}

// A machine-readable time: a local date, with the time when the note has one.
std::string DateTimeAttribute(const GridNote& note, TimeValue t) {
  std::tm fields;
  BreakDownTime(t, &fields);
  char text[48];
  if (note.timeText.empty())
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", fields.tm_year + 1900, fields.tm_mon + 1,
                  fields.tm_mday);
  else
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d", fields.tm_year + 1900,
                  fields.tm_mon + 1, fields.tm_mday, fields.tm_hour, fields.tm_min);
  return text;
}

void AppendNoteLine(std::string* out, const GridSettings& settings, const GridNote& note,
                    const Placed& placed) {
  // The event classes go on the first day the note stands on only, so that a reader of
  // events finds each note once.
  const bool event = placed.first;
  out->append(event ? "<DIV CLASS=\"h-event\">" : "<DIV>");
  out->append("<FONT SIZE=2>");
  if (settings.conflicts && note.conflict) out->append("<B>*</B>");
  if (settings.icons) {
    out->append("<IMG SRC=\"");
    AppendEscapedHtml(out, IconDirectory());
    out->append("/");
    out->append(IconOfType(note.type));
    out->append("\" ALT=\"");
    AppendEscapedHtml(out, note.typeLabel);
    out->append("\"> ");
  } else {
    AppendEscapedHtml(out, note.typeLabel);
    out->append(": ");
  }
  if (placed.continued) out->append("-&gt; ");
  // The end shows on the day the note ends: after the start on a note of one day, as
  // "until" on the last day of a longer one. A note of several days has its end in its
  // event as data.
  const bool hasEnd = !note.timeText.empty() && !note.endText.empty() && note.end > note.start;
  const bool endHere = hasEnd && placed.last;
  const std::string endAttribute = hasEnd ? DateTimeAttribute(note, note.end) : std::string();
  if (event) {
    out->append("<TIME CLASS=\"dt-start\" DATETIME=\"" + DateTimeAttribute(note, note.start) + "\">");
    if (!placed.continued) AppendEscapedHtml(out, note.timeText);
    out->append("</TIME>");
    if (hasEnd && !endHere) out->append("<DATA CLASS=\"dt-end\" VALUE=\"" + endAttribute + "\"></DATA>");
    if (!note.timeText.empty() && !placed.continued && !endHere) out->append(" ");
  }
  if (endHere) {
    out->append(placed.continued ? "until " : "&ndash;");
    out->append(event ? "<TIME CLASS=\"dt-end\" DATETIME=\"" + endAttribute + "\">" : "<TIME>");
    AppendEscapedHtml(out, note.endText);
    out->append("</TIME> ");
  }
  out->append(event ? "<SPAN CLASS=\"p-name\">" : "<SPAN>");
  AppendEscapedHtml(out, ShortText(note.text, settings.textLimit));
  out->append("</SPAN>");
  if (event && !note.comment.empty()) {
    out->append("<BR><I CLASS=\"p-description\">");
    AppendEscapedHtml(out, ShortText(note.comment, settings.textLimit));
    out->append("</I>");
  }
  out->append("</FONT></DIV>\n");
}

// ---- the cells ---------------------------------------------------------------------------

void AppendDimmedCell(std::string* out, int day) {
  out->append("<TD HEIGHT=90 BGCOLOR=\"#E4E4E4\"><FONT COLOR=\"#909090\">" + std::to_string(day) +
              "</FONT>\n");
}

void AppendDayCell(std::string* out, const GridSettings& settings, int day, bool today,
                   const std::vector<Placed>& placed, const std::vector<GridNote>& notes) {
  out->append(today ? "<TD HEIGHT=90 BGCOLOR=\"#FFF4B0\">" : "<TD HEIGHT=90>");
  out->append("<B>" + std::to_string(day) + "</B>");
  if (today) out->append(" <I>Today</I>");
  out->append("\n");
  const std::size_t shown = placed.size() > settings.perDay ? settings.perDay : placed.size();
  for (std::size_t k = 0; k < shown; ++k)
    AppendNoteLine(out, settings, notes[placed[k].note], placed[k]);
  if (placed.size() > shown)
    out->append("<FONT SIZE=2><A HREF=\"" + DayPageName(settings.year, settings.month, day) +
                "\">+" + std::to_string(placed.size() - shown) + " more</A></FONT>\n");
}

}  // namespace

// ---- the table ---------------------------------------------------------------------------

std::string DayPageName(int year, int month, int day) {
  char name[32];
  std::snprintf(name, sizeof name, "day-%04d-%02d-%02d.htm", year, month, day);
  return name;
}

std::vector<int> OverfullDays(const GridSettings& settings, const std::vector<GridNote>& notes) {
  const std::vector<std::vector<Placed>> byDay = NotesByDay(settings, notes);
  std::vector<int> days;
  for (std::size_t day = 1; day < byDay.size(); ++day)
    if (byDay[day].size() > settings.perDay) days.push_back(static_cast<int>(day));
  return days;
}

void AppendMonthGrid(std::string* out, const GridSettings& settings,
                     const std::vector<GridNote>& notes) {
  const int year = settings.year, month = settings.month;
  const int days = DaysInMonth(year, month);
  const std::vector<std::vector<Placed>> byDay = NotesByDay(settings, notes);
  const int firstWeekday = WeekdayOfFirst(year, month);
  const int lead = settings.mondayFirst ? (firstWeekday + 6) % 7 : firstWeekday;
  const int previousDays = DaysInMonth(month == 1 ? year - 1 : year, month == 1 ? 12 : month - 1);

  int todayDay = 0;
  if (settings.now != 0) {
    std::tm now;
    BreakDownTime(settings.now, &now);
    if (now.tm_year + 1900 == year && now.tm_mon + 1 == month) todayDay = now.tm_mday;
  }

  out->append("<TABLE WIDTH=100% BORDER=2 CELLSPACING=1 CELLPADDING=2>\n<TR><TH COLSPAN=7>");
  if (!settings.previousLink.empty())
    out->append("<A HREF=\"" + EscapeHtml(settings.previousLink) + "\">&lt;&lt; " +
                kMonthNames[month == 1 ? 11 : month - 2] + "</A> ");
  out->append("<FONT SIZE=5>" + std::string(kMonthNames[month - 1]) + " " +
              std::to_string(year) + "</FONT>");
  if (!settings.nextLink.empty())
    out->append(" <A HREF=\"" + EscapeHtml(settings.nextLink) + "\">" +
                kMonthNames[month == 12 ? 0 : month] + " &gt;&gt;</A>");
  out->append("\n<TR>\n");
  for (int k = 0; k < 7; ++k)
    out->append("<TH WIDTH=14%>" + std::string(kDayNames[(k + (settings.mondayFirst ? 1 : 0)) % 7]) +
                "\n");

  const int cells = (lead + days + 6) / 7 * 7;
  for (int cell = 0; cell < cells; ++cell) {
    if (cell % 7 == 0) out->append("<TR VALIGN=TOP>\n");
    const int day = cell - lead + 1;
    if (day < 1) AppendDimmedCell(out, previousDays + day);
    else if (day > days) AppendDimmedCell(out, day - days);
    else AppendDayCell(out, settings, day, day == todayDay, byDay[day], notes);
  }
  out->append("</TABLE>\n");
}

}  // namespace quince
