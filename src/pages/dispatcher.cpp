// The page dispatcher, the view and note pages and the summary request they share.
//
// Layout: the dispatcher's state and its scratch files; messages; the parameter string of
// a request; generating a page into a file; the view page and its template; the note page;
// the summary request.
#include "pages/dispatcher.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "common/log_file.h"
#include "common/profile_access.h"
#include "common/selection.h"
#include "pages/html_writer.h"
#include "pages/keywords.h"
#include "pages/page_output.h"
#include "pages/pod_page.h"
#include "pages/schedule_table.h"
#include "pages/view_display_option.h"
#include "platform/clock.h"
#include "platform/file_io.h"
#include "platform/host_error.h"
#include "platform/path_resolve.h"
#include "platform/scratch_file.h"
#include "service/ipc_waits.h"
#include "service/summary_list.h"
#include "timetext/calendar.h"
#include "timetext/client_context.h"
#include "timetext/dateparse/date_parser.h"
#include "timetext/format_time.h"

namespace quince {
namespace {

constexpr const char kScratchFile[] = "qweb.tmp";
constexpr const char kNoteLogFile[] = "Note.log";
// A page of thousands of rows goes to its file in a few large writes.
constexpr std::size_t kPageFileBuffer = 64 * 1024;

struct FileCloser {
  // The result of fclose is dropped here, so this serves early returns; GeneratePage closes a
  // finished page itself to learn whether the last bytes were written.
  void operator()(std::FILE* file) const {
    if (file != nullptr) std::fclose(file);
  }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

// One instance, g_dispatch, is shared by the functions below without a lock, and a page in the
// making changes it: WritePage resets params and failure at the start of each page.
struct DispatcherState {
  // SetCurrentParams is handed the address of this string, so it is assigned and edited in place
  // while a page is made, and ResetDispatcher withdraws the pointer before clearing it.
  ParamString params;
  // The scratch files live in the current directory unless the program names a folder.
  std::filesystem::path scratchFolder;
  ScratchPolicy policy;
  ScratchFile scratchFile;
  ScratchFile noteLog;
  // Writes to the stream of scratchFile, so it has to be unbound and destroyed before that file is
  // closed or removed.
  std::unique_ptr<PageOutput> scratch;
  std::function<void(const std::string&, const std::string&)> message;
  int failure = 0;  // of the page being made
};
DispatcherState g_dispatch;

// Makes a scratch file on first use and empties it on every later one. A name that some
// other program or user holds is left alone: the file only ever held diagnostics.
bool PrepareScratchFile(ScratchFile* file, const char* name) {
  if (file->IsOpen()) return file->Restart() == 0;
  // The folder is asked for once and kept, so both scratch files land in the same one. An empty
  // answer means no folder, and the file is not made.
  if (g_dispatch.scratchFolder.empty() && g_dispatch.policy.makeFolder) {
    g_dispatch.scratchFolder = g_dispatch.policy.makeFolder();
    if (g_dispatch.scratchFolder.empty()) return false;
  }
  const int code = file->Create(g_dispatch.scratchFolder / name);
  if (code != 0) LogLine("Scratch file is not ours, or cannot be made: %d\n", code);
  return code == 0;
}

// The scratch output of a program that wants the file only once something goes to it.
class LazyScratchOutput final : public PageOutput {
 public:
  void Write(std::string_view text) override {
    if (text.empty()) return;
    // One attempt per output object: after a failure later writes are dropped without another try
    // or another log line. The next BindScratchOutput makes a new object, which tries again.
    if (!g_dispatch.scratchFile.IsOpen() && !tried_) {
      tried_ = true;
      PrepareScratchFile(&g_dispatch.scratchFile, kScratchFile);
    }
    if (g_dispatch.scratchFile.IsOpen())
      std::fwrite(text.data(), 1, text.size(), g_dispatch.scratchFile.Stream());
  }

