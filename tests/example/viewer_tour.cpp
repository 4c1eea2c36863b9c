// A tour of the viewer for the demo (not installed): starts qweb's windows in this
// process in the current directory (a demo installation with its service running), opens
// the month view through the View menu, and takes five pictures: the view dialog, the
// main window with the month page and its icons, the page once saved (F2) and shown from
// its saved file, the screen with the view dialog opened a fourth time after three days
// confirmed with Ctrl+D and Return (it stays where it was), and the screen with the File
// menu opened from the keyboard with F10. The keys are the desktop's own. It prints the
// pictures' paths and ends.
//
//   viewer_tour FOLDER
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/pm/dialog_script.h"
#include "platform/pm/drive.h"
#include "platform/pm/message_box.h"
#include "platform/pm/message_queue.h"
#include "platform/pm/messages.h"
#include "platform/pm/picture.h"
#include "platform/pm/windows.h"
#include "platform/webview/webview.h"
#include "platform/webview/webview_probe.h"
#include "viewer/command_line.h"
#include "viewer/main_window.h"
#include "viewer/page_session.h"
#include "viewer/viewer_resources.h"
#include "viewer/viewer_startup.h"

using namespace os2;
using namespace quince;

namespace {

constexpr int kWait = 20000;

std::size_t Loads() {
  const HWND viewer = CurrentPageSession().viewer;
  return viewer == NULLHANDLE ? 0 : ViewerLoads(viewer).size();
}

// The page is in and so is every icon it names.
bool WaitForPage(const std::string& page) {
  return PumpMessagesUntil(
      [&] {
        const HWND viewer = CurrentPageSession().viewer;
        if (ViewerPage(viewer) != page || WXViewIsLoading(viewer) != 0) return false;
        std::string result;
        return EvaluateViewerScript(viewer,
                                    "(function(){var i=Array.from(document.images);return i.length>0&&"
                                    "i.every(function(x){return x.complete&&x.naturalWidth>0})?'yes':'no';})()",
                                    &result, 2000) &&
               result == "yes";
      },
      kWait);
}

bool Fail(const char* what) {
  std::fprintf(stderr, "viewer_tour: %s\n", what);
  return false;
}

bool Tour(const std::filesystem::path& folder) {
  const MainWindowState& main = CurrentMainWindow();
  if (!PumpMessagesUntil([] { return CurrentPageSession().viewer != NULLHANDLE || CurrentMainWindow().closeAccepted; },
                         kWait) ||
      main.closeAccepted)
    return Fail("the viewer did not start (is the service running?)");
  PumpMessagesUntil([] { return Loads() > 0; }, kWait);
  WinSetWindowPos(main.frame, HWND_TOP, 40, 40, 900, 640, SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ACTIVATE);
  const std::string dialogPicture = (folder / "view-dialog.png").string();
  const std::size_t before = Loads();
  QueueDialogScript(1100, {CallStep([&](HWND dialog) {
                             WaitForWindowDrawn(dialog, 5000);
                             CaptureWindow(dialog, dialogPicture);
                           }),
                           ClickStep(DID_OK)});
  if (!SelectMenuItem(main.frame, kCommandMonth)) return Fail("the View menu has no Month");
  if (!PumpMessagesUntil([&] { return Loads() > before; }, kWait)) return Fail("no month page came");
  if (!WaitForPage(CurrentPageSession().temporaryPage)) return Fail("the month page did not load");
  PumpMessagesUntil([] { return false; }, 1000);  // the title and a repaint
  WaitForWindowDrawn(main.frame, 5000);
  const std::string mainPicture = (folder / "main-window.png").string();
  if (!CaptureWindow(main.frame, mainPicture)) return Fail("no picture of the main window");

  PressKey(main.frame, KC_VIRTUALKEY, VK_F2);
  if (!PumpMessagesUntil([] { return !CurrentPageSession().pageUnsaved; }, kWait)) return Fail("F2 did not save");
  const std::string saved = CurrentPageSession().current.outputPath;
  LoadPage(saved);
  if (!WaitForPage(saved)) return Fail("the saved page did not load");
  PumpMessagesUntil([] { return false; }, 1000);
  WaitForWindowDrawn(main.frame, 5000);
  const std::string savedPicture = (folder / "saved-page.png").string();
  if (!CaptureWindow(main.frame, savedPicture)) return Fail("no picture of the saved page");

  // Ctrl+D and Return, three times; the fourth time the dialog is pictured where it opens.
  for (int round = 0; round < 3; ++round) {
    const std::size_t shown = Loads();
    QueueDialogScript(1100, {CallStep([](HWND dialog) {
                               WaitForWindowDrawn(dialog, 5000);
                               PressKeyOnScreen(dialog, KC_VIRTUALKEY, VK_NEWLINE);
                             })});
    if (!PressKeyOnScreen(main.frame, KC_CHAR | KC_CTRL, 'd')) return Fail("no keyboard on this desktop");
    if (!PumpMessagesUntil([&] { return Loads() > shown; }, kWait)) return Fail("Return in the view dialog made no page");
  }
  const std::string againPicture = (folder / "view-dialog-after-three-oks.png").string();
  bool pictured = false;
  QueueDialogScript(1100, {CallStep([&](HWND dialog) {
                             WaitForWindowDrawn(dialog, 5000);
                             pictured = CaptureScreen(againPicture);
                           })});
  PressKeyOnScreen(main.frame, KC_CHAR | KC_CTRL, 'd');
  if (!PumpMessagesUntil([&] { return pictured && !DialogLog().empty() && DialogLog().back().result == DID_CANCEL; },
                         kWait))
    return Fail("no picture of the view dialog opened again");

  // F10: the menu bar, at File, with its pull-down open.
  WaitForWindowDrawn(main.frame, 5000);
  PressKeyOnScreen(main.frame, KC_VIRTUALKEY, VK_F10);
  PumpMessagesUntil([] { return false; }, 500);
  const std::string menuPicture = (folder / "file-menu-with-f10.png").string();
  if (!CaptureScreen(menuPicture)) return Fail("no picture of the File menu");
  PressKeyOnScreen(main.frame, KC_VIRTUALKEY, VK_ESC);
  PressKeyOnScreen(main.frame, KC_VIRTUALKEY, VK_ESC);
  for (const std::string& picture : {mainPicture, dialogPicture, savedPicture, againPicture, menuPicture})
    std::printf("%s\n", picture.c_str());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: viewer_tour FOLDER\n");
    return 2;
  }
  const std::filesystem::path folder = std::filesystem::absolute(argv[1]);
  std::filesystem::create_directories(folder);
  const char* args[] = {"qweb"};
  bool done = false;
  const int code = StartViewer(ParseViewerCommandLine(1, args), &done);
  if (done) return code != 0 ? code : 1;
  const bool toured = Tour(folder);
  if (!CurrentMainWindow().closeAccepted) {
    // The days of the tour were not saved: closing asks, and the tour answers No.
    QueueMessageBoxAnswer(MBID_NO);
    CloseWindow(CurrentMainWindow().frame);
    PumpMessagesUntil([] { return CurrentMainWindow().closeAccepted; }, kWait);
  }
  FinishViewer();
  return toured ? 0 : 1;
}
