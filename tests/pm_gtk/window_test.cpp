// The window system on the GTK desktop under a display: a frame with its menu bar, a
// dialog and a message box are real windows whose pictures show their title, menu and
// texts; clicks, typing and menu choices go through the real widgets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/pm/dialog_script.h"
#include "platform/pm/dialogs.h"
#include "platform/pm/drive.h"
#include "platform/pm/frame_window.h"
#include "platform/pm/gpi.h"
#include "platform/pm/menus.h"
#include "platform/pm/message_box.h"
#include "platform/pm/message_queue.h"
#include "platform/pm/messages.h"
#include "platform/pm/picture.h"
#include "platform/pm/resources.h"
#include "platform/pm/windows.h"
#include "pm_gtk/gtk_fixture.h"

namespace quince {
namespace {

using namespace os2;

constexpr USHORT kFileMenu = 100;
constexpr USHORT kViewMenu = 200;
constexpr USHORT kSave = 501;
constexpr USHORT kDay = 601;
constexpr USHORT kRefresh = 608;
constexpr ULONG kDialog = 1100;
constexpr USHORT kStart = 301;
constexpr USHORT kType = 1109;

// What ClientProcedure records for the tests to read. The vectors keep the order of arrival, so a
// test can check both which commands came and in what sequence.
struct Seen {
  std::vector<USHORT> commands;
  std::vector<USHORT> menusOpened;
  std::vector<USHORT> helpAsked;
  int paints = 0;
  int ticks = 0;
};

// WM_TIMER carries the timer's id in mp1, so ClientProcedure compares against this value and
// ignores ticks of other timers.
constexpr ULONG kKeysTimer = 7;

// A window procedure is a plain function with no access to the fixture, so it shares its findings
// with the tests through this one static object. It outlives each test; SetUp assigns a fresh Seen
// so that nothing carries over.
Seen& Log() {
  static Seen seen;
  return seen;
}

MRESULT ClientProcedure(HWND window, ULONG message, MPARAM mp1, MPARAM mp2) {
  switch (message) {
    case WM_COMMAND:
      Log().commands.push_back(SHORT1FROMMP(mp1));
      return 0;
    case WM_HELP:
      Log().helpAsked.push_back(SHORT1FROMMP(mp1));
      return 0;
    case WM_TIMER:
      // The user at the file dialog: Help (Alt+H), and once help was asked for (or it was
      // not, after a while), Escape.
      if (LONGFROMMP(mp1) == static_cast<LONG>(kKeysTimer)) {
        // The counter moves only while no help request has arrived: ticks 1 to 9 press Alt+H, tick
        // 10 falls through to Escape. Without that limit, a dialog that never asks for help would
        // stay open and WinFileDlg would not return.
        if (Log().helpAsked.empty() && ++Log().ticks < 10) {
          PressKeyOnScreen(NULLHANDLE, KC_CHAR | KC_ALT, 'h');
        } else {
          PressKeyOnScreen(NULLHANDLE, KC_VIRTUALKEY, VK_ESC);
        }
      }
      return 0;
    case WM_INITMENU:
      Log().menusOpened.push_back(SHORT1FROMMP(mp1));
      // The item is disabled at the moment a menu opens, not when it is registered. The menu test
      // relies on this: it finds Refresh disabled after OpenMenu, and choosing it must fail.
      WinEnableMenuItem(HWNDFROMMP(mp2), kRefresh, false);
      return 0;
    // Presentation Manager coordinates start at the bottom left, so the text band is measured down
    // from yTop: in an area 300 high it spans 240 to 280. WinBeginPaint must be paired with
    // WinEndPaint, or the area stays marked for repainting.
    case WM_PAINT: {
      ++Log().paints;
      RECTL area;
      HPS space = WinBeginPaint(window, NULLHANDLE, &area);
      WinFillRect(space, &area, CLR_PALEGRAY);
      RECTL text{20, area.yTop - 60, area.xRight - 20, area.yTop - 20};
      WinDrawText(space, -1, "The page goes here", &text, CLR_DARKBLUE, CLR_PALEGRAY, DT_LEFT | DT_VCENTER);
      WinEndPaint(space);
      return 0;
    }
    default:
      return WinDefWindowProc(window, message, mp1, mp2);
  }
}

// Carries the answers out of the dialog: the test passes its address to WinDlgBox, and
// DialogProcedure fills it when OK is pressed. Any other way of closing leaves it unchanged.
struct DialogData {
  std::string start;
  bool type = false;
};

MRESULT DialogProcedure(HWND dialog, ULONG message, MPARAM mp1, MPARAM mp2) {
  // The creation parameter arrives with WM_INITDLG alone, so the pointer is kept here for the
  // later WM_COMMAND. Being static, it serves one open dialog at a time.
  static DialogData* data = nullptr;
  switch (message) {
    case WM_INITDLG:
      data = static_cast<DialogData*>(PVOIDFROMMP(mp2));
      // Both starting values differ from what the script leaves behind: "today" is replaced by
      // typing, and the check mark set here is cleared by one click.
      WinSetDlgItemText(dialog, kStart, "today");
      WinCheckButton(dialog, kType, 1);
      return 0;
    case WM_COMMAND:
      // The controls are read before WinDefDlgProc runs, since that call dismisses the dialog. Its
      // result is the command id, which is how WinDlgBox comes to return DID_OK. The buffer holds
      // 63 characters and the terminating zero.
      if (SHORT1FROMMP(mp1) == DID_OK) {
        char text[64];
        WinQueryDlgItemText(dialog, kStart, sizeof(text), text);
        data->start = text;
        data->type = WinQueryButtonCheckstate(dialog, kType) != 0;
      }
      return WinDefDlgProc(dialog, message, mp1, mp2);
    default:
      return WinDefDlgProc(dialog, message, mp1, mp2);
  }
}

class WindowTest : public testing::GtkPmTest {
 protected:
  // The order matters: the base class creates the anchor that class registration needs, the log is
  // emptied before the new window can send messages, and the menu and accelerator table are
  // registered before WinCreateStdWindow looks them up by id 1.
  void SetUp() override {
    GtkPmTest::SetUp();
    Log() = Seen{};
    RegisterMenu(0, 1,
                 MenuTemplate{{SubMenu(kFileMenu, "~File", {MenuEntry(kSave, "~Save\tF2"), MenuSeparator(), MenuEntry(510, "E~xit\tF3")}),
                               SubMenu(kViewMenu, "~View", {MenuEntry(kDay, "Day...\tCtrl+D"), MenuEntry(kRefresh, "Refresh\tCtrl+R")})}});
    // The key names after the tab in the menu entries are just text. This table is what turns F2
    // into kSave and Ctrl+D into kDay.
    RegisterAccelTable(0, 1, AccelTableTemplate{{{AF_VIRTUALKEY, VK_F2, kSave}, {AF_CHAR | AF_CONTROL, 'D', kDay}}});
    RegisterDialog(0, kDialog,
                   DialogTemplate{"View Day", WS_VISIBLE, 0, 0,
                                  {Label(351, "~Starting:"), EntryField(kStart, 60), TextField(1212),
                                   Label(1102, "~File name:"), EntryField(1201, 260),
                                   GroupBox(1117, "Include"), CheckBox(kType, "~Note type"), CheckBox(1118, "N~ote status"),
                                   GroupBox(1104, "Options"), CheckBox(1101, "Use graph~ics"), CheckBox(1103, "~HTML headers"),
                                   PushButton(107, "\xE2\x97\x84"), PushButton(109, "\xE2\x99\xA6"), PushButton(108, "\xE2\x96\xBA"),
                                   PushButton(DID_OK, "OK", WS_VISIBLE | WS_TABSTOP | BS_DEFAULT),
                                   PushButton(DID_CANCEL, "Cancel"), PushButton(2001, "Help", WS_VISIBLE | BS_HELP)}});
    ASSERT_TRUE(WinRegisterClass(anchor_, "QWEBMainWindow", ClientProcedure, CS_SIZEREDRAW, 0));
    // FCF_STANDARD also asks for an icon with the frame's resource id. None is registered here, so
    // that flag is taken out.
    ULONG flags = FCF_STANDARD & ~FCF_ICON;
    frame_ = WinCreateStdWindow(HWND_DESKTOP, 0, &flags, "QWEBMainWindow", "QuinceWeb", 0, 0, 1, &client_);
    ASSERT_NE(frame_, NULLHANDLE);
    // The frame was created hidden; SWP_SHOW makes it visible. The picture test's lower bounds of
    // 500 by 340 allow 20 pixels less each way than the 520 by 360 set here.
    WinSetWindowPos(frame_, HWND_TOP, 40, 200, 520, 360, SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ACTIVATE);
  }

