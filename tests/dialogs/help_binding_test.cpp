// The help binding on the headless backend with a small help library beside the test
// program: a missing library disables help, panels are shown by number (with the
// program's rules for ids), F1 in a dialog asks the program for the control's panel, and
// a panel that is not there ends in one "Sorry" box.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "common/directory_ops.h"
#include "dialogs/help_binding.h"
#include "platform/drive_map.h"
#include "platform/path_resolve.h"
#include "platform/pm/dialog_script.h"
#include "platform/pm/dialogs.h"
#include "platform/pm/drive.h"
#include "platform/pm/frame_window.h"
#include "platform/pm/message_box.h"
#include "platform/pm/message_queue.h"
#include "platform/pm/messages.h"
#include "platform/pm/resources.h"
#include "platform/pm/windows.h"
#include "platform/webview/webview_probe.h"
#include "pm/pm_fixture.h"
#include "support/test_support.h"

namespace quince {
namespace {

using namespace os2;

constexpr ULONG kDialog = 1100;
constexpr USHORT kStart = 301;
constexpr USHORT kWordControl = 201;

// The main window passes the help manager's notifications to the binding, as the viewer
// does.
MRESULT MainProcedure(HWND window, ULONG message, MPARAM mp1, MPARAM mp2) {
  switch (message) {
    case HM_ERROR:
    case HM_HELPSUBITEM_NOT_FOUND:
    case HM_EXT_HELP_UNDEFINED:
    case HM_INFORM:
      return HelpNotification(message, mp1, mp2);
    default:
      return WinDefWindowProc(window, message, mp1, mp2);
  }
}

MRESULT DialogProcedure(HWND dialog, ULONG message, MPARAM mp1, MPARAM mp2) {
  if (message == WM_INITDLG) AssociateHelp(dialog);
  return WinDefDlgProc(dialog, message, mp1, mp2);
}

// A help library folder beside the test program, removed afterwards.
class HelpLibrary {
 public:
  HelpLibrary() {
    name_ = "T" + std::to_string(getpid()) + ".HLP";
    ResolvePath(ProgramDirectory() + "\\" + name_, &host_);
    std::filesystem::create_directories(host_);
    for (const char* panel : {"0", "INDEX", "500", "790", "62763"}) {
      testing::WriteFileBytes(host_ / (std::string(panel) + ".htm"),
                              "<html><title>Panel " + std::string(panel) + "</title></html>");
    }
  }
  ~HelpLibrary() { std::filesystem::remove_all(host_); }
  const std::string& name() const { return name_; }

 private:
  std::string name_;
  std::filesystem::path host_;
};

class HelpBindingTest : public testing::HeadlessPmTest {
 protected:
  void SetUp() override {
    HeadlessPmTest::SetUp();
    ResetHelp();
    RegisterStrings(0, {{64537, "Sorry, cannot display help information."}});
    RegisterDialog(0, kDialog,
                   DialogTemplate{"View Day", WS_VISIBLE, 0, 0,
                                  {EntryField(kStart, 60), PushButton(DID_OK, "OK", WS_VISIBLE | WS_TABSTOP | BS_DEFAULT)}});
    ASSERT_TRUE(WinRegisterClass(anchor_, "QWEBMainWindow", MainProcedure, 0, sizeof(USHORT)));
    ULONG flags = FCF_TITLEBAR;
    frame_ = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, "QWEBMainWindow", "QuinceWeb", 0, 0, 0, &client_);
    ASSERT_NE(frame_, NULLHANDLE);
    ClearPmRecords();
  }
  void TearDown() override {
    DestroyHelp(frame_);
    ResetHelp();
    HeadlessPmTest::TearDown();
  }

  // The page the help window shows (empty when there is none).
  std::string PageShown() {
    PumpMessages();
    const HWND helpFrame = HelpWindowOf(WinQueryHelpInstance(frame_));
    if (helpFrame == NULLHANDLE) return {};
    const HWND viewer = WinWindowFromID(WinWindowFromID(helpFrame, FID_CLIENT), 456);
    const std::string page = ViewerPage(viewer);
    return page.substr(page.find_last_of('\\') + 1);
  }

