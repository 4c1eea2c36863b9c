// The schedule table: entries split into fields, columns chosen, cells written.
#include "pages/schedule_table.h"

#include <algorithm>
#include <cstdint>

#include "pages/html_escape.h"
#include "pages/html_writer.h"
#include "pages/keywords.h"
#include "pages/legend.h"
#include "pages/param_string.h"
#include "service/summary_list.h"
#include "timetext/client_context.h"
#include "timetext/format_time.h"

namespace quince {
namespace {

struct TableState {
  SummarySource source;
};
TableState g_table;

std::size_t EntryCount() {
  return g_table.source.count != nullptr ? g_table.source.count() : SummaryCount();
}

std::string EntryText(std::size_t row) {
  return g_table.source.text != nullptr ? g_table.source.text(row) : SummaryEntryText(row);
}

enum class Status { None, Completed, AlarmSet, Deferred, Tentative, Snoozing, Cancelled };
enum class Repetition { None, First, Future };

// One entry split into its fields and markers.
struct Entry {
  std::string markers;
  std::string start;
  std::string end;
  std::string type;
  std::string description;
  Status status = Status::None;
  Repetition repetition = Repetition::None;
  bool memo = false;
  bool deferral = false;
  std::optional<std::string> priority;
};

// A start or end field cut into its time and date parts.
struct TimeAndDate {
  std::string time;
  std::optional<std::string> date;
};

std::string_view NextField(std::string_view* rest) {
  const std::size_t tab = rest->find('\t');
  std::string_view field = rest->substr(0, tab);
  *rest = tab == std::string_view::npos ? std::string_view() : rest->substr(tab + 1);
  return field;
}

void ReadMarkers(Entry* entry) {
  const std::string& f = entry->markers;
  const std::size_t bracket = f.find('[');
  entry->deferral = bracket != std::string::npos;
  std::string_view front = std::string_view(f).substr(0, bracket);
  std::size_t paren = front.find('(');
  if (paren != std::string_view::npos) {
    entry->priority = std::string(front.substr(paren));
  } else if (entry->deferral) {
    paren = f.find('(', bracket);
    if (paren != std::string::npos) entry->priority = f.substr(paren);
  }
  // Every marker is looked for in the whole field; a later one wins within its group.
  auto has = [&f](unsigned char c) { return f.find(static_cast<char>(c)) != std::string::npos; };
  if (has(251)) entry->status = Status::Completed;
  if (has(14)) entry->status = Status::AlarmSet;
  if (has('!')) entry->status = Status::Deferred;
  if (has('?')) entry->status = Status::Tentative;
  if (has('Z')) entry->status = Status::Snoozing;
  if (has('x')) entry->status = Status::Cancelled;
  if (has(254)) entry->repetition = Repetition::First;
  if (has(8)) entry->repetition = Repetition::Future;
  entry->memo = has(20);
}

Entry SplitEntry(std::string_view text) {
  Entry entry;
  std::string_view rest = text;
  entry.markers = std::string(NextField(&rest));
  entry.start = std::string(NextField(&rest));
  entry.end = std::string(NextField(&rest));
  std::string type(NextField(&rest));
  while (!type.empty() && type.back() == ' ') type.pop_back();
  if (!type.empty() && type.back() == ':') type.pop_back();
  entry.type = std::move(type);
  entry.description = std::string(rest);
  ReadMarkers(&entry);
  return entry;
}

TimeAndDate SplitField(const std::string& field) {
  TimeAndDate out;
  const std::optional<std::size_t> at = SplitTimeAndDate(field);
  if (!at) {
    out.time = field;
  } else if (*at > 0) {
    out.time = field.substr(0, *at - 1);
    out.date = field.substr(*at);
  } else {
    out.date = field;
  }
  return out;
}

bool Has(const IdList& columns, KeywordId id) {
  return IdListContains(static_cast<std::uint32_t>(id), &columns) != 0;
}

void Add(IdList* columns, KeywordId id) {
  IdListAdd(static_cast<std::uint32_t>(id), KeywordText(id).c_str(), columns);
}

bool StartsWithY(const std::optional<std::string>& value) {
  return value && !value->empty() && (value->front() == 'Y' || value->front() == 'y');
}

std::string Icon(const char* file, std::string_view alt) {
  return "<IMG SRC=\"" + EscapeHtml(IconDirectory()) + "/" + file + "\" ALT=\"" +
         std::string(alt) + "\">";
}

std::string StatusCell(Status status, bool icons) {
  struct Text {
    const char* file;
    const char* word;
  };
  static const Text kTexts[] = {{nullptr, ""},
                                {"Done.GIF", "Completed"},
                                {"Alarm.GIF", "Alarm set"},
                                {"Defer.GIF", "Deferred"},
                                {"Confirm.GIF", "Tentative"},
                                {"Snooze.GIF", "Snoozing"},
                                {"Cancel.GIF", "Cancelled"}};
  const Text& t = kTexts[static_cast<int>(status)];
  if (t.file == nullptr) return {};
  return icons ? Icon(t.file, t.word) : std::string(t.word);
}

std::string RepetitionCell(Repetition repetition, bool icons) {
  switch (repetition) {
    case Repetition::First:
      return icons ? Icon("First.GIF", "First Repetition") : "First Repetition";
    case Repetition::Future:
      return icons ? Icon("Repeat.GIF", "Future Repetition") : "Future Repetition";
    default:
      return {};
  }
}

std::string TypeCell(const std::string& label, bool icons) {
  const std::string text = EscapeHtml(label);
  if (!icons) return text;
  const char* file = "note.gif";
  if (label.find("Appt") != std::string::npos) file = "appt.gif";
  else if (label.find("Meet") != std::string::npos) file = "meet.gif";
  else if (label.find("ToDo") != std::string::npos) file = "todo.gif";
  else if (label.find("Prog") != std::string::npos) file = "Prog.gif";
  else if (label.find("Call") != std::string::npos || label.find("Phon") != std::string::npos)
    file = "call.gif";
  return Icon(file, text);
}

// The description cells: one, or two in the phone book's Address column.
void DescriptionCells(const std::string& description, bool addressColumn) {
  if (!addressColumn) {
    HtmlCell(ConvertDescription(description), CellAlign::Default);
    return;
  }
  const std::size_t firstFeed = description.find('\n');
  if (firstFeed == std::string::npos) {
    HtmlCell(EscapeHtml(description), CellAlign::Default);
    return;
  }
  const bool severalFeeds = description.find('\n', firstFeed + 1) != std::string::npos;
  const std::size_t tab = description.find('\t', firstFeed + 1);
  if (tab != std::string::npos) {
    const std::string after = description.substr(tab + 1);
    HtmlCell(ConvertDescription(std::string_view(description).substr(0, tab)), CellAlign::Default);
    HtmlCell(severalFeeds ? ConvertDescription(after) : EscapeHtml(after), CellAlign::Default);
    return;
  }
  HtmlCell(ConvertDescription(description), CellAlign::Default);
  if (severalFeeds) HtmlCell(EscapeHtml(description), CellAlign::Default);
}

}  // namespace

void SetSummarySource(SummarySource source) { g_table.source = source; }

std::optional<std::size_t> SplitTimeAndDate(std::string_view field) {
  return SplitTimePrefix(field);
}

void ChooseColumns(IdList* columns, int maximum) {
  IdListClear(columns);
  *columns = IdList(kIdListNamed);
  bool startTime = false, startDate = false, endField = false, endDateDiffers = false;
  bool typeLabel = false, status = false, repetition = false, memo = false;
  bool deferral = false, priority = false;
  const std::size_t count = EntryCount();
  std::string lastDescription;
  for (std::size_t row = 1; row <= count; ++row) {
    const Entry entry = SplitEntry(EntryText(row));
    const std::optional<std::size_t> startAt = SplitTimeAndDate(entry.start);
    const std::optional<std::size_t> endAt = SplitTimeAndDate(entry.end);
    if (!entry.start.empty() && startAt != std::optional<std::size_t>(0)) startTime = true;
    if (startAt) startDate = true;
    if (!entry.end.empty()) endField = true;
    if (startAt && endAt && entry.start.substr(*startAt) != entry.end.substr(*endAt))
      endDateDiffers = true;
    if (!entry.type.empty()) typeLabel = true;
    if (entry.status != Status::None) status = true;
    if (entry.repetition != Repetition::None) repetition = true;
    if (entry.memo) memo = true;
    if (entry.deferral) deferral = true;
    if (entry.priority) priority = true;
    if (row == count) lastDescription = entry.description;
  }
  // Only the last entry decides whether the descriptions get a column (and the phone
  // book an Address column): the lists are uniform in practice.
  if (!lastDescription.empty()) {
    Add(columns, kwDescription);
    if (lastDescription.find('\n') != std::string::npos && SummaryKind() == kKindPhoneBook)
      Add(columns, kwAddress);
  }
  const std::pair<bool, KeywordId> facts[] = {
      {startTime, kwStart},  {startDate, kwStartDate}, {status, kwStatusColumn},
      {repetition, kwRepeat}, {memo, kwMemoColumn},    {deferral, kwDefer},
      {priority, kwPriority}, {typeLabel, kwTypeColumn}, {endField, kwEnd},
      {endDateDiffers, kwEndDate},
  };
  for (const auto& [holds, id] : facts)
    if (holds && columns->count() < maximum) Add(columns, id);
}

void RemoveHiddenColumns(IdList* columns, std::string_view params) {
  ParamString copy(params);
  while (std::optional<std::string> value = ParamGet(copy, kwHIDECol)) {
    KeywordId column = 0;
    if (*value == KeywordText(kwHideType)) column = kwTypeColumn;
    else if (*value == KeywordText(kwHideStatus)) column = kwStatusColumn;
    else if (*value == KeywordText(kwHideRepeat)) column = kwRepeat;
    else if (*value == KeywordText(kwHideMemo)) column = kwMemoColumn;
    else if (*value == KeywordText(kwHideTodo)) column = kwPriority;
    if (column != 0) IdListRemove(static_cast<std::uint32_t>(column), columns);
    if (ParamRemove(&copy, kwHIDECol) != 0) break;
  }
}

void RenderSummaryTable() {
  const ParamString empty = "?";
  const ParamString& params = CurrentParams() != nullptr ? *CurrentParams() : empty;
  const bool icons = !StartsWithY(ParamGet(params, kwNoIcons));

  IdList columns(kIdListNamed);
  ChooseColumns(&columns, kMaxColumns);
  RemoveHiddenColumns(&columns, params);

  const std::size_t entries = EntryCount();
  const std::size_t rows = std::min(entries, kMaxTableRows);
  if (entries > 0) HtmlBeginTable(8, 100);

  const std::uint16_t timeFormat = CurrentContext().timeFormat;
  NoteRecord model;
  std::uint8_t kind = 0;
  SummaryModel(&model, &kind);
  const TimeUnit unit = SummaryUnit();
  std::string caption = SummaryTitle(nullptr, 0) + "<BR>\n";
  if (rows == 0) caption += "No Notes<BR>\n";
  else if (rows == 1) caption += "One Note<BR>\n";
  else caption += std::to_string(rows) + " Notes";
  const std::string from = FormatTime(unit, model.startTime, timeFormat);
  if (!from.empty()) caption += "<BR>\n" + from;
  if (kind == kKindLookup) {
    const std::string to = FormatTime(unit, model.endTime, timeFormat);
    if (!to.empty()) caption += "<BR>\n" + to;
  }
  HtmlCaptionRow(caption, columns.count(), kCaptionLeft);

  static const KeywordId kOrder[] = {kwStartDate, kwStart,    kwEndDate,    kwEnd,
                                     kwStatusColumn, kwRepeat, kwMemoColumn, kwPriority,
                                     kwTypeColumn, kwDescription, kwAddress};
  for (KeywordId id : kOrder)
    if (Has(columns, id)) HtmlHeaderCell(KeywordText(id));

  // Day views show every new date in bold and remember none; longer periods show a
  // date once for its run of entries.
  const bool boldDates = unit <= kUnitDay && kind != kKindLookup;
  std::string remembered;
  for (std::size_t row = 1; row <= rows; ++row) {
    const Entry entry = SplitEntry(EntryText(row));
    const TimeAndDate start = SplitField(entry.start);
    const TimeAndDate end = SplitField(entry.end);
    HtmlBeginRow();
    for (KeywordId id : kOrder) {
      if (!Has(columns, id)) continue;
      switch (id) {
        case kwStartDate:
          if (!start.date || *start.date == remembered) {
            HtmlCell("", CellAlign::Default);
          } else if (boldDates) {
            HtmlCell("<B>" + EscapeHtml(*start.date) + "</B>", CellAlign::Default);
          } else {
            HtmlCell(EscapeHtml(*start.date), CellAlign::Default);
            remembered = start.date->substr(0, kRememberedDateSize - 1);
          }
          break;
        case kwStart:
          HtmlCell(EscapeHtml(start.time), CellAlign::Centre);
          break;
        case kwEndDate:
          HtmlCell(EscapeHtml(end.date.value_or("")), CellAlign::Default);
          break;
        case kwEnd: {
          std::string time = EscapeHtml(end.time);
          while (!time.empty() && time.back() == ' ') time.pop_back();
          HtmlCell(time, CellAlign::Default);
          break;
        }
        case kwStatusColumn:
          HtmlCell(StatusCell(entry.status, icons), CellAlign::Centre);
          break;
        case kwRepeat:
          HtmlCell(RepetitionCell(entry.repetition, icons), CellAlign::Centre);
          break;
        case kwMemoColumn:
          HtmlCell(entry.memo ? (icons ? Icon("MEMO.GIF", "Memo Attached") : "Memo Attached")
                              : std::string(),
                   CellAlign::Centre);
          break;
        case kwPriority:
          HtmlCell(EscapeHtml(entry.priority.value_or("")), CellAlign::Centre);
          break;
        case kwTypeColumn:
          HtmlCell(TypeCell(entry.type, icons), CellAlign::Centre);
          break;
        case kwDescription:
          DescriptionCells(entry.description, Has(columns, kwAddress));
          break;
        default:
          break;
      }
    }
    HtmlEndRow();
  }
  if (entries > 0) HtmlEndTable();
  WriteFooter(columns, icons);
}

}  // namespace quince
