// qwebgen: the page road without a window. It starts as the viewer does, builds one view
// request from its options and the saved dialog options, generates the page into a
// temporary page, saves it to the output path and prints that path.
//
// Exit status: 0 done; 1 the service cannot be reached or the page cannot be made or
// written; 2 bad usage.
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "common/log_file.h"
#include "common/profile_access.h"
#include "dialogs/options.h"
#include "dialogs/view_options.h"
#include "pages/dispatcher.h"
#include "pages/html_writer.h"
#include "pages/view_request.h"
#include "platform/clock.h"
#include "platform/file_ops.h"
#include "platform/time_zone.h"
#include "service/background.h"
#include "service/connection.h"
#include "service/context_fetch.h"
#include "timetext/calendar.h"
#include "timetext/client_context.h"
#include "timetext/command_line_time.h"
#include "timetext/format_time.h"
#include "viewer/dropped_inputs.h"
#include "viewer/output_files.h"

namespace {

using namespace quince;

constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

void PrintHelp() {
  std::printf(
      "usage: qwebgen [OPTIONS]\n\n"
      "Generates one page of the calendar service's notes and prints the path it was saved to.\n\n"
      "  --view day|week|month|todo|phone|period|custom   the view (default: the saved one)\n"
      "  --start TEXT, --end TEXT    the period, in plain English (\"next monday\", \"dec 5\")\n"
      "  --todo all|completed|open   which to-do items\n"
      "  --no-icons, --legend, --no-headers, --memo\n"
      "  --hide type,status,repeat,memo,priority   columns to leave out\n"
      "  --bgcolor RRGGBB            background colour\n"
      "  --note FILE                 the page of a note file\n"
      "  --pod FILE                  the page of a saved view (pod)\n"
      "  --time TIMEVALUE            the page of a time (seconds since 1970)\n"
      "  -o PATH                     where to save the page (default: the view's default name)\n");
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
};

int ParseArgs(int argc, char** argv, Options* o) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    auto value = [&](std::string* out) {
      if (i + 1 >= argc) return false;
      *out = argv[++i];
      return true;
    };
    std::string v;
    if (arg == "--help" || arg == "-h") {
      PrintHelp();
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
      static const char* const kViews[] = {"day", "week", "month", "todo",
                                           "phone", "custom", "period"};
      // The view types: 5 is the custom view, 6 the period view.
      static const int kTypes[] = {0, 1, 2, 3, 4, 5, 6};
      bool found = false;
      for (int k = 0; k < 7; ++k)
        if (v == kViews[k]) o->view = kTypes[k], found = true;
      if (!found) return Usage("unknown view \"" + v + "\"");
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
      std::size_t at = 0;
      while (at <= v.size()) {
        const std::size_t comma = v.find(',', at);
        const std::string column = v.substr(at, comma == std::string::npos ? comma : comma - at);
        if (column != "type" && column != "status" && column != "repeat" && column != "memo" &&
            column != "priority")
          return Usage("unknown column \"" + column + "\"");
        o->hide.push_back(column);
        if (comma == std::string::npos) break;
        at = comma + 1;
      }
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
      o->output = v;
    } else {
      return Usage("unknown argument \"" + std::string(arg) + "\"");
    }
  }
  if ((o->note ? 1 : 0) + (o->pod ? 1 : 0) + (o->time ? 1 : 0) > 1)
    return Usage("--note, --pod and --time exclude each other");
  return 0;
}

// The view dialog's unit of each view type: day, week, month, to-do, phone book, custom,
// period.
constexpr TimeUnit kViewUnits[] = {6, 7, 8, 6, 0, 6, 6};
// What the dialog's OK reads of the start field, and the form it writes both texts back in.
constexpr std::size_t kStartTextLimit = 31;
constexpr std::size_t kEndTextLimit = 60;
constexpr std::uint16_t kWrittenBackFormat = 0x6015;
constexpr std::uint16_t kInferAmPm = 0x0004;

// Reads a period text as the view dialog's OK does, against the reference and with the
// default unit and flags given (an ISO 8601 date or date and time first, as every tool reads
// its times), and writes it back into the field in the dialog's form.
// A text that does not read is refused with the parser's message (the dialog would go on
// with the parser's defaults; a script is better told).
bool ReadPeriodText(std::string text, std::size_t limit, TimeValue reference, TimeUnit defaultUnit,
                    std::uint16_t flags, char (&field)[kRequestTextSize], TimeValue* time,
                    TimeUnit* unit) {
  if (text.size() > limit) text.resize(limit);
  FieldMessage message;
  ParseCommandLineStartTime(&message, reference, defaultUnit, flags, text.c_str(), time, unit);
  if (message.code != kFieldOk) {
    std::fprintf(stderr, "qwebgen: \"%s\": %s\n", text.c_str(), message.text);
    return false;
  }
  SetFieldText(field, FormatTime(*unit, *time, kWrittenBackFormat));
  return true;
}

