// qwebgen: the page road without a window. It starts as the viewer does, builds one view
// request from its options and the saved dialog options, generates the page straight into
// a new file beside the output path, renames it over that path when it is complete and
// prints where it is.
//
// Unlike the viewer it keeps its scratch file ("qweb.tmp", the output between pages) in a
// private folder of its own, made only if something goes there, so that it works from any
// directory and never touches files it did not make; and it keeps no copy of its request
// ("Note.log"), which nobody could read before the folder goes.
//
// Exit status: 0 done; 1 the service cannot be reached or the page cannot be made or
// written; 2 bad usage.
//
// Divisions: options; the request; the page's place; the run.
#include <malloc.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "common/database_location.h"
#include "common/install_layout.h"
#include "common/log_file.h"
#include "common/profile_access.h"
#include "session/options.h"
#include "session/view_options.h"
#include "pages/dispatcher.h"
#include "pages/html_writer.h"
#include "pages/view_request.h"
#include "platform/clock.h"
#include "platform/drive_map.h"
#include "platform/drive_path.h"
#include "platform/exit_list.h"
#include "platform/host_error.h"
#include "platform/path_resolve.h"
#include "platform/scratch_file.h"
#include "platform/time_zone.h"
#include "service/connection.h"
#include "service/context_fetch.h"
#include "service/summary_list.h"
#include "timetext/calendar.h"
#include "timetext/client_context.h"
#include "timetext/dateparse/command_line_time.h"
#include "timetext/format_time.h"
#include "tools/qwebgen/qwebgen_site.h"
#include "tools/qwebgen/qwebgen_site_pages.h"
#include "session/dropped_inputs.h"
#include "session/output_files.h"

