// A tour of the viewer for the demo (not installed): starts qweb's windows in this
// process in the current directory (a demo installation with its service running), opens
// the month view through the View menu, and takes three pictures: the view dialog, the
// main window with the month page and its icons, and the page once saved (F2) and shown
// from its saved file. It prints the pictures' paths and ends.
//
//   viewer_tour FOLDER
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/pm/dialog_script.h"
#include "platform/pm/drive.h"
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
  for (const std::string& picture : {mainPicture, dialogPicture, savedPicture}) std::printf("%s\n", picture.c_str());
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
    CloseWindow(CurrentMainWindow().frame);
    PumpMessagesUntil([] { return CurrentMainWindow().closeAccepted; }, kWait);
  }
  FinishViewer();
  return toured ? 0 : 1;
}
