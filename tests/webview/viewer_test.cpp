// The viewer control with the recording viewer (headless): addresses in and out, a page
// found in the wrong letter case and its title reported, a missing page, a refused
// address, and a link click followed through the anchor calls.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/pm/message_queue.h"
#include "platform/pm/messages.h"
#include "platform/pm/windows.h"
#include "platform/webview/viewer_address.h"
#include "platform/webview/webview_probe.h"
#include "pm/pm_fixture.h"
#include "support/test_support.h"
#include "webview/viewer_owner.h"

namespace quince {
namespace {

using namespace os2;
using testing::Events;

// Checks the address conversions on their own first, then the viewer control through its API and
// the owner window. The fixture writes two small pages to a temporary drive C and creates the
// owner, whose shared record starts empty for each test. A test then loads an address or injects a
// click, pumps messages so that the notifications reach the owner, and compares the record with
// what it expects.
TEST(ViewerAddressTest, FileAddressesGiveTheirOs2Paths) {
  struct Case {
    const char* address;
    const char* path;
  };
  // A drive letter ends up first whether two or three slashes precede it, while four slashes leave
  // one, giving an absolute path. Escapes are decoded, so %20 becomes a space. The last two
  // entries are not file addresses and give an empty path.
  const Case cases[] = {
      {"file:///C:\\QUINCE\\HTML\\QWEB1a2b.HTM", "C:\\QUINCE\\HTML\\QWEB1a2b.HTM"},
      {"FILE:///c:/quince/html/Day.htm", "c:/quince/html/Day.htm"},
      {"file://C:\\Day.htm", "C:\\Day.htm"},
      {"file:///QWEB.HTM", "QWEB.HTM"},
      {"file:////tmp/page.htm", "/tmp/page.htm"},
      {"file:///C:\\My%20Pages\\a.htm", "C:\\My Pages\\a.htm"},
      {"http://example.org/", ""},
      {"C:\\QUINCE\\QWEB.HTM", ""},
  };
  for (const Case& entry : cases) {
    EXPECT_EQ(webview::Os2PathOfFileAddress(entry.address), entry.path) << entry.address;
  }
}

TEST(ViewerAddressTest, ViewerAddressesGoThereAndBack) {
  testing::TestHome home;
  std::filesystem::create_directories(home.Drive('C') / "QUINCE" / "HTML");
  testing::WriteFileBytes(home.Drive('C') / "QUINCE" / "HTML" / "Day.htm", "<p>");
  std::string address;
  // The names are taken as they are on disk: a page written in another case finds them.
  ASSERT_EQ(webview::ViewerAddressOfOs2Path("c:\\quince\\html\\DAY.HTM", &address), 0);
  EXPECT_EQ(address, "quince:///C:/QUINCE/HTML/Day.htm");
  // This page does not exist, yet the call succeeds: the name is kept as given, with its space
  // escaped as %20.
  ASSERT_EQ(webview::ViewerAddressOfOs2Path("C:\\QUINCE\\HTML\\New Page.htm", &address), 0);
  EXPECT_EQ(address, "quince:///C:/QUINCE/HTML/New%20Page.htm");
  // Only the leading slash goes; the backslash that a page wrote in a relative link stays in the
  // path.
  EXPECT_EQ(webview::Os2PathOfViewerPath("/C:/QUINCE/HTML/GRAPHICS\\BACKG.GIF"), "C:/QUINCE/HTML/GRAPHICS\\BACKG.GIF");
  // The fragment after # survives the conversion, and an address of another scheme, as below,
  // comes back unchanged.
  EXPECT_EQ(webview::ProgramAddressOf("quince:///C:/QUINCE/HTML/Week%20One.htm#today"),
            "file:///C:\\QUINCE\\HTML\\Week One.htm#today");
  EXPECT_EQ(webview::ProgramAddressOf("http://example.org/x"), "http://example.org/x");
  EXPECT_STREQ(webview::ContentTypeOf("x/Done.GIF"), "image/gif");
  EXPECT_STREQ(webview::ContentTypeOf("x/Day.HTM"), "text/html");
}

class RecordingViewerTest : public testing::HeadlessPmTest {
 protected:
  void SetUp() override {
    // The base class goes first, since the owner is created with the anchor_ inherited from it.
    HeadlessPmTest::SetUp();
    const std::filesystem::path html = home_.Drive('C') / "QUINCE" / "HTML";
    std::filesystem::create_directories(html);
    // The run of spaces, the line break and the entity are there to show that a title is reported
    // with single spaces and decoded characters.
    testing::WriteFileBytes(html / "Day.htm",
                            "<HTML><HEAD><TITLE>Quince   Day\n View &amp; more</TITLE></HEAD><BODY>"
                            "<A HREF=\"Week.htm\">week</A></BODY></HTML>");
    testing::WriteFileBytes(html / "Week.htm", "<html><title>Week</title></html>");
    owner_ = testing::MakeViewerOwner(anchor_, 400, 300, &viewer_);
    ASSERT_NE(viewer_, NULLHANDLE);
  }

