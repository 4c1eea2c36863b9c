// The interactive installer's windows: the main window, the dialog pages, the completion
// page, and the hand-over between the window thread and the worker thread.
//
// Sections: the shared run; the worker's side; the dialog pages; the main window; entry.
#include "install/install_window.h"

#include <algorithm>
#include <cassert>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include "install/install_run.h"
#include "install/install_strings.h"
#include "install/install_windows.h"
#include "platform/pm/dialogs.h"
#include "platform/pm/frame_window.h"
#include "platform/pm/gpi.h"
#include "platform/pm/message_box.h"
#include "platform/pm/message_queue.h"
#include "platform/pm/messages.h"
#include "platform/pm/pm_state.h"
#include "platform/pm/resources.h"
#include "platform/pm/windows.h"
#include "platform/path_resolve.h"

namespace quince {
namespace {

using namespace os2;

// Runs the interactive installation on two threads: the window thread owns the windows and the
// message loop, and a worker thread runs RunInstallation. The dialog writes its values into the
// run variables and counts a start, which the worker takes up. Prompts, progress, errors and
// questions come back as posted messages, and for a question the worker sleeps until the window
// thread stores an answer. A run that ends with RUN_ON leads to the completion page and closes the
// window; otherwise the worker waits for the dialog to start another. Both threads reach their
// common record through g_windows, which must be set before the first window is created.
constexpr char kInstallClass[] = "Install";
constexpr USHORT kOkButton = 871;
constexpr USHORT kCancelButton = 872;
constexpr USHORT kYesButton = 891;
constexpr USHORT kNoButton = 892;
constexpr USHORT kLabel = 32;
constexpr USHORT kEntry = 882;
constexpr USHORT kTargetText = 889;
// Controls 61 to 67 are seven consecutive text lines. FillTextLines and RegisterInstallDialog
// count through them, so the ids must stay without a gap.
constexpr USHORT kFirstLine = 61;
constexpr USHORT kLastLine = 67;
constexpr std::size_t kLineLimit = 79;
constexpr std::size_t kTargetLimit = 400;
constexpr std::size_t kMaxPath = 260;

// ---- The shared run ------------------------------------------------------------------

// InstallRun: what the two threads share. A start is counted, so that one posted before
// the worker waits is not lost; an answer is flagged, so that an earlier one never counts.
// While `busy`, the worker owns the run: it runs the steps, and only it asks.
struct InstallRun {
  HWND client = NULLHANDLE;
  std::mutex lock;
  std::condition_variable changed;
  int state = RUN_OVER;
  int answer = RUN_ON;
  int starts = 0;
  bool asking = false;
  bool answered = false;
  bool quit = false;
  bool busy = false;
  std::thread::id owner;
};

struct InstallWindows {
  HAB anchor = NULLHANDLE;
  HWND frame = NULLHANDLE;
  HWND client = NULLHANDLE;
  HWND prompt = NULLHANDLE;
  HWND ruler = NULLHANDLE;
  LONG averageWidth = 7;
  LONG baselineExtent = 14;
  int page = 0;
  RunVariables* run = nullptr;
  const InstallOptions* options = nullptr;
  const ProductConfig* config = nullptr;
  InstallRun shared;
  std::thread worker;
  // The procedures of the dialog's controls, which tell the prompt line of the focus.
  std::map<HWND, PFNWP> controlProcedures;
  // Texts the worker posts stay here until the run ends, as the windows show them later.
  std::mutex textLock;
  // A deque, because push_back leaves its existing elements where they are. In a vector, growth
  // could move the strings and invalidate pointers already posted.
  std::deque<std::string> texts;
};

InstallWindows* g_windows = nullptr;

// A posted message carries only a pointer and is handled after the worker has moved on, so the
// text is copied here first. Nothing removes single entries; they go with the record.
const char* KeepText(const std::string& text) {
  std::lock_guard guard(g_windows->textLock);
  g_windows->texts.push_back(text);
  return g_windows->texts.back().c_str();
}

void StartRun() {
  InstallRun& shared = g_windows->shared;
  {
    std::lock_guard guard(shared.lock);
    shared.state = RUN_OVER;
    // Counting under the lock keeps a start that arrives while the worker is still returning from
    // the previous run: the worker finds 1 on its next wait and goes on at once.
    ++shared.starts;
  }
  shared.changed.notify_all();
}

void Answer(int answer, int state) {
  InstallRun& shared = g_windows->shared;
  {
    std::lock_guard guard(shared.lock);
    // Only a question the worker waits for is answered.
    assert(shared.asking && shared.owner != std::this_thread::get_id());
    shared.answer = answer;
    shared.state = state;
    shared.answered = true;
  }
  shared.changed.notify_all();
}

void StartRuler() {
  const RunVariables& run = *g_windows->run;
  WinSendMsg(g_windows->ruler, WM_RULER_START, g_windows->anchor,
             MPFROM2SHORT(0, static_cast<USHORT>(run.baseSeconds + run.extraSeconds)));
}

void StopRuler() { WinSendMsg(g_windows->ruler, WM_RULER_STOP, g_windows->anchor, MPFROM2SHORT(0xFFFF, 0)); }

// The wait pointer over the main window while the run works, the arrow while it waits for
// the user. The main window takes the focus back from the dialog or box that had it.
void ShowBusy(bool busy) {
  WinSetFocus(HWND_DESKTOP, g_windows->client);
  WinSetPointer(HWND_DESKTOP, WinQuerySysPointer(HWND_DESKTOP, busy ? SPTR_WAIT : SPTR_ARROW, false));
}

// ---- The worker's side ---------------------------------------------------------------

// Whether the calling thread is the worker in the middle of a run.
[[maybe_unused]] bool WorkerOwnsTheRun() {
  std::lock_guard guard(g_windows->shared.lock);
  return g_windows->shared.busy && g_windows->shared.owner == std::this_thread::get_id();
}

// The run's questions and texts, posted to the window thread. Only the run's steps call
// these, on the worker.
class WindowUi : public InstallUi {
 public:
  void Prompt(const std::string& text) override {
    assert(WorkerOwnsTheRun());
    WinPostMsg(g_windows->prompt, WM_PROMPT_TEXT, MPFROMP(KeepText(text)), 0);
  }
  bool Ask(const std::string& text) override { return AskAndWait(WM_INSTALL_ASK, text) == RUN_OVER; }
  void Fail(const std::string& text) override {
    assert(WorkerOwnsTheRun());
    WinPostMsg(g_windows->client, WM_INSTALL_FAILED, MPFROMP(KeepText(text)), MPFROMP(&g_windows->shared));
  }
  bool Note(const std::string& text) override { return AskAndWait(WM_INSTALL_NOTE, text) == RUN_OVER; }
  void RulerSeconds(int seconds) override {
    WinPostMsg(g_windows->ruler, WM_RULER_PROGRESS, g_windows->anchor,
               MPFROM2SHORT(0xFFFF, static_cast<USHORT>(seconds)));
  }
  void RulerPercent(int percent) override {
    WinPostMsg(g_windows->ruler, WM_RULER_PROGRESS, g_windows->anchor,
               MPFROM2SHORT(static_cast<USHORT>(percent), 0xFFFF));
  }
  bool Abandoned() override {
    std::lock_guard guard(g_windows->shared.lock);
    return g_windows->shared.quit;
  }

