// A frame with a menu bar and accelerators on the headless backend: the pull-downs ask the
// client for their state when they open, keys reach the command they are bound to, and a
// disabled command is reached by neither.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "platform/pm/drive.h"
#include "platform/pm/frame_window.h"
#include "platform/pm/menus.h"
#include "platform/pm/message_queue.h"
#include "platform/pm/messages.h"
#include "platform/pm/resources.h"
#include "platform/pm/windows.h"
#include "pm/pm_fixture.h"

namespace quince {
namespace {

using namespace os2;

// Builds a standard frame with two pull-downs and five accelerators for each test, drives it by
// keys, menu choices and placement calls, and compares the outcome with what the client procedure
// noted down. The procedure and the tests meet in one static log: commands, opened menus and sizes
// flow out of it, while the page flag flows in and decides whether Refresh is enabled. SetUp
// empties the log and registers the menu and key table before it creates the frame that uses them.
// Commands are read only after the queue has been pumped.
constexpr USHORT kFileMenu = 100;
constexpr USHORT kViewMenu = 200;
constexpr USHORT kSave = 501;
constexpr USHORT kSaveAs = 502;
constexpr USHORT kExit = 510;
constexpr USHORT kDay = 601;
constexpr USHORT kRefresh = 608;
// No entry of the test menu carries this id; only the F4 accelerator does, which shows that a key
// can yield a command without a menu item behind it.
constexpr USHORT kDialogToday = 109;

struct ClientLog {
  std::vector<std::pair<USHORT, USHORT>> commands;  // id and source
  std::vector<USHORT> menusOpened;
  // Unlike the other fields this one is an input: a test sets it, and the client procedure reads
  // it the next time a pull-down opens.
  bool pageExists = false;
  std::vector<std::pair<USHORT, USHORT>> sizes;
};

// The static log lives as long as the process, so its contents carry over between tests unless
// SetUp replaces them.
ClientLog& Log() {
  static ClientLog log;
  return log;
}

MRESULT ClientProcedure(HWND window, ULONG message, MPARAM mp1, MPARAM mp2) {
  switch (message) {
    case WM_COMMAND:
      // The low half of mp1 is the command id and the low half of mp2 tells where it came from, so
      // F2 is logged as {kSave, CMDSRC_ACCELERATOR}.
      Log().commands.emplace_back(SHORT1FROMMP(mp1), SHORT1FROMMP(mp2));
      return 0;
    case WM_INITMENU:
      Log().menusOpened.push_back(SHORT1FROMMP(mp1));
      // The enabled state is decided when the pull-down opens, from the program's state.
      WinEnableMenuItem(HWNDFROMMP(mp2), kRefresh, Log().pageExists);
      return 0;
    case WM_SIZE:
      // WM_SIZE carries the new width in the low half of mp2 and the new height in the high half.
      Log().sizes.emplace_back(SHORT1FROMMP(mp2), SHORT2FROMMP(mp2));
      return 0;
    default:
      return WinDefWindowProc(window, message, mp1, mp2);
  }
}

class FrameTest : public testing::HeadlessPmTest {
 protected:
  void SetUp() override {
    HeadlessPmTest::SetUp();
    // Emptied before the frame exists, so that whatever the client receives during creation lands
    // in the new log and is not wiped afterwards.
    Log() = ClientLog{};
    // Resource id 1 must match the id given to WinCreateStdWindow below; with an id that has no
    // menu the frame is not created.
    RegisterMenu(0, 1,
                 MenuTemplate{{
                     SubMenu(kFileMenu, "~File",
                             {MenuEntry(kSave, "~Save\tF2"), MenuEntry(kSaveAs, "Save ~As..."),
                              MenuSeparator(), MenuEntry(kExit, "E~xit\tF3")}),
                     SubMenu(kViewMenu, "~View",
                             {MenuEntry(kDay, "Day...\tCtrl+D"), MenuSeparator(),
                              MenuEntry(kRefresh, "Refresh\tCtrl+R")}),
                 }});
    RegisterAccelTable(0, 1,
                       AccelTableTemplate{{{AF_VIRTUALKEY, VK_F2, kSave},
                                           {AF_VIRTUALKEY, VK_F3, kExit},
                                           {AF_CHAR | AF_CONTROL, 'D', kDay},
                                           {AF_CHAR | AF_CONTROL, 'R', kRefresh},
                                           {AF_VIRTUALKEY, VK_F4, kDialogToday}}});
    ASSERT_TRUE(WinRegisterClass(anchor_, "TestClient", ClientProcedure, CS_SIZEREDRAW, 0));
    ULONG flags = FCF_STANDARD;
    frame_ = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, "TestClient", "Quince Test", 0,
                                0, 1, &client_);
    ASSERT_NE(frame_, NULLHANDLE);
    ASSERT_NE(client_, NULLHANDLE);
  }