namespace {

using namespace quince;

constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

// ---- Options ----------------------------------------------------------------------------

void PrintHelp() {
  std::printf(
      "usage: qwebgen [OPTIONS]\n\n"
      "Generates one page of the calendar service's notes and prints the path it was saved to.\n\n"
      "  --view day|week|month|todo|phone|period|custom   the view (default: the saved one)\n"
      "  --start TEXT, --end TEXT    the period, in plain English (\"next monday\", \"dec 5\",\n"
      "                              \"dec 5 through dec 9\")\n"
      "  --todo all|completed|open   which to-do items\n"
      "  --no-icons, --legend, --no-headers, --memo\n"
      "  --hide type,status,repeat,memo,priority   columns to leave out\n"
      "  --bgcolor RRGGBB            background colour\n"
      "  --note FILE                 the page of a note file\n"
      "  --pod FILE                  the page of a saved view (pod)\n"
      "  --time TIMEVALUE            the page of a time (seconds since 1970)\n"
      "  -o PATH                     where to save the page (default: the view's default name,\n"
      "                              or the pod's name, in the HTML directory of Qweb.ini)\n"
      "  --version                   print the version\n");
  std::printf("%s", SiteOptionsHelp());
}

int Usage(const std::string& text) {
  std::fprintf(stderr, "qwebgen: %s (qwebgen --help says more)\n", text.c_str());
  return kExitUsage;
}

struct Options {
  std::optional<int> view;
  std::optional<std::string> start, end, note, pod, output;
  std::optional<std::int16_t> todo;
  std::optional<TimeValue> time;
  bool noIcons = false, legend = false, noHeaders = false, memo = false;
  std::vector<std::string> hide;
  std::optional<std::string> bgcolor;
  SiteOptions site;  // the month grid and the published site
};

int ParseView(const std::string& name, Options* o) {
  static const char* const kViews[] = {"day", "week", "month", "todo",
                                       "phone", "custom", "period"};
  // The view types are numbered in this order: 5 is the custom view, 6 the period view.
  for (int k = 0; k < static_cast<int>(std::size(kViews)); ++k)
    if (name == kViews[k]) {
      o->view = k;
      return 0;
    }
  return Usage("unknown view \"" + name + "\"");
}

int ParseHiddenColumns(const std::string& list, Options* o) {
  std::size_t at = 0;
  while (at <= list.size()) {
    const std::size_t comma = list.find(',', at);
    const std::string column =
        list.substr(at, comma == std::string::npos ? comma : comma - at);
    if (column != "type" && column != "status" && column != "repeat" && column != "memo" &&
        column != "priority")
      return Usage("unknown column \"" + column + "\"");
    o->hide.push_back(column);
    if (comma == std::string::npos) break;
    at = comma + 1;
  }
  return 0;
}

int ParseArgs(int argc, char** argv, Options* o) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    auto value = [&](std::string* out) {
      if (i + 1 >= argc) return false;
      *out = argv[++i];
      return true;
    };
    std::string v;
    int code = 0;
    if (arg == "--help" || arg == "-h") {
      PrintHelp();
      std::exit(0);
    } else if (arg == "--version") {
      std::printf("qwebgen %s\n", QUINCE_VERSION);
      std::exit(0);
    } else if (arg == "--no-icons") {
      o->noIcons = true;
    } else if (arg == "--legend") {
      o->legend = true;
    } else if (arg == "--no-headers") {
      o->noHeaders = true;
    } else if (arg == "--memo") {
      o->memo = true;
    } else if (arg == "--view") {
      if (!value(&v)) return Usage("--view needs a view");
      code = ParseView(v, o);
    } else if (arg == "--start") {
      if (!value(&v)) return Usage("--start needs a text");
      o->start = v;
    } else if (arg == "--end") {
      if (!value(&v)) return Usage("--end needs a text");
      o->end = v;
    } else if (arg == "--todo") {
      if (!value(&v)) return Usage("--todo needs all, completed or open");
      if (v == "all") o->todo = kTodoAll;
      else if (v == "completed") o->todo = kTodoCompleted;
      else if (v == "open") o->todo = kTodoOpen;
      else return Usage("--todo takes all, completed or open, not \"" + v + "\"");
    } else if (arg == "--hide") {
      if (!value(&v)) return Usage("--hide needs a list of columns");
      code = ParseHiddenColumns(v, o);
    } else if (arg == "--bgcolor") {
      if (!value(&v)) return Usage("--bgcolor needs RRGGBB");
      if (v.size() != 6 || v.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        return Usage("--bgcolor takes six hexadecimal digits, not \"" + v + "\"");
      o->bgcolor = v;
    } else if (arg == "--note") {
      if (!value(&v)) return Usage("--note needs a file");
      o->note = v;
    } else if (arg == "--pod") {
      if (!value(&v)) return Usage("--pod needs a file");
      o->pod = v;
    } else if (arg == "--time") {
      if (!value(&v)) return Usage("--time needs a time value");
      char* end = nullptr;
      const unsigned long long t = std::strtoull(v.c_str(), &end, 10);
      if (v.empty() || *end != '\0' || t > 0xFFFFFFFFull)
        return Usage("--time takes seconds since 1970, not \"" + v + "\"");
      o->time = static_cast<TimeValue>(t);
    } else if (arg == "-o") {
      if (!value(&v)) return Usage("-o needs a path");
      // A page path holds 259 characters; a longer one would be cut and the page written
      // somewhere else.
      if (v.empty() || v.size() > kRequestPathSize - 1)
        return Usage("-o takes a path of 1 to " + std::to_string(kRequestPathSize - 1) +
                     " characters");
      o->output = v;
    } else if (const int site = ParseSiteOption(argc, argv, &i, &o->site); site >= 0) {
      code = site;
    } else {
      return Usage("unknown argument \"" + std::string(arg) + "\"");
    }
    if (code != 0) return code;
  }
  if ((o->note ? 1 : 0) + (o->pod ? 1 : 0) + (o->time ? 1 : 0) > 1)
    return Usage("--note, --pod and --time exclude each other");
  return CheckSiteOptions(o->site, o->output.has_value(), o->note || o->pod || o->time, o->view);
}

// ---- The request ------------------------------------------------------------------------