  testing::TestHome home_;
  HWND owner_ = NULLHANDLE;
  HWND viewer_ = NULLHANDLE;
};

TEST_F(RecordingViewerTest, ViewerHasItsClientAndVersion) {
  EXPECT_NE(WinWindowFromID(viewer_, FID_CLIENT), NULLHANDLE);
  EXPECT_EQ(WXViewQueryVersion(), 120);
  WXVIEWSETTINGS settings;
  WXViewQuerySettings(viewer_, &settings, sizeof(settings));
  settings.bytes[3] = 7;
  WXViewSetSettings(viewer_, &settings, sizeof(settings));
  // A second structure is filled, so the 7 can only have come from the viewer and not from the
  // local copy.
  WXVIEWSETTINGS again;
  WXViewQuerySettings(viewer_, &again, sizeof(again));
  EXPECT_EQ(again.bytes[3], 7);
}

TEST_F(RecordingViewerTest, PageInTheWrongCaseIsShownWithItsTitle) {
  EXPECT_EQ(WXViewLoad(viewer_, "file:///c:\\quince\\HTML\\day.HTM", 1, 0), 0);
  // Loading is already over before any message is pumped, but the owner learns the title only from
  // the pump that follows.
  EXPECT_EQ(WXViewIsLoading(viewer_), 0);
  PumpMessages();
  EXPECT_EQ(Events().titles, std::vector<std::string>{"Quince Day View & more"});
  // "Quince Day View & more" has 22 characters, without the terminating zero.
  EXPECT_EQ(WXViewQueryTitleLength(viewer_), 22);
  // Seven bytes hold six characters and the zero, so the title is cut to "Quince" and the call
  // returns 6.
  char shortTitle[7];
  EXPECT_EQ(WXViewQueryTitle(viewer_, shortTitle, sizeof(shortTitle)), 6);
  EXPECT_STREQ(shortTitle, "Quince");
}

TEST_F(RecordingViewerTest, MissingPageIsALoadErrorAndOtherAddressesAreRefused) {
  // A missing page is still accepted with 0 and fails later by notification, while an address of
  // another scheme is refused by the return value itself.
  EXPECT_EQ(WXViewLoad(viewer_, "file:///C:\\QUINCE\\HTML\\Gone.htm", 1, 0), 0);
  EXPECT_NE(WXViewLoad(viewer_, "http://example.org/", 1, 0), 0);
  PumpMessages();
  // Comparing the whole list fixes the order too, and shows that nothing else was sent.
  EXPECT_EQ(Events().notifications, (std::vector<ULONG>{WXVN_LOADERROR, WXVN_RESOURCEERROR}));
  EXPECT_TRUE(Events().titles.empty());
}

TEST_F(RecordingViewerTest, LinkClickIsFollowedThroughTheAnchorCalls) {
  WXViewLoad(viewer_, "file:///C:\\QUINCE\\HTML\\Day.htm", 1, 0);
  // Delivers the first page's title before the click, so that the last title below belongs to the
  // page the link leads to.
  PumpMessages();
  ASSERT_TRUE(InjectLinkClick(viewer_, "file:///C:\\QUINCE\\HTML\\Week.htm"));
  PumpMessages();
  EXPECT_EQ(Events().targets, std::vector<std::string>{"file:///C:\\QUINCE\\HTML\\Week.htm"});
  // The injected click loads nothing by itself in this check: the owner reads the target and
  // passes it to WXViewLoad, which makes it the last load.
  EXPECT_EQ(ViewerLoads(viewer_).back(), "file:///C:\\QUINCE\\HTML\\Week.htm");
  EXPECT_EQ(Events().titles.back(), "Week");
  // A position where no link was clicked has no anchor.
  WXVIEWANCHOR anchor;
  EXPECT_EQ(WXViewFindAnchor(viewer_, 999, 999, &anchor), -1);
}

}  // namespace
}  // namespace quince