  // Hands over the commands logged since the last call and clears them, so successive checks in
  // one test do not see each other's commands. The other log fields stay as they are, which lets a
  // test still look at menusOpened afterwards.
  std::vector<std::pair<USHORT, USHORT>> CommandsAfterPump() {
    PumpMessages();
    std::vector<std::pair<USHORT, USHORT>> commands = Log().commands;
    Log().commands.clear();
    return commands;
  }

  HWND frame_ = NULLHANDLE;
  HWND client_ = NULLHANDLE;
};

TEST_F(FrameTest, FrameHasItsPartsAndTitle) {
  EXPECT_EQ(WinWindowFromID(frame_, FID_CLIENT), client_);
  EXPECT_NE(WinWindowFromID(frame_, FID_MENU), NULLHANDLE);
  EXPECT_EQ(WinQueryWindow(client_, QW_PARENT), frame_);
  char title[64];
  WinQueryWindowText(frame_, sizeof(title), title);
  EXPECT_STREQ(title, "Quince Test");
  WinSetWindowText(frame_, "Week (C:\\QUINCE\\HTML\\Week.htm)");
  WinQueryWindowText(frame_, sizeof(title), title);
  EXPECT_STREQ(title, "Week (C:\\QUINCE\\HTML\\Week.htm)");
  EXPECT_TRUE(WinIsWindowVisible(client_));
}

TEST_F(FrameTest, PullDownAsksForItsStateWhenItOpens) {
  std::vector<MenuItemState> items = OpenMenu(frame_, kViewMenu);
  // One opening gives exactly one WM_INITMENU, carrying the id of the pull-down (200) and not that
  // of an item.
  ASSERT_EQ(Log().menusOpened, std::vector<USHORT>{kViewMenu});
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].text, "Day...\tCtrl+D");
  EXPECT_TRUE(items[1].separator);
  EXPECT_EQ(items[2].id, kRefresh);
  EXPECT_FALSE(items[2].enabled);

  // Setting the flag does not touch the menu by itself; the item changes because the second
  // OpenMenu sends WM_INITMENU again.
  Log().pageExists = true;
  items = OpenMenu(frame_, kViewMenu);
  EXPECT_TRUE(items[2].enabled);
}

TEST_F(FrameTest, KeysReachTheCommandsTheyAreBoundTo) {
  // Refresh is disabled while this is false, and the Ctrl+R case below would then yield no
  // command.
  Log().pageExists = true;
  struct Case {
    USHORT flags;
    USHORT key;
    USHORT command;  // 0: no command
  };
  const Case cases[] = {
      {KC_VIRTUALKEY, VK_F2, kSave},
      {KC_VIRTUALKEY, VK_F3, kExit},
      {KC_CHAR | KC_CTRL, 'd', kDay},
      {KC_CHAR | KC_CTRL, 'D', kDay},
      {KC_CHAR | KC_CTRL, 'r', kRefresh},
      // A key bound to the dialog's command still reaches the main window, which may
      // ignore it.
      {KC_VIRTUALKEY, VK_F4, kDialogToday},
      // Without Ctrl the letter is only a character.
      {KC_CHAR, 'd', 0},
      {KC_VIRTUALKEY, VK_F5, 0},
      {KC_VIRTUALKEY | KC_SHIFT, VK_F2, 0},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE("case " + std::to_string(i));
    PressKey(client_, cases[i].flags, cases[i].key);
    const auto commands = CommandsAfterPump();
    if (cases[i].command == 0) {
      EXPECT_TRUE(commands.empty());
    } else {
      // Stops the test when the count is wrong, because the next lines index the first element.
      ASSERT_EQ(commands.size(), 1u);
      EXPECT_EQ(commands[0].first, cases[i].command);
      EXPECT_EQ(commands[0].second, CMDSRC_ACCELERATOR);
    }
  }
}