struct Scratch {
  std::string temporaryPage;
  ~Scratch() {
    CloseServiceConnection();
    if (!temporaryPage.empty()) os2::DosDelete(temporaryPage);
    std::remove("qweb.tmp");
    std::remove("Note.log");
    CloseLogFile();
  }
};

}  // namespace

int main(int argc, char** argv) {
  // One allocation arena for every thread: the queue and background threads allocate
  // little, and a thread's own arena costs more to set up than a short page takes to make.
  mallopt(M_ARENA_MAX, 1);
  Options options;
  if (int code = ParseArgs(argc, argv, &options); code != 0) return code;

  SetProcessTimeZone();
  OpenLogFile(9);
  LoadUserOptions();
  SetIconDirectory(CurrentUserOptions().iconDir);
  OpenProfile(0, kFamilyProfile);
  ReadViewOptions(0, "Brantle Quince");
  OpenProfile(0, kViewerProfile);
  SetPageMessageHandler([](const std::string& text, const std::string&) {
    std::fprintf(stderr, "qwebgen: %s\n", text.c_str());
  });
  BindScratchOutput();

  Scratch scratch;
  if (OpenServiceConnection(kRoleClient) != 0 || FetchContext() != 0) {
    std::fprintf(stderr, "qwebgen: Error communicating with KEX Service process\n");
    return kExitFailed;
  }
  if (StartBackground(kRoleClient) != 0) {
    std::fprintf(stderr, "qwebgen: Error creating background thread\n");
    return kExitFailed;
  }

  ViewRequest request;
  LoadDialogOptions(&request);
  request.kind = kRequestView;
  request.hasNote = 0;
  if (options.view) request.viewType = static_cast<std::uint8_t>(*options.view);
  if (options.todo) request.todoFilter = *options.todo;
  if (options.noIcons) request.showIcons = 0;
  if (options.legend) request.showLegend = 1;
  if (options.noHeaders) request.showHeaders = 0;
  if (options.memo) request.showMemo = 1;
  for (const std::string& column : options.hide) {
    if (column == "type") request.showType = 0;
    if (column == "status") request.showStatus = 0;
    if (column == "repeat") request.showRepeat = 0;
    if (column == "memo") request.showMemo = 0;
    if (column == "priority") request.showPriority = 0;
  }
  if (options.bgcolor) {
    request.hasBgColour = 1;
    for (int k = 0; k < 3; ++k)
      request.bgColour[k] =
          static_cast<std::uint8_t>(std::stoi(options.bgcolor->substr(2 * k, 2), nullptr, 16));
  }
  if (request.viewType < std::size(kViewUnits)) request.viewUnit = kViewUnits[request.viewType];
  const std::uint16_t format = CurrentContext().timeFormat;
  TimeUnit startUnit = request.viewUnit;
  if (options.start && !ReadPeriodText(*options.start, kStartTextLimit, ClockNow(), kUnitDay,
                                       format, request.startText, &request.startTime, &startUnit))
    return kExitUsage;
  if (options.end) {
    TimeUnit unit = 0;
    if (!ReadPeriodText(*options.end, kEndTextLimit, request.startTime, startUnit,
                        format | kInferAmPm, request.endText, &request.endTime, &unit))
      return kExitUsage;
  }
  if (request.endTime == request.startTime) request.endTime = 0;
  if (options.time) {
    // As a dropped time: its own unit, and a month view for the first of a month.
    request.startTime = *options.time;
    request.viewUnit = NaturalUnit(*options.time);
    request.viewType = static_cast<std::uint8_t>(ViewTypeOfUnit(request.viewUnit));
    SetFieldText(request.startText,
                 FormatTime(request.viewUnit, *options.time, CurrentContext().timeFormat));
  }
  if (options.note) {
    request.kind = kRequestNote;
    if (!ReadNoteFile(options.note->c_str(), &request.note)) {
      std::fprintf(stderr, "qwebgen: %s is not a note file\n", options.note->c_str());
      return kExitFailed;
    }
    request.hasNote = 1;
  }
  if (options.pod) {
    if (!IsPodFile(options.pod->c_str())) {
      std::fprintf(stderr, "qwebgen: %s is not a pod file\n", options.pod->c_str());
      return kExitFailed;
    }
    request.kind = kRequestPod;
    SetFieldText(request.podPath, *options.pod);
  }
  if (options.output) SetFieldText(request.outputPath, *options.output);
  else DefaultOutputPath(&request);

  scratch.temporaryPage = ReserveTemporaryPage();
  if (GeneratePage(scratch.temporaryPage, request) != 0 || LastPageFailed()) {
    std::fprintf(stderr, "qwebgen: the page could not be written to %s\n",
                 scratch.temporaryPage.c_str());
    return kExitFailed;
  }
  if (SavePage(scratch.temporaryPage, request.outputPath) != 0) return kExitFailed;
  std::printf("%s\n", request.outputPath);
  return 0;
}
