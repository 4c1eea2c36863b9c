// An example of the window layer (not installed): a main window with the viewer's menu,
// a web view showing a page with its icons, the view dialog and a message box. The page
// is the file named on the command line (an OS/2 path under QUINCE_HOME's drives, such as
// C:\QUINCE\HTML\Week.htm of the demo), else the start page of data/ copied onto a drive
// of a private QUINCE_HOME.
//
//   window_example [--screenshots FOLDER] [PAGE]
//
// With --screenshots it shows each part once, writes example-frame.png, example-dialog.png
// and example-message.png into FOLDER and ends; without, it waits for the user (Ctrl+D
// opens the dialog, F3 or closing the window ends it).
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "dialogs/drop_handler.h"
#include "dialogs/field_helpers.h"
#include "platform/drive_map.h"
#include "platform/pm/dialog_script.h"
#include "platform/pm/dialogs.h"
#include "platform/pm/drive.h"
#include "platform/pm/frame_window.h"
#include "platform/pm/menus.h"
#include "platform/pm/message_box.h"
#include "platform/pm/message_queue.h"
#include "platform/pm/messages.h"
#include "platform/pm/picture.h"
#include "platform/pm/pm_state.h"
#include "platform/pm/resources.h"
#include "platform/pm/windows.h"
#include "platform/webview/webview.h"

using namespace os2;
using namespace quince;