TEST_F(FrameTest, DisabledCommandIsReachedByNeitherKeyNorMenu) {
  PressKey(client_, KC_CHAR | KC_CTRL, 'r');
  EXPECT_TRUE(CommandsAfterPump().empty());
  // The accelerator opened the pull-down's state first.
  EXPECT_EQ(Log().menusOpened, std::vector<USHORT>{kViewMenu});
  // The item exists but is disabled, and the refusal shows in the return value as well as in the
  // empty command list.
  EXPECT_FALSE(SelectMenuItem(frame_, kRefresh));
  EXPECT_TRUE(CommandsAfterPump().empty());

  Log().pageExists = true;
  PressKey(client_, KC_CHAR | KC_CTRL, 'r');
  EXPECT_EQ(CommandsAfterPump(), (std::vector<std::pair<USHORT, USHORT>>{{kRefresh, CMDSRC_ACCELERATOR}}));
  EXPECT_TRUE(SelectMenuItem(frame_, kRefresh));
  EXPECT_EQ(CommandsAfterPump(), (std::vector<std::pair<USHORT, USHORT>>{{kRefresh, CMDSRC_MENU}}));
}

TEST_F(FrameTest, MenuChoiceReachesTheClient) {
  EXPECT_TRUE(SelectMenuItem(frame_, kSaveAs));
  EXPECT_EQ(CommandsAfterPump(), (std::vector<std::pair<USHORT, USHORT>>{{kSaveAs, CMDSRC_MENU}}));
  // No entry has the id 999, so the choice is refused just as a disabled one is.
  EXPECT_FALSE(SelectMenuItem(frame_, 999));
}

TEST_F(FrameTest, PlacementMovesAndSizesTheFrameAndItsClient) {
  // Creating the frame may already have logged sizes; without this the check for a non-empty list
  // would not prove that the placement sent one.
  Log().sizes.clear();
  ASSERT_TRUE(WinSetWindowPos(frame_, NULLHANDLE, 40, 50, 640, 480, SWP_MOVE | SWP_SIZE));
  SWP position;
  ASSERT_TRUE(WinQueryWindowPos(frame_, &position));
  EXPECT_EQ(position.x, 40);
  EXPECT_EQ(position.y, 50);
  EXPECT_EQ(position.cx, 640);
  EXPECT_EQ(position.cy, 480);
  ASSERT_FALSE(Log().sizes.empty());
  EXPECT_EQ(Log().sizes.back().first, 640);
  RECTL client;
  WinQueryWindowRect(client_, &client);
  // A window's own rectangle starts at 0,0, so xRight is the client's width: the full 640 of the
  // frame.
  EXPECT_EQ(client.xRight, 640);
  EXPECT_LT(client.yTop, 480);  // the menu bar takes its share
}

TEST_F(FrameTest, ClosingTheFrameEndsTheMessageLoop) {
  ASSERT_TRUE(CloseWindow(frame_));
  QMSG message;
  int dispatched = 0;
  while (WinGetMsg(anchor_, &message, NULLHANDLE, 0, 0)) {
    WinDispatchMsg(anchor_, &message);
    // Keeps the test from hanging if WM_QUIT does not come: the hundredth dispatched message fails
    // it.
    ASSERT_LT(++dispatched, 100);
  }
  // WinGetMsg returns false for WM_QUIT but still fills in the message, so it can be examined
  // after the loop.
  EXPECT_EQ(message.msg, WM_QUIT);
}

TEST_F(FrameTest, FrameWithoutItsMenuResourceIsNotMade) {
  ULONG flags = FCF_STANDARD;
  HWND client = NULLHANDLE;
  // The class and the flags are those of SetUp; resource id 77, for which nothing was registered,
  // is what makes the creation fail.
  EXPECT_EQ(WinCreateStdWindow(HWND_DESKTOP, 0, &flags, "TestClient", "No menu", 0, 0, 77, &client), NULLHANDLE);
  EXPECT_EQ(client, NULLHANDLE);
}

}  // namespace
}  // namespace quince