// The view dialog's unit of each view type: day, week, month, to-do, phone book, custom,
// period.
constexpr TimeUnit kViewUnits[] = {6, 7, 8, 6, 0, 6, 6};
// What the dialog's OK reads of the start field, and the form it writes both texts back in.
constexpr std::size_t kStartTextLimit = 31;
constexpr std::size_t kEndTextLimit = 60;
constexpr std::uint16_t kWrittenBackFormat = 0x6015;
// The end lies after the start: it is read forward from it, as the dialog's stepping keys
// read it, whatever the user's time format says of reading towards the past.
constexpr std::uint16_t kEndForward = 0x0002;

// Why a file named on the command line cannot be read, or nothing when it can.
std::optional<std::string> UnreadableInput(const std::string& path) {
  std::filesystem::path host;
  if (ResolvePath(path, &host) != 0) return "no such drive";
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(host, error);
  if (status.type() == std::filesystem::file_type::not_found) return "No such file";
  if (status.type() == std::filesystem::file_type::directory) return "is a directory";
  if (error) return error.message();
  return std::nullopt;
}

// What the options and the saved dialog options ask for, before the service is asked
// anything: the view, its columns, the note or pod. 0 or an exit status.
int BuildRequest(const Options& options, ViewRequest* request) {
  LoadDialogOptions(request);
  request->kind = kRequestView;
  request->hasNote = 0;
  if (options.view) request->viewType = static_cast<std::uint8_t>(*options.view);
  if (options.todo) request->todoFilter = *options.todo;
  if (options.noIcons) request->showIcons = 0;
  if (options.legend) request->showLegend = 1;
  if (options.noHeaders) request->showHeaders = 0;
  if (options.memo) request->showMemo = 1;
  for (const std::string& column : options.hide) {
    if (column == "type") request->showType = 0;
    if (column == "status") request->showStatus = 0;
    if (column == "repeat") request->showRepeat = 0;
    if (column == "memo") request->showMemo = 0;
    if (column == "priority") request->showPriority = 0;
  }
  if (options.bgcolor) {
    request->hasBgColour = 1;
    for (int k = 0; k < 3; ++k)
      request->bgColour[k] =
          static_cast<std::uint8_t>(std::stoi(options.bgcolor->substr(2 * k, 2), nullptr, 16));
  }
  if (request->viewType < std::size(kViewUnits)) request->viewUnit = kViewUnits[request->viewType];
  for (const std::optional<std::string>* file : {&options.note, &options.pod}) {
    if (!*file) continue;
    if (std::optional<std::string> why = UnreadableInput(**file)) {
      std::fprintf(stderr, "qwebgen: %s: %s\n", (*file)->c_str(), why->c_str());
      return kExitFailed;
    }
  }
  if (options.note) {
    request->kind = kRequestNote;
    if (!ReadNoteFile(options.note->c_str(), &request->note)) {
      std::fprintf(stderr, "qwebgen: %s is not a note file\n", options.note->c_str());
      return kExitFailed;
    }
    request->hasNote = 1;
  }
  if (options.pod) {
    if (!IsPodFile(options.pod->c_str())) {
      std::fprintf(stderr, "qwebgen: %s is not a pod file\n", options.pod->c_str());
      return kExitFailed;
    }
    request->kind = kRequestPod;
    SetFieldText(request->podPath, *options.pod);
  }
  return 0;
}

// Reads a period text as the view dialog's OK does, against the reference and with the
// default unit and flags given (an ISO 8601 date or date and time first, as every tool reads
// its times), and writes it back into the field in the dialog's form.
// A text that does not read is refused with the parser's message (the dialog would go on
// with the parser's defaults; a script is better told). periodEnd receives the last second
// of a text that names a longer period ("dec 5 through dec 9"), else the start.
bool ReadPeriodText(std::string text, std::size_t limit, TimeValue reference, TimeUnit defaultUnit,
                    std::uint16_t flags, char (&field)[kRequestTextSize], TimeValue* time,
                    TimeUnit* unit, TimeValue* periodEnd = nullptr) {
  if (text.size() > limit) text.resize(limit);
  FieldMessage message;
  TimeValue end = 0;
  ParseCommandLineTime(&message, reference, defaultUnit, flags, text.c_str(), time, &end, unit);
  if (message.code != kFieldOk) {
    std::fprintf(stderr, "qwebgen: \"%s\": %s\n", text.c_str(), message.text);
    return false;
  }
  SetFieldText(field, FormatTime(*unit, *time, kWrittenBackFormat));
  if (periodEnd != nullptr) *periodEnd = end;
  return true;
}

