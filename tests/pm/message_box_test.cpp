// Message boxes on the headless backend: every button set answered by the script, the
// record of what was shown, answers that the box does not offer, the default button
// when nobody answers, and Help, which asks the owner and leaves the box open.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/pm/drive.h"
#include "platform/pm/message_box.h"
#include "platform/pm/messages.h"
#include "platform/pm/windows.h"
#include "pm/pm_fixture.h"

namespace quince {
namespace {

using namespace os2;

// Opens message boxes and file dialogs that a script answers, then checks both the returned value
// and the entry left in a log. An answer is prepared before the call, from a queue or from a
// responder function, because the call returns only once the box is settled. With neither in place
// a message box falls back to its default button and a file dialog counts as cancelled. Beeps and
// alarms are checked through a log of their own.
class MessageBoxTest : public testing::HeadlessPmTest {
 protected:
  void SetUp() override {
    HeadlessPmTest::SetUp();
    // The tests compare absolute log sizes and indexes, so each has to start from empty records.
    ClearPmRecords();
  }
};

TEST_F(MessageBoxTest, EveryButtonSetIsAnsweredByTheScript) {
  struct Case {
    ULONG style;
    std::vector<ULONG> buttons;
    ULONG answer;
    // Equals the answer when the box has that button, and is MBID_ERROR when it does not.
    ULONG result;
  };
  const Case cases[] = {
      {MB_OK | MB_INFORMATION, {MBID_OK}, MBID_OK, MBID_OK},
      {MB_OKCANCEL, {MBID_OK, MBID_CANCEL}, MBID_CANCEL, MBID_CANCEL},
      {MB_RETRYCANCEL, {MBID_RETRY, MBID_CANCEL}, MBID_RETRY, MBID_RETRY},
      {MB_ABORTRETRYIGNORE, {MBID_ABORT, MBID_RETRY, MBID_IGNORE}, MBID_IGNORE, MBID_IGNORE},
      {MB_YESNO | MB_QUERY, {MBID_YES, MBID_NO}, MBID_NO, MBID_NO},
      {MB_YESNOCANCEL | MB_QUERY, {MBID_YES, MBID_NO, MBID_CANCEL}, MBID_YES, MBID_YES},
      {MB_CANCEL | MB_ERROR | MB_MOVEABLE, {MBID_CANCEL}, MBID_CANCEL, MBID_CANCEL},
      {MB_ENTER, {MBID_ENTER}, MBID_ENTER, MBID_ENTER},
      {MB_ENTERCANCEL, {MBID_ENTER, MBID_CANCEL}, MBID_CANCEL, MBID_CANCEL},
      // An answer the box does not offer is an error, not a silent success.
      {MB_YESNO, {MBID_YES, MBID_NO}, MBID_OK, MBID_ERROR},
      {MB_OK, {MBID_OK}, MBID_CANCEL, MBID_ERROR},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE("case " + std::to_string(i));
    // One answer is queued for each box and used up by it, so nothing is left over for the next
    // case.
    QueueMessageBoxAnswer(cases[i].answer);
    EXPECT_EQ(WinMessageBox(HWND_DESKTOP, NULLHANDLE, "Text", "Title", 0, cases[i].style), cases[i].result);
    // A refused answer leaves a record too: the last two cases return MBID_ERROR, yet the log
    // still grows by one and lists the buttons offered.
    ASSERT_EQ(MessageBoxLog().size(), i + 1);
    EXPECT_EQ(MessageBoxLog().back().buttons, cases[i].buttons);
    EXPECT_EQ(MessageBoxLog().back().result, cases[i].result);
  }
}

TEST_F(MessageBoxTest, TheRecordHoldsTextTitleIconAndDefault) {
  // The responder is handed the record of the box being answered, and what it returns becomes the
  // result of WinMessageBox.
  SetMessageBoxResponder([](const MessageBoxRecord& box) {
    EXPECT_EQ(box.text, "The current file has not been saved.  Would you like to save it?");
    return MBID_CANCEL;
  });
  EXPECT_EQ(WinMessageBox(HWND_DESKTOP, NULLHANDLE,
                          "The current file has not been saved.  Would you like to save it?",
                          "QuinceWeb warning", 0, MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2),
            MBID_CANCEL);
  const MessageBoxRecord& box = MessageBoxLog().back();
  EXPECT_EQ(box.caption, "QuinceWeb warning");
  EXPECT_EQ(box.icon, MB_ICONQUESTION);
  // The second of Yes, No and Cancel is No. The record keeps this default although the responder
  // chose Cancel.
  EXPECT_EQ(box.defaultButton, MBID_NO);
}

TEST_F(MessageBoxTest, NobodyAnsweringTakesTheDefaultButton) {
  // The default flag picks the second button, No; in the next call, which has no such flag, the
  // first button, OK, is taken.
  EXPECT_EQ(WinMessageBox(HWND_DESKTOP, NULLHANDLE, "x", "y", 0, MB_YESNO | MB_DEFBUTTON2), MBID_NO);
  EXPECT_EQ(WinMessageBox(HWND_DESKTOP, NULLHANDLE, "x", "y", 0, MB_OKCANCEL), MBID_OK);
  // A box without a known button set is not shown.
  EXPECT_EQ(WinMessageBox(HWND_DESKTOP, NULLHANDLE, "x", "y", 0, 0x000F), MBID_ERROR);
  // Three calls but two records: the style without a button set returns an error and leaves no
  // entry.
  EXPECT_EQ(MessageBoxLog().size(), 2u);
}

std::vector<USHORT>& HelpRequests() {
  static std::vector<USHORT> requests;
  return requests;
}

MRESULT OwnerProcedure(HWND window, ULONG message, MPARAM mp1, MPARAM mp2) {
  if (message == WM_HELP) {
    HelpRequests().push_back(SHORT1FROMMP(mp1));
    return 0;
  }
  return WinDefWindowProc(window, message, mp1, mp2);
}

TEST_F(MessageBoxTest, HelpAsksTheOwnerAndTheBoxStaysOpen) {
  // The list is static and not part of the records SetUp clears, so the test empties it itself.
  HelpRequests().clear();
  ASSERT_TRUE(WinRegisterClass(anchor_, "Owner", OwnerProcedure, 0, 0));
  const HWND owner = WinCreateWindow(HWND_DESKTOP, "Owner", "", 0, 0, 0, 10, 10, NULLHANDLE,
                                     HWND_TOP, 7, nullptr, nullptr);
  // Both answers serve the single box below: Help is taken first and does not close it, then
  // Cancel does.
  QueueMessageBoxAnswer(MBID_HELP);
  QueueMessageBoxAnswer(MBID_CANCEL);
  EXPECT_EQ(WinMessageBox(HWND_DESKTOP, owner, "Sorry", "Quince", 555, MB_CANCEL | MB_HELP), MBID_CANCEL);
  // Nothing is pumped in between, so the owner has handled WM_HELP by the time WinMessageBox
  // returns. The 555 is the help id passed to that call.
  EXPECT_EQ(HelpRequests(), std::vector<USHORT>{555});
  EXPECT_EQ(MessageBoxLog().back().buttons, (std::vector<ULONG>{MBID_CANCEL, MBID_HELP}));
}

TEST_F(MessageBoxTest, FileDialogTakesItsScriptedAnswer) {
  FILEDLG dialog;
  dialog.fl = FDS_SAVEAS_DIALOG | FDS_HELPBUTTON | FDS_ENABLEFILELB;
  dialog.pszTitle = "QuinceWeb Lite Output File Name";
  // The buffer works both ways: it holds the suggested name before the call and the chosen name
  // after an OK.
  std::strcpy(dialog.szFullFile, "C:\\QUINCE\\HTML\\Day.htm");
  QueueFileDialogAnswer(std::string("C:\\QUINCE\\HTML\\Mine.htm"));
  // A non-null return means only that the dialog ran; it is non-null for the cancelled call below
  // as well, and lReturn tells the two apart.
  ASSERT_NE(WinFileDlg(HWND_DESKTOP, NULLHANDLE, &dialog), NULLHANDLE);
  EXPECT_EQ(dialog.lReturn, DID_OK);
  EXPECT_STREQ(dialog.szFullFile, "C:\\QUINCE\\HTML\\Mine.htm");
  // Without an answer the headless dialog is cancelled and the name stays.
  ASSERT_NE(WinFileDlg(HWND_DESKTOP, NULLHANDLE, &dialog), NULLHANDLE);
  EXPECT_EQ(dialog.lReturn, DID_CANCEL);
  ASSERT_EQ(FileDialogLog().size(), 2u);
  // The record keeps the name as it was on entry, although the dialog's buffer has since been
  // overwritten with Mine.htm.
  EXPECT_EQ(FileDialogLog()[0].initialFile, "C:\\QUINCE\\HTML\\Day.htm");
  EXPECT_EQ(FileDialogLog()[0].title, "QuinceWeb Lite Output File Name");
}

TEST_F(MessageBoxTest, SoundsAreRecorded) {
  EXPECT_EQ(DosBeep(100, 100), 0);
  EXPECT_EQ(DosBeep(1000, 1000), 0);
  // A frequency of 5 is below the range DosBeep accepts. The call is refused and not logged, so
  // four calls leave three entries.
  EXPECT_EQ(DosBeep(5, 100), ERROR_INVALID_FREQUENCY);
  EXPECT_TRUE(WinAlarm(HWND_DESKTOP, WA_WARNING));
  ASSERT_EQ(BeepLog().size(), 3u);
  EXPECT_EQ(BeepLog()[0].frequency, 100u);
  EXPECT_EQ(BeepLog()[1].duration, 1000u);
  // The third entry is the alarm, which is logged with frequency 0 because it has no pitch of its
  // own.
  EXPECT_EQ(BeepLog()[2].frequency, 0u);
}

}  // namespace
}  // namespace quince