  HWND frame_ = NULLHANDLE;
  HWND client_ = NULLHANDLE;
};

TEST_F(HelpBindingTest, MissingLibraryDisablesHelp) {
  EXPECT_EQ(CreateHelp(anchor_, frame_, "QuinceWeb Help", "NOSUCH.HLP", nullptr), static_cast<int>(HMERR_OPEN_LIB_FILE));
  EXPECT_FALSE(HelpAvailable());
  EXPECT_FALSE(HelpCommand(191));
  EXPECT_TRUE(HelpCommand(kUsingHelpCommand));  // a help command, though nothing shows
  EXPECT_EQ(PageShown(), "");
  EXPECT_EQ(CreateHelp(anchor_, frame_, "QuinceWeb Help", "NOSUCH.HLP", nullptr), -1);
}

TEST_F(HelpBindingTest, PanelsAreShownByNumber) {
  HelpLibrary library;
  ASSERT_EQ(CreateHelp(anchor_, frame_, "QuinceWeb Help", library.name().c_str(), nullptr), 0);
  EXPECT_TRUE(HelpAvailable());
  EXPECT_TRUE(HelpCommand(kUsingHelpCommand));
  EXPECT_EQ(PageShown(), "0.htm");
  ShowHelpPanel(500);
  EXPECT_EQ(PageShown(), "500.htm");
  // An id with the high bit set counts down from 30000: 0x8005 is 30000 + 32763.
  ShowHelpPanel(0x8005);
  EXPECT_EQ(PageShown(), "62763.htm");
  SendHelpMessage(HM_HELP_INDEX, 0, 0);
  EXPECT_EQ(PageShown(), "INDEX.htm");
  char title[64];
  WinQueryWindowText(HelpWindowOf(WinQueryHelpInstance(frame_)), sizeof(title), title);
  EXPECT_STREQ(title, "QuinceWeb Help");
  EXPECT_TRUE(MessageBoxLog().empty());
}

TEST_F(HelpBindingTest, ControlsWithAHelpWordUseIt) {
  const HWND control = WinCreateWindow(client_, "QWEBMainWindow", "", WS_VISIBLE, 0, 0, 10, 10, client_,
                                       HWND_TOP, kWordControl, nullptr, nullptr);
  WinSetWindowUShort(control, 0, 790);
  EXPECT_EQ(HelpIdOfControl(control), 790);
  EXPECT_EQ(HelpIdOfControl(client_), FID_CLIENT);
}

TEST_F(HelpBindingTest, F1InADialogAsksForTheControlsPanel) {
  HelpLibrary library;
  ASSERT_EQ(CreateHelp(anchor_, frame_, nullptr, library.name().c_str(), nullptr), 0);
  // There is no panel 301: the help manager's error ends in one box.
  QueueDialogScript(kDialog, {FocusStep(kStart), KeyStep(KC_VIRTUALKEY, VK_F1), ClickStep(DID_OK)});
  EXPECT_EQ(WinDlgBox(HWND_DESKTOP, client_, DialogProcedure, 0, kDialog, nullptr), DID_OK);
  ASSERT_EQ(MessageBoxLog().size(), 1u);
  EXPECT_EQ(MessageBoxLog()[0].text, "Sorry, cannot display help information.");
  EXPECT_EQ(MessageBoxLog()[0].caption, "Quince");
}

TEST_F(HelpBindingTest, NotificationsTheProgramAnswers) {
  HelpLibrary library;
  ASSERT_EQ(CreateHelp(anchor_, frame_, nullptr, library.name().c_str(), nullptr), 0);
  EXPECT_EQ(HelpNotification(HM_EXT_HELP_UNDEFINED, 0, 0), 1u);
  EXPECT_EQ(PageShown(), "790.htm");
  // The client has no help of its own.
  EXPECT_EQ(HelpNotification(HM_HELPSUBITEM_NOT_FOUND, MPFROMLONG(HLPM_WINDOW), MPFROM2SHORT(1, FID_CLIENT)), 0u);
  EXPECT_EQ(HelpNotification(HM_HELPSUBITEM_NOT_FOUND, MPFROMLONG(HLPM_WINDOW), MPFROM2SHORT(1, 500)), 1u);
  EXPECT_EQ(PageShown(), "500.htm");
  // Errors 4107 and 4109 are not the user's concern; others show the box once, even when
  // the box itself leads to another error.
  EXPECT_EQ(HelpNotification(HM_ERROR, MPFROMLONG(HMERR_HELPITEM_NOT_FOUND), 0), 1u);
  EXPECT_EQ(HelpNotification(HM_ERROR, MPFROMLONG(HMERR_HELPSUBITEM_NOT_FOUND), 0), 1u);
  EXPECT_TRUE(MessageBoxLog().empty());
  SetMessageBoxResponder([](const MessageBoxRecord&) {
    HelpNotification(HM_ERROR, MPFROMLONG(HMERR_RES_NOT_FOUND), 0);
    return MBID_CANCEL;
  });
  EXPECT_EQ(HelpNotification(HM_ERROR, MPFROMLONG(HMERR_RES_NOT_FOUND), 0), 1u);
  EXPECT_EQ(MessageBoxLog().size(), 1u);
}

}  // namespace
}  // namespace quince
