// The schedule table: entries split into fields, columns chosen, cells written.
//
// Layout: the rows' source; an entry split into fields; the fixed cells (icons and words);
// one writer per column kind; choosing and hiding columns; the caption, the header row and
// the table.
#include "pages/schedule_table.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "pages/html_escape.h"
#include "pages/html_writer.h"
#include "pages/keywords.h"
#include "pages/legend.h"
#include "pages/page_output.h"
#include "pages/param_string.h"
#include "service/summary_list.h"
#include "timetext/client_context.h"
#include "timetext/format_time.h"

namespace quince {
namespace {

// Turns tab-separated entry texts into an HTML table with a caption, a header row and a footer.
// The rows come from the functions in a TableRows source or, where these are null, from the
// summary list. RenderSummaryTable goes through the entries twice: ChooseColumns first finds out
// which columns have something to show, then, once the hidden ones are gone, WriteRows splits each
// entry again and writes its cells. The header and the cells both follow kColumnOrder, which keeps
// them in line. The state kept between calls is the row source, which PublishedTableRows copies
// into the rows it returns.
struct TableState {
  SummarySource source;  // a test's rows in place of the summary list's
};
TableState g_table;

std::size_t EntryCount(const TableRows& rows) {
  // The count and the text functions are tested separately, so a source should set both; with only
  // one, the count and the texts would come from different lists.
  return rows.source.count != nullptr ? rows.source.count() : SummaryCount();
}

void EntryText(const TableRows& rows, std::size_t row, std::string* text) {
  if (rows.source.text != nullptr) *text = rows.source.text(row);
  else SummaryEntryTextInto(row, text);
}

enum class Status { None, Completed, AlarmSet, Deferred, Tentative, Snoozing, Cancelled };
enum class Repetition { None, First, Future };

// One entry split into its fields and markers; the fields look into the entry's text.
struct Entry {
  std::string_view markers;
  std::string_view start;
  std::string_view end;
  std::string_view type;
  std::string_view description;
  Status status = Status::None;
  Repetition repetition = Repetition::None;
  bool memo = false;
  bool deferral = false;
  std::optional<std::string_view> priority;
};

// A start or end field cut into its time and date parts.
struct TimeAndDate {
  std::string_view time;
  std::optional<std::string_view> date;
};

std::string_view NextField(std::string_view* rest) {
  // Without a tab, find gives npos: the field takes all that is left and the rest becomes empty,
  // so further calls return empty fields. A short entry therefore needs no special case.
  const std::size_t tab = rest->find('\t');
  std::string_view field = rest->substr(0, tab);
  *rest = tab == std::string_view::npos ? std::string_view() : rest->substr(tab + 1);
  return field;
}

void ReadMarkers(Entry* entry) {
  const std::string_view f = entry->markers;
  // With no bracket this is npos, and the front part below is then the whole field.
  const std::size_t bracket = f.find('[');
  entry->deferral = bracket != std::string_view::npos;
  const std::string_view front = f.substr(0, bracket);
  std::size_t paren = front.find('(');
  if (paren != std::string_view::npos) {
    // A parenthesis before the bracket wins, and the text runs up to the bracket: "x(2)[!]" gives
    // the priority "(2)". One inside the brackets is used only when the front has none.
    entry->priority = front.substr(paren);
  } else if (entry->deferral) {
    paren = f.find('(', bracket);
    if (paren != std::string_view::npos) entry->priority = f.substr(paren);
  }
  // Every marker counts wherever it stands in the field; within a group the one checked
  // last wins, whatever the order of the characters.
  enum : unsigned {
    kDone = 1u << 0,
    kAlarm = 1u << 1,
    kDefer = 1u << 2,
    kTentative = 1u << 3,
    kSnooze = 1u << 4,
    kCancel = 1u << 5,
    kFirst = 1u << 6,
    kFuture = 1u << 7,
    kMemo = 1u << 8,
  };
  unsigned seen = 0;
  for (char c : f) {
    // Where char is signed, byte 251 would arrive as -5 and match no case; the cast keeps the
    // codes from 0 to 255.
    switch (static_cast<unsigned char>(c)) {
      case 251:
        seen |= kDone;
        break;
      case 14:
        seen |= kAlarm;
        break;
      case '!':
        seen |= kDefer;
        break;
      case '?':
        seen |= kTentative;
        break;
      case 'Z':
        seen |= kSnooze;
        break;
      case 'x':
        seen |= kCancel;
        break;
      case 254:
        seen |= kFirst;
        break;
      case 8:
        seen |= kFuture;
        break;
      case 20:
        seen |= kMemo;
        break;
      default:
        break;
    }
  }
  // The order of this table is the precedence, because each match overwrites the one before. A
  // field with both "!" and "x" ends as Cancelled, not Deferred.
  static constexpr std::pair<unsigned, Status> kStatusMarkers[] = {
      {kDone, Status::Completed},      {kAlarm, Status::AlarmSet},
      {kDefer, Status::Deferred},      {kTentative, Status::Tentative},
      {kSnooze, Status::Snoozing},     {kCancel, Status::Cancelled}};
  for (const auto& [marker, status] : kStatusMarkers)
    if (seen & marker) entry->status = status;
  if (seen & kFirst) entry->repetition = Repetition::First;
  // Tested after the first-repetition marker, so an entry that carries both counts as a future
  // one.
  if (seen & kFuture) entry->repetition = Repetition::Future;
  entry->memo = (seen & kMemo) != 0;
}

Entry SplitEntry(std::string_view text) {
  Entry entry;
  std::string_view rest = text;
  entry.markers = NextField(&rest);
  entry.start = NextField(&rest);
  entry.end = NextField(&rest);
  std::string_view type = NextField(&rest);
  while (!type.empty() && type.back() == ' ') type.remove_suffix(1);
  // Trailing spaces go first so that the colon is the last character: "Appt:  " becomes "Appt".
  // Only one colon is taken off.
  if (!type.empty() && type.back() == ':') type.remove_suffix(1);
  entry.type = type;
  // All that is left, not one more field: tabs inside the description survive, and
  // DescriptionCells splits an address at one of them.
  entry.description = rest;
  ReadMarkers(&entry);
  return entry;
}

TimeAndDate SplitField(std::string_view field) {
  TimeAndDate out;
  // The offset is where the date begins. None means that the field is all time, and 0 that it is
  // all date.
  const std::optional<std::size_t> at = SplitTimeAndDate(field);
  if (!at) {
    out.time = field;
  } else if (*at > 0) {
    // The character just before the date separates the two and belongs to neither: "9:00 5/3" with
    // offset 5 gives "9:00" and "5/3".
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
  // A missing or empty value counts as no, and only the first letter matters, so "Yes" and "y" are
  // equal.
  return value && !value->empty() && (value->front() == 'Y' || value->front() == 'y');
}

// The fixed cells of a table: the status, repetition and memo cells, as icons or words,
// made once per table; and the beginning of every icon's tag.
struct FixedCells {
  bool icons = false;
  std::string iconStart;  // <IMG SRC="directory/
  // Indexed by the value of Status. Slot 0, for None, stays empty and gives an empty cell; a new
  // status needs a larger array and its own text in MakeFixedCells.
  std::string status[7];
  std::string first;
  std::string future;
  std::string memo;
};

// An icon's tag; the ALT text is escaped (a type label comes from the notes).
void AppendIcon(const FixedCells& cells, std::string* out, const char* file,
                std::string_view alt) {
  // The stored beginning leaves the SRC quote open, and the file name completes it. The name is
  // not escaped, so it must be a plain literal, as in the calls here.
  out->append(cells.iconStart);
  out->append(file);
  out->append("\" ALT=\"");
  AppendEscapedHtml(out, alt);
  out->append("\">");
}

std::string IconOrWord(const FixedCells& cells, const char* file, const char* word) {
  // The word goes out as it stands, without escaping, which suits the fixed words passed in by
  // MakeFixedCells.
  if (!cells.icons) return word;
  std::string out;
  AppendIcon(cells, &out, file, word);
  return out;
}

FixedCells MakeFixedCells(bool icons) {
  FixedCells cells;
  // The icon flag and the tag's beginning must be set before the calls below, because IconOrWord
  // reads both from cells.
  cells.icons = icons;
  cells.iconStart = "<IMG SRC=\"" + EscapeHtml(IconDirectory()) + "/";
  struct Text {
    const char* file;
    const char* word;
  };
  // In the order of Status without None: entry 0 goes to slot 1, Completed, and entry 5 to slot 6,
  // Cancelled.
  static const Text kStatusTexts[] = {{"Done.GIF", "Completed"},  {"Alarm.GIF", "Alarm set"},
                                      {"Defer.GIF", "Deferred"},  {"Confirm.GIF", "Tentative"},
                                      {"Snooze.GIF", "Snoozing"}, {"Cancel.GIF", "Cancelled"}};
  for (int i = 0; i < 6; ++i)
    cells.status[i + 1] = IconOrWord(cells, kStatusTexts[i].file, kStatusTexts[i].word);
  cells.first = IconOrWord(cells, "First.GIF", "First Repetition");
  cells.future = IconOrWord(cells, "Repeat.GIF", "Future Repetition");
  cells.memo = IconOrWord(cells, "MEMO.GIF", "Memo Attached");
  return cells;
}

void AppendTypeCell(const FixedCells& cells, std::string* out, std::string_view label) {
  if (!cells.icons) {
    AppendEscapedHtml(out, label);
    return;
  }
  const char* file = "note.gif";
  if (label.find("Appt") != std::string_view::npos) file = "appt.gif";
  else if (label.find("Meet") != std::string_view::npos) file = "meet.gif";
  else if (label.find("ToDo") != std::string_view::npos) file = "todo.gif";
  else if (label.find("Prog") != std::string_view::npos) file = "Prog.gif";
  else if (label.find("Call") != std::string_view::npos ||
           label.find("Phon") != std::string_view::npos)
    file = "call.gif";
  AppendIcon(cells, out, file, label);
}

// The description cells: one, or two in the phone book's Address column.
void DescriptionCells(std::string_view description, bool addressColumn, std::string* cell,
                      std::string* row) {
  // Clears the scratch text on each call, since one description may produce two cells.
  auto emit = [cell, row](std::string_view text, bool converted) {
    cell->clear();
    if (converted) AppendDescription(cell, text);
    else AppendEscapedHtml(cell, text);
    AppendHtmlCell(row, *cell, CellAlign::Default);
  };
  if (!addressColumn) {
    emit(description, true);
    return;
  }
  const std::size_t firstFeed = description.find('\n');
  if (firstFeed == std::string_view::npos) {
    emit(description, false);
    return;
  }
  const bool severalFeeds = description.find('\n', firstFeed + 1) != std::string_view::npos;
  // Looked for only after the first line feed, so a tab in the first line does not split the
  // address.
  const std::size_t tab = description.find('\t', firstFeed + 1);
  if (tab != std::string_view::npos) {
    emit(description.substr(0, tab), true);
    // The second part is converted like a description only when the whole text has at least two
    // line feeds. For "A\nB\tC" there is one, so "C" is merely escaped.
    emit(description.substr(tab + 1), severalFeeds);
    return;
  }
  emit(description, true);
  if (severalFeeds) emit(description, false);
}

// ---- One writer per column kind -------------------------------------------------------

// What the cells of one row are made from, and where they go.
struct RowCells {
  // The references and pointers lead to variables of WriteRows, so a RowCells must not be kept
  // beyond its row.
  const Entry& entry;
  const TimeAndDate& start;
  const TimeAndDate& end;
  const FixedCells& fixed;
  bool boldDates;       // day views: every new date in bold, none remembered
  bool addressColumn;   // the phone book's second description column
  std::string* remembered;  // the date shown last, for longer periods
  // Writers append to it and count on finding it empty; WriteRows clears it before each call.
  std::string* cell;    // scratch for one cell's text
  std::string* row;     // the row's text
};

void StartDateCell(const RowCells& r) {
  const std::optional<std::string_view>& date = r.start.date;
  // A repeated or absent date still writes an empty cell, or the cells after it would move one
  // column to the left. In longer periods the dates A, A, B appear as A, blank, B.
  if (!date || *date == *r.remembered) {
    AppendHtmlCell(r.row, "", CellAlign::Default);
  } else if (r.boldDates) {
    r.cell->append("<B>");
    AppendEscapedHtml(r.cell, *date);
    r.cell->append("</B>");
    AppendHtmlCell(r.row, *r.cell, CellAlign::Default);
  } else {
    AppendEscapedHtml(r.cell, *date);
    AppendHtmlCell(r.row, *r.cell, CellAlign::Default);
    *r.remembered = date->substr(0, kRememberedDateSize - 1);
  }
}

void StartCell(const RowCells& r) {
  AppendEscapedHtml(r.cell, r.start.time);
  AppendHtmlCell(r.row, *r.cell, CellAlign::Centre);
}

void EndDateCell(const RowCells& r) {
  AppendEscapedHtml(r.cell, r.end.date.value_or(""));
  AppendHtmlCell(r.row, *r.cell, CellAlign::Default);
}

void EndCell(const RowCells& r) {
  std::string_view time = r.end.time;
  while (!time.empty() && time.back() == ' ') time.remove_suffix(1);
  AppendEscapedHtml(r.cell, time);
  AppendHtmlCell(r.row, *r.cell, CellAlign::Default);
}

void StatusCell(const RowCells& r) {
  AppendHtmlCell(r.row, r.fixed.status[static_cast<int>(r.entry.status)], CellAlign::Centre);
}

void RepeatCell(const RowCells& r) {
  const Repetition repetition = r.entry.repetition;
  // The conditional yields a string_view, so the stored text is looked at in the fixed cells and
  // not copied for each row.
  AppendHtmlCell(r.row,
                 repetition == Repetition::First    ? r.fixed.first
                 : repetition == Repetition::Future ? r.fixed.future
                                                    : std::string_view(),
                 CellAlign::Centre);
}

void MemoCell(const RowCells& r) {
  AppendHtmlCell(r.row, r.entry.memo ? r.fixed.memo : std::string_view(), CellAlign::Centre);
}

void PriorityCell(const RowCells& r) {
  AppendEscapedHtml(r.cell, r.entry.priority.value_or(""));
  AppendHtmlCell(r.row, *r.cell, CellAlign::Centre);
}

void TypeCell(const RowCells& r) {
  AppendTypeCell(r.fixed, r.cell, r.entry.type);
  AppendHtmlCell(r.row, *r.cell, CellAlign::Centre);
}

void DescriptionCell(const RowCells& r) {
  DescriptionCells(r.entry.description, r.addressColumn, r.cell, r.row);
}

// The columns in the order a table shows them, each with the writer of its cells. The
// Address column has none: the description's writer fills it.
struct ColumnKind {
  KeywordId id;
  void (*write)(const RowCells&);
};
// Moving an entry moves its header and its cells together. The address has to stay directly after
// the description, because the second cell written by DescriptionCells falls under it.
constexpr ColumnKind kColumnOrder[] = {
    {kwStartDate, StartDateCell}, {kwStart, StartCell},       {kwEndDate, EndDateCell},
    {kwEnd, EndCell},             {kwStatusColumn, StatusCell}, {kwRepeat, RepeatCell},
    {kwMemoColumn, MemoCell},     {kwPriority, PriorityCell}, {kwTypeColumn, TypeCell},
    {kwDescription, DescriptionCell}, {kwAddress, nullptr},
};
constexpr std::size_t kColumnKinds = std::size(kColumnOrder);

// ---- The caption and the rows --------------------------------------------------------

// "Daily Schedule", the number of notes, the period's start (and a lookup's end).
std::string CaptionText(const TableRows& rows, std::size_t shown) {
  const std::uint16_t timeFormat = CurrentContext().timeFormat;
  std::string caption = rows.title + "<BR>\n";
  // The number is that of the rows written, so a list cut at kMaxTableRows is announced with the
  // cut number.
  if (shown == 0) caption += "No Notes<BR>\n";
  else if (shown == 1) caption += "One Note<BR>\n";
  else caption += std::to_string(shown) + " Notes";
  const std::string from = FormatTime(rows.unit, rows.model.startTime, timeFormat);
  if (!from.empty()) caption += "<BR>\n" + from;
  // Only a lookup names both ends of its period; other kinds show the start alone.
  if (rows.kind == kKindLookup) {
    const std::string to = FormatTime(rows.unit, rows.model.endTime, timeFormat);
    if (!to.empty()) caption += "<BR>\n" + to;
  }
  return caption;
}

// Writes the rows of the table, each whole (a row's text goes to the page at once).
void WriteRows(const TableRows& rows, std::size_t count, const bool (&shown)[kColumnKinds],
               const FixedCells& fixed, bool addressColumn) {
  // Day views show every new date in bold and remember none; longer periods show a
  // date once for its run of entries.
  const bool boldDates = rows.unit <= kUnitDay && rows.kind != kKindLookup;
  // Declared outside the loop because the remembered date must last from row to row, while the
  // other strings can reuse their memory.
  std::string remembered, text, cell, rowText;
  // Rows are numbered from 1, both for a source's text function and for the summary list.
  for (std::size_t row = 1; row <= count; ++row) {
    EntryText(rows, row, &text);
    // The fields of entry, and start and end below, look into text, so they hold only until the
    // next row is read into it.
    const Entry entry = SplitEntry(text);
    const TimeAndDate start = SplitField(entry.start);
    const TimeAndDate end = SplitField(entry.end);
    rowText.clear();
    AppendHtmlBeginRow(&rowText);
    const RowCells cells{entry, start,      end,   fixed,   boldDates,
                         addressColumn, &remembered, &cell, &rowText};
    for (std::size_t i = 0; i < kColumnKinds; ++i) {
      // The address column has a header but no writer, so it is passed over here.
      if (!shown[i] || kColumnOrder[i].write == nullptr) continue;
      cell.clear();
      kColumnOrder[i].write(cells);
    }
    AppendHtmlEndRow(&rowText);
    // The row goes to whatever output is bound, which RenderSummaryTable sets before it calls
    // this.
    HtmlText(rowText);
  }
}

}  // namespace

// Affects rows published afterwards, as a TableRows already made keeps its own copy. A source with
// null functions brings the summary list back.
void SetSummarySource(SummarySource source) { g_table.source = source; }

TableRows PublishedTableRows() {
  TableRows rows;
  rows.source = g_table.source;
  // The model, kind, unit and title are taken now, but the entry texts are fetched while the table
  // is written, so the list should not change in between.
  SummaryModel(&rows.model, &rows.kind);
  rows.unit = SummaryUnit();
  rows.title = SummaryTitle(nullptr, 0);
  return rows;
}

std::optional<std::size_t> SplitTimeAndDate(std::string_view field) {
  // ChooseColumns and SplitField both split through this function, so a column is chosen by the
  // same rule that later fills it.
  return SplitTimePrefix(field);
}

void ChooseColumns(const TableRows& rows, IdList* columns, int maximum) {
  IdListClear(columns);
  *columns = IdList(kIdListNamed);
  bool startTime = false, startDate = false, endField = false, endDateDiffers = false;
  bool typeLabel = false, status = false, repetition = false, memo = false;
  bool deferral = false, priority = false;
  const std::size_t count = EntryCount(rows);
  std::string text;
  std::string lastDescription;
  for (std::size_t row = 1; row <= count; ++row) {
    EntryText(rows, row, &text);
    const Entry entry = SplitEntry(text);
    const std::optional<std::size_t> startAt = SplitTimeAndDate(entry.start);
    const std::optional<std::size_t> endAt = SplitTimeAndDate(entry.end);
    // A date at offset 0 means that there is no time in the field. A field without a date has no
    // offset, which also differs from 0, so a time alone counts.
    if (!entry.start.empty() && startAt != std::optional<std::size_t>(0)) startTime = true;
    if (startAt) startDate = true;
    if (!entry.end.empty()) endField = true;
    // Both fields must carry a date, and a single entry whose dates differ is enough to bring in
    // the end date column.
    if (startAt && endAt && entry.start.substr(*startAt) != entry.end.substr(*endAt))
      endDateDiffers = true;
    if (!entry.type.empty()) typeLabel = true;
    if (entry.status != Status::None) status = true;
    if (entry.repetition != Repetition::None) repetition = true;
    if (entry.memo) memo = true;
    if (entry.deferral) deferral = true;
    if (entry.priority) priority = true;
    if (row == count) lastDescription = std::string(entry.description);
  }
  // Only the last entry decides whether the descriptions get a column (and the phone
  // book an Address column): the lists are uniform in practice.
  if (!lastDescription.empty()) {
    Add(columns, kwDescription);
    if (lastDescription.find('\n') != std::string::npos && rows.kind == kKindPhoneBook)
      Add(columns, kwAddress);
  }
  // When space runs short, the order of this list decides: earlier facts take the places that are
  // left. With a maximum of 3 and the description already in, the first two facts that hold are
  // added. It does not set the order in which the table shows its columns.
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
  // Each pair is removed from this copy once it is handled, so that ParamGet reaches the next one
  // while the caller's string stays whole.
  ParamString copy(params);
  while (std::optional<std::string> value = ParamGet(copy, kwHIDECol)) {
    // Stays 0 for a value that names none of the five columns that can be hidden; such a pair is
    // skipped and the loop goes on.
    KeywordId column = 0;
    if (*value == KeywordText(kwHideType)) column = kwTypeColumn;
    else if (*value == KeywordText(kwHideStatus)) column = kwStatusColumn;
    else if (*value == KeywordText(kwHideRepeat)) column = kwRepeat;
    else if (*value == KeywordText(kwHideMemo)) column = kwMemoColumn;
    else if (*value == KeywordText(kwHideTodo)) column = kwPriority;
    if (column != 0) IdListRemove(static_cast<std::uint32_t>(column), columns);
    // If the pair could not be removed, ParamGet would return it again and the loop would not end.
    if (ParamRemove(&copy, kwHIDECol) != 0) break;
  }
}

void RenderSummaryTable(std::string_view params, const TableRows& rows, PageOutput* output) {
  // Bound until the function returns, so the caption, header, rows and footer all reach the
  // output, and the previous one is restored afterwards.
  ScopedPageOutput bound(output);
  const bool icons = !StartsWithY(ParamGet(params, kwNoIcons));

  IdList columns(kIdListNamed);
  ChooseColumns(rows, &columns, kMaxColumns);
  RemoveHiddenColumns(&columns, params);

  const std::size_t entries = EntryCount(rows);
  // Limits the rows written, not the choice of columns, which has looked at every entry.
  const std::size_t count = std::min(entries, kMaxTableRows);
  // With no entries the table tags are left out here and at the end, but the caption is still
  // written and says that there are no notes.
  if (entries > 0) HtmlBeginTable(8, 100);
  HtmlCaptionRow(CaptionText(rows, count), columns.count(), kCaptionLeft);
  bool shown[kColumnKinds] = {};
  for (std::size_t i = 0; i < kColumnKinds; ++i) {
    // Worked out once, after hiding, and used for both the header and the rows, so the two agree
    // on which columns exist.
    shown[i] = Has(columns, kColumnOrder[i].id);
    if (shown[i]) HtmlHeaderCell(KeywordText(kColumnOrder[i].id));
  }
  WriteRows(rows, count, shown, MakeFixedCells(icons), Has(columns, kwAddress));
  if (entries > 0) HtmlEndTable();
  WriteFooter(columns, icons);
}

}  // namespace quince