// The times of the request, which the user's time format reads. 0 or an exit status.
int ReadRequestTimes(const Options& options, ViewRequest* request) {
  const std::uint16_t format = CurrentContext().timeFormat;
  TimeUnit startUnit = request->viewUnit;
  TimeValue periodEnd = 0;
  if (options.start && !ReadPeriodText(*options.start, kStartTextLimit, ClockNow(), kUnitDay,
                                       format, request->startText, &request->startTime,
                                       &startUnit, &periodEnd))
    return kExitUsage;
  if (options.end) {
    TimeUnit unit = 0;
    if (!ReadPeriodText(*options.end, kEndTextLimit, request->startTime, startUnit,
                        format | kEndForward, request->endText, &request->endTime, &unit))
      return kExitUsage;
  } else if (options.start && periodEnd > request->startTime &&
             (request->viewType == kViewCustom || request->viewType == kViewPeriod)) {
    // A start that names a whole period is that period, as if its end had been given.
    request->endTime = periodEnd;
    SetFieldText(request->endText, FormatTime(startUnit, periodEnd, kWrittenBackFormat));
  }
  if (request->endTime == request->startTime) request->endTime = 0;
  if (options.time) {
    // As a dropped time: its own unit, and a month view for the first of a month.
    request->startTime = *options.time;
    request->viewUnit = NaturalUnit(*options.time);
    request->viewType = static_cast<std::uint8_t>(ViewTypeOfUnit(request->viewUnit));
    SetFieldText(request->startText,
                 FormatTime(request->viewUnit, *options.time, CurrentContext().timeFormat));
  }
  return 0;
}

// ---- The page's place -------------------------------------------------------------------

std::string HtmlDirectory() { return FolderWithSeparator(CurrentUserOptions().defaultDir); }

// A pod's page is named after the pod: Week.pod makes Week.htm.
std::string PodPageName(const std::string& pod) {
  const std::size_t slash = pod.find_last_of("\\/");
  std::string name = slash == std::string::npos ? pod : pod.substr(slash + 1);
  if (const std::size_t dot = name.rfind('.'); dot != std::string::npos && dot > 0)
    name.resize(dot);
  return name + ".htm";
}

// Where the page goes, as an OS/2 path in the request and as a host path. Without -o the
// HTML directory must exist; it is named, with how to choose another. 0 or an exit status.
int ChoosePagePlace(const Options& options, ViewRequest* request, std::filesystem::path* host) {
  if (options.output) {
    SetFieldText(request->outputPath, *options.output);
  } else {
    const std::string dir = HtmlDirectory();
    std::filesystem::path hostDir;
    if (ResolvePath(dir, &hostDir) != 0 || !std::filesystem::is_directory(hostDir)) {
      std::fprintf(stderr,
                   "qwebgen: the HTML directory %s (%s) does not exist: make it, give the page "
                   "a path with -o PATH, or choose another directory with\n"
                   "  qprf set %s UserOptions DefaultDir DIRECTORY\n",
                   dir.c_str(), hostDir.empty() ? "no such drive" : hostDir.c_str(),
                   SettingsProfileName(kViewerProfile).c_str());
      return kExitFailed;
    }
    if (options.pod) SetFieldText(request->outputPath, dir + PodPageName(*options.pod));
    else DefaultOutputPath(request);
  }
  if (ResolvePath(request->outputPath, host) != 0) {
    std::fprintf(stderr, "qwebgen: %s: no such drive\n", request->outputPath);
    return kExitFailed;
  }
  return 0;
}

