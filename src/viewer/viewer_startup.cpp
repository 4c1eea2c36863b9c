// Starting and ending the viewer.
#include "viewer/viewer_startup.h"

#include <strings.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "common/directory_ops.h"
#include "common/install_layout.h"
#include "common/log_file.h"
#include "common/profile_access.h"
#include "dialogs/drop_handler.h"
#include "dialogs/help_binding.h"
#include "session/options.h"
#include "session/view_options.h"
#include "pages/dispatcher.h"
#include "pages/html_writer.h"
#include "platform/exit_list.h"
#include "platform/file_ops.h"
#include "platform/pm/frame_window.h"
#include "platform/pm/message_box.h"
#include "platform/pm/message_queue.h"
#include "platform/pm/pm_state.h"
#include "platform/pm/windows.h"
#include "platform/process_info.h"
#include "platform/time_zone.h"
#include "platform/webview/webview.h"
#include "service/connection.h"
#include "viewer/main_window.h"
#include "viewer/page_session.h"
#include "viewer/viewer_resources.h"

namespace quince {
namespace {

using namespace os2;

// What the window system handed out at start-up. StartViewer fills both handles, the loop and
// FinishViewer use them, and they are given back in reverse order, the queue before the anchor
// block.
struct ViewerRun {
  HAB anchor = NULLHANDLE;
  HMQ queue = NULLHANDLE;
};
ViewerRun g_run;

// A viewer ended by a signal (a logout, a kill) cleans up as its normal end does. The
// routine runs on a thread of its own, so it reads the temporary page from a fixed buffer
// that the page road keeps, and does nothing once the normal end has cleaned up.
std::atomic<bool> g_cleanupArmed{false};

void RemoveScratchOnSignal(std::uint32_t reason) {
  // TC_EXIT is the normal end of the process and leaves the flag alone. For other reasons exchange
  // reads and clears the flag in one step, so a second call finds it false and deletes nothing.
  if (reason == TC_EXIT || !g_cleanupArmed.exchange(false)) return;
  RemoveScratchFiles();
  const std::string page = LastTemporaryPage();
  if (!page.empty()) DosDelete(page);
}

void PrintHelp() {
  std::printf(
      "usage: qweb [-keeptemp | -query | -notefile PATH | -notetime TIMEVALUE]\n\n"
      "The QuinceWeb viewer: pages of the calendar service's notes in a window.\n\n"
      "  -keeptemp            keep the scratch files and the last temporary page at exit\n"
      "  -query               show the platform's and the web viewer's versions\n"
      "  -notefile PATH       show the note or saved view (pod) in PATH at start\n"
      "  -notetime TIMEVALUE  show the day (or month) of TIMEVALUE, seconds since 1970\n"
      "  --version            print the version\n\n"
      "Options are read without regard to case; only one of them applies.\n");
}

void ShowQueryBox() {
  std::uint32_t version[2] = {};
  DosQuerySysInfo(QSV_VERSION_MAJOR, QSV_VERSION_MINOR, version, sizeof version);
  char text[128];
  // Major and minor are joined into one figure: 20 and 45 show as 20 * 10 + 45 = 245.
  std::snprintf(text, sizeof text, "OS/2 Version %i\nWeb Explorer API Version %li",
                static_cast<int>(version[0] * 10 + version[1]),
                static_cast<long>(WXViewQueryVersion()));
  WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, text, "Query Results", 0, MB_OK | MB_INFORMATION | MB_MOVEABLE);
}

void StartHelp(HWND frame) {
  const std::string title = ViewerString(kStringHelpTitle);
  const int code = CreateHelp(g_run.anchor, frame, title.c_str(), "QWEB.HLP", nullptr);
  // The viewer runs without help too: help is switched off and start-up goes on.
  if (code != 0) {
    DosBeep(100, 100);
    SetHelpEnabled(false);
    LogLine("Help Manger init error: %d\n", code);
    return;
  }
  SendHelpMessage(HM_SET_ACTIVE_WINDOW, MPFROMHWND(frame), MPFROMHWND(frame));
}

// Where the windows would have gone, for the message that none can be shown.
std::string DisplayNamed() {
  // The first variable that is set and not empty wins, Wayland before X. With WAYLAND_DISPLAY
  // empty and DISPLAY=:0 the result is "DISPLAY=:0".
  for (const char* name : {"WAYLAND_DISPLAY", "DISPLAY"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && value[0] != '\0') return std::string(name) + "=" + value;
  }
  return {};
}

void ReportNoDisplay() {
  const std::string named = DisplayNamed();
  if (named.empty()) {
    std::fprintf(stderr,
                 "qweb: no display could be opened: neither DISPLAY nor WAYLAND_DISPLAY is set "
                 "(qwebgen makes pages without one)\n");
  } else {
    std::fprintf(stderr, "qweb: no display could be opened (%s)\n", named.c_str());
  }
}

void RemoveAndLog(const std::string& path) {
  if (path.empty()) return;
  // The result of the deletion is the line's number and the path its text, so 0 in front of a path
  // means the file was deleted.
  LogLine(path.c_str(), DosDelete(path));
}

// The file a drop had rendered here is this process's own scratch file.
void RemoveRenderedDrop() {
  const char* dropped = DropPath();
  const std::size_t length = std::strlen(dropped);
  constexpr char kRendered[] = "\\QUINCE.DAT";
  // The length test keeps the pointer from landing before the start of a short or empty path. The
  // backslash among the 11 characters compared makes the whole file name count: a path ending in
  // \quince.dat matches, one ending in \MYQUINCE.DAT does not.
  if (length >= sizeof kRendered - 1 && strcasecmp(dropped + length - (sizeof kRendered - 1), kRendered) == 0)
    RemoveAndLog(dropped);
}

}  // namespace