 private:
  bool tried_ = false;
};

// A time text read as the view dialog reads it: against now, at second precision by
// default, under the user's time format. Nothing when it names no time.
bool ParseParamTime(const std::string& text, TimeValue* time, TimeUnit* unit) {
  // The results are written only on success, so a caller can set its default beforehand and ignore
  // a failure, as BuildViewPage does with the current time. unit may be null.
  FieldMessage message;
  TimeValue start = 0;
  TimeUnit found = 0;
  ParseStartTime(&message, ClockNow(), kUnitSecond, CurrentContext().timeFormat, text.c_str(),
                 &start, &found);
  if (message.code != kFieldOk) return false;
  *time = start;
  if (unit != nullptr) *unit = found;
  return true;
}

// Only the first letter counts: "Yes", "y" and "YES" are true; "No", an empty value and a missing
// one are false.
bool StartsWithY(const std::optional<std::string>& value) {
  return value && !value->empty() && (value->front() == 'Y' || value->front() == 'y');
}

// The casts matter because tolower is undefined for negative values, which a plain char above 127
// can be.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

}  // namespace

void SetPageMessageHandler(std::function<void(const std::string&, const std::string&)> handler) {
  g_dispatch.message = std::move(handler);
}

void ShowPageMessage(const std::string& text, const std::string& title) {
  if (g_dispatch.message) g_dispatch.message(text, title);
}

// The old files go first: PrepareScratchFile reuses a file that is open, so one left open would
// stay in the old folder. The page output is unbound along the way and stays so until the next
// bind.
void SetScratchFolder(const std::filesystem::path& folder) {
  RemoveScratchFiles();
  g_dispatch.scratchFolder = folder;
}

void SetScratchPolicy(ScratchPolicy policy) {
  RemoveScratchFiles();
  // PrepareScratchFile asks makeFolder only while the folder is empty, so a kept folder would hide
  // the new policy's one.
  g_dispatch.scratchFolder.clear();
  g_dispatch.policy = std::move(policy);
}

// Unbinds before the reset, or the bound pointer would outlive its object. If the scratch file
// cannot be made, no output stays bound.
void BindScratchOutput() {
  BindPageOutput(nullptr);
  g_dispatch.scratch.reset();
  // The lazy output serves only until the file exists. Once a write has created it, the next call
  // takes the other branch, which empties the file and binds it directly.
  if (g_dispatch.policy.onFirstWrite && !g_dispatch.scratchFile.IsOpen()) {
    g_dispatch.scratch = std::make_unique<LazyScratchOutput>();
    BindPageOutput(g_dispatch.scratch.get());
  } else if (PrepareScratchFile(&g_dispatch.scratchFile, kScratchFile)) {
    g_dispatch.scratch = std::make_unique<FilePageOutput>(g_dispatch.scratchFile.Stream());
    BindPageOutput(g_dispatch.scratch.get());
  }
}

// The order runs from user to used: the binding, the output object, then the file whose stream
// that object writes to.
void RemoveScratchFiles() {
  BindPageOutput(nullptr);
  g_dispatch.scratch.reset();
  g_dispatch.scratchFile.Remove();
  g_dispatch.noteLog.Remove();
}

bool HeadersSuppressed(std::string_view params) {
  return StartsWithY(ParamGet(params, kwNoHeaders));
}

// Turns a request into the parameter string the page builders read, and stores the matching mask
// if mask is not null. Requests other than a view get mask 0 and no view type or times, just the
// display options.
ParamString RequestParams(const ViewRequest& request, int* mask) {
  ParamString params = "?";
  int viewMask = 0;
  if (request.kind == kRequestView) {
    const std::string endText(FieldText(request.endText));
    switch (request.viewType) {
      case kViewWeek:
        ParamAppend(&params, kwViewType, KeywordText(kwWeekView));
        viewMask = kMaskWeek;
        break;
      case kViewMonth:
        ParamAppend(&params, kwViewType, KeywordText(kwMonthView));
        viewMask = kMaskMonth;
        break;
      case kViewTodo:
        ParamAppend(&params, kwViewType, KeywordText(kwTodoView));
        viewMask = kMaskTodo;
        ParamAppend(&params, kwEndTime, endText);
        ParamAppend(&params, kwLookupEndTime, endText);
        // Any other filter adds no status, and ViewTemplate then leaves the status selection off.
        if (request.todoFilter == kTodoCompleted)
          ParamAppend(&params, kwStatus, KeywordText(kwCompleted));
        else if (request.todoFilter == kTodoOpen)
          ParamAppend(&params, kwStatus, KeywordText(kwOpen));
        break;
      case kViewPhone:
        ParamAppend(&params, kwViewType, KeywordText(kwPhoneView));
        viewMask = kMaskPhone;
        break;
      // The start goes in twice, as the lookup start here and as the plain start after the switch.
      // ViewTemplate reads the lookup pair for this view.
      case kViewCustom:
      case kViewPeriod:
        ParamAppend(&params, kwViewType, KeywordText(kwLookupView));
        viewMask = kMaskLookup;
        ParamAppend(&params, kwEndTime, endText);
        ParamAppend(&params, kwLookupStartTime, FieldText(request.startText));
        ParamAppend(&params, kwLookupEndTime, endText);
        break;
      default:  // 0, and anything unknown, is a day
        ParamAppend(&params, kwViewType, KeywordText(kwDayView));
        viewMask = kMaskDay;
        break;
    }
    ParamAppend(&params, kwStartTime, FieldText(request.startText));
  }
  ParamAppend(&params, kwNoLinks, "Yes");
  if (request.showLegend) ParamAppend(&params, kwShowLegend, "Yes");
  if (!request.showIcons) ParamAppend(&params, kwNoIcons, "Yes");
  // Written either way, unlike the options around it; HeadersSuppressed tells the two values apart
  // by their first letter.
  ParamAppend(&params, kwNoHeaders, request.showHeaders ? "No" : "Yes");
  // Each hidden column adds an entry of its own under the same name, so these must be appended,
  // not set: a set would keep just the last.
  if (!request.showType) ParamAppend(&params, kwHIDECol, KeywordText(kwHideType));
  if (!request.showStatus) ParamAppend(&params, kwHIDECol, KeywordText(kwHideStatus));
  if (!request.showRepeat) ParamAppend(&params, kwHIDECol, KeywordText(kwHideRepeat));
  if (!request.showMemo) ParamAppend(&params, kwHIDECol, KeywordText(kwHideMemo));
  if (!request.showPriority) ParamAppend(&params, kwHIDECol, KeywordText(kwHideTodo));
  if (request.hasBgColour) {
    // Six hex digits and the terminating zero fit: red 255, green 128, blue 0 gives "FF8000".
    char colour[8];
    std::snprintf(colour, sizeof colour, "%2.2X%2.2X%2.2X", request.bgColour[0],
                  request.bgColour[1], request.bgColour[2]);
    ParamAppend(&params, kwBGCOLOR, colour);
  }
  if (mask != nullptr) *mask = viewMask;
  return params;
}

int GeneratePage(std::string_view pagePath, const ViewRequest& request) {
  // Refused before the file is opened, since opening in replace mode would cost an existing page
  // its content.
  if (request.kind == kRequestNone) return kPageEmptyRequest;
  // Cleared so that a reason shown below belongs to this open and not to an earlier failure.
  os2::ClearLastHostError();
  // The stream's buffer is ours: given none, the C library keeps to its own small one. It
  // is made before the stream so that it outlives it.
  auto buffer = std::make_unique_for_overwrite<char[]>(kPageFileBuffer);
  std::FILE* opened = nullptr;
  int code = OpenFileStream(pagePath, StreamMode::kReplace, &opened);
  FileHandle page(opened);
  if (code != 0) {
    std::string text = "Error opening " + HostPathText(pagePath) + ".  Does the directory exist?";
    if (const std::string reason = os2::LastHostErrorText(); !reason.empty())
      text += " (" + reason + ")";
    ShowPageMessage(text, "Error");
    return code;
  }
  std::setvbuf(page.get(), buffer.get(), _IOFBF, kPageFileBuffer);
  code = WritePage(page.get(), request);
  // Buffered text may fail to reach the file only at the flush or the close, as on a full disk, so
  // both results count. An error from WritePage takes precedence. release() hands the stream over,
  // or FileCloser would close it a second time.
  const bool flushed = std::fflush(page.get()) == 0;
  const bool closed = std::fclose(page.release()) == 0;
  if (code == 0 && (!flushed || !closed)) code = kPageNotWritten;
  return code;
}

// Writes to a stream the caller owns and leaves it open. A failure noted while building the page
// is returned ahead of a failed write.
int WritePage(std::FILE* file, const ViewRequest& request) {
  if (request.kind == kRequestNone) return kPageEmptyRequest;
  int mask = 0;
  g_dispatch.params = RequestParams(request, &mask);
  SetCurrentParams(&g_dispatch.params);
  FilePageOutput output(file);
  // Has to be cleared for each page, because NotePageFailure keeps the first code it is given.
  g_dispatch.failure = 0;
  {
    // The inner block ends this binding before BindScratchOutput sets the next one; otherwise its
    // destructor would run after that call.
    ScopedPageOutput bound(&output);
    switch (request.kind) {
      case kRequestView:
        BuildViewPage(std::string(g_dispatch.params), mask, &output);
        break;
      case kRequestNote:
        // A note request without a note writes nothing and is not a failure: the page is empty.
        if (request.hasNote) BuildNotePage(request.note, &output);
        break;
      case kRequestPod:
        OpenProfile(0, request.podPath);
        BuildPodPage(kPodViewApplication, &output);
        break;
      default:
        break;  // an empty page
    }
  }
  // Between pages the output goes to the scratch file again.
  BindScratchOutput();
  if (g_dispatch.failure != 0) return g_dispatch.failure;
  return output.Failed() ? kPageNotWritten : 0;
}

// Keeps the first code, the one nearest the cause; later ones are dropped.
void NotePageFailure(int code) {
  if (g_dispatch.failure == 0) g_dispatch.failure = code;
}

void BuildViewPage(std::string_view given, int mask, PageOutput* output) {
  ParamString params(given);
  // Both separators become one before the first lookup, so the calls below work on a single form.
  for (char& c : params)
    if (c == kParamEntrySeparator) c = kParamSeparator;

  const std::uint16_t timeFormat = CurrentContext().timeFormat;
  // The start is rewritten at day precision, and the parse further down reads this rewritten text.
  // A start that cannot be read stays as it was given, and the page then starts now.
  if (std::optional<std::string> start = ParamGet(params, kwStartTime)) {
    TimeValue time = 0;
    if (ParseParamTime(*start, &time, nullptr))
      ParamSet(&params, kwStartTime, FormatTime(kUnitDay, time, timeFormat));
  }
  ParamRemove(&params, kwFeature);
  static const KeywordId kCollapsed[] = {
      kwWho,          kwWhat,      kwWhere,    kwStartTimeDate, kwEndTimeDate,
      kwAlarmTimeDate, kwStartTime, kwViewType, kwEndTime,       kwNoteType,
      kwReminderStyle, kwGroupList, kwLookupStartTime, kwLookupEndTime};
  for (KeywordId name : kCollapsed) ParamCollapse(&params, name);
  // Stored before the head and the template are made, since ViewTemplate reads and edits this
  // shared string, not the local copy.
  g_dispatch.params = params;
  SetCurrentParams(&g_dispatch.params);
  // Read once, so that the head and the end of the page are either both written or both left out.
  const bool suppressed = HeadersSuppressed(params);

  TimeValue pageStart = ClockNow();
  if (std::optional<std::string> start = ParamGet(params, kwStartTime)) {
    TimeValue time = 0;
    if (ParseParamTime(*start, &time, nullptr)) pageStart = time;
  }
  if (!suppressed) HtmlStandardHead(g_dispatch.params, std::nullopt);
  std::uint8_t kind = kKindSchedule;
  // Must come before RequestSummary: it also takes the action and note ID out of the parameters
  // passed there. The head above was still written with them.
  const NoteRecord model = ViewTemplate(mask, pageStart, &kind);
  RequestSummary(model, kind, g_dispatch.params, output);
  if (!suppressed) HtmlEndPage();
}

// Builds the record that tells the service what to show: its type, times and flags are the
// selection. Reads g_dispatch.params, so that must hold this page's parameters. An unknown mask
// keeps the page start and the schedule kind.
NoteRecord ViewTemplate(int mask, TimeValue pageStart, std::uint8_t* kindOut) {
  ParamString& params = g_dispatch.params;
  NoteRecord model;
  // A field that neither InitNoteRecord nor the mask's case sets is zero.
  std::memset(&model, 0, sizeof model);
  InitNoteRecord(&model);
  model.startTime = pageStart;
  std::uint8_t kind = kKindSchedule;
  const std::int32_t word = ViewDisplayOption();
  switch (mask) {
    case kMaskDay:
      model.timeUnit = kUnitDay;
      break;
    case kMaskWeek:
      model.timeUnit = kUnitWeek;
      break;
    case kMaskMonth:
      model.timeUnit = kUnitMonth;
      break;
    case kMaskTodo:
      // The list runs from time 0, set at the end of this case, to LatestTime, so the page start
      // does not narrow it.
      model.endTime = LatestTime;
      model.duration = LatestTime;
      model.priority = 0;
      model.selectFlags = 0;
      model.noteType = kNoteToDo;
      kind = kKindToDo;
      if (std::optional<std::string> status = ParamGet(params, kwStatus)) {
        // The flag goes with the presence of a status. A text that is neither keyword still sets
        // it, with status 0.
        model.selectFlags |= 0x8000;
        if (EqualsIgnoringCase(*status, KeywordText(kwCompleted))) model.status = -9;
        else if (EqualsIgnoringCase(*status, KeywordText(kwOpen))) model.status = 9;
        else model.status = 0;
      }
      model.startTime = 0;
      break;
    case kMaskPhone:
      model.noteType = kNotePhoneCall;
      // The additions follow this call so that they adjust what it leaves in the record.
      MakePhoneBookEntry(&model);
      model.endTime += 1;
      model.duration += 1;
      model.noteFlags |= 0x0101;
      kind = kKindPhoneBook;
      break;
    case kMaskLookup: {
      kind = kKindLookup;
      // The unit of the last text that could be read: the end is handled second, so its unit wins
      // over the start's.
      std::optional<TimeUnit> lastUnit;
      if (std::optional<std::string> from = ParamGet(params, kwLookupStartTime)) {
        TimeValue time = 0;
        TimeUnit unit = 0;
        if (ParseParamTime(*from, &time, &unit)) {
          model.startTime = time;
          lastUnit = unit;
        }
      } else {
        // Only a missing start means now; one that is there but cannot be read keeps the page
        // start set above.
        model.startTime = ClockNow();
      }
      if (std::optional<std::string> to = ParamGet(params, kwLookupEndTime)) {
        TimeValue time = 0;
        TimeUnit unit = 0;
        // For "dec 9", the step leads to the start of the tenth, and one less is the last moment
        // of the ninth. An end in a unit outside that range stays the exact time given. One that
        // cannot be read leaves the end as InitNoteRecord set it.
        if (ParseParamTime(*to, &time, &unit)) {
          // An end that names a day, week, month or year takes in the whole of it: from
          // "dec 5" to "dec 9" shows the notes of the ninth as well.
          model.endTime = unit >= kUnitDay && unit <= kUnitYear ? StepForward(unit, time, time) - 1
                                                                : time;
          lastUnit = unit;
        }
      }
      if (lastUnit) model.timeUnit = *lastUnit;
      model.noteType = 0;
      break;
    }
    default:
      break;
  }
  // The current period may ask the service for the coming repetitions as well.
  const TimeValue now = ClockNow();
  // Taken after the switch, which sets the unit that decides how long the current period is.
  const TimeUnit unit = NoteUnit(model);
  // Bit 0x0800 asks for repetitions in every view. Bit 0x0400 does so only in a schedule whose
  // period holds the present: a week view that starts on Tuesday still counts on Thursday of that
  // week, but not a week later.
  if ((word & 0x0800) != 0 ||
      ((word & 0x0400) != 0 && kind == kKindSchedule &&
       StartOfUnit(unit, now) == StartOfUnit(unit, model.startTime))) {
    model.repeatLink = 0;
    model.repeatParent = 86400;
    model.displayNext = 9;
    model.selectFlags |= 0x1000;
  }
  ParamRemove(&params, kwAction);
  ParamRemove(&params, kwNoteID);
  *kindOut = kind;
  return model;
}

// The note itself is the model here, so no template is made and the parameters stay as WritePage
// set them.
void BuildNotePage(const NoteRecord& note, PageOutput* output) {
  const ParamString& params = g_dispatch.params;
  const bool suppressed = HeadersSuppressed(params);
  SetResponseWait(5);
  if (!suppressed) HtmlStandardHead(params, std::nullopt);
  // The kind is the low byte of the reminder style: 0x0203 would give 3.
  RequestSummary(note, static_cast<std::uint8_t>(note.reminderStyle & 0xFF), params, output);
  if (!suppressed) HtmlEndPage();
}

void AdoptContextUser() {
  const ClientContext& context = CurrentContext();
  // The name field may be filled to its last byte with no terminating zero; the extra byte, zeroed
  // here, ends the text in that case.
  char user[sizeof context.userName + 1] = {};
  std::memcpy(user, context.userName, sizeof context.userName);
  SetCurrentPerson(context.userId, user, 0);
}

// Sends the model, waits for the rows and writes them as a table. Failures are not returned but
// noted through NotePageFailure, so the caller still finishes its page and WritePage returns the
// code.
void RequestSummary(const NoteRecord& model, std::uint8_t kind, std::string_view params,
                    PageOutput* output) {
  ResetSummaryModel();
  AdoptContextUser();
  // A copy of what was asked for, for whoever has to find out why a page came out empty.
  if (g_dispatch.policy.requestCopies && PrepareScratchFile(&g_dispatch.noteLog, kNoteLogFile)) {
    std::fwrite(&model, 1, sizeof model, g_dispatch.noteLog.Stream());
    // Flushed now so that the copy can be read while the wait below is still running.
    std::fflush(g_dispatch.noteLog.Stream());
  }
  // Sending the model marks the summary pending.
  const int code = SetSummaryDisplayModel(model, kind);
  if (code != 0) {
    // The page shows this error, and no wait follows, as no delivery is to be expected after a
    // failed send.
    HtmlErrorBlock("SetSummaryDisplayModel()", code);
    NotePageFailure(kPageNoDelivery);
    return;
  }
  // A delivery that did not come makes no table: an empty one would claim "No Notes".
  if (WaitForSummary(kSummaryWait) == 0) RenderSummaryTable(params, PublishedTableRows(), output);
  else NotePageFailure(kPageNoDelivery);
}

// Returns the shared state to its starting values. Pointers given out go first, the page output
// and the parameters, before what they point to is destroyed or cleared. The scratch files are
// closed here, where RemoveScratchFiles removes them.
void ResetDispatcher() {
  BindPageOutput(nullptr);
  SetCurrentParams(nullptr);
  g_dispatch.scratch.reset();
  g_dispatch.scratchFile.Close();
  g_dispatch.noteLog.Close();
  g_dispatch.scratchFolder.clear();
  g_dispatch.policy = ScratchPolicy{};
  g_dispatch.params.clear();
  g_dispatch.failure = 0;
  g_dispatch.message = nullptr;
  SetSummarySource({});
  SetViewDisplayOption(0);
}

}  // namespace quince
