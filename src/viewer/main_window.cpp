// The main window procedure: the two start-up stages, the viewer's notifications, the
// frame title, the page background colour and the close.
//
// Divisions: state; start-up stages; pages in the viewer; closing; the procedure.
#include "viewer/main_window.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "common/directory_ops.h"
#include "common/log_file.h"
#include "common/profile_access.h"
#include "dialogs/drop_handler.h"
#include "dialogs/help_binding.h"
#include "session/options.h"
#include "platform/drive_path.h"
#include "platform/path_resolve.h"
#include "platform/pm/message_box.h"
#include "platform/pm/message_queue.h"
#include "platform/pm/messages.h"
#include "platform/pm/pm_state.h"
#include "platform/pm/resources.h"
#include "platform/pm/windows.h"
#include "platform/webview/webview.h"
#include "service/background.h"
#include "service/connection.h"
#include "service/context_fetch.h"
#include "viewer/page_session.h"

namespace quince {
namespace {

using namespace os2;

// Drives the window through posted messages. WM_CREATE posts the first stage, which connects to
// the service, places the frame and posts the second; that one creates the viewer and chooses what
// to show first. Later pages arrive as kLoadPageMessage, while the viewer's notifications lead to
// links followed, titles refreshed or load errors shown. This state holds the frame, the start-up
// note or time and the connection flags; the current request, the viewer handle and the page files
// are in CurrentPageSession. WM_CLOSE goes through Close, which may refuse.
MainWindowState g_main;

constexpr const char kPlacementApp[] = "WindowGroup";
constexpr const char kPlacementKey[] = "MainWindow";
constexpr std::size_t kMessageSize = 360;

// A page file is shown only when it is there and can be read.
bool PageReadable(const std::string& path) {
  std::filesystem::path host;
  if (ResolvePath(path, &host) != 0) return false;
  std::ifstream file(host, std::ios::binary);
  // A directory can open as a stream without an error on some systems, so good() alone would let
  // one through.
  return file.good() && !std::filesystem::is_directory(host);
}

void ShowMessage(HWND owner, const std::string& text, const std::string& title, ULONG style) {
  WinMessageBox(HWND_DESKTOP, owner, text.c_str(), title.c_str(), 0, style | MB_MOVEABLE);
}

// ---- Start-up stages ---------------------------------------------------------------------

void FirstStage(HWND window) {
  PageSession& session = CurrentPageSession();
  session.mainWindow = window;
  // The context is asked for once the connection is open; a failure of either step gives the same
  // message.
  if (OpenServiceConnection(kRoleClient) != 0 || FetchContext() != 0) {
    ShowMessage(window, ViewerString(kStringServiceError), ViewerString(kStringErrorTitle),
                MB_OK | MB_ERROR);
    // Posted, not done here: the rest of this function still runs, so the frame is placed and the
    // second stage is posted before the close is handled.
    WinPostMsg(window, WM_CLOSE, 0, 0);
  } else {
    g_main.connected = true;
    // Without a connection there is nothing for the thread to read.
    if (StartBackground(kRoleClient) != 0) {
      ShowMessage(window, ViewerString(kStringThreadError), ViewerString(kStringErrorTitle),
                  MB_OK | MB_ERROR);
      WinPostMsg(NULLHANDLE, WM_QUIT, 0, 0);
    }
  }
  const HWND frame = WinQueryWindow(window, QW_PARENT);
  SWP placement;
  // A stored placement with a width or height below 1 counts as none, since it would leave a frame
  // that cannot be seen; the frame then appears with the size it has.
  if (ReadWindowPlacement(kPlacementApp, kPlacementKey, &placement) == 0 && placement.cx >= 1 &&
      placement.cy >= 1) {
    WinSetWindowPos(frame, HWND_TOP, placement.x, placement.y, placement.cx, placement.cy,
                    SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ACTIVATE);
  } else {
    WinShowWindow(frame, true);
  }
  LoadDialogOptions(&session.current);
  // Comes last because CreateViewer measures the client area, which the placement above has just
  // settled.
  WinPostMsg(window, kSecondStageMessage, 0, 0);
}

HWND CreateViewer(HWND client) {
  RECTL area;
  WinQueryWindowRect(client, &area);
  const WXVIEWCTLDATA data;
  auto create = [&] {
    return WinCreateWindow(client, WC_WXVIEW, "", WS_VISIBLE, 0, 0, area.xRight, area.yTop, client,
                           HWND_TOP, kViewerWindowId, &data, nullptr);
  };
  // The first try succeeds when the class is already registered. When it fails, the class is
  // registered and the same creation is tried once more; a second failure is returned as
  // NULLHANDLE.
  HWND viewer = create();
  if (viewer == NULLHANDLE) {
    WXViewRegisterClass(WinQueryAnchorBlock(client));
    viewer = create();
  }
  if (viewer == NULLHANDLE) return NULLHANDLE;
  WXVIEWSETTINGS settings;
  WXViewQuerySettings(viewer, &settings, sizeof settings);
  WXViewSetSettings(viewer, &settings, sizeof settings);
  // The viewer covers the client area, so the handler is attached to the viewer's own FID_CLIENT
  // child and is given the main window's client as the other party.
  AttachDropHandler(WinWindowFromID(viewer, FID_CLIENT), client);
  return viewer;
}

void SecondStage(HWND window) {
  // Must precede the choice below: LoadPage returns without loading while this handle is null. A
  // note file takes precedence over a note time, and the start page is used when neither was
  // given.
  CurrentPageSession().viewer = CreateViewer(window);
  if (!g_main.noteFile.empty()) {
    // The message carries a pointer into g_main.noteFile, not a copy, so that string must stay
    // unchanged until the message has been handled.
    WinPostMsg(window, kDroppedFileMessage, MPFROMP(g_main.noteFile.c_str()), 0);
  } else if (g_main.noteTime != 0) {
    WinPostMsg(window, kDroppedTimeMessage, MPFROMLONG(static_cast<LONG>(g_main.noteTime)), 0);
  } else {
    LoadPage(StartPagePath());
  }
}

// ---- Pages in the viewer -----------------------------------------------------------------

void RefreshTitle() {
  const HWND viewer = CurrentPageSession().viewer;
  if (viewer == NULLHANDLE) return;
  // The vector starts zero-filled, so the text is empty and terminated even if the query writes
  // nothing.
  std::vector<char> title(WXViewQueryTitleLength(viewer) + kMessageSize + 1);
  WXViewQueryTitle(viewer, title.data(), static_cast<LONG>(title.size()));
  std::string text = title.data();
  const char* output = CurrentPageSession().current.outputPath;
  // A page titled "Week" with an output path shows as "Week (path)"; without an output path the
  // title stands alone.
  if (output[0] != '\0') text += " (" + HostPathText(output) + ")";
  WinSetWindowText(g_main.frame != NULLHANDLE ? g_main.frame : WinQueryWindow(CurrentPageSession().mainWindow, QW_PARENT),
                   text.c_str());
}

void FollowLink(HWND viewer, const WXVIEWEVENT* event) {
  WXVIEWANCHOR anchor;
  // An event whose value is 0, or a position with no anchor under it, is ignored.
  if (event == nullptr || event->value == 0 ||
      WXViewFindAnchor(viewer, event->x, event->y, &anchor) == -1)
    return;
  std::vector<char> target(static_cast<std::size_t>(WXViewQueryAnchorTargetLength(viewer, &anchor)) + 1);
  WXViewQueryAnchorTarget(viewer, &anchor, target.data(), static_cast<LONG>(target.size()));
  WXViewLoad(viewer, target.data(), 1, 0);
}

// A page whose pictures are missing reports each of them; one box at a time is enough.
void ReportLoadError(HWND window) {
  // The message box runs a message loop of its own, so further error notifications reach this
  // function while it is open. The flag drops them; they are not kept for later.
  static bool showing = false;
  if (showing) return;
  showing = true;
  ShowMessage(window, ViewerString(kStringLoadError), HostPathText(CurrentPageSession().temporaryPage),
              MB_OK | MB_ERROR);
  showing = false;
}

void SetBackgroundColour(ULONG colour) {
  ViewRequest& request = CurrentPageSession().current;
  // The lowest byte goes first: 0x332211 is stored as 0x11, 0x22, 0x33, and the top byte of the
  // value is ignored.
  request.bgColour[0] = static_cast<std::uint8_t>(colour & 0xFF);
  request.bgColour[1] = static_cast<std::uint8_t>((colour >> 8) & 0xFF);
  request.bgColour[2] = static_cast<std::uint8_t>((colour >> 16) & 0xFF);
  request.hasBgColour = 1;
  LogLineUnsigned("WM_BG_COLOR:BG Value", colour);
  LogLineUnsigned("BG Value", colour & 0xFFFFFF);
  // The request is the session's current one, changed in place, so the new colour stays in it even
  // when making the page fails.
  const int code = ShowRequest(request);
  if (code != 0) ReportPageFailure(code, false);
}

// ---- Closing ---------------------------------------------------------------------------------

void Close(HWND window) {
  if (CurrentPageSession().pageUnsaved) {
    const ULONG answer = WinMessageBox(HWND_DESKTOP, window, ViewerString(kStringUnsaved).c_str(),
                                       ViewerString(kStringWarningTitle).c_str(), 0,
                                       MB_YESNOCANCEL | MB_QUERY | MB_MOVEABLE);
    // A box that could not be shown counts as Cancel, so the page is not lost without an answer.
    // No passes both tests and closes without saving.
    if (answer == MBID_CANCEL || answer == MBID_ERROR) return;
    // Yes goes on only once the page is saved: a Save As cancelled, or a save that failed,
    // returns to the window with the page.
    if (answer == MBID_YES && SaveAs(window) != 0) return;
  }
  // Reached after the last point where the close can be refused; disconnecting earlier would leave
  // a window that stays open without its service.
  CloseServiceConnection();
  g_main.connected = false;
  SWP placement;
  const HWND frame = WinQueryWindow(window, QW_PARENT);
  if (WinQueryWindowPos(frame, &placement)) WriteWindowPlacement(kPlacementApp, kPlacementKey, placement);
  g_main.closeAccepted = true;
  WinPostMsg(NULLHANDLE, WM_QUIT, 0, 0);
}

}  // namespace

// ---- State ---------------------------------------------------------------------------------------

MainWindowState& CurrentMainWindow() { return g_main; }
void ResetMainWindow() { g_main = MainWindowState{}; }

void LoadPage(const std::string& path) {
  const HWND viewer = CurrentPageSession().viewer;
  // Tested before the viewer handle, so an unreadable page is reported even when there is no
  // viewer.
  if (!PageReadable(path)) {
    std::string text = HostPathText(path) + " " + ViewerString(kStringFileLoadError);
    if (text.size() > kMessageSize - 1) text.resize(kMessageSize - 1);
    ShowMessage(CurrentPageSession().mainWindow, text, ViewerString(kStringErrorTitle), MB_OK | MB_ERROR);
    return;
  }
  if (viewer == NULLHANDLE) return;
  // A load still running is stopped first, so that it does not compete with the new one.
  if (WXViewIsLoading(viewer) != 0) WXViewStopLoad(viewer);
  WXViewLoad(viewer, ("file:///" + path).c_str(), 1, 0);
}

std::string StartPagePath() {
  char current[kRequestPathSize] = {};
  CurrentDirectory(current, static_cast<int>(sizeof current));
  const std::string places[] = {
      JoinDrivePath(CurrentUserOptions().defaultDir, kStartPage),
      JoinDrivePath(JoinDrivePath(ProgramDirectory(), "HTML"), kStartPage),
      JoinDrivePath(current, kStartPage),
  };
  for (const std::string& place : places)
    if (FileExists(place.c_str())) return place;
  return places[0];
}

// ---- The procedure -------------------------------------------------------------------------------

MRESULT MainWindowProcedure(HWND window, ULONG message, MPARAM mp1, MPARAM mp2) {
  switch (message) {
    case WM_CREATE:
      CurrentPageSession().mainWindow = window;
      // Posted so that the stage runs after creation has returned; it shows boxes and works on the
      // parent frame, which is still being set up here.
      WinPostMsg(window, kFirstStageMessage, 0, 0);
      LogLine("WXViewQueryVersion()", WXViewQueryVersion());
      return 0;
    case kFirstStageMessage:
      FirstStage(window);
      return 0;
    case kSecondStageMessage:
      SecondStage(window);
      return 0;
    case kLoadPageMessage: {
      // Takes ownership of the string that PostPath allocated, so it is freed on leaving the case.
      // A sender of this message must pass a std::string made with new, or null.
      std::unique_ptr<std::string> path(static_cast<std::string*>(PVOIDFROMMP(mp1)));
      if (path) LoadPage(*path);
      return 0;
    }
    case kRefreshTitleMessage:
      RefreshTitle();
      return 0;
    case kDroppedFileMessage:
      // Unlike the load message, the pointer is read and not freed: the sender keeps the
      // characters alive until this has run.
      TakeDroppedFile(static_cast<const char*>(PVOIDFROMMP(mp1)));
      return 0;
    case kDroppedTimeMessage:
      TakeDroppedTime(static_cast<TimeValue>(LONGFROMMP(mp1)));
      return 0;
    case kBackgroundColourMessage:
      SetBackgroundColour(LONGFROMMP(mp1));
      return 0;
    case WXVN_ANCHOR:
      FollowLink(HWNDFROMMP(mp1), static_cast<const WXVIEWEVENT*>(PVOIDFROMMP(mp2)));
      return 0;
    case WXVN_TITLE:
      if (mp2 == 0) WinPostMsg(window, kRefreshTitleMessage, 0, 0);
      return 0;
    case WXVN_LOADERROR:
      WXViewClearError(CurrentPageSession().viewer);
      ReportLoadError(window);
      return 0;
    case WXVN_RESOURCEERROR:
      ReportLoadError(window);
      // Sounds even when ReportLoadError returned at once because a box was already open.
      DosBeep(100, 100);
      return 0;
    case WM_SIZE:
      // The first stage sizes the frame before the second makes the viewer, so a size message can
      // arrive with no viewer to fit.
      if (const HWND viewer = CurrentPageSession().viewer; viewer != NULLHANDLE)
        WinSetWindowPos(viewer, NULLHANDLE, 0, 0, SHORT1FROMMP(mp2), SHORT2FROMMP(mp2), SWP_MOVE | SWP_SIZE);
      return 0;
    case WM_INITMENU:
      InitMenu(HWNDFROMMP(mp2));
      return 0;
    case WM_COMMAND:
      RunMenuCommand(window, SHORT1FROMMP(mp1));
      return 0;
    case HM_QUERY_KEYS_HELP:
      return kKeysHelpPanel;
    case HM_ERROR:
    case HM_HELPSUBITEM_NOT_FOUND:
    case HM_EXT_HELP_UNDEFINED:
    case HM_INFORM:
      return HelpNotification(message, mp1, mp2);
    case WM_CLOSE:
      // Not passed on to WinDefWindowProc, whose own answer to WM_CLOSE is to post WM_QUIT: that
      // would end the program even after Cancel.
      Close(window);
      return 0;
    default:
      return WinDefWindowProc(window, message, mp1, mp2);
  }
}

}  // namespace quince