// *done is set first so that every early return counts as the end of the run, and only the last
// path clears it. The status alone cannot tell, since 0 is returned both after the -query box and
// with the main window up. Each early return gives back the window system's handles obtained so
// far, so a new step that can fail must do the same.
int StartViewer(const ViewerCommandLine& line, bool* done) {
  *done = true;
  // Log lines carry local time, so the zone is set before the log is opened.
  SetProcessTimeZone();
  OpenLogFile(kRoleViewer);
  g_run.anchor = WinInitialize(0);
  if (g_run.anchor == NULLHANDLE) {
    DosBeep(100, 100);
    ReportNoDisplay();
    return 1;
  }
  if (!WindowsCanBeUsed()) {
    WinTerminate(g_run.anchor);
    ReportNoDisplay();
    return 1;
  }
  LoadUserOptions();
  SetIconDirectory(CurrentUserOptions().iconDir);
  OpenProfile(g_run.anchor, kFamilyProfile);
  ReadViewOptions(g_run.anchor, "Brantle Quince");
  OpenProfile(g_run.anchor, kViewerProfile);
  g_run.queue = WinCreateMsgQueue(g_run.anchor, 0);
  if (g_run.queue == NULLHANDLE) {
    DosBeep(100, 100);
    WinTerminate(g_run.anchor);
    std::fprintf(stderr, "qweb: the window system cannot start\n");
    return 1;
  }
  RegisterViewerResources();
  // A message box needs a message queue, so -query is answered only here, although it opens no
  // main window.
  if (line.query) {
    ShowQueryBox();
    WinDestroyMsgQueue(g_run.queue);
    WinTerminate(g_run.anchor);
    return 0;
  }
  // Filled before the window is created, because MainWindowProcedure already receives messages
  // during WinCreateStdWindow.
  MainWindowState& main = CurrentMainWindow();
  main.anchor = g_run.anchor;
  main.keepScratch = line.keepTemp;
  main.noteFile = line.noteFile;
  main.noteTime = line.noteTime;
  // The page road's boxes belong to the main window.
  SetPageMessageHandler([](const std::string& text, const std::string& title) {
    // The owner is read when a message is shown, not when the handler is set, so it is the main
    // window of that moment.
    WinMessageBox(HWND_DESKTOP, CurrentPageSession().mainWindow, text.c_str(), title.c_str(), 0,
                  MB_OK | MB_ERROR | MB_MOVEABLE);
  });
  // Started from the desktop's menu, a viewer in the system's folders has the home folder
  // or / as its current directory: its scratch files go to the user's data folder instead.
  if (InstalledInSystemFolders()) {
    std::error_code ignored;
    std::filesystem::create_directories(UserDataFolder(), ignored);
    SetScratchFolder(UserDataFolder());
  }
  BindScratchOutput();
  if (!line.keepTemp) {
    // Armed before the routine is registered, so a signal right after the registration finds the
    // flag up. With -keeptemp neither step happens, and a signal leaves the scratch files as well.
    g_cleanupArmed = true;
    DosExitList(EXLST_ADD, RemoveScratchOnSignal);
  }
  WXViewRegisterClass(g_run.anchor);
  // FCF_STANDARD also asks for an icon under the window's resource id, but RegisterViewerResources
  // puts just the menu and the keys under kMainResources.
  ULONG flags = FCF_STANDARD & ~FCF_ICON;
  if (!WinRegisterClass(g_run.anchor, kMainWindowClass, MainWindowProcedure,
                        CS_SIZEREDRAW | CS_CLIPCHILDREN, 0) ||
      (main.frame = WinCreateStdWindow(HWND_DESKTOP, 0, &flags, kMainWindowClass, "QuinceWeb", 0, 0,
                                       kMainResources, &main.client)) == NULLHANDLE) {
    WinDestroyMsgQueue(g_run.queue);
    WinTerminate(g_run.anchor);
    std::fprintf(stderr, "qweb: the main window cannot be made\n");
    return 1;
  }
  StartHelp(main.frame);
  *done = false;
  return 0;
}

