// qwebgen --site DIR: the published site. Every page is asked of the service over the one
// connection the run holds, written into a fresh folder beside DIR with the site's links
// put in, the schedules' notes kept as calendar files beside them, and the folder swapped
// in when the pages are complete (tools/site_folder.h).
//
// Layout: the pages of the site; other users' private notes left out; the notes of a page
// kept for its calendar file; making one page; the site.
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "session/options.h"
#include "kex/export/calendar_export.h"
#include "pages/dispatcher.h"
#include "pages/grid_page.h"
#include "pages/html_escape.h"
#include "pages/html_writer.h"
#include "pages/schedule_table.h"
#include "pages/site_decoration.h"
#include "platform/clock.h"
#include "platform/drive_path.h"
#include "platform/exit_list.h"
#include "platform/local_time.h"
#include "platform/path_resolve.h"
#include "service/summary_list.h"
#include "timetext/calendar.h"
#include "timetext/client_context.h"
#include "timetext/format_time.h"
#include "tools/qwebgen/qwebgen_site.h"
#include "tools/qwebgen/qwebgen_site_pages.h"
#include "tools/qwebgen/site_icons.h"
#include "tools/qwebgen/site_folder.h"

namespace quince {
namespace {

namespace fs = std::filesystem;

constexpr const char kGraphicsFolder[] = "GRAPHICS";

// ---- the pages of the site ---------------------------------------------------------------

enum class PageKind { kSchedule, kGrid, kToDo, kPhoneBook };

struct SitePage {
  std::string name;   // "week.htm"
  std::string label;  // "This week": how the links name it
  std::string title;  // "Week of Dec 13 2026": what it is
  PageKind kind = PageKind::kSchedule;
  ViewRequest request;
  int previous = -1, next = -1;  // the pages of the periods before and after
  int partner = -1;              // a month's schedule and its grid
  std::string bytes;             // the page as made, before the site's links go in
};

std::string MonthKey(TimeValue t) {
  std::tm fields;
  BreakDownTime(t, &fields);
  char key[32];
  std::snprintf(key, sizeof key, "%04d-%02d", fields.tm_year + 1900, fields.tm_mon + 1);
  return key;
}

std::string MonthLabel(TimeValue t) {
  static const char* const kNames[] = {"January", "February", "March",     "April",
                                       "May",     "June",     "July",      "August",
                                       "September", "October", "November", "December"};
  std::tm fields;
  BreakDownTime(t, &fields);
  return std::string(kNames[fields.tm_mon]) + " " + std::to_string(fields.tm_year + 1900);
}

// The titles of the pages of a period: "Wednesday, Dec 16 2026", "Week of Dec 13 2026".
std::string DayTitle(TimeValue day) { return FormatTime(kUnitDay, day, kTimeWeekday | kTimeLongWeekday); }
std::string WeekTitle(TimeValue week) { return "Week of " + FormatTime(kUnitDay, week, 0); }

void Link(std::vector<SitePage>* pages, int before, int after) {
  (*pages)[before].next = after;
  (*pages)[after].previous = before;
}

std::vector<SitePage> SitePages(const ViewRequest& base, const SiteOptions& options) {
  const TimeValue now = ClockNow();
  const TimeValue today = StartOfUnit(kUnitDay, now);
  const TimeValue week = StartOfUnit(kUnitWeek, now);
  std::vector<SitePage> pages;
  auto add = [&](std::string name, std::string label, std::string title, PageKind kind,
                 ViewRequest request) {
    SitePage page;
    page.name = std::move(name);
    page.label = std::move(label);
    page.title = std::move(title);
    page.kind = kind;
    page.request = request;
    pages.push_back(std::move(page));
    return static_cast<int>(pages.size()) - 1;
  };
  const TimeValue tomorrow = StepForward(kUnitDay, today, today);
  const int day = add("today.htm", "Today", DayTitle(today), PageKind::kSchedule,
                      PeriodRequest(base, today, kViewDay));
  const int nextDay = add("tomorrow.htm", "Tomorrow", DayTitle(tomorrow), PageKind::kSchedule,
                          PeriodRequest(base, tomorrow, kViewDay));
  Link(&pages, day, nextDay);
  const TimeValue following = StepForward(kUnitWeek, week, week);
  const int thisWeek = add("week.htm", "This week", WeekTitle(week), PageKind::kSchedule,
                           PeriodRequest(base, week, kViewWeek));
  const int nextWeek = add("next-week.htm", "Next week", WeekTitle(following), PageKind::kSchedule,
                           PeriodRequest(base, following, kViewWeek));
  Link(&pages, thisWeek, nextWeek);
  TimeValue month = StartOfUnit(kUnitMonth, now);
  int lastSchedule = -1, lastGrid = -1;
  for (int k = 0; k < options.months; ++k) {
    const std::string key = MonthKey(month), label = MonthLabel(month);
    const int schedule = add("month-" + key + ".htm", label, label, PageKind::kSchedule,
                             PeriodRequest(base, month, kViewMonth));
    const int grid = add("grid-" + key + ".htm", label + " (grid)", label + " (grid)",
                         PageKind::kGrid, PeriodRequest(base, month, kViewMonth));
    pages[schedule].partner = grid;
    pages[grid].partner = schedule;
    if (lastSchedule >= 0) {
      Link(&pages, lastSchedule, schedule);
      Link(&pages, lastGrid, grid);
    }
    lastSchedule = schedule;
    lastGrid = grid;
    const TimeValue following = StepForward(kUnitMonth, month, month);
    if (following == month) break;  // the end of the calendar's window
    month = following;
  }
  ViewRequest todo = PeriodRequest(base, 0, kViewTodo);
  todo.todoFilter = base.todoFilter;  // the items the saved dialog options choose
  add("todo.htm", "To do", "To do", PageKind::kToDo, todo);
  add("phone.htm", "Phone book", "Phone book", PageKind::kPhoneBook,
      PeriodRequest(base, 0, kViewPhone));
  return pages;
}

std::string CalendarFileName(const std::string& page, const char* extension) {
  return page.substr(0, page.rfind('.')) + extension;
}

// ---- other users' private notes left out -------------------------------------------------

// The rows of the published list without the notes whose details are hidden, as the
// schedule table reads them (rows count from 1).
struct VisibleRows {
  std::uint32_t sequence = 0;
  std::size_t published = 0;
  std::vector<std::size_t> rows;
};
VisibleRows g_visible;

void RefreshVisibleRows() {
  const std::size_t count = SummaryCount();
  if (g_visible.sequence == SummarySequence() && g_visible.published == count) return;
  g_visible = VisibleRows{SummarySequence(), count, {}};
  for (std::size_t row = 1; row <= count; ++row)
    if (!(SummaryEntryFlags(row) & kEntryDetailsHidden)) g_visible.rows.push_back(row);
}

std::size_t VisibleCount() {
  RefreshVisibleRows();
  return g_visible.rows.size();
}

std::string VisibleText(std::size_t row) {
  RefreshVisibleRows();
  return row >= 1 && row <= g_visible.rows.size() ? SummaryEntryText(g_visible.rows[row - 1])
                                                  : std::string();
}

// The rows the schedule table showed, in its order, as events: their starts, and the
// comments of the notes whose details the user may read (from the records of the delivery).
std::vector<ScheduleRowEvent> RowEvents(bool leaveOutPrivate, const std::vector<NoteRecord>& records) {
  std::unordered_map<std::uint32_t, std::string> comments;
  const std::uint32_t user = CurrentContext().userId;
  for (const NoteRecord& record : records)
    if (CanSeeDetails(record, user)) comments.emplace(record.noteId, NoteCommentText(record));
  std::vector<ScheduleRowEvent> events;
  const std::size_t count = leaveOutPrivate ? VisibleCount() : SummaryCount();
  for (std::size_t row = 1; row <= count; ++row) {
    const std::size_t entry = leaveOutPrivate ? g_visible.rows[row - 1] : row;
    ScheduleRowEvent event;
    if (!(SummaryEntryFlags(entry) & kEntryDetailsHidden))
      if (auto found = comments.find(SummaryEntryNoteId(entry)); found != comments.end())
        event.description = found->second;
    const TimeValue start = SummaryEntryStart(entry);
    if (InTimeWindow(start)) {
      std::tm fields;
      BreakDownTime(start, &fields);
      char text[48];
      std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d", fields.tm_year + 1900,
                    fields.tm_mon + 1, fields.tm_mday, fields.tm_hour, fields.tm_min);
      event.start = text;
    }
    events.push_back(std::move(event));
  }
  return events;
}

// The phone book's texts that end where a field of a note was full, as the page shows them
// (the field's last line, escaped): a number there may have lost its end.
std::vector<std::string> CutFieldTexts(const std::vector<NoteRecord>& records) {
  std::vector<std::string> texts;
  const std::uint32_t user = CurrentContext().userId;
  auto add = [&texts](std::string_view field, std::size_t capacity) {
    if (field.size() + 1 < capacity) return;
    const std::size_t feed = field.rfind('\n');
    const std::string_view last = feed == std::string_view::npos ? field : field.substr(feed + 1);
    if (!last.empty()) texts.push_back(EscapeHtml(last));
  };
  for (const NoteRecord& note : records) {
    if (!CanSeeDetails(note, user)) continue;
    add(FieldText(note.who), sizeof note.who);
    add(FieldText(note.what), sizeof note.what);
    add(FieldText(note.where), sizeof note.where);
    // The address goes on in the second comment field: full when that one is.
    if (FieldText(note.commentMore).empty()) add(FieldText(note.comment), sizeof note.comment);
    else add(std::string(FieldText(note.comment)) + std::string(FieldText(note.commentMore)),
             sizeof note.comment + sizeof note.commentMore);
  }
  return texts;
}

// Which rows of the schedule table overlap another, as the summary list marked them.
std::vector<bool> RowConflicts(bool leaveOutPrivate) {
  std::vector<bool> conflicts;
  const std::size_t count = leaveOutPrivate ? VisibleCount() : SummaryCount();
  for (std::size_t row = 1; row <= count; ++row)
    conflicts.push_back(
        (SummaryEntryFlags(leaveOutPrivate ? g_visible.rows[row - 1] : row) & kEntryConflict) != 0);
  return conflicts;
}

// ---- the notes of a page kept for its calendar file --------------------------------------

void KeepRecord(const NoteRecord& note, void* context) {
  static_cast<std::vector<NoteRecord>*>(context)->push_back(note);
}

// ---- making one page ---------------------------------------------------------------------

// Makes the page into page.bytes; the notes it was made of go to records. overfull
// receives a grid's days that need their own page. A grid made right after its month's
// schedule takes that schedule's notes (reusePublished: their records). The page is made in memory: what
// reaches the disk is the page with the site's links, written once.
int MakePage(SitePage* page, const SiteOptions& options, const fs::path& file,
             std::vector<NoteRecord>* records, std::vector<int>* overfull, GridSettings* grid,
             const std::vector<NoteRecord>* reusePublished = nullptr) {
  char* buffer = nullptr;
  std::size_t size = 0;
  std::FILE* stream = open_memstream(&buffer, &size);
  if (stream == nullptr) return SayPageFailure(kPageNotWritten, file, errno);
  ObserveSummaryRecords(KeepRecord, records);
  int code = 0;
  if (page->kind == PageKind::kGrid && reusePublished != nullptr)
    code = WritePublishedMonthGridPage(stream, page->request, options.noPrivate, *reusePublished,
                                       grid, overfull);
  else if (page->kind == PageKind::kGrid)
    code = WriteMonthGridPage(stream, page->request, options.noPrivate, grid, overfull);
  else
    code = WritePage(stream, page->request);
  ObserveSummaryRecords(nullptr, nullptr);
  const int closeError = std::fclose(stream) != 0 ? errno : 0;
  if (code == 0 && closeError != 0) code = kPageNotWritten;
  if (code == 0) page->bytes.assign(buffer, size);
  std::free(buffer);
  // The schedules' rows are events, as the grid's notes are.
  if (code == 0 && page->kind == PageKind::kSchedule) {
    page->bytes = MarkScheduleEvents(page->bytes, RowEvents(options.noPrivate, *records));
    if (options.conflicts && SummaryCount() > 0)
      page->bytes = AddConflictColumn(page->bytes, RowConflicts(options.noPrivate));
  }
  return code == 0 ? 0 : SayPageFailure(code, file, closeError);
}

std::vector<SiteLink> PageLinks(const std::vector<SitePage>& pages, const SitePage& page) {
  std::vector<SiteLink> links = {{"Index", "index.htm"}};
  if (page.previous >= 0) links.push_back({"Previous: " + pages[page.previous].label, pages[page.previous].name});
  if (page.next >= 0) links.push_back({"Next: " + pages[page.next].label, pages[page.next].name});
  if (page.partner >= 0)
    links.push_back({page.kind == PageKind::kGrid ? "Schedule" : "Grid", pages[page.partner].name});
  if (page.kind == PageKind::kSchedule || page.kind == PageKind::kToDo)
    links.push_back({"Calendar file", CalendarFileName(page.name, ".ics")});
  if (page.kind == PageKind::kPhoneBook)
    links.push_back({"Address cards", CalendarFileName(page.name, ".vcf")});
  return links;
}

std::vector<SiteLink> IndexLinks(const std::vector<SitePage>& pages) {
  std::vector<SiteLink> links;
  for (const SitePage& page : pages) links.push_back({page.label, page.name});
  links.push_back({"Today as a calendar file", "today.ics"});
  return links;
}

// A page's title says what the page is, after the site's own title when there is one.
PageDecoration DecorationOf(const SiteOptions& options, const std::string& title,
                            std::vector<SiteLink> links) {
  PageDecoration decoration;
  if (options.title) decoration.title = *options.title + (title.empty() ? "" : ": " + title);
  else decoration.title = title;
  if (options.stylesheet) decoration.stylesheet = *options.stylesheet;
  decoration.links = std::move(links);
  return decoration;
}

// The icon folder of the settings. A relative one is where the pages find it: beside them,
// in the HTML directory.
std::string IconFolder() {
  const std::string icons = CurrentUserOptions().iconDir;
  const bool relative = !icons.empty() && icons[0] != '\\' && icons[0] != '/' &&
                        !(icons.size() > 1 && icons[1] == ':');
  if (!relative) return icons;
  return JoinDrivePath(CurrentUserOptions().defaultDir, icons);
}

// Puts the icons the pages show into the site, so that it stands on its own: the ones
// qwebgen carries, then those of the settings' icon folder over them where it has one (a
// user's own drawings win). 0, or exit status 1 after saying why.
int CopyIcons(const fs::path& fresh) {
  std::error_code code;
  const fs::path graphics = fresh / kGraphicsFolder;
  fs::create_directories(graphics, code);
  for (const EmbeddedFile& icon : SiteIcons()) {
    if (const int failure = WriteFileBytes(graphics / icon.name, icon.bytes); failure != 0)
      return SayPageFailure(kPageNotWritten, graphics / icon.name, failure);
  }
  fs::path icons;
  if (ResolvePath(IconFolder(), &icons) != 0 || !fs::is_directory(icons, code)) return 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(icons, code))
    if (entry.is_regular_file(code))
      fs::copy_file(entry.path(), graphics / entry.path().filename(),
                    fs::copy_options::overwrite_existing, code);
  return 0;
}

