// The view dialog in a viewer session: what each view type does to it, when OK may be
// pressed, how OK reads the period, the stepping keys, and a saved view dropped on the
// custom view's icon.
#include <gtest/gtest.h>

#include <string>

#include "dialogs/drop_handler.h"
#include "dialogs/view_dialog.h"
#include "platform/pm/dialog_script.h"
#include "platform/pm/dialogs.h"
#include "platform/pm/drag.h"
#include "platform/pm/drive.h"
#include "platform/pm/message_queue.h"
#include "platform/pm/messages.h"
#include "platform/pm/windows.h"
#include "timetext/client_context.h"
#include "timetext/dateparse/date_parser.h"
#include "viewer/page_session.h"
#include "viewer/viewer_resources.h"
#include "viewer/viewer_session.h"

namespace quince::testing {
namespace {

using namespace os2;

std::string Text(HWND dialog, USHORT id) {
  char text[300] = {};
  WinQueryDlgItemText(dialog, id, sizeof text, text);
  return text;
}

bool Shown(HWND dialog, USHORT id) { return WinIsWindowVisible(WinWindowFromID(dialog, id)); }

class ViewDialogTest : public ViewerSession {
 protected:
  void SetUp() override {
    ViewerSession::SetUp();
    StartService();
    ASSERT_TRUE(StartViewer());
  }
  // Opens the dialog of command, runs the steps and cancels it.
  void Inspect(USHORT command, std::vector<DialogStep> steps) {
    QueueDialogScript(kViewDialogId, std::move(steps));
    ASSERT_TRUE(SelectMenuItem(Frame(), command));
    ASSERT_TRUE(WaitFor([] { return !DialogLog().empty(); }));
  }
};

TEST_F(ViewDialogTest, EachViewTypeSetsUpTheDialog) {
  struct Case {
    USHORT command;
    const char* title;
    bool start, end, todo, typeEnabled, statusEnabled, priorityEnabled;
    const char* file;
  } cases[] = {
      {kCommandDay, "View Day", true, false, false, true, true, false, "Day.htm"},
      {kCommandWeek, "View Week", true, false, false, true, true, false, "Week.htm"},
      {kCommandMonth, "View Month", true, false, false, true, true, false, "Month.htm"},
      {kCommandTodo, "View To Do", false, false, true, false, true, true, "Todo.htm"},
      {kCommandPhone, "View Phone Book", false, false, false, false, false, false, "Phonebk.htm"},
      {kCommandPeriod, "View Period", true, true, false, true, true, false, "Quince.htm"},
      {kCommandCustom, "View Custom", false, false, false, true, true, true, "Quince.htm"},
  };
  for (const Case& c : cases) {
    ClearPmRecords();
    Inspect(c.command, {CallStep([&](HWND dialog) {
              char title[64] = {};
              WinQueryWindowText(dialog, sizeof title, title);
              EXPECT_STREQ(title, c.title);
              EXPECT_EQ(Shown(dialog, kStartField), c.start) << c.title;
              EXPECT_EQ(Shown(dialog, kEndField), c.end) << c.title;
              EXPECT_EQ(Shown(dialog, kTodoAllButton), c.todo) << c.title;
              EXPECT_EQ(WinIsControlEnabled(dialog, kTypeBox), c.typeEnabled) << c.title;
              EXPECT_EQ(WinIsControlEnabled(dialog, kStatusBox), c.statusEnabled) << c.title;
              EXPECT_EQ(WinIsControlEnabled(dialog, kPriorityBox), c.priorityEnabled) << c.title;
              EXPECT_EQ(Text(dialog, kFileField), std::string("C:\\QUINCE\\HTML\\") + c.file) << c.title;
              EXPECT_EQ(!Text(dialog, kStartField).empty(), c.start) << c.title;
              // The focus starts in the start field where there is one, and the stepping
              // buttons are there for it.
              EXPECT_EQ(WinIsControlEnabled(dialog, kStepBack), c.start) << c.title;
            })});
    EXPECT_EQ(DialogLog().back().result, DID_CANCEL) << c.title;
  }
  EXPECT_FALSE(CurrentPageSession().pageExists);
}

TEST_F(ViewDialogTest, TheToDoViewNeedsOnlyAFileName) {
  Inspect(kCommandTodo, {CallStep([](HWND dialog) {
                           EXPECT_TRUE(Text(dialog, kStartField).empty());
                           EXPECT_TRUE(WinIsControlEnabled(dialog, DID_OK));
                         }),
                         TypeStep(kFileField, ""),
                         CallStep([](HWND dialog) { EXPECT_FALSE(WinIsControlEnabled(dialog, DID_OK)); }),
                         TypeStep(kFileField, "C:\\QUINCE\\HTML\\Mine.htm"),
                         CallStep([](HWND dialog) { EXPECT_TRUE(WinIsControlEnabled(dialog, DID_OK)); })});
  // A day view needs a start as well.
  Inspect(kCommandDay, {TypeStep(kStartField, ""),
                        CallStep([](HWND dialog) { EXPECT_FALSE(WinIsControlEnabled(dialog, DID_OK)); })});
}

TEST_F(ViewDialogTest, OkWritesThePeriodBackAndAnEqualEndIsNoEnd) {
  ASSERT_TRUE(ViewThroughDialog(kCommandPeriod, {TypeStep(kStartField, "dec 21 2026"),
                                                 TypeStep(kEndField, "dec 21 2026")}));
  const ViewRequest& current = CurrentPageSession().current;
  EXPECT_EQ(current.startTime, LocalTime("2026-12-21T00:00:00"));
  EXPECT_EQ(current.endTime, 0u);
  EXPECT_EQ(current.kind, kRequestView);
  EXPECT_EQ(current.viewType, kViewPeriod);

  ASSERT_TRUE(ViewThroughDialog(kCommandPeriod, {TypeStep(kStartField, "dec 21 2026"),
                                                 TypeStep(kEndField, "dec 23 2026")}));
  EXPECT_EQ(CurrentPageSession().current.endTime, LocalTime("2026-12-23T00:00:00"));
}

TEST_F(ViewDialogTest, SteppingKeysActOnTheFocusedTimeField) {
  std::string before, afterFiner, afterForward;
  Inspect(kCommandPeriod,
          {FocusStep(kStartField), TypeStep(kStartField, "dec 21 2026 10:30am"),
           CallStep([&](HWND dialog) {
             before = Text(dialog, kStartField);
             EXPECT_TRUE(WinIsControlEnabled(dialog, kStepBack));
           }),
           KeyStep(KC_VIRTUALKEY, VK_F7), CallStep([&](HWND dialog) { afterFiner = Text(dialog, kStartField); }),
           TypeStep(kStartField, "dec 21 2026"), KeyStep(KC_VIRTUALKEY, VK_F6),
           CallStep([&](HWND dialog) { afterForward = Text(dialog, kStartField); })});
  // F7 rewrites the same time at the finer unit's precision: the time does not move.
  EXPECT_NE(afterFiner, before);
  FieldMessage message;
  TimeValue a = 0, b = 0;
  TimeUnit ua = 0, ub = 0;
  ParseStartTime(&message, LocalTime("2026-12-16T10:00:00"), 0, CurrentContext().listTimeFormat, before.c_str(), &a, &ua);
  ParseStartTime(&message, LocalTime("2026-12-16T10:00:00"), 0, CurrentContext().listTimeFormat, afterFiner.c_str(), &b, &ub);
  EXPECT_EQ(a, b) << before << " / " << afterFiner;
  EXPECT_EQ(a, LocalTime("2026-12-21T10:30:00"));
  // F6 steps a day forward.
  ParseStartTime(&message, LocalTime("2026-12-16T10:00:00"), 0, CurrentContext().listTimeFormat, afterForward.c_str(), &b, &ub);
  EXPECT_EQ(b, LocalTime("2026-12-22T00:00:00")) << afterForward;
}

TEST_F(ViewDialogTest, APodDroppedOnTheCustomViewsIconMakesAPodRequest) {
  const ProgramRun baked = RunProgram("bakepods", {(folder_ / "PODS").string()});
  ASSERT_EQ(baked.status, 0) << baked.err;
  const std::string pod = "C:\\QUINCE\\PODS\\Month.pod";
  ASSERT_TRUE(ViewThroughDialog(
      kCommandCustom, {CallStep([&](HWND dialog) {
                         ExternalDragItem item;
                         item.type = "Quince Pod Data";
                         item.container = "C:\\QUINCE\\PODS\\";
                         item.source = "Month.pod";
                         EXPECT_TRUE(DropOnWindow(WinWindowFromID(dialog, kDropIconAlternate), {item}, 5, 5));
                       }),
                       WaitForStep(kDroppedFileMessage), CallStep([](HWND dialog) {
                         EXPECT_EQ(Text(dialog, kStartLabel), "Type:");
                         EXPECT_EQ(Text(dialog, kEndLabel), "Name:");
                         EXPECT_EQ(Text(dialog, kStartShown), "Quince Pod");
                         EXPECT_EQ(Text(dialog, kEndShown), "Month.pod");
                         EXPECT_TRUE(WinIsControlEnabled(dialog, DID_OK));
                       })}));
  const ViewRequest& current = CurrentPageSession().current;
  EXPECT_EQ(current.kind, kRequestPod);
  EXPECT_EQ(std::string(current.podPath), pod);
  EXPECT_NE(ReadFileBytes(Host(CurrentPageSession().temporaryPage)).find("Dentist"), std::string::npos);
}

TEST_F(ViewDialogTest, ATimeDroppedOnTheCustomViewsIconTakesItsUnit) {
  const TimeValue first = LocalTime("2026-12-01T00:00:00");
  ASSERT_TRUE(ViewThroughDialog(kCommandCustom, {CallStep([&](HWND dialog) {
                                  ExternalDragItem item;
                                  item.type = "Quince Time";
                                  item.itemId = first;
                                  EXPECT_TRUE(DropOnWindow(WinWindowFromID(dialog, kDropIconAlternate), {item}, 5, 5));
                                }),
                                WaitForStep(kDroppedTimeMessage), CallStep([](HWND dialog) {
                                  EXPECT_EQ(Text(dialog, kStartShown), Text(dialog, kStartField));
                                  EXPECT_FALSE(Text(dialog, kStartShown).empty());
                                })}));
  const ViewRequest& current = CurrentPageSession().current;
  EXPECT_EQ(current.kind, kRequestView);
  EXPECT_EQ(current.viewType, kViewMonth);
  EXPECT_EQ(current.startTime, first);
  EXPECT_NE(ReadFileBytes(Host(CurrentPageSession().temporaryPage)).find("Budget review"), std::string::npos);
}

TEST_F(ViewDialogTest, ACustomViewsIconAlternatesOnceASecond) {
  Inspect(kCommandCustom, {CallStep([](HWND dialog) {
                             EXPECT_FALSE(Shown(dialog, kDropIcon));
                             EXPECT_TRUE(Shown(dialog, kDropIconAlternate));
                             WinSendMsg(dialog, WM_TIMER, MPFROMLONG(static_cast<LONG>(kAnimationTimer)), 0);
                             EXPECT_TRUE(Shown(dialog, kDropIcon));
                             EXPECT_FALSE(Shown(dialog, kDropIconAlternate));
                           })});
}

}  // namespace
}  // namespace quince::testing