void RunViewerLoop() {
  QMSG message;
  while (WinGetMsg(g_run.anchor, &message, NULLHANDLE, 0, 0)) WinDispatchMsg(g_run.anchor, &message);
}

int FinishViewer() {
  // Cleared first, because the files are removed below and the exit routine need not do it again.
  g_cleanupArmed = false;
  MainWindowState& main = CurrentMainWindow();
  DestroyHelp(main.frame);
  CloseServiceConnection();
  if (main.frame != NULLHANDLE) WinDestroyWindow(main.frame);
  main.frame = NULLHANDLE;
  CurrentPageSession().viewer = NULLHANDLE;
  WinDestroyMsgQueue(g_run.queue);
  WinTerminate(g_run.anchor);
  // The files go after the windows are destroyed and before the log closes, since RemoveAndLog
  // still writes to it.
  if (!main.keepScratch) {
    LogLine("Removing...", 0);
    RemoveAndLog(CurrentPageSession().temporaryPage);
    RemoveScratchFiles();
    RemoveRenderedDrop();
  }
  CloseLogFile();
  return 0;
}

void ResetViewerStartup() {
  g_run = ViewerRun{};
  g_cleanupArmed = false;
}

// Help, version and command-line errors are answered before the window system is touched, so they
// need no display. Status 2 means a bad command line, 1 a start that failed.
int RunViewer(int argc, const char* const* argv) {
  const ViewerCommandLine line = ParseViewerCommandLine(argc, argv);
  if (line.help) {
    PrintHelp();
    return 0;
  }
  if (line.version) {
    std::printf("qweb %s\n", QUINCE_VERSION);
    return 0;
  }
  if (!line.error.empty()) {
    std::fprintf(stderr, "qweb: %s (qweb --help says more)\n", line.error.c_str());
    return 2;
  }
  bool done = false;
  const int code = StartViewer(line, &done);
  if (done) return code;
  RunViewerLoop();
  return FinishViewer();
}

}  // namespace quince