// ---- the site ----------------------------------------------------------------------------

// The fresh folder goes when the run ends before it is swapped in, by a signal too. The
// exit routine of a signal runs on a thread of its own, so the path is kept in a fixed
// buffer that is set before it is armed.
struct FreshFolder {
  char path[4096] = {};
  std::atomic<bool> armed{false};
};
FreshFolder g_fresh;

void RemoveFreshFolder(std::uint32_t /*reason*/) {
  if (!g_fresh.armed.exchange(false)) return;
  std::error_code code;
  fs::remove_all(g_fresh.path, code);
}

void ArmFreshFolder(const fs::path& fresh) {
  std::snprintf(g_fresh.path, sizeof g_fresh.path, "%s", fresh.c_str());
  g_fresh.armed = true;
  os2::DosExitList(os2::EXLST_ADD, RemoveFreshFolder);
}

// Writes one file of the site; 0, or exit status 1 after saying why.
int WriteSiteFile(const fs::path& path, std::string_view bytes) {
  const int failure = WriteFileBytes(path, bytes);
  return failure == 0 ? 0 : SayPageFailure(kPageNotWritten, path, failure);
}

int MakeSite(const ViewRequest& base, const SiteOptions& options, const fs::path& fresh) {
  if (int code = CopyIcons(fresh); code != 0) return code;
  // The pages take their icons from the site's own folder.
  SetIconDirectory(kGraphicsFolder);
  if (options.noPrivate) SetSummarySource({VisibleCount, VisibleText});
  kex::CalendarExport calendar;
  calendar.user = CurrentContext().userId;
  calendar.leaveOutPrivate = options.noPrivate;
  // No run's time in the files: a site made again from unchanged notes is the same site.
  calendar.now = 0;

  std::vector<SitePage> pages = SitePages(base, options);
  std::vector<SitePage> dayPages;  // the overfull days of the grids
  std::vector<NoteRecord> previousRecords;
  for (SitePage& page : pages) {
    std::vector<NoteRecord> records;
    std::vector<int> overfull;
    GridSettings grid = GridSettingsOf(options, page.request);
    if (page.previous >= 0) grid.previousLink = pages[page.previous].name;
    if (page.next >= 0) grid.nextLink = pages[page.next].name;
    // The month's schedule comes just before its grid, and its notes are the grid's.
    const std::size_t index = static_cast<std::size_t>(&page - pages.data());
    const bool reuse = page.kind == PageKind::kGrid && page.partner >= 0 &&
                       static_cast<std::size_t>(page.partner) + 1 == index;
    if (int code = MakePage(&page, options, fresh / page.name, &records, &overfull, &grid,
                            reuse ? &previousRecords : nullptr);
        code != 0)
      return code;
    if (page.kind == PageKind::kSchedule || page.kind == PageKind::kToDo) {
      if (int code = WriteSiteFile(fresh / CalendarFileName(page.name, ".ics"),
                                   kex::CalendarFileText(records, calendar));
          code != 0)
        return code;
    } else if (page.kind == PageKind::kPhoneBook) {
      page.bytes = LinkContacts(page.bytes, CutFieldTexts(records));
      if (int code = WriteSiteFile(fresh / CalendarFileName(page.name, ".vcf"),
                                   kex::CardFileText(records, calendar));
          code != 0)
        return code;
    }
    for (int day : overfull) {
      const TimeValue start = static_cast<TimeValue>(LocalTimeOf(
          WallClockFields(grid.year, grid.month, day), DaylightRule::kGapForwardRepeatDaylight));
      SitePage dayPage;
      dayPage.name = DayPageName(grid.year, grid.month, day);
      dayPage.title = DayTitle(start);
      dayPage.request = PeriodRequest(base, start, kViewDay);
      dayPage.partner = static_cast<int>(index);
      dayPages.push_back(std::move(dayPage));
    }
    previousRecords = std::move(records);
  }
  for (SitePage& dayPage : dayPages) {
    std::vector<NoteRecord> records;
    GridSettings unused;
    if (int code = MakePage(&dayPage, options, fresh / dayPage.name, &records, nullptr, &unused); code != 0)
      return code;
    if (int code = WriteSiteFile(fresh / CalendarFileName(dayPage.name, ".ics"),
                                 kex::CalendarFileText(records, calendar));
        code != 0)
      return code;
    const SitePage& grid = pages[dayPage.partner];
    const std::vector<SiteLink> links = {{"Index", "index.htm"},
                                         {grid.label, grid.name},
                                         {"Calendar file", CalendarFileName(dayPage.name, ".ics")}};
    if (int code = WriteSiteFile(fresh / dayPage.name,
                                 DecoratePage(dayPage.bytes, DecorationOf(options, dayPage.title, links)));
        code != 0)
      return code;
  }
  for (const SitePage& page : pages) {
    const std::string text =
        DecoratePage(page.bytes, DecorationOf(options, page.title, PageLinks(pages, page)));
    if (int code = WriteSiteFile(fresh / page.name, text); code != 0) return code;
  }
  // The index is today's schedule with the way to everything else; under the site's own
  // title it needs no other.
  const std::string indexTitle = options.title ? "" : "Calendar: " + pages.front().title;
  const std::string index =
      DecoratePage(pages.front().bytes, DecorationOf(options, indexTitle, IndexLinks(pages)));
  return WriteSiteFile(fresh / "index.htm", index);
}

}  // namespace