  HWND frame_ = NULLHANDLE;
  HWND client_ = NULLHANDLE;
};

TEST_F(WindowTest, FramePictureShowsTitleMenuAndClient) {
  const std::string picture = PicturePath("frame.png");
  ASSERT_TRUE(CaptureWindow(frame_, picture));
  // A first capture may come before the client has painted, so messages are pumped until a paint
  // is counted, and the second capture overwrites the file. The checks below read that later
  // picture.
  EXPECT_TRUE(PumpMessagesUntil([] { return Log().paints > 0; }, 5000));
  ASSERT_TRUE(CaptureWindow(frame_, picture));
  const std::optional<PictureSummary> summary = SummarizePicture(picture);
  ASSERT_TRUE(summary.has_value());
  EXPECT_GE(summary->width, 500);
  EXPECT_GE(summary->height, 340);
  EXPECT_GT(summary->colors, 16);
  // Dark text in the title bar and the menu bar: the top rows of the picture.
  EXPECT_GT(DarkPixelsInRows(picture, 0, 80), 100);
  // The client painted its own background.
  RECTL client;
  WinQueryWindowRect(client_, &client);
  EXPECT_GT(client.xRight, 400);
  // The point lies outside the text, whose rectangle begins at x = 20, so it shows the plain
  // CLR_PALEGRAY fill.
  EXPECT_EQ(PictureColorAt(client_, 5, 5), 0xCCCCCCu);
}

TEST_F(WindowTest, MenuAndKeysWorkThroughTheWidgets) {
  ASSERT_TRUE(CaptureWindow(frame_, PicturePath("menu.png")));
  const std::vector<MenuItemState> items = OpenMenu(frame_, kViewMenu);
  ASSERT_EQ(items.size(), 2u);
  // Index 1 is Refresh, the second entry registered under View.
  EXPECT_FALSE(items[1].enabled);
  EXPECT_FALSE(Log().menusOpened.empty());
  EXPECT_TRUE(CaptureScreen(PicturePath("menu-open.png")));
  EXPECT_TRUE(SelectMenuItem(frame_, kDay));
  EXPECT_FALSE(SelectMenuItem(frame_, kRefresh));
  PressKey(client_, KC_VIRTUALKEY, VK_F2);
  // Waiting for at least two commands lets both the menu choice and the key arrive. The exact
  // comparison afterwards would also catch a wrong order or a command from the disabled Refresh.
  EXPECT_TRUE(PumpMessagesUntil([] { return Log().commands.size() >= 2; }, 5000));
  EXPECT_EQ(Log().commands, (std::vector<USHORT>{kDay, kSave}));
}

TEST_F(WindowTest, DialogIsLaidOutAndDrivenThroughItsWidgets) {
  DialogData data;
  std::string dialogPicture;
  // WinDlgBox does not return until the dialog is dismissed, so the steps are queued beforehand.
  // The picture is taken after typing and clicking, and before OK takes the window away.
  QueueDialogScript(kDialog, {TypeStep(kStart, "next monday"), ClickStep(kType),
                              CallStep([this, &dialogPicture](HWND dialog) {
                                dialogPicture = PicturePath("dialog.png");
                                EXPECT_TRUE(CaptureWindow(dialog, dialogPicture));
                              }),
                              ClickStep(DID_OK)});
  EXPECT_EQ(WinDlgBox(HWND_DESKTOP, frame_, DialogProcedure, 0, kDialog, &data), DID_OK);
  EXPECT_EQ(data.start, "next monday");
  EXPECT_FALSE(data.type);
  const std::optional<PictureSummary> summary = SummarizePicture(dialogPicture);
  ASSERT_TRUE(summary.has_value());
  EXPECT_GT(summary->colors, 16);
  EXPECT_GT(DarkPixelsInRows(dialogPicture, 0, summary->height), 500);
}

TEST_F(WindowTest, MessageBoxIsShownAndAnswered) {
  std::string boxPicture = PicturePath("message-box.png");
  // The responder runs while the box is on the screen, so the picture has to be taken inside it.
  // What it returns becomes the answer of WinMessageBox.
  SetMessageBoxResponder([&boxPicture](const MessageBoxRecord&) {
    EXPECT_TRUE(CaptureScreen(boxPicture));
    return MBID_NO;
  });
  EXPECT_EQ(WinMessageBox(HWND_DESKTOP, client_, "The current file has not been saved.  Would you like to save it?",
                          "QuinceWeb warning", 0, MB_YESNOCANCEL | MB_ICONQUESTION | MB_MOVEABLE),
            MBID_NO);
  EXPECT_EQ(MessageBoxLog().back().caption, "QuinceWeb warning");
  const std::optional<PictureSummary> summary = SummarizePicture(boxPicture);
  ASSERT_TRUE(summary.has_value());
  EXPECT_GT(summary->colors, 16);
}

// A message box shows the icon its style names; one without an icon style shows none.
TEST_F(WindowTest, MessageBoxesShowTheIconOfTheirStyle) {
  struct Case {
    ULONG style;
    Hue hue;
  } cases[] = {{MB_QUERY, Hue::kBlue}, {MB_WARNING, Hue::kOrange}, {MB_ERROR, Hue::kRed}};
  // Shows one box, differing from the others in its icon style alone, and counts the pixels of the
  // given hue in a picture of the whole screen. The style is part of the file name, so each icon
  // keeps its own picture.
  auto shown = [&](ULONG style, Hue hue) {
    const std::string picture = PicturePath("box-" + std::to_string(style) + ".png");
    SetMessageBoxResponder([&picture](const MessageBoxRecord&) {
      EXPECT_TRUE(CaptureScreen(picture));
      return MBID_OK;
    });
    WinMessageBox(HWND_DESKTOP, client_, "Error loading HTML document", "QuinceWeb error", 0, MB_OK | style | MB_MOVEABLE);
    return PixelsOfHue(picture, hue);
  };
  for (const Case& c : cases) {
    // The screen can hold the hue without any icon, such as the client's dark blue text, so a box
    // without an icon is measured first. With 50 such pixels there, the box with the icon must
    // show more than 250.
    const int without = shown(0, c.hue);
    const int with = shown(c.style, c.hue);
    EXPECT_GT(with, without + 200) << "style " << c.style;
  }
}

// The file dialog asked for with a Help button has one: pressed, the owner is asked for
// the file dialog's help and the dialog stays until it is answered.
TEST_F(WindowTest, TheFileDialogsHelpButtonAsksTheOwner) {
  FILEDLG dialog;
  dialog.fl = FDS_SAVEAS_DIALOG | FDS_HELPBUTTON;
  dialog.pszTitle = "QuinceWeb Lite Output File Name";
  // The timer starts first because WinFileDlg blocks. Its ticks still reach ClientProcedure while
  // the dialog is open, and that is where the keys are pressed.
  WinStartTimer(anchor_, client_, kKeysTimer, 300);
  // A cancelled dialog still gives a non-null result; how the user closed it is in lReturn.
  ASSERT_NE(WinFileDlg(HWND_DESKTOP, client_, &dialog), NULLHANDLE);
  WinStopTimer(anchor_, client_, kKeysTimer);
  EXPECT_EQ(Log().helpAsked, std::vector<USHORT>{DID_FILE_DIALOG});
  EXPECT_EQ(dialog.lReturn, DID_CANCEL);
}

}  // namespace
}  // namespace quince
