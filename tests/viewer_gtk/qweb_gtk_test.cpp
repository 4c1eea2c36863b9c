// The viewer on the GTK desktop with the WebKit viewer, against a real service with a
// small calendar: Ctrl+M and OK show the month page with its icons (a picture is taken),
// the frame title is the page's title with its output path, F2 saves it, a pod dropped on
// the page shows the pod's page, and closing with an unsaved page asks.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "common/directory_ops.h"
#include "dialogs/help_binding.h"
#include "dialogs/view_dialog.h"
#include "platform/pm/dialog_script.h"
#include "platform/pm/drag.h"
#include "platform/pm/drive.h"
#include "platform/pm/message_box.h"
#include "platform/pm/message_queue.h"
#include "platform/pm/messages.h"
#include "platform/pm/picture.h"
#include "platform/pm/windows.h"
#include "platform/webview/webview.h"
#include "platform/webview/webview_probe.h"
#include "viewer/main_window.h"
#include "viewer/page_session.h"
#include "viewer/viewer_resources.h"
#include "viewer/viewer_session.h"

namespace quince::testing {
namespace {

using namespace os2;

class QwebGtkTest : public ViewerSession {
 protected:
  bool Headless() const override { return false; }
  void SetUp() override {
    ViewerSession::SetUp();
    std::filesystem::copy(std::filesystem::path(QUINCE_SOURCE_DIR) / "data" / "GRAPHICS", folder_ / "HTML" / "GRAPHICS",
                          std::filesystem::copy_options::recursive);
    StartService();
  }
  std::string PicturePath(const std::string& name) const {
    const char* keep = std::getenv("QUINCE_SCREENSHOTS");
    const std::filesystem::path folder =
        keep != nullptr && keep[0] != '\0' ? std::filesystem::path(keep) : pictures_.path();
    std::filesystem::create_directories(folder);
    return (folder / name).string();
  }
  // Waits until the viewer shows the page and every image of it has come in.
  bool PageComplete(const std::string& page, int* images) {
    return WaitFor([&] {
      if (ViewerPage(Viewer()) != page || WXViewIsLoading(Viewer()) != 0) return false;
      std::string result;
      if (!EvaluateViewerScript(Viewer(),
                                "(function(){var i=Array.from(document.images);"
                                "return i.every(function(x){return x.complete&&x.naturalWidth>0})?String(i.length):'-1';})()",
                                &result, 2000))
        return false;
      // The new document, once its icons are in (every page here has some).
      *images = std::atoi(result.c_str());
      return *images > 0;
    });
  }
  TempDir pictures_;
};

TEST_F(QwebGtkTest, MonthPageSavedPodDroppedAndTheCloseAsks) {
  ASSERT_TRUE(StartViewer());
  ASSERT_TRUE(WaitForWindowDrawn(Frame(), 10000));
  const std::size_t before = LoadCount();
  QueueDialogScript(1100, {ClickStep(DID_OK)});
  PressKey(Frame(), KC_CHAR | KC_CTRL, 'm');
  ASSERT_TRUE(WaitFor([&] { return LoadCount() > before; }));
  const std::string page = CurrentPageSession().temporaryPage;
  int images = 0;
  ASSERT_TRUE(PageComplete(page, &images));
  EXPECT_GT(images, 0);
  // The output path as a person reads it.
  const std::string output = " (" + Host("C:\\QUINCE\\HTML\\Month.htm").string() + ")";
  ASSERT_TRUE(WaitFor([&] { return FrameTitle().find(output) != std::string::npos; }))
      << FrameTitle();
  char title[256] = {};
  WXViewQueryTitle(Viewer(), title, sizeof title);
  EXPECT_NE(title[0], '\0');
  EXPECT_EQ(FrameTitle(), std::string(title) + output);
  ASSERT_TRUE(WaitForWindowDrawn(Frame(), 10000));
  const std::string picture = PicturePath("qweb-month.png");
  ASSERT_TRUE(CaptureWindow(Frame(), picture));
  const std::optional<PictureSummary> summary = SummarizePicture(picture);
  ASSERT_TRUE(summary.has_value());
  EXPECT_GT(summary->colors, 8);  // the icons' colours beside the text

  // F2 saves under the view's name.
  PressKey(Frame(), KC_VIRTUALKEY, VK_F2);
  ASSERT_TRUE(WaitFor([] { return !CurrentPageSession().pageUnsaved; }));
  EXPECT_NE(ReadFileBytes(Host("C:\\QUINCE\\HTML\\Month.htm")).find("Dentist"), std::string::npos);

  // A pod dropped on the page shows the pod's page.
  const ProgramRun baked = RunProgram("bakepods", {(folder_ / "PODS").string()});
  ASSERT_EQ(baked.status, 0) << baked.err;
  ExternalDragItem item;
  item.type = "Quince Pod Data";
  item.container = "C:\\QUINCE\\PODS\\";
  item.source = "Todo.pod";
  const std::size_t loads = LoadCount();
  ASSERT_TRUE(DropOnWindow(WinWindowFromID(Viewer(), FID_CLIENT), {item}, 20, 20));
  ASSERT_TRUE(WaitFor([&] { return LoadCount() > loads; }));
  EXPECT_EQ(CurrentPageSession().current.kind, kRequestPod);
  std::string text;
  EXPECT_TRUE(WaitFor([&] {
    return ViewerPage(Viewer()) == CurrentPageSession().temporaryPage &&
           EvaluateViewerScript(Viewer(), "document.body.innerText", &text, 2000) &&
           text.find("Send the report") != std::string::npos;
  })) << text;

  // The pod's page is not saved: closing asks, and Cancel keeps the viewer.
  QueueMessageBoxAnswer(MBID_CANCEL);
  CloseWindow(Frame());
  ASSERT_TRUE(WaitFor([] { return !MessageBoxLog().empty(); }));
  EXPECT_EQ(MessageBoxLog().back().text, "The current file has not been saved.  Would you like to save it?");
  PumpMessages();
  EXPECT_FALSE(CurrentMainWindow().closeAccepted);
  QueueMessageBoxAnswer(MBID_NO);
  CloseWindow(Frame());
  ASSERT_TRUE(WaitFor([] { return CurrentMainWindow().closeAccepted; }));
}

// The view dialog opens where it was left, inside the screen, however often it is opened
// and confirmed; the first time it stands in the middle of the main window.
TEST_F(QwebGtkTest, TheViewDialogStaysWhereItWasLeft) {
  ASSERT_TRUE(StartViewer());
  ASSERT_TRUE(WaitForWindowDrawn(Frame(), 10000));
  PumpMessages();
  SWP frame;
  ASSERT_TRUE(WinQueryWindowPos(Frame(), &frame));
  std::vector<SWP> seen;
  for (int round = 0; round < 4; ++round) {
    QueueDialogScript(1100, {CallStep([&](HWND dialog) {
                               // GTK's own loop only: pumping here would run the OK below.
                               EXPECT_TRUE(WaitForWindowDrawn(dialog, 5000));
                               SWP at;
                               WinQueryWindowPos(dialog, &at);
                               seen.push_back(at);
                             }),
                             ClickStep(DID_OK)});
    const std::size_t before = LoadCount();
    PressKey(Frame(), KC_CHAR | KC_CTRL, 'd');
    ASSERT_TRUE(WaitFor([&] { return LoadCount() > before; })) << "round " << round;
  }
  ASSERT_EQ(seen.size(), 4u);
  const LONG width = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN);
  const LONG height = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
  for (std::size_t round = 0; round < seen.size(); ++round) {
    const SWP& at = seen[round];
    EXPECT_GT(at.cy, 100) << "round " << round;
    EXPECT_EQ(at.x, seen[0].x) << "round " << round;
    EXPECT_EQ(at.y, seen[0].y) << "round " << round;
    EXPECT_GE(at.x, 0) << "round " << round;
    EXPECT_GE(at.y, 0) << "round " << round;
    EXPECT_LE(at.x + at.cx, width) << "round " << round;
    EXPECT_LE(at.y + at.cy, height) << "round " << round;
  }
  // Centred on the main window, not with its corner at the middle.
  EXPECT_NEAR(seen[0].x + seen[0].cx / 2, frame.x + frame.cx / 2, 4);
  EXPECT_NEAR(seen[0].y + seen[0].cy / 2, frame.y + frame.cy / 2, 4);
}

// Help asked for in the view dialog opens beside it, not over it, and can be used while the
// dialog is open: a link in it is followed with the real mouse.
TEST_F(QwebGtkTest, HelpFromTheViewDialogIsUsableBesideIt) {
  // A copy of the viewer's help library beside the test program, under a name of its own.
  const std::string library = "T" + std::to_string(getpid()) + ".HLP";
  const std::filesystem::path copy = Host(ProgramDirectory() + "\\" + library);
  std::filesystem::copy(std::filesystem::path(QUINCE_SOURCE_DIR) / "data" / "help" / "QWEB.HLP", copy,
                        std::filesystem::copy_options::recursive);
  struct Remove {
    std::filesystem::path path;
    ~Remove() { std::filesystem::remove_all(path); }
  } remove{copy};
  ASSERT_TRUE(StartViewer());
  ASSERT_TRUE(WaitForWindowDrawn(Frame(), 10000));
  SetHelpEnabled(true);
  ASSERT_EQ(CreateHelp(CurrentMainWindow().anchor, Frame(), "QuinceWeb Help", library.c_str(), nullptr), 0);
  const HWND instance = WinQueryHelpInstance(Frame());
  ASSERT_NE(instance, NULLHANDLE);
  std::string followed;
  bool stayed = false;
  constexpr ULONG kChecked = WM_USER + 77;
  QueueDialogScript(kViewDialogId,
                    {ClickStep(kHelpButton), CallStep([&](HWND dialog) {
                       const HWND help = HelpWindowOf(instance);
                       ASSERT_NE(help, NULLHANDLE);
                       const HWND viewer = WinWindowFromID(WinWindowFromID(help, FID_CLIENT), kViewerWindowId);
                       ASSERT_TRUE(WaitForWindowDrawn(help, 5000));
                       ASSERT_TRUE(WaitFor([&] { return WXViewIsLoading(viewer) == 0 && !ViewerPage(viewer).empty(); }));
                       EXPECT_EQ(HelpPanelShown(instance), 700u);
                       SWP at, beside;
                       WinQueryWindowPos(dialog, &at);
                       WinQueryWindowPos(help, &beside);
                       const bool apart = beside.x >= at.x + at.cx || beside.x + beside.cx <= at.x ||
                                          beside.y >= at.y + at.cy || beside.y + beside.cy <= at.y;
                       EXPECT_TRUE(apart) << "dialog " << at.x << "," << at.y << " " << at.cx << "x" << at.cy
                                          << ", help " << beside.x << "," << beside.y << " " << beside.cx << "x"
                                          << beside.cy;
                       // The first link of the panel, clicked where the page shows it.
                       std::string point;
                       ASSERT_TRUE(EvaluateViewerScript(
                           viewer,
                           "(function(){var r=document.links[0].getBoundingClientRect();"
                           "return Math.round(r.left+3)+' '+Math.round(r.top+r.height/2);})()",
                           &point));
                       int x = 0, top = 0;
                       ASSERT_EQ(std::sscanf(point.c_str(), "%d %d", &x, &top), 2) << point;
                       SWP area;
                       WinQueryWindowPos(viewer, &area);
                       ASSERT_TRUE(ClickWithMouse(viewer, x, area.cy - top));
                       WaitFor([&] { return ViewerPage(viewer).find("INDEX.htm") != std::string::npos; });
                       followed = ViewerPage(viewer);
                       stayed = WinIsWindowVisible(dialog);
                       WinPostMsg(dialog, kChecked, 0, 0);
                     }),
                     // Open until the checks are done: a wait inside a step runs the steps after it.
                     WaitForStep(kChecked)});
  ASSERT_TRUE(SelectMenuItem(Frame(), kCommandDay));
  ASSERT_TRUE(WaitFor([] { return !DialogLog().empty(); }));
  EXPECT_NE(followed.find("INDEX.htm"), std::string::npos) << followed;
  EXPECT_TRUE(stayed);
  DestroyHelp(Frame());
}

// Every menu command is reached from the keyboard alone: F10 opens the menu bar, Alt and an
// underlined letter a pull-down; inside it the letters, the arrows and Return choose.
TEST_F(QwebGtkTest, TheMenusAreReachedFromTheKeyboard) {
  ASSERT_TRUE(StartViewer());
  ASSERT_TRUE(WaitForWindowDrawn(Frame(), 10000));
  ASSERT_TRUE(WaitFor([&] { return LoadCount() == 1 && WXViewIsLoading(Viewer()) == 0; }));
  auto press = [&](USHORT flags, USHORT key) {
    ASSERT_TRUE(PressKeyOnScreen(Frame(), flags, key)) << key;
    PumpMessages();
  };
  // F10 (the bar, at File), Down (into its pull-down), then O: File, Options.
  QueueDialogScript(1200, {});
  press(KC_VIRTUALKEY, VK_F10);
  press(KC_VIRTUALKEY, VK_DOWN);
  press(KC_CHAR, 'o');
  ASSERT_TRUE(WaitFor([] { return !DialogLog().empty(); }));
  EXPECT_EQ(DialogLog().back().title, "File Options");
  // Alt+V, then down to the third item and Return: View, Month..., and its OK.
  QueueDialogScript(1100, {ClickStep(DID_OK)});
  const std::size_t before = LoadCount();
  press(KC_CHAR | KC_ALT, 'v');
  press(KC_VIRTUALKEY, VK_DOWN);
  press(KC_VIRTUALKEY, VK_DOWN);
  press(KC_VIRTUALKEY, VK_NEWLINE);
  ASSERT_TRUE(WaitFor([&] { return LoadCount() > before; }));
  EXPECT_EQ(CurrentPageSession().current.viewType, kViewMonth);
  // Alt+F, then A: File, Save As..., cancelled.
  QueueFileDialogAnswer(std::nullopt);
  press(KC_CHAR | KC_ALT, 'f');
  press(KC_CHAR, 'a');
  ASSERT_TRUE(WaitFor([] { return !FileDialogLog().empty(); }));
  EXPECT_EQ(FileDialogLog().back().title, "QuinceWeb Lite Output File Name");
  // Alt+H, then P: Help, Product information.
  press(KC_CHAR | KC_ALT, 'h');
  press(KC_CHAR, 'p');
  HWND box = NULLHANDLE;
  ASSERT_TRUE(WaitFor([&] {
    box = WinQueryActiveWindow(HWND_DESKTOP);
    char text[64] = {};
    WinQueryWindowText(box, sizeof text, text);
    return std::string(text) == "Product Information";
  }));
  WinSendMsg(box, WM_COMMAND, MPFROMSHORT(DID_OK), 0);
}

// The start page's links open the pages saved beside it, in the HTML folder.
TEST_F(QwebGtkTest, TheStartPagesLinksOpenTheSavedPages) {
  std::filesystem::copy_file(std::filesystem::path(QUINCE_SOURCE_DIR) / "data" / "QWEB.HTM",
                             folder_ / "HTML" / "QWEB.HTM", std::filesystem::copy_options::overwrite_existing);
  WriteFileBytes(folder_ / "HTML" / "Week.htm",
                 "<HTML><HEAD><TITLE>The week saved</TITLE></HEAD><BODY>Saved</BODY></HTML>\n");
  ASSERT_TRUE(StartViewer());
  ASSERT_TRUE(WaitFor([&] { return LoadCount() == 1 && WXViewIsLoading(Viewer()) == 0 && FrameTitle().find("QuinceWeb 1.0") == 0; }))
      << FrameTitle();
  ASSERT_TRUE(ClickViewerLink(Viewer(), 1));  // "This week"
  ASSERT_TRUE(WaitFor([&] { return FrameTitle() == "The week saved"; })) << FrameTitle();
  EXPECT_EQ(ViewerPage(Viewer()), "C:\\QUINCE\\HTML\\Week.htm");
  EXPECT_TRUE(MessageBoxLog().empty());
}

}  // namespace
}  // namespace quince::testing
