// The viewer control on WebKitGTK under a display: a page and its icons found through the
// drive map in the wrong letter case (every image loads and has its natural size), the
// title reported after the load, a link click followed by the program, a missing page,
// and an address outside the drive map refused without reaching the network.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "platform/pm/message_queue.h"
#include "platform/pm/messages.h"
#include "platform/pm/picture.h"
#include "platform/pm/windows.h"
#include "platform/webview/webview_probe.h"
#include "pm_gtk/gtk_fixture.h"
#include "support/test_support.h"
#include "webview/viewer_owner.h"

namespace quince {
namespace {

using namespace os2;
using testing::Events;

constexpr int kLimit = 15000;

class WebKitViewerTest : public testing::GtkPmTest {
 protected:
  void SetUp() override {
    GtkPmTest::SetUp();
    html_ = home_.Drive('C') / "QUINCE" / "HTML";
    std::filesystem::create_directories(html_);
    std::filesystem::copy(testing::SourceTree() / "data" / "GRAPHICS", html_ / "GRAPHICS");
    testing::WriteFileBytes(html_ / "Page.htm",
                            "<HTML><HEAD><TITLE>Quince Icons</TITLE></HEAD>\n"
                            "<BODY BACKGROUND=\".\\GRAPHICS\\BACKG.GIF\">\n"
                            "<IMG SRC=\".\\GRAPHICS/Done.GIF\"> <IMG SRC=\"GRAPHICS\\appt.gif\">\n"
                            "<IMG SRC=\".\\graphics\\memo.Gif\"> <A HREF=\"Week.htm\">This week</A>\n"
                            "</BODY></HTML>\n");
    testing::WriteFileBytes(html_ / "Week.htm", "<HTML><TITLE>Week of the test</TITLE><BODY>week</BODY></HTML>");
    testing::WriteFileBytes(html_ / "Far.htm",
                            "<HTML><TITLE>Far</TITLE><BODY><IMG SRC=\"http://192.0.2.1/x.gif\"></BODY></HTML>");
    owner_ = testing::MakeViewerOwner(anchor_, 640, 480, &viewer_);
    ASSERT_NE(viewer_, NULLHANDLE);
    WinShowWindow(owner_, true);
  }

  // Waits until the page has loaded and its title was reported.
  bool LoadAndWait(const char* address, const std::string& title) {
    if (WXViewLoad(viewer_, address, 1, 0) != 0) return false;
    return PumpMessagesUntil(
        [this, &title] {
          return WXViewIsLoading(viewer_) == 0 && !Events().titles.empty() && Events().titles.back() == title;
        },
        kLimit);
  }

  testing::TestHome home_;
  std::filesystem::path html_;
  HWND owner_ = NULLHANDLE;
  HWND viewer_ = NULLHANDLE;
};

TEST_F(WebKitViewerTest, PageAndIconsLoadInTheWrongCase) {
  ASSERT_TRUE(LoadAndWait("file:///c:\\quince\\html\\PAGE.HTM", "Quince Icons"));
  std::string sizes;
  ASSERT_TRUE(EvaluateViewerScript(
      viewer_, "Array.from(document.images).map(i => i.naturalWidth + 'x' + i.naturalHeight).join(' ')", &sizes));
  // Every icon is 32 by 32 or so: what matters is that none is 0 by 0 (not loaded).
  EXPECT_EQ(std::count(sizes.begin(), sizes.end(), 'x'), 3) << sizes;
  EXPECT_EQ(sizes.find("0x0"), std::string::npos) << sizes;
  EXPECT_EQ(sizes.find(" 0x"), std::string::npos) << sizes;
  // The background loaded too: no file the page names failed.
  PumpMessages();
  EXPECT_EQ(Events().count(WXVN_RESOURCEERROR), 0);
  EXPECT_EQ(Events().count(WXVN_LOADERROR), 0);
  EXPECT_TRUE(CaptureWindow(viewer_, PicturePath("viewer.png")));
}

// The user makes the window larger: the page is laid out again across the whole client.
TEST_F(WebKitViewerTest, PageFillsTheWindowAfterTheWindowGrows) {
  ASSERT_TRUE(LoadAndWait("file:///c:\\quince\\html\\Week.htm", "Week of the test"));
  ASSERT_TRUE(WinSetWindowPos(owner_, NULLHANDLE, 0, 0, 820, 600, SWP_SIZE));
  const HWND client = WinWindowFromID(owner_, FID_CLIENT);
  std::string width;
  const bool grown = PumpMessagesUntil(
      [&] {
        RECTL area;
        WinQueryWindowRect(client, &area);
        return area.xRight > 640 && EvaluateViewerScript(viewer_, "String(window.innerWidth)", &width) &&
               width == std::to_string(area.xRight);
      },
      kLimit);
  RECTL area;
  WinQueryWindowRect(client, &area);
  EXPECT_TRUE(grown) << "client " << area.xRight << " wide, page " << width;
}

TEST_F(WebKitViewerTest, LinkClickIsReportedAndFollowedByTheProgram) {
  ASSERT_TRUE(LoadAndWait("file:///C:\\QUINCE\\HTML\\Page.htm", "Quince Icons"));
  ASSERT_TRUE(ClickViewerLink(viewer_, 0));
  EXPECT_TRUE(PumpMessagesUntil([] { return !Events().titles.empty() && Events().titles.back() == "Week of the test"; }, kLimit));
  EXPECT_EQ(Events().count(WXVN_ANCHOR), 1);
  ASSERT_EQ(Events().targets.size(), 1u);
  EXPECT_EQ(Events().targets[0], "file:///C:\\QUINCE\\HTML\\Week.htm");
}

TEST_F(WebKitViewerTest, PageWrittenAgainIsReadAgain) {
  ASSERT_TRUE(LoadAndWait("file:///C:\\QUINCE\\HTML\\Week.htm", "Week of the test"));
  testing::WriteFileBytes(html_ / "Week.htm", "<HTML><TITLE>Week after the save</TITLE><BODY>week</BODY></HTML>");
  ASSERT_TRUE(LoadAndWait("file:///C:\\QUINCE\\HTML\\Week.htm", "Week after the save"));
}

TEST_F(WebKitViewerTest, MissingPageIsALoadError) {
  EXPECT_EQ(WXViewLoad(viewer_, "file:///C:\\QUINCE\\HTML\\Gone.htm", 1, 0), 0);
  EXPECT_TRUE(PumpMessagesUntil([] { return Events().count(WXVN_LOADERROR) == 1; }, kLimit));
  EXPECT_TRUE(Events().titles.empty());
}

TEST_F(WebKitViewerTest, AddressesOutsideTheDriveMapAreRefused) {
  EXPECT_NE(WXViewLoad(viewer_, "http://192.0.2.1/", 1, 0), 0);
  ASSERT_TRUE(LoadAndWait("file:///C:\\QUINCE\\HTML\\Far.htm", "Far"));
  EXPECT_TRUE(PumpMessagesUntil([] { return Events().count(WXVN_RESOURCEERROR) >= 2; }, kLimit));
  std::string width;
  ASSERT_TRUE(EvaluateViewerScript(viewer_, "String(document.images[0].naturalWidth)", &width));
  EXPECT_EQ(width, "0");
}

}  // namespace
}  // namespace quince