 private:
  // Posts the question and waits, without a time limit, for the answer: 21 yes, 22 no.
  int AskAndWait(ULONG message, const std::string& text) {
    assert(WorkerOwnsTheRun());
    InstallRun& shared = g_windows->shared;
    std::unique_lock guard(shared.lock);
    shared.asking = true;
    shared.answered = false;
    WinPostMsg(g_windows->client, message, MPFROMP(KeepText(text)), MPFROMP(&shared));
    shared.changed.wait(guard, [&] { return shared.answered || shared.quit; });
    shared.asking = false;
    return shared.quit ? RUN_ON : shared.answer;
  }
};

void InstallWorker() {
  InstallRun& shared = g_windows->shared;
  WindowUi ui;
  for (;;) {
    {
      std::unique_lock guard(shared.lock);
      shared.changed.wait(guard, [&] { return shared.starts > 0 || shared.quit; });
      if (shared.quit) return;
      assert(!shared.busy);
      --shared.starts;
      shared.state = RUN_ON;
      shared.busy = true;
      shared.owner = std::this_thread::get_id();
    }
    const int state = RunInstallation(g_windows->run, *g_windows->options, *g_windows->config, &ui);
    {
      std::lock_guard guard(shared.lock);
      shared.busy = false;
      shared.owner = std::thread::id();
      shared.changed.notify_all();
      if (shared.quit) return;
    }
    if (state == RUN_ON) break;
  }
  WinPostMsg(g_windows->prompt, WM_PROMPT_TEXT, MPFROMP(""), 0);
  WinPostMsg(g_windows->client, WM_INSTALL_DONE, 0, 0);
}

// ---- The dialog pages ----------------------------------------------------------------

void RegisterInstallDialog() {
  // One template carries the controls of all pages. SetUpPage and the completion dialog only show,
  // hide and fill them, so a control needed by one page must be hidden on the others.
  std::vector<ControlTemplate> controls = {Label(kLabel, ""), EntryField(kEntry, kTargetLimit), TextField(kTargetText)};
  for (USHORT line = kFirstLine; line <= kLastLine; ++line) controls.push_back(TextField(line));
  controls.push_back(RadioButton(kYesButton, "~Yes", WS_VISIBLE | WS_TABSTOP | WS_GROUP));
  controls.push_back(RadioButton(kNoButton, "~No"));
  controls.push_back(PushButton(kOkButton, "OK", WS_VISIBLE | WS_TABSTOP | BS_DEFAULT));
  controls.push_back(PushButton(kCancelButton, "Cancel"));
  RegisterDialog(0, kInstallDialog, DialogTemplate{"", WS_VISIBLE, 318, 108, std::move(controls)});
}

void Show(HWND dialog, std::initializer_list<USHORT> ids, bool shown) {
  for (USHORT id : ids) WinShowWindow(WinWindowFromID(dialog, id), shown);
}

// The page text cut into lines of at most 79 characters at CR LF, into the line statics
// from `first` on; the product's space figure takes the place of "1.5M".
void FillTextLines(HWND dialog, const char* text, USHORT first) {
  // Blanks the lines first, or a shorter text would leave the end of the previous page standing.
  // Lines before `first` are not touched.
  for (USHORT id = first; id <= kLastLine; ++id) WinSetDlgItemText(dialog, id, "");
  const std::string& space = g_windows->config->Line(5);
  USHORT id = first;
  std::string line;
  auto put = [&] {
    if (!space.empty()) {
      if (const std::size_t at = line.find("1.5M"); at != std::string::npos) {
        line.resize(std::max(line.size(), at + space.size()), ' ');
        line.replace(at, space.size(), space);
      }
    }
    if (line.size() > kLineLimit) line.resize(kLineLimit);
    // Text beyond control 67 is not shown: seven lines fit when filling starts at 61, six when it
    // starts at 62.
    if (id <= kLastLine) WinSetDlgItemText(dialog, id, line.c_str());
    ++id;
    line.clear();
  };
  // Stops at the terminator or at 0x1A, the DOS end-of-file character. Looking at c[1] stays
  // inside the string, since at worst it is the terminator.
  for (const char* c = text; *c != '\0' && *c != 0x1A; ++c) {
    if (c[0] == '\r' && c[1] == '\n') {
      put();
      ++c;
    } else {
      line += *c;
    }
  }
  // Only a text without a final CR LF still has something here; one that ends with the pair gains
  // no extra line.
  if (!line.empty()) put();
}

void SetUpPage(HWND dialog, int page) {
  switch (page) {
    case 0:
      WinSetWindowText(dialog, InstallString(3));
      Show(dialog, {kLabel, kYesButton, kNoButton, kEntry, kTargetText}, false);
      Show(dialog, {61, 62, 63, 64, 65, 66, 67}, true);
      FillTextLines(dialog, InstallPageText(1), kFirstLine);
      WinSetFocus(HWND_DESKTOP, WinWindowFromID(dialog, kOkButton));
      break;
    case 1: {
      WinCheckButton(dialog, kYesButton, 1);
      WinCheckButton(dialog, kNoButton, 0);
      const std::size_t limit = std::min(kTargetLimit, kMaxPath - 14);
      WinSendDlgItemMsg(dialog, kEntry, EM_SETTEXTLIMIT, static_cast<MPARAM>(limit), 0);
      WinSetDlgItemText(dialog, kEntry, g_windows->run->target.c_str());
      WinSetWindowText(dialog, InstallString(4));
      WinSetDlgItemText(dialog, kLabel, InstallString(7));
      Show(dialog, {kYesButton, kNoButton, kFirstLine, kTargetText}, false);
      Show(dialog, {kLabel, kEntry}, true);
      FillTextLines(dialog, InstallPageText(2), kFirstLine + 1);
      WinSetFocus(HWND_DESKTOP, WinWindowFromID(dialog, kEntry));
      break;
    }
    default:
      WinCheckButton(dialog, kYesButton, g_windows->run->noStartup ? 0 : 1);
      WinCheckButton(dialog, kNoButton, g_windows->run->noStartup ? 1 : 0);
      WinSetWindowText(dialog, InstallString(5));
      WinSetDlgItemText(dialog, kLabel, InstallString(8));
      Show(dialog, {kEntry}, false);
      Show(dialog, {kLabel, kYesButton, kNoButton, kFirstLine}, true);
      FillTextLines(dialog, InstallPageText(3), kFirstLine);
      // The entry that had the focus is hidden now: the choice takes it.
      WinSetFocus(HWND_DESKTOP, WinWindowFromID(dialog, g_windows->run->noStartup ? kNoButton : kYesButton));
      break;
  }
}

// The dialog's values go to the run, and the run starts.
void TakeDialogValues(HWND dialog) {
  char entry[kTargetLimit + 1] = {};
  WinQueryDlgItemText(dialog, kEntry, sizeof entry, entry);
  RunVariables& run = *g_windows->run;
  run.target = entry;
  run.noStartup = WinQueryButtonCheckstate(dialog, kYesButton) == 0;
  // The ruler reads the run's seconds: before the worker is let go, since the run is the
  // worker's from then on.
  StartRuler();
  StartRun();
}

// The controls of the pages tell the prompt line when they get the focus; their own
// procedures do the rest.
MRESULT ControlProcedure(HWND control, ULONG message, MPARAM mp1, MPARAM mp2) {
  if (message == WM_SETFOCUS && SHORT1FROMMP(mp2) != 0)
    WinSendMsg(g_windows->prompt, WM_PROMPT_FORID, WinQueryWindowUShort(control, QWS_ID), 0);
  const auto own = g_windows->controlProcedures.find(control);
  assert(own != g_windows->controlProcedures.end());
  return own->second(control, message, mp1, mp2);
}

void FollowFocusOfControls(HWND dialog) {
  for (USHORT id : {kOkButton, kCancelButton, kYesButton, kNoButton, kEntry}) {
    const HWND control = WinWindowFromID(dialog, id);
    if (const PFNWP own = WinSubclassWindow(control, ControlProcedure); own != nullptr)
      g_windows->controlProcedures[control] = own;
  }
}

// The directory page's entry can be taken as the target; if not, the user hears why and
// stays on the page.
bool TargetEntryIsUsable(HWND dialog) {
  char entry[kTargetLimit + 1] = {};
  WinQueryDlgItemText(dialog, kEntry, sizeof entry, entry);
  if (TargetNameIsUsable(entry)) return true;
  ErrorBox(dialog, g_windows->run->title, InstallString(41));
  WinSetFocus(HWND_DESKTOP, WinWindowFromID(dialog, kEntry));
  return false;
}

MRESULT DialogProcedure(HWND dialog, ULONG message, MPARAM mp1, MPARAM mp2) {
  switch (message) {
    case WM_INITDLG:
      g_windows->page = 0;
      FollowFocusOfControls(dialog);
      SetUpPage(dialog, 0);
      return 1;  // the page has put the focus where it belongs
    case WM_COMMAND:
      switch (SHORT1FROMMP(mp1)) {
        case kOkButton:
        case DID_OK:
          if (g_windows->page == 1 && !TargetEntryIsUsable(dialog)) return 0;
          if (g_windows->page == 0) {
            SetUpPage(dialog, g_windows->page = 1);
          } else if (g_windows->page == 1 && (g_windows->run->stepMask & kStepStartup)) {
            SetUpPage(dialog, g_windows->page = 2);
          } else {
            TakeDialogValues(dialog);
            WinDismissDlg(dialog, DID_OK);
          }
          return 0;
        default:
          WinDismissDlg(dialog, DID_CANCEL);
          return 0;
      }
    case WM_CLOSE:
      WinDismissDlg(dialog, DID_CANCEL);
      return 0;
    default:
      return WinDefDlgProc(dialog, message, mp1, mp2);
  }
}

MRESULT CompleteDialogProcedure(HWND dialog, ULONG message, MPARAM mp1, MPARAM mp2) {
  switch (message) {
    case WM_INITDLG: {
      const bool icon = !g_windows->config->Line(6).empty();
      WinSetWindowText(dialog, InstallString(6));
      WinSetDlgItemText(dialog, kLabel, InstallString(icon ? 209 : 9));
      // Where the programs are, as the user finds them on this system.
      WinSetDlgItemText(dialog, kTargetText, HostPathText(g_windows->run->target).c_str());
      Show(dialog, {kYesButton, kNoButton, kEntry, kFirstLine, kCancelButton}, false);
      Show(dialog, {kLabel, kTargetText}, true);
      FillTextLines(dialog, InstallPageText(icon ? 5 : 4), kFirstLine + 1);
      WinSetFocus(HWND_DESKTOP, WinWindowFromID(dialog, kOkButton));
      return 1;
    }
    case WM_COMMAND:
      WinDismissDlg(dialog, DID_OK);
      return 0;
    default:
      return WinDefDlgProc(dialog, message, mp1, mp2);
  }
}

// ---- The main window -----------------------------------------------------------------

void Complete() {
  RunVariables& run = *g_windows->run;
  // Moves the ruler to its end whatever the last reported percentage was, then stops it before any
  // box opens.
  WinSendMsg(g_windows->ruler, WM_RULER_PROGRESS, g_windows->anchor, MPFROM2SHORT(100, 0xFFFF));
  StopRuler();
  RecordInstallationPath(run);
  if (run.podsSkipped) InfoBox(g_windows->client, run.title, InstallString(52));
  if (run.restartNeeded) InfoBox(g_windows->client, run.title, InstallString(53));
  WinDlgBox(HWND_DESKTOP, g_windows->client, CompleteDialogProcedure, 0, kInstallDialog, nullptr);
  // The default handling of WM_CLOSE posts WM_QUIT, which ends the message loop in
  // RunInstallerWindows.
  WinPostMsg(g_windows->client, WM_CLOSE, 0, 0);
}

void CreateChildren(HWND client) {
  const HPS space = WinGetPS(client);
  FONTMETRICS metrics;
  if (GpiQueryFontMetrics(space, sizeof metrics, &metrics)) {
    g_windows->averageWidth = metrics.lAveCharWidth;
    g_windows->baselineExtent = metrics.lMaxBaselineExt;
  }
  WinReleasePS(space);
  // Must be posted, not sent: it is handled only once the message loop runs, when the prompt, the
  // ruler and the worker below exist.
  WinPostMsg(client, WM_INSTALL_START, 0, 0);
  g_windows->prompt = WinCreateWindow(client, kPromptClass, "", WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0, 0, 0, client,
                                      HWND_BOTTOM, kPromptId, nullptr, nullptr);
  WinPostMsg(g_windows->prompt, WM_PROMPT_FIT, MPFROMHWND(client), 0);
  g_windows->shared.client = client;
  // Created without WS_VISIBLE and shown after its range, colours and layout are set, so it does
  // not appear half prepared.
  g_windows->ruler = WinCreateWindow(client, kRulerClass, "", WS_CLIPSIBLINGS, 0, 0, 0, 0, client, HWND_BOTTOM,
                                     kRulerId, nullptr, nullptr);
  WinSendMsg(g_windows->ruler, WM_RULER_RANGE, 0, 100);
  WinSendMsg(g_windows->ruler, WM_RULER_COLORS, 1, 0);
  WinSendMsg(g_windows->ruler, WM_RULER_LAYOUT, 0, 0);
  WinSendMsg(g_windows->ruler, WM_RULER_FIT, MPFROMHWND(client), 0);
  WinShowWindow(g_windows->ruler, true);
  // Started last, because the worker posts to the client, prompt and ruler handles stored above.
  g_windows->worker = std::thread(InstallWorker);
}

void FitChildren(HWND client, LONG width) {
  WinPostMsg(g_windows->prompt, WM_PROMPT_FIT, MPFROMHWND(client), 0);
  // Leaves one average character on each side: 500 - 2 * 7 = 486. Without the lower bound of 0, a
  // width of 10 would give -4, which wraps to 65532 as a USHORT.
  const USHORT rulerWidth = static_cast<USHORT>(std::max<LONG>(0, width - 2 * g_windows->averageWidth));
  const USHORT rulerHeight = static_cast<USHORT>(4 * g_windows->baselineExtent);
  WinSendMsg(g_windows->ruler, WM_RULER_PLACE, MPFROM2SHORT(0xFFFF, rulerWidth), MPFROM2SHORT(0xFFFF, rulerHeight));
  WinSendMsg(g_windows->ruler, WM_RULER_FIT, MPFROMHWND(client), 0);
}

MRESULT ClientProcedure(HWND client, ULONG message, MPARAM mp1, MPARAM mp2) {
  const std::string& title = g_windows->run->title;
  switch (message) {
    case WM_CREATE:
      g_windows->client = client;
      CreateChildren(client);
      return 0;
    case WM_SIZE:
      if (g_windows->ruler != NULLHANDLE) FitChildren(client, SHORT1FROMMP(mp2));
      return 0;
    case WM_PAINT: {
      RECTL update;
      const HPS space = WinBeginPaint(client, NULLHANDLE, &update);
      RECTL area;
      WinQueryWindowRect(client, &area);
      WinFillRect(space, &area, InstallColor(1, 0));
      WinEndPaint(space);
      return 0;
    }
    case WM_SETFOCUS:
      if (SHORT1FROMMP(mp2) != 0 && HWNDFROMMP(mp1) != client && HWNDFROMMP(mp1) != NULLHANDLE)
        WinSendMsg(g_windows->prompt, WM_PROMPT_FORID, WinQueryWindowUShort(HWNDFROMMP(mp1), QWS_ID), 0);
      return 0;
    case WM_INSTALL_START:
      if (WinDlgBox(HWND_DESKTOP, client, DialogProcedure, 0, kInstallDialog, nullptr) != DID_OK) {
        WinPostMsg(client, WM_CLOSE, 0, 0);
      } else {
        ShowBusy(true);
      }
      return 0;
    case WM_INSTALL_FAILED:
      StopRuler();
      ShowBusy(false);
      ErrorBox(client, title, static_cast<const char*>(PVOIDFROMMP(mp1)));
      WinPostMsg(client, WM_INSTALL_START, 0, 0);
      return 0;
    case WM_INSTALL_ASK:
      StopRuler();
      ShowBusy(false);
      if (ConfirmBox(client, title, static_cast<const char*>(PVOIDFROMMP(mp1)))) {
        // The ruler reads the run's seconds before the answer lets the worker go on with
        // the run, which is the worker's again from then on.
        StartRuler();
        Answer(RUN_OVER, RUN_ON);
        ShowBusy(true);
      } else {
        Answer(RUN_ON, RUN_OVER);
        WinPostMsg(client, WM_INSTALL_START, 0, 0);
      }
      return 0;
    case WM_INSTALL_NOTE: {
      WinSendMsg(g_windows->ruler, WM_RULER_PAUSE, 0, 0);
      ShowBusy(false);
      const ULONG pressed = WinMessageBox(HWND_DESKTOP, client, static_cast<const char*>(PVOIDFROMMP(mp1)),
                                          title.c_str(), 0, MB_OKCANCEL | MB_INFORMATION | MB_MOVEABLE);
      Answer(pressed == MBID_OK ? RUN_OVER : RUN_ON, RUN_ON);
      ShowBusy(true);
      WinSendMsg(g_windows->ruler, WM_RULER_RESUME, 0, 0);
      return 0;
    }
    case WM_INSTALL_DONE:
      ShowBusy(false);
      Complete();
      return 0;
    default:
      return WinDefWindowProc(client, message, mp1, mp2);
  }
}

// Ends the worker. A run in progress is given up before its next step or file and waited
// for: the worker reads the run, the options and the configuration to its last step.
void StopWorker(InstallWindows* windows) {
  {
    std::lock_guard guard(windows->shared.lock);
    windows->shared.quit = true;
  }
  windows->shared.changed.notify_all();
  if (windows->worker.joinable()) windows->worker.join();
}

}  // namespace

// ---- Entry ---------------------------------------------------------------------------

HWND InstallerClient() { return g_windows != nullptr ? g_windows->client : NULLHANDLE; }

void ResetInstallerWindows() {
  if (g_windows == nullptr) return;
  StopWorker(g_windows);
  delete g_windows;
  g_windows = nullptr;
}

int RunInstallerWindows(HAB anchor, RunVariables* run, const InstallOptions& options, const ProductConfig& config) {
  auto* windows = new InstallWindows;
  windows->anchor = anchor;
  windows->run = run;
  windows->options = &options;
  windows->config = &config;
  g_windows = windows;
  RegisterInstallDialog();
  if (!RegisterInstallWindowClasses(anchor) || !WinRegisterClass(anchor, kInstallClass, ClientProcedure, CS_SIZEREDRAW, 0)) {
    g_windows = nullptr;
    delete windows;
    return -1;
  }
  ULONG flags = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINMAX | FCF_SHELLPOSITION | FCF_TASKLIST;
  HWND client = NULLHANDLE;
  windows->frame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, kInstallClass, run->title.c_str(), 0, 0, 1, &client);
  if (windows->frame == NULLHANDLE) {
    StopWorker(windows);
    g_windows = nullptr;
    delete windows;
    return -1;
  }
  WinSetWindowPos(windows->frame, HWND_TOP, 80, 80, 640, 360, SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ACTIVATE);
  QMSG message;
  while (WinGetMsg(anchor, &message, NULLHANDLE, 0, 0)) WinDispatchMsg(anchor, &message);
  WinDestroyWindow(windows->frame);
  StopWorker(windows);
  g_windows = nullptr;
  delete windows;
  return 0;
}

int RunInteractiveInstaller(RunVariables* run, const InstallOptions& options, const ProductConfig& config) {
  const HAB anchor = WinInitialize(0);
  if (anchor == NULLHANDLE) return -1;
  // Without a display the windows would exist only as objects, and nobody could answer.
  if (!WindowsCanBeUsed()) {
    WinTerminate(anchor);
    return -1;
  }
  const HMQ queue = WinCreateMsgQueue(anchor, 0);
  if (queue == NULLHANDLE) {
    WinTerminate(anchor);
    return -1;
  }
  const int result = RunInstallerWindows(anchor, run, options, config);
  WinDestroyMsgQueue(queue);
  WinTerminate(anchor);
  return result;
}

}  // namespace quince
