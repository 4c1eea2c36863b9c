// The month grid's page: the service's notes of the month read into grid notes, and the
// page around the grid.
//
// Layout: a summary line's fields as the grid shows them; the published list as grid
// notes; the page.
#include "pages/grid_page.h"

#include <string>
#include <string_view>

#include "pages/dispatcher.h"
#include "pages/html_writer.h"
#include "pages/keywords.h"
#include "pages/page_output.h"
#include "pages/param_string.h"
#include "pages/schedule_table.h"
#include "platform/clock.h"
#include "service/summary_list.h"
#include "timetext/calendar.h"

namespace quince {
namespace {

// The fields of a display line in its tab-separated form: markers, start, end, type
// label, description.
std::string_view Field(std::string_view line, int index) {
  for (int k = 0; k < index; ++k) {
    const std::size_t tab = line.find('\t');
    if (tab == std::string_view::npos) return {};
    line.remove_prefix(tab + 1);
  }
  if (index < 4) line = line.substr(0, line.find('\t'));
  return line;
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == ':')) text.remove_suffix(1);
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  return text;
}

// The time part of a start field: "10:00 AM" of "10:00 AM Wed 12/16"; empty when the
// field holds a date only, or says that the note began before the period.
std::string TimePart(std::string_view start) {
  if (start.find("->") != std::string_view::npos || start.find("--") != std::string_view::npos)
    return {};
  const std::optional<std::size_t> date = SplitTimeAndDate(start);
  if (!date) return std::string(Trimmed(start));
  if (*date == 0) return {};
  return std::string(Trimmed(start.substr(0, *date)));
}

// A description on one line: the parts that the schedules put on lines of their own (who,
// where, what), which the line separates by a line feed or a run of blanks, joined by " - ".
std::string ShortDescription(std::string_view text) {
  std::string out, part;
  auto flush = [&] {
    const std::string_view trimmed = Trimmed(part);
    if (!trimmed.empty()) out += (out.empty() ? "" : " - ") + std::string(trimmed);
    part.clear();
  };
  for (std::size_t at = 0; at < text.size(); ++at) {
    const bool blankRun = text[at] == ' ' && at + 1 < text.size() && text[at + 1] == ' ';
    if (text[at] == '\n' || blankRun) {
      flush();
      while (at + 1 < text.size() && text[at + 1] == ' ') ++at;
      continue;
    }
    part.push_back(text[at]);
  }
  flush();
  return out;
}

const char* MonthName(int month) {
  static const char* const kNames[] = {"January", "February", "March",     "April",
                                       "May",     "June",     "July",      "August",
                                       "September", "October", "November", "December"};
  return kNames[month - 1];
}

}  // namespace

std::vector<GridNote> PublishedGridNotes(bool leaveOutPrivate) {
  std::vector<GridNote> notes;
  const std::size_t count = SummaryCount();
  notes.reserve(count);
  SummaryEntry entry;
  for (std::size_t row = 1; row <= count; ++row) {
    if (!SummaryEntryAt(row, &entry)) continue;
    if (leaveOutPrivate && (entry.flags & kEntryDetailsHidden)) continue;
    const std::string_view line(entry.line);
    GridNote note;
    note.start = entry.startTime;
    note.end = entry.endTime;
    note.type = entry.noteType;
    note.timeText = TimePart(Field(line, 1));
    note.typeLabel = std::string(Trimmed(Field(line, 3)));
    note.text = ShortDescription(Field(line, 4));
    note.conflict = (entry.flags & kEntryConflict) != 0;
    notes.push_back(std::move(note));
  }
  return notes;
}

namespace {

// Asks for the month's notes (unless published says they are there) and writes the page.
int WriteGrid(std::FILE* file, const ViewRequest& request, bool leaveOutPrivate, bool published,
              GridSettings* grid, std::vector<int>* overfull) {
  ViewRequest month = request;
  month.kind = kRequestView;
  month.viewType = kViewMonth;
  ParamString params = RequestParams(month, nullptr);
  SetCurrentParams(&params);
  const TimeValue pageStart = request.startTime != 0 ? request.startTime : ClockNow();
  std::tm fields;
  BreakDownTime(pageStart, &fields);
  grid->year = fields.tm_year + 1900;
  grid->month = fields.tm_mon + 1;
  if (grid->now == 0) grid->now = ClockNow();

  int sent = 0;
  bool delivered = true;
  if (!published) {
    std::uint8_t kind = kKindSchedule;
    NoteRecord model = ViewTemplate(kMaskMonth, pageStart, &kind);
    ResetSummaryModel();
    AdoptContextUser();
    sent = SetSummaryDisplayModel(model, kind);
    delivered = sent == 0 && WaitForSummary(kSummaryWait) == 0;
  }

  FilePageOutput output(file);
  {
    ScopedPageOutput bound(&output);
    const bool suppressed = HeadersSuppressed(params);
    if (!suppressed)
      HtmlStandardHead(params, std::string(MonthName(grid->month)) + " " +
                                   std::to_string(grid->year));
    if (sent != 0) HtmlErrorBlock("SetSummaryDisplayModel()", sent);
    if (delivered) {
      const std::vector<GridNote> notes = PublishedGridNotes(leaveOutPrivate);
      std::string body;
      AppendMonthGrid(&body, *grid, notes);
      output.Write(body);
      if (overfull != nullptr) *overfull = OverfullDays(*grid, notes);
    }
    HtmlText("<P>");
    HtmlText("<HR>");
    HtmlText("This calendar generated by <B>");
    HtmlText(KeywordText(kwProductLine));
    HtmlText("</B>");
    if (!suppressed) HtmlEndPage();
  }
  SetCurrentParams(nullptr);
  if (!delivered) return kPageNoDelivery;
  return output.Failed() ? kPageNotWritten : 0;
}

}  // namespace

int WriteMonthGridPage(std::FILE* file, const ViewRequest& request, bool leaveOutPrivate,
                       GridSettings* grid, std::vector<int>* overfull) {
  return WriteGrid(file, request, leaveOutPrivate, false, grid, overfull);
}

int WritePublishedMonthGridPage(std::FILE* file, const ViewRequest& request,
                                bool leaveOutPrivate, GridSettings* grid,
                                std::vector<int>* overfull) {
  return WriteGrid(file, request, leaveOutPrivate, true, grid, overfull);
}

}  // namespace quince