// The icon folder a page names. A relative one is found from the page's own folder, where
// the viewer's pages (in the HTML directory) have it; a page saved in another folder that
// has no such icon folder beside it names the HTML directory's, relative to itself, so that
// it shows its icons wherever it was put.
std::string IconDirectoryFor(const std::filesystem::path& page) {
  const std::string icons = CurrentUserOptions().iconDir;
  const bool relative = !icons.empty() && icons[0] != '\\' && icons[0] != '/' &&
                        !(icons.size() > 1 && icons[1] == ':');
  if (!relative) return icons;
  std::error_code error;
  const std::filesystem::path folder = std::filesystem::weakly_canonical(page, error).parent_path();
  std::filesystem::path beside, inHtml;
  if (error || ResolvePath(JoinDrivePath(Os2PathOfHost(folder), icons), &beside) != 0 ||
      std::filesystem::is_directory(beside, error) ||
      ResolvePath(HtmlDirectory() + icons, &inHtml) != 0 ||
      !std::filesystem::is_directory(inHtml, error))
    return icons;
  const std::filesystem::path target = std::filesystem::weakly_canonical(inHtml, error);
  if (error) return icons;
  return target.lexically_relative(folder).generic_string();
}

// ---- The run ------------------------------------------------------------------------------

// With QUINCE_PHASE_TIMES set, the time each phase of the run took goes to stderr at the
// end, for whoever measures where a page's time goes.
struct PhaseTimes {
  using Clock = std::chrono::steady_clock;
  bool on = false;
  Clock::time_point last = Clock::now();
  std::string report;

  void Mark(const char* phase) {
    if (!on) return;
    const Clock::time_point now = Clock::now();
    char line[96];
    std::snprintf(line, sizeof line, "  %-22s %8.3f ms\n", phase,
                  std::chrono::duration<double, std::milli>(now - last).count());
    report += line;
    last = now;
  }
  ~PhaseTimes() {
    if (on) std::fprintf(stderr, "qwebgen: phases\n%s", report.c_str());
  }
};
PhaseTimes g_phases;

// What has to go when the run ends, also by a signal: the private folder and a page file
// not yet complete. The names are kept in fixed buffers that are set before they are armed,
// so that the exit routine may run on another thread.
struct Leftovers {
  char folder[4096] = {};
  std::atomic<bool> folderArmed{false};
  char page[4096] = {};
  std::atomic<bool> pageArmed{false};
};
Leftovers g_leftovers;

void RemoveLeftovers(std::uint32_t /*reason*/) {
  RemoveScratchFiles();
  if (g_leftovers.folderArmed.exchange(false)) RemovePrivateFolder(g_leftovers.folder);
  if (g_leftovers.pageArmed.exchange(false)) unlink(g_leftovers.page);
}

struct RunEnd {
  ~RunEnd() {
    CloseServiceConnection();
    RemoveLeftovers(os2::TC_EXIT);
    CloseLogFile();
    g_phases.Mark("end");
  }
};

void SayServiceStarted(Role) {
  std::fprintf(stderr, "qwebgen: the KEX service was not running; started it on the database %s\n",
               DefaultNoteDatabase().c_str());
}

