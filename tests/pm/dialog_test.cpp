// A dialog template with every kind of control, driven by id through a script on the
// headless backend: typing respects the entry's limit and tells the owner, radio buttons
// exclude each other, disabled controls cannot be clicked, the dialog's own accelerators
// and Enter and Escape work, and a dialog nobody answers is cancelled.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/pm/dialog_script.h"
#include "platform/pm/dialogs.h"
#include "platform/pm/drive.h"
#include "platform/pm/menus.h"
#include "platform/pm/message_queue.h"
#include "platform/pm/messages.h"
#include "platform/pm/resources.h"
#include "platform/pm/windows.h"
#include "pm/pm_fixture.h"

namespace quince {
namespace {

using namespace os2;

// Names both the template and the accelerator table; the procedure loads the table by the same
// number.
constexpr ULONG kDialog = 1100;
constexpr USHORT kStartLabel = 351;
constexpr USHORT kStart = 301;
constexpr USHORT kStartShown = 1212;
constexpr USHORT kAll = 1105;
constexpr USHORT kCompleted = 1107;
constexpr USHORT kOpen = 1108;
constexpr USHORT kInclude = 1117;
constexpr USHORT kType = 1109;
constexpr USHORT kStatus = 1118;
constexpr USHORT kIcon = 1119;
constexpr USHORT kBack = 107;
constexpr USHORT kToday = 109;
constexpr USHORT kForward = 108;
constexpr USHORT kHelp = 2001;
constexpr ULONG kPosted = WM_USER + 5;

// Belongs to the test, which passes its address to WinDlgBox; the procedure receives it in
// WM_INITDLG and fills it in. It must outlive the dialog.
struct DialogData {
  std::string start = "today";
  // What the dialog read on OK.
  std::string startRead;
  USHORT filterRead = 0;
  bool typeRead = false;
  std::vector<std::pair<USHORT, USHORT>> notices;  // WM_CONTROL id and code
  std::vector<USHORT> commands;
  bool posted = false;
};

// The data of the dialog that is open (one at a time in these tests).
DialogData*& dialogData() {
  // Returned by reference so that WM_INITDLG can set the pointer. It is null until the first
  // dialog starts, and a second dialog opened inside another would take over its records.
  static DialogData* data = nullptr;
  return data;
}

MRESULT DialogProcedure(HWND dialog, ULONG message, MPARAM mp1, MPARAM mp2) {
  switch (message) {
    case WM_INITDLG: {
      auto* data = static_cast<DialogData*>(PVOIDFROMMP(mp2));
      // Has to come before the controls are touched: setting the entry's text sends EN_CHANGE back
      // into this procedure at once, and the WM_CONTROL branch writes through the pointer.
      dialogData() = data;
      WinSetAccelTable(1, WinLoadAccelTable(1, 0, kDialog), dialog);
      WinSetDlgItemText(dialog, kStart, data->start.c_str());
      WinCheckButton(dialog, kAll, 1);
      // Checked at the start, so a single click in a script switches it off.
      WinCheckButton(dialog, kType, 1);
      WinEnableControl(dialog, kStatus, false);
      WinShowWindow(WinWindowFromID(dialog, kStartShown), false);
      // Zero says that no focus was set here, so it goes to the first tab stop, the entry field.
      return 0;
    }
    case WM_CONTROL:
      // The low half of mp1 is the control's id, the high half its notification code.
      dialogData()->notices.emplace_back(SHORT1FROMMP(mp1), SHORT2FROMMP(mp1));
      return 0;
    case WM_COMMAND: {
      DialogData* own = dialogData();
      const USHORT command = SHORT1FROMMP(mp1);
      // Recorded before the command is sorted out, so DID_OK and DID_CANCEL appear in the list
      // too.
      own->commands.push_back(command);
      if (command == DID_OK) {
        char text[64];
        WinQueryDlgItemText(dialog, kStart, sizeof(text), text);
        own->startRead = text;
        // The three buttons exclude each other, so at most one id is stored; with none checked
        // filterRead would stay 0.
        for (USHORT id : {kAll, kCompleted, kOpen}) {
          if (WinQueryButtonCheckstate(dialog, id) != 0) own->filterRead = id;
        }
        own->typeRead = WinQueryButtonCheckstate(dialog, kType) != 0;
        WinDismissDlg(dialog, DID_OK);
        return 0;
      }
      // The default procedure closes the dialog with DID_CANCEL. Other commands, such as kToday
      // from F4, stop at the return below and leave the dialog open for the rest of the script.
      if (command == DID_CANCEL) return WinDefDlgProc(dialog, message, mp1, mp2);
      return 0;
    }
    case kPosted:
      dialogData()->posted = true;
      return 0;
    default:
      return WinDefDlgProc(dialog, message, mp1, mp2);
  }
}

class DialogTest : public testing::HeadlessPmTest {
 protected:
  void SetUp() override {
    HeadlessPmTest::SetUp();
    // The details the tests lean on: the entry holds ten characters, WS_GROUP on kAll begins the
    // radio group, and BS_DEFAULT makes OK the button that Enter presses.
    RegisterDialog(0, kDialog,
                   DialogTemplate{"View Day", WS_VISIBLE, 0, 0,
                                  {Label(kStartLabel, "~Starting:"),
                                   EntryField(kStart, 10),
                                   TextField(kStartShown),
                                   RadioButton(kAll, "~All notes", WS_VISIBLE | WS_TABSTOP | WS_GROUP),
                                   RadioButton(kCompleted, "Onl~y completed notes"),
                                   RadioButton(kOpen, "Only ~uncompleted notes"),
                                   GroupBox(kInclude, "Include"),
                                   CheckBox(kType, "~Note type"),
                                   CheckBox(kStatus, "N~ote status"),
                                   BitmapControl(kIcon, 1),
                                   PushButton(kBack, "\xE2\x97\x84"),
                                   PushButton(kToday, "\xE2\x99\xA6"),
                                   PushButton(kForward, "\xE2\x96\xBA"),
                                   PushButton(DID_OK, "OK", WS_VISIBLE | WS_TABSTOP | BS_DEFAULT),
                                   PushButton(DID_CANCEL, "Cancel"),
                                   PushButton(kHelp, "Help", WS_VISIBLE | WS_TABSTOP | BS_HELP)}});
    RegisterAccelTable(0, kDialog, AccelTableTemplate{{{AF_VIRTUALKEY, VK_F4, kToday}}});
    // Runs last, so that DialogLog holds only what the test itself opens.
    ClearPmRecords();
  }
};

TEST_F(DialogTest, EveryControlIsDrivenById) {
  DialogData data;
  HWND seen = NULLHANDLE;
  // The script must be queued first, because WinDlgBox does not return until the dialog has been
  // closed.
  QueueDialogScript(kDialog,
                    {TypeStep(kStart, "next monday 10am"),
                     ClickStep(kOpen),
                     ClickStep(kType),
                     CallStep([&seen](HWND dialog) {
                       // Kept so that the test can check after WinDlgBox that the window is really
                       // gone.
                       seen = dialog;
                       // A disabled control cannot be clicked; a hidden one keeps its state.
                       EXPECT_FALSE(ClickControl(dialog, kStatus));
                       EXPECT_FALSE(WinIsWindowVisible(WinWindowFromID(dialog, kStartShown)));
                       // The click on kOpen has cleared kAll, which WM_INITDLG had checked.
                       EXPECT_EQ(WinQueryButtonCheckstate(dialog, kAll), 0);
                       EXPECT_EQ(WinQueryButtonCheckstate(dialog, kOpen), 1);
                     }),
                     KeyStep(KC_VIRTUALKEY, VK_F4),
                     ClickStep(DID_OK)});
  EXPECT_EQ(WinDlgBox(HWND_DESKTOP, NULLHANDLE, DialogProcedure, 0, kDialog, &data), DID_OK);
  EXPECT_NE(seen, NULLHANDLE);
  EXPECT_FALSE(WinIsWindow(anchor_, seen));
  // The entry field keeps ten characters.
  EXPECT_EQ(data.startRead, "next monda");
  EXPECT_EQ(data.filterRead, kOpen);
  EXPECT_FALSE(data.typeRead);
  // F4 arrives as the command kToday through the dialog's accelerator table, ahead of the click on
  // OK. Clicks on radio buttons and check boxes are notices, not commands.
  EXPECT_EQ(data.commands, (std::vector<USHORT>{kToday, DID_OK}));
  // The order is part of the check. The typed text gives one EN_CHANGE, not one per character.
  // kAll sends nothing when kOpen clears it, checking buttons from the program sends nothing, and
  // the refused click on kStatus leaves no entry.
  const std::vector<std::pair<USHORT, USHORT>> expected = {
      {kStart, EN_CHANGE},     // set by WM_INITDLG
      {kStart, EN_SETFOCUS},   // the first tab stop
      {kStart, EN_CHANGE},     // typed
      {kStart, EN_KILLFOCUS},  // the click went elsewhere
      {kOpen, BN_CLICKED},
      {kType, BN_CLICKED},
  };
  EXPECT_EQ(data.notices, expected);
  ASSERT_EQ(DialogLog().size(), 1u);
  EXPECT_EQ(DialogLog()[0].dialogId, kDialog);
  EXPECT_EQ(DialogLog()[0].title, "View Day");
  EXPECT_TRUE(DialogLog()[0].scripted);
}

TEST_F(DialogTest, EnterPressesTheDefaultButtonAndEscapeCancels) {
  DialogData data;
  // The focus is in the entry field, not on OK, so Enter has to find the default button by itself.
  QueueDialogScript(kDialog, {KeyStep(KC_VIRTUALKEY, VK_NEWLINE)});
  EXPECT_EQ(WinDlgBox(HWND_DESKTOP, NULLHANDLE, DialogProcedure, 0, kDialog, &data), DID_OK);
  EXPECT_EQ(data.startRead, "today");
  EXPECT_EQ(data.filterRead, kAll);

  DialogData cancelled;
  QueueDialogScript(kDialog, {KeyStep(KC_VIRTUALKEY, VK_ESC)});
  EXPECT_EQ(WinDlgBox(HWND_DESKTOP, NULLHANDLE, DialogProcedure, 0, kDialog, &cancelled), DID_CANCEL);
  // Only the OK branch reads the controls, so an empty text shows that it never ran.
  EXPECT_TRUE(cancelled.startRead.empty());
}

TEST_F(DialogTest, DialogThatNobodyAnswersIsCancelled) {
  DialogData data;
  // No script is queued, so nothing could ever close the dialog; the headless backend has to end
  // it instead of waiting.
  EXPECT_EQ(WinDlgBox(HWND_DESKTOP, NULLHANDLE, DialogProcedure, 0, kDialog, &data), DID_CANCEL);
  ASSERT_EQ(DialogLog().size(), 1u);
  EXPECT_FALSE(DialogLog()[0].scripted);

  // A script that ends before the dialog does leaves it the same way.
  QueueDialogScript(kDialog, {ClickStep(kCompleted)});
  EXPECT_EQ(WinDlgBox(HWND_DESKTOP, NULLHANDLE, DialogProcedure, 0, kDialog, &data), DID_CANCEL);
}

TEST_F(DialogTest, ScriptWaitsForMessagesThatCameBeforeOrComeLater) {
  DialogData data;
  QueueDialogScript(kDialog, {// Posted by another thread before the script begins to wait: it counts.
                              CallStep([](HWND dialog) {
                                std::thread poster([dialog] { WinPostMsg(dialog, kPosted, 0, 0); });
                                // The join guarantees that the message was posted before the next
                                // step starts to wait. A wait that looked only at later messages
                                // would miss it.
                                poster.join();
                              }),
                              WaitForStep(kPosted),
                              // A timer's message comes while the script waits.
                              CallStep([](HWND dialog) { WinStartTimer(1, dialog, 7, 5); }),
                              WaitForStep(WM_TIMER), ClickStep(DID_OK)});
  EXPECT_EQ(WinDlgBox(HWND_DESKTOP, NULLHANDLE, DialogProcedure, 0, kDialog, &data), DID_OK);
  // Waiting for a message must not swallow it: the procedure has received it as well.
  EXPECT_TRUE(data.posted);
}

TEST_F(DialogTest, TemplateThatIsNotRegisteredGivesAnError) {
  DialogData data;
  // DID_ERROR keeps a missing template apart from a dialog the user cancelled.
  EXPECT_EQ(WinDlgBox(HWND_DESKTOP, NULLHANDLE, DialogProcedure, 0, 4242, &data), DID_ERROR);
}

}  // namespace
}  // namespace quince
