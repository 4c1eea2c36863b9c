// The month grid's page: the service's notes of the month read into grid notes, and the
// page around the grid.
//
// Layout: a summary line's fields as the grid shows them; the published list as grid
// notes; the page.
#include "pages/grid_page.h"

#include <string>
#include <string_view>
#include <unordered_map>

#include "pages/dispatcher.h"
#include "pages/html_writer.h"
#include "pages/keywords.h"
#include "pages/page_output.h"
#include "pages/param_string.h"
#include "pages/schedule_table.h"
#include "platform/clock.h"
#include "service/summary_list.h"
#include "timetext/calendar.h"
#include "timetext/client_context.h"
#include "timetext/format_time.h"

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

// The end of a timed note as the start is printed: the time of day in the user's format.
std::string EndTimeText(const SummaryEntry& entry) {
  if (entry.endTime <= entry.startTime || !InTimeWindow(entry.endTime)) return {};
  const TimeUnit unit = entry.timeUnit < kUnitMinute ? entry.timeUnit : kUnitMinute;
  return std::string(Trimmed(FormatTime(
      unit, entry.endTime, CurrentContext().listTimeFormat | kTimeOfDayOnly | kTimeZeroAsBlank)));
}

}  // namespace

std::string NoteCommentText(const NoteRecord& note) {
  std::string text = std::string(FieldText(note.comment)) + std::string(FieldText(note.commentMore));
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  text.erase(0, first);
  text.erase(text.find_last_not_of(" \t\r\n") + 1);
  return text;
}

std::vector<GridNote> PublishedGridNotes(bool leaveOutPrivate, const std::vector<NoteRecord>* records) {
  // The comments the user may read, by note.
  std::unordered_map<std::uint32_t, std::string> comments;
  const std::uint32_t user = CurrentContext().userId;
  if (records != nullptr)
    for (const NoteRecord& record : *records)
      if (CanSeeDetails(record, user)) comments.emplace(record.noteId, NoteCommentText(record));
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
    if (!note.timeText.empty()) note.endText = EndTimeText(entry);
    note.typeLabel = std::string(Trimmed(Field(line, 3)));
    note.text = ShortDescription(Field(line, 4));
    note.conflict = (entry.flags & kEntryConflict) != 0;
    if (!(entry.flags & kEntryDetailsHidden))
      if (auto found = comments.find(entry.noteId); found != comments.end()) note.comment = found->second;
    notes.push_back(std::move(note));
  }
  return notes;
}

namespace {

void KeepRecord(const NoteRecord& note, void* context) {
  static_cast<std::vector<NoteRecord>*>(context)->push_back(note);
}

// Asks for the month's notes (unless published says they are there, with their records)
// and writes the page.
int WriteGrid(std::FILE* file, const ViewRequest& request, bool leaveOutPrivate,
              const std::vector<NoteRecord>* published, GridSettings* grid,
              std::vector<int>* overfull) {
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
  std::vector<NoteRecord> records;
  if (published == nullptr) {
    std::uint8_t kind = kKindSchedule;
    NoteRecord model = ViewTemplate(kMaskMonth, pageStart, &kind);
    ResetSummaryModel();
    AdoptContextUser();
    ObserveSummaryRecords(KeepRecord, &records);
    sent = SetSummaryDisplayModel(model, kind);
    delivered = sent == 0 && WaitForSummary(kSummaryWait) == 0;
    ObserveSummaryRecords(nullptr, nullptr);
    published = &records;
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
      const std::vector<GridNote> notes = PublishedGridNotes(leaveOutPrivate, published);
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
  return WriteGrid(file, request, leaveOutPrivate, nullptr, grid, overfull);
}

int WritePublishedMonthGridPage(std::FILE* file, const ViewRequest& request,
                                bool leaveOutPrivate, const std::vector<NoteRecord>& records,
                                GridSettings* grid, std::vector<int>* overfull) {
  return WriteGrid(file, request, leaveOutPrivate, &records, grid, overfull);
}

}  // namespace quince