int WritePageFile(const ViewRequest& request, const std::filesystem::path& host) {
  ReplacingFile page;
  os2::ClearLastHostError();
  int code = page.Open(host);
  if (code == 0) {
    std::snprintf(g_leftovers.page, sizeof g_leftovers.page, "%s", page.Temporary().c_str());
    g_leftovers.pageArmed = true;
  }
  g_phases.Mark("page file made");
  if (code == 0) code = WritePage(page.Stream(), request);
  g_phases.Mark("notes and table");
  // Interrupted while the page was made: the old page stays.
  if (code == 0) quince::EndIfSignalled();
  if (code == 0) code = page.Commit();
  g_phases.Mark("renamed over target");
  g_leftovers.pageArmed = false;
  if (code == kPageNoDelivery) {
    SayNoDelivery();
    return kExitFailed;
  }
  if (code != 0) {
    const std::string reason = os2::LastHostErrorText();
    std::fprintf(stderr, "qwebgen: Error %d saving %s%s%s\n", code, host.c_str(),
                 reason.empty() ? "" : ": ", reason.c_str());
    return kExitFailed;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // One allocation arena for every thread: the queue and background threads allocate
  // little, and a thread's own arena costs more to set up than a short page takes to make.
  mallopt(M_ARENA_MAX, 1);
  // A run is one thread and short: a signal is acted on at the next wait for the service
  // or at the end, which spares it starting a thread only to watch for signals.
  SetSignalWatch(SignalWatch::kAtSafePoints);
  g_phases.on = std::getenv("QUINCE_PHASE_TIMES") != nullptr;
  Options options;
  if (int code = ParseArgs(argc, argv, &options); code != 0) return code;

  SetProcessTimeZone();
  g_phases.Mark("options, zone");
  // Runs from scripts and cron jobs, some at once: one log for all of them, not one file
  // per run.
  OpenLogFile(9, LogScope::kRole);
  g_phases.Mark("log");
  LoadUserOptions();
  SetIconDirectory(CurrentUserOptions().iconDir);
  OpenProfile(0, kFamilyProfile);
  ReadViewOptions(0, "Brantle Quince");
  OpenProfile(0, kViewerProfile);
  SetPageMessageHandler([](const std::string& text, const std::string&) {
    std::fprintf(stderr, "qwebgen: %s\n", text.c_str());
  });

  g_phases.Mark("profiles");
  ViewRequest request;
  if (int code = BuildRequest(options, &request); code != 0) return code;
  std::filesystem::path page;
  if (!options.site.site) {
    if (int code = ChoosePagePlace(options, &request, &page); code != 0) return code;
    if (options.site.grid && !options.output) page.replace_filename("Grid.htm");
    SetIconDirectory(IconDirectoryFor(page));
  }
  g_phases.Mark("request, page place");

  RunEnd end;
  // The scratch folder is made only if something goes to a scratch file (nothing does in a
  // run that goes well), and it goes with the run, by a signal too.
  os2::DosExitList(os2::EXLST_ADD, RemoveLeftovers);
  ScratchPolicy scratch;
  scratch.makeFolder = [] {
    const std::filesystem::path folder = MakePrivateFolder("qwebgen");
    if (!folder.empty()) {
      std::snprintf(g_leftovers.folder, sizeof g_leftovers.folder, "%s", folder.c_str());
      g_leftovers.folderArmed = true;
    }
    return folder;
  };
  scratch.onFirstWrite = true;
  scratch.requestCopies = false;
  SetScratchPolicy(std::move(scratch));
  BindScratchOutput();
  g_phases.Mark("scratch");

  SetServiceStartNotice(SayServiceStarted);
  if (OpenServiceConnection(kRoleClient) != 0) {
    std::fprintf(stderr, "qwebgen: Error communicating with KEX Service process\n");
    return kExitFailed;
  }
  g_phases.Mark("connection");
  if (FetchContext() != 0) {
    std::fprintf(stderr, "qwebgen: Error communicating with KEX Service process\n");
    return kExitFailed;
  }
  g_phases.Mark("context");
  // One page needs no background thread: the wait for its notes reads the request queue,
  // and handles whatever else the service sends meanwhile as the thread would.
  ServeRequestsWhileWaiting(true);
  if (options.site.site) return RunSite(request, options.site);
  if (int code = ReadRequestTimes(options, &request); code != 0) return code;
  if (int code = options.site.grid ? WriteGridPageFile(request, options.site, page)
                                   : WritePageFile(request, page);
      code != 0)
    return code;
  if (options.site.grid) g_phases.Mark("grid page");
  std::printf("%s\n", page.c_str());
  return 0;
}