namespace {

// Runs a main window that is driven by messages it posts to itself. Creating it posts
// kShowFirstPage, which makes the web view and loads the page; the page's title then leads to
// kRefreshTitle. In picture mode that starts a timer, which waits for loading to end before
// TakePictures runs and ends the message loop. State() holds the handles and settings shared by
// main and the procedures, so main fills in the page and the picture folder before it creates the
// window.
constexpr ULONG kMainResources = 1;
constexpr ULONG kViewDialog = 1100;
constexpr ULONG kShowFirstPage = 4196;
constexpr ULONG kRefreshTitle = 4198;
constexpr USHORT kViewerId = 456;
constexpr ULONG kLoadedTimer = 1;

// The viewer handle stays NULLHANDLE until kShowFirstPage has run, so a handler that can run
// earlier must test it. Once pictured is set, later title changes no longer start the timer.
struct Example {
  HWND frame = NULLHANDLE;
  HWND client = NULLHANDLE;
  HWND viewer = NULLHANDLE;
  std::string page;          // OS/2 path of the page shown first
  std::string screenshots;   // folder for pictures; empty: wait for the user
  bool pictured = false;
};

// The object is built on the first call and lives until the program ends, so references to it can
// be kept.
Example& State() {
  static Example example;
  return example;
}

void RegisterResources() {
  RegisterMenu(0, kMainResources,
               MenuTemplate{{SubMenu(100, "~File", {MenuEntry(501, "~Save\tF2"), MenuEntry(502, "Save ~As..."),
                                                    MenuEntry(503, "~Options..."), MenuSeparator(),
                                                    MenuEntry(510, "E~xit\tF3")}),
                             SubMenu(200, "~View", {MenuEntry(601, "Day...\tCtrl+D"), MenuEntry(602, "Week...\tCtrl+W"),
                                                    MenuEntry(603, "Month...\tCtrl+M"), MenuEntry(604, "Period...\tCtrl+P"),
                                                    MenuEntry(605, "To Do...\tCtrl+T"), MenuEntry(606, "Phone Book...\tCtrl+K"),
                                                    MenuEntry(607, "Custom...\tCtrl+C"), MenuSeparator(),
                                                    MenuEntry(608, "Refresh\tCtrl+R")}),
                             SubMenu(300, "~Help", {MenuEntry(192, "Help ~index"), MenuEntry(191, "~General help"),
                                                    MenuEntry(195, "~Using help"), MenuEntry(194, "U~ser's guide"),
                                                    MenuSeparator(), MenuEntry(112, "~Product information")})}});
  // Each key sends the id of a menu entry: F3 gives 510, just as Exit does, and both end in the
  // same case of MainProcedure. An id changed here must change in the menu too.
  RegisterAccelTable(0, kMainResources,
                     AccelTableTemplate{{{AF_VIRTUALKEY, VK_F2, 501},
                                         {AF_VIRTUALKEY, VK_F3, 510},
                                         {AF_CHAR | AF_CONTROL, 'D', 601},
                                         {AF_CHAR | AF_CONTROL, 'W', 602},
                                         {AF_CHAR | AF_CONTROL, 'M', 603},
                                         {AF_CHAR | AF_CONTROL, 'R', 608}}});
  // The ending field 302 has WS_TABSTOP without WS_VISIBLE, so it exists in the dialog but is not
  // drawn.
  RegisterDialog(0, kViewDialog,
                 DialogTemplate{"View Day", WS_VISIBLE, 0, 0,
                                {Label(351, "~Starting:"), EntryField(301, 60), TextField(1212),
                                 Label(352, "~Ending:", 0), EntryField(302, 60, WS_TABSTOP), TextField(1213, {}, 0),
                                 Label(1102, "~File name:"), EntryField(1201, 260),
                                 GroupBox(1117, "Include"), CheckBox(1109, "~Note type"), CheckBox(1118, "N~ote status"),
                                 CheckBox(1127, "~Repetition"), CheckBox(1128, "~Memo indicator"),
                                 CheckBox(1129, "~Priority"),
                                 GroupBox(1104, "Options"), CheckBox(1101, "Use graph~ics"),
                                 CheckBox(1103, "~HTML headers"), CheckBox(1211, "~Legend"),
                                 PushButton(107, ""), PushButton(109, ""), PushButton(108, ""),
                                 PushButton(DID_OK, "OK", WS_VISIBLE | WS_TABSTOP | BS_DEFAULT),
                                 PushButton(DID_CANCEL, "Cancel"), PushButton(2001, "Help")}});
  RegisterAccelTable(0, kViewDialog, AccelTableTemplate{{{AF_VIRTUALKEY, VK_F4, 109}}});
}

MRESULT ViewDialogProcedure(HWND dialog, ULONG message, MPARAM mp1, MPARAM mp2) {
  if (message == WM_INITDLG) {
    // The dialog does not pick up its accelerator table by itself. Attaching it here is what lets
    // F4 act as button 109.
    WinSetAccelTable(1, WinLoadAccelTable(1, 0, kViewDialog), dialog);
    SetDirectionGlyphs(dialog);
    WinSetDlgItemText(dialog, 301, "today");
    WinSetDlgItemText(dialog, 1201, "C:\\QUINCE\\HTML\\Day.htm");
    for (USHORT box : {1109, 1118, 1127, 1129, 1101, 1103}) WinCheckButton(dialog, box, 1);
    // Box 1129 was checked in the loop above, so it shows a check mark the user cannot change.
    WinEnableControl(dialog, 1129, false);
    // Returning 0 leaves the initial focus to the system. OK and Cancel are not handled here,
    // because WinDefDlgProc ends the dialog for them.
    return 0;
  }
  return WinDefDlgProc(dialog, message, mp1, mp2);
}

void LoadPage(const std::string& path) {
  WXViewLoad(State().viewer, ("file:///" + path).c_str(), 1, 0);
}

void FollowLink(HWND viewer, const WXVIEWEVENT* event) {
  WXVIEWANCHOR anchor;
  // The anchor is filled in only when the search succeeds, so the calls below must not run after a
  // -1.
  if (event->value == 0 || WXViewFindAnchor(viewer, event->x, event->y, &anchor) == -1) return;
  // The extra byte is for the NUL: a target of 20 characters needs 21.
  std::vector<char> target(static_cast<std::size_t>(WXViewQueryAnchorTargetLength(viewer, &anchor)) + 1);
  WXViewQueryAnchorTarget(viewer, &anchor, target.data(), static_cast<LONG>(target.size()));
  // The target is loaded as the viewer gives it, without the prefix that LoadPage adds.
  WXViewLoad(viewer, target.data(), 1, 0);
}

void RefreshTitle() {
  // The vector starts zeroed and holds at least one byte, so a page without a title still gives a
  // valid empty string.
  std::vector<char> title(WXViewQueryTitleLength(State().viewer) + 1u);
  WXViewQueryTitle(State().viewer, title.data(), static_cast<LONG>(title.size()));
  WinSetWindowText(State().frame, title.data());
}

// Takes the pictures, one part after the other, then ends the program.
void TakePictures() {
  Example& example = State();
  const std::string folder = example.screenshots;
  CaptureWindow(example.frame, folder + "/example-frame.png");
  // The script must be queued before WinDlgBox, which returns only when the dialog has ended. The
  // final click on Cancel ends it without a user.
  QueueDialogScript(kViewDialog, {TypeStep(301, "next monday"), CallStep([folder](HWND dialog) {
                                    CaptureWindow(dialog, folder + "/example-dialog.png");
                                  }),
                                  ClickStep(DID_CANCEL)});
  WinDlgBox(HWND_DESKTOP, example.client, ViewDialogProcedure, 0, kViewDialog, nullptr);
  // The lambda holds its own copy of folder, because the responder stays set after this function
  // returns. It gets a record and no window handle, so it pictures the whole screen.
  SetMessageBoxResponder([folder](const MessageBoxRecord&) {
    CaptureScreen(folder + "/example-message.png");
    return MBID_OK;
  });
  WinMessageBox(HWND_DESKTOP, example.client, "QuinceWeb\nVersion 1.0", "Product Information", 0,
                MB_OK | MB_INFORMATION | MB_MOVEABLE);
  // WM_QUIT makes WinGetMsg return false, which ends the loop in main.
  WinPostMsg(NULLHANDLE, WM_QUIT, 0, 0);
}

MRESULT MainProcedure(HWND window, ULONG message, MPARAM mp1, MPARAM mp2) {
  Example& example = State();
  switch (message) {
    case WM_CREATE:
      // WM_CREATE arrives inside WinCreateStdWindow, before main has the frame handle or has sized
      // the window. The posted message is handled later, from the message loop.
      WinPostMsg(window, kShowFirstPage, 0, 0);
      return 0;
    case kShowFirstPage: {
      RECTL area;
      WinQueryWindowRect(window, &area);
      const WXVIEWCTLDATA data;
      // The client area starts at 0, 0, so its right and top edges serve as the viewer's width and
      // height.
      example.viewer = WinCreateWindow(window, WC_WXVIEW, "", WS_VISIBLE, 0, 0, area.xRight, area.yTop, window,
                                       HWND_TOP, kViewerId, &data, nullptr);
      quince::AttachDropHandler(WinWindowFromID(example.viewer, FID_CLIENT), window);
      LoadPage(example.page);
      return 0;
    }
    case WM_SIZE:
      // Main sizes the frame before the loop delivers kShowFirstPage, so a size message can come
      // before there is a viewer.
      if (example.viewer != NULLHANDLE) {
        WinSetWindowPos(example.viewer, NULLHANDLE, 0, 0, SHORT1FROMMP(mp2), SHORT2FROMMP(mp2), SWP_MOVE | SWP_SIZE);
      }
      return 0;
    case WM_INITMENU:
      // This runs each time a menu is about to open, so Refresh is shown disabled. Ctrl+R can
      // still send 608, which the range test below leaves without effect.
      WinEnableMenuItem(HWNDFROMMP(mp2), 608, false);
      return 0;
    case WM_COMMAND:
      switch (SHORT1FROMMP(mp1)) {
        case 510:
          // WM_CLOSE falls through to WinDefWindowProc, which posts WM_QUIT, so Exit ends the
          // program the same way as closing the window.
          WinPostMsg(window, WM_CLOSE, 0, 0);
          return 0;
        case 112:
          WinMessageBox(HWND_DESKTOP, window, "QuinceWeb\nVersion 1.0", "Product Information", 0, MB_OK | MB_INFORMATION);
          return 0;
        default:
          // All seven entries open the same dialog: Ctrl+W sends 602, which lies in the range, and
          // still brings up View Day.
          if (SHORT1FROMMP(mp1) >= 601 && SHORT1FROMMP(mp1) <= 607) {
            WinDlgBox(HWND_DESKTOP, window, ViewDialogProcedure, 0, kViewDialog, nullptr);
          }
          return 0;
      }
    case WXVN_ANCHOR:
      FollowLink(HWNDFROMMP(mp1), static_cast<const WXVIEWEVENT*>(PVOIDFROMMP(mp2)));
      return 0;
    case WXVN_TITLE:
      // The title is read when the posted message arrives, not inside the viewer's notification.
      WinPostMsg(window, kRefreshTitle, 0, 0);
      return 0;
    case kRefreshTitle:
      RefreshTitle();
      // The pictures wait until the page and its icons are in.
      if (!example.screenshots.empty() && !example.pictured) WinStartTimer(1, window, kLoadedTimer, 50);
      return 0;
    case WM_TIMER:
      // The timer ticks about every 50 ms until loading ends. If that takes 120 ms, the ticks near
      // 50 and 100 do nothing and the third goes on.
      if (SHORT1FROMMP(mp1) == kLoadedTimer && WXViewIsLoading(example.viewer) == 0) {
        // The timer is stopped and pictured is set before TakePictures, because its dialog and
        // message box handle messages while they are open. Otherwise another tick or title could
        // start the pictures again.
        WinStopTimer(1, window, kLoadedTimer);
        example.pictured = true;
        TakePictures();
      }
      return 0;
    case WXVN_LOADERROR:
      WXViewClearError(example.viewer);
      WinMessageBox(HWND_DESKTOP, window, "Error loading HTML document", example.page.c_str(), 0, MB_OK | MB_ERROR);
      // In picture mode nobody is there to close the window, so a failed load ends the run once
      // the box is answered.
      if (!example.screenshots.empty()) WinPostMsg(NULLHANDLE, WM_QUIT, 0, 0);
      return 0;
    case quince::kDroppedFileMessage:
      WinMessageBox(HWND_DESKTOP, window, static_cast<const char*>(PVOIDFROMMP(mp1)), "Dropped file", 0, MB_OK);
      return 0;
    // Here mp1 carries the number itself, while for a dropped file it carries a pointer to text.
    case quince::kDroppedTimeMessage:
      WinMessageBox(HWND_DESKTOP, window, std::to_string(LONGFROMMP(mp1)).c_str(), "Dropped time", 0, MB_OK);
      return 0;
    default:
      return WinDefWindowProc(window, message, mp1, mp2);
  }
}

// The start page of data/ on drive C of a private home, when no page was named.
std::string PrepareStartPage() {
  // The process id keeps runs at the same time apart: process 4321 uses quince-example-4321.
  const std::filesystem::path home = std::filesystem::temp_directory_path() / ("quince-example-" + std::to_string(getpid()));
  // The last argument replaces a QUINCE_HOME that is already set, but only for this process.
  setenv("QUINCE_HOME", home.c_str(), 1);
  const std::filesystem::path html = home / "drives" / "c" / "QUINCE" / "HTML";
  std::filesystem::create_directories(html);
  const std::filesystem::path data = std::filesystem::path(QUINCE_SOURCE_DIR) / "data";
  // Process ids come round again, so the folder may already hold files. Without overwrite_existing
  // the copy would throw on the first of them.
  std::filesystem::copy(data / "GRAPHICS", html / "GRAPHICS",
                        std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
  std::filesystem::copy_file(data / "QWEB.HTM", html / "QWEB.HTM", std::filesystem::copy_options::overwrite_existing);
  // This names the file just copied, since drives/c under the home stands for C:.
  return "C:\\QUINCE\\HTML\\QWEB.HTM";
}

}  // namespace

int main(int argc, char** argv) {
  Example& example = State();
  for (int i = 1; i < argc; ++i) {
    // When --screenshots is the last argument it has no folder, so it falls to the next branch and
    // prints the usage. With a folder, ++i skips it so that it is not taken as the page. If
    // several pages are named, the last one counts.
    if (std::strcmp(argv[i], "--screenshots") == 0 && i + 1 < argc) {
      example.screenshots = argv[++i];
    } else if (argv[i][0] == '-') {
      std::fprintf(stderr, "usage: window_example [--screenshots FOLDER] [PAGE]\n");
      return 2;
    } else {
      example.page = argv[i];
    }
  }
  // This comes before WinInitialize so that QUINCE_HOME is set when the window layer starts.
  if (example.page.empty()) example.page = PrepareStartPage();
  const HAB anchor = WinInitialize(0);
  const HMQ queue = WinCreateMsgQueue(anchor, 0);
  if (anchor == NULLHANDLE || queue == NULLHANDLE) {
    std::fprintf(stderr, "window_example: the window system cannot start\n");
    return 1;
  }
  // The resources and classes must be registered before WinCreateStdWindow, which finds them by id
  // and name.
  RegisterResources();
  WXViewRegisterClass(anchor);
  WinRegisterClass(anchor, "QWEBMainWindow", MainProcedure, CS_SIZEREDRAW | CS_CLIPCHILDREN, 0);
  // RegisterResources gives kMainResources a menu and an accelerator table but no icon, so the
  // icon flag is taken out of the standard set.
  ULONG flags = FCF_STANDARD & ~FCF_ICON;
  example.frame = WinCreateStdWindow(HWND_DESKTOP, 0, &flags, "QWEBMainWindow", "QuinceWeb", 0, 0, kMainResources,
                                     &example.client);
  if (example.frame == NULLHANDLE) {
    std::fprintf(stderr, "window_example: the main window cannot be made\n");
    return 1;
  }
  // The frame was created without WS_VISIBLE, so it first appears here, already at its place and
  // size.
  WinSetWindowPos(example.frame, HWND_TOP, 60, 80, 760, 560, SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ACTIVATE);
  QMSG message;
  while (WinGetMsg(anchor, &message, NULLHANDLE, 0, 0)) WinDispatchMsg(anchor, &message);
  // Things are released in the reverse order of their creation: the window, then its queue, then
  // the anchor.
  WinDestroyWindow(example.frame);
  WinDestroyMsgQueue(queue);
  WinTerminate(anchor);
  return 0;
}