int RunSite(const ViewRequest& request, const SiteOptions& options) {
  fs::path site;
  if (ResolvePath(*options.site, &site) != 0) {
    std::fprintf(stderr, "qwebgen: %s: no such drive\n", options.site->c_str());
    return 1;
  }
  // The folder itself, however it was named ("site/", "./site", a link to it): the fresh
  // folder goes beside it, on its file system.
  std::error_code code;
  site = fs::absolute(site, code).lexically_normal();
  if (!site.has_filename()) site = site.parent_path();
  if (fs::is_symlink(site, code)) site = fs::canonical(site, code);
  std::string error;
  const fs::path fresh = MakeFreshSiteFolder(site, &error);
  if (fresh.empty()) {
    std::fprintf(stderr, "qwebgen: %s\n", error.c_str());
    return 1;
  }
  ArmFreshFolder(fresh);
  if (int status = MakeSite(request, options, fresh); status != 0) {
    RemoveFreshFolder(0);
    return status;
  }
  // Interrupted while the site was made: the old site stays.
  quince::EndIfSignalled();
  std::vector<std::string> changed;
  const int published = PublishSiteFolder(fresh, site, &changed, &error);
  // Published or not, the fresh folder is gone (it held the old site at the end).
  g_fresh.armed = false;
  if (published != 0) {
    std::fprintf(stderr, "qwebgen: %s\n", error.c_str());
    return 1;
  }
  if (options.changed) {
    for (const std::string& name : changed) std::printf("%s\n", name.c_str());
  } else {
    std::printf("%s\n", (site / "index.htm").c_str());
  }
  return 0;
}

}  // namespace quince
