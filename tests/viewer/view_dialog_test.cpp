// The view dialog in a viewer session: what each view type does to it, when OK may be
// pressed, how OK reads the period, the stepping keys, and a saved view dropped on the
// custom view's icon.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <vector>
#include <string>
#include <utility>

#include "common/profile_access.h"
#include "dialogs/drop_handler.h"
#include "dialogs/view_dialog.h"
#include "platform/pm/dialog_script.h"
#include "platform/pm/dialogs.h"
#include "platform/pm/drag.h"
#include "platform/pm/drive.h"
#include "platform/pm/message_box.h"
#include "platform/pm/message_queue.h"
#include "platform/pm/messages.h"
#include "platform/pm/windows.h"
#include "platform/webview/webview_probe.h"
#include "session/options.h"
#include "timetext/client_context.h"
#include "timetext/dateparse/date_parser.h"
#include "viewer/page_session.h"
#include "viewer/viewer_resources.h"
#include "viewer/viewer_session.h"

namespace quince::testing {
namespace {

using namespace os2;

// The buffer starts zeroed, so a field without text gives an empty string. Texts are cut to what
// fits in 300 bytes with the closing zero.
std::string Text(HWND dialog, USHORT id) {
  char text[300] = {};
  WinQueryDlgItemText(dialog, id, sizeof text, text);
  return text;
}

bool Shown(HWND dialog, USHORT id) { return WinIsWindowVisible(WinWindowFromID(dialog, id)); }

class ViewDialogTest : public ViewerSession {
 protected:
  // The base prepares the session first, and the service has to run before the viewer starts,
  // because the viewer connects at its start. A failed assertion here keeps the test body from
  // running.
  void SetUp() override {
    ViewerSession::SetUp();
    StartService();
    ASSERT_TRUE(StartViewer());
  }
  // Opens the dialog of command, runs the steps and cancels it.
  void Inspect(USHORT command, std::vector<DialogStep> steps) {
    // The steps must be queued before the menu item opens the dialog. A script that ends without
    // closing the dialog ends in Cancel, so callers find DID_CANCEL as the result even after an OK
    // that was refused.
    QueueDialogScript(kViewDialogId, std::move(steps));
    ASSERT_TRUE(SelectMenuItem(Frame(), command));
    // The log keeps earlier dialogs, so loops empty it with ClearPmRecords before each round;
    // otherwise an old entry would end this wait.
    ASSERT_TRUE(WaitFor([] { return !DialogLog().empty(); }));
  }
};

TEST_F(ViewDialogTest, EachViewTypeSetsUpTheDialog) {
  // One row for each view type: the flags say which fields are shown and which list boxes are
  // enabled. To Do, for example, shows its own buttons in place of the times and disables the type
  // box, and Phone Book disables all three boxes.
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
    // Capturing the row by reference works because Inspect returns after the dialog has ended,
    // before the loop moves on.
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
              // The file name as a person reads it.
              EXPECT_EQ(Text(dialog, kFileField), Host(std::string("C:\\QUINCE\\HTML\\") + c.file).string()) << c.title;
              // Ties two facts together: the start field has a text exactly where the view type
              // shows it.
              EXPECT_EQ(!Text(dialog, kStartField).empty(), c.start) << c.title;
              // The focus starts in the start field where there is one, and the stepping
              // buttons are there for it.
              EXPECT_EQ(WinIsControlEnabled(dialog, kStepBack), c.start) << c.title;
            })});
    EXPECT_EQ(DialogLog().back().result, DID_CANCEL) << c.title;
  }
  // Seven dialogs were opened and cancelled, and none of them may have made a page.
  EXPECT_FALSE(CurrentPageSession().pageExists);
}

// A stored position off the screen (a smaller screen than before, a position saved wrong)
// gives a dialog inside the screen: off it, it would still block the main window.
TEST_F(ViewDialogTest, AStoredPositionOffTheScreenIsBroughtBack) {
  const LONG width = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN);
  const LONG height = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
  // Presentation Manager measures a window from the lower left corner of the screen. The first
  // position is left of the screen and far up, the second far right and below it. In the third x
  // is harmless, and the height of 300 puts the top edge at 1714.
  for (const auto& [x, y] : {std::pair<LONG, LONG>{-400, 5000}, {5000, -300}, {40, 1414}}) {
    SWP stored{};
    stored.x = x;
    stored.y = y;
    stored.cx = 500;
    stored.cy = 300;
    // Stored under the entry that the dialog takes its position from, so this has to happen before
    // the dialog opens.
    ASSERT_EQ(WriteWindowPlacement("WindowGroup", "ViewDlg", stored), 0);
    ClearPmRecords();
    Inspect(kCommandDay, {CallStep([&](HWND dialog) {
              SWP at;
              ASSERT_TRUE(WinQueryWindowPos(dialog, &at));
              // Both corners are checked, with the size the dialog really has and not the stored
              // 500 by 300. A dialog that merely overlaps the screen does not pass.
              EXPECT_GE(at.x, 0) << x << "," << y;
              EXPECT_GE(at.y, 0) << x << "," << y;
              EXPECT_LE(at.x + at.cx, width) << x << "," << y;
              EXPECT_LE(at.y + at.cy, height) << x << "," << y;
            })});
  }
}

TEST_F(ViewDialogTest, TheToDoViewNeedsOnlyAFileName) {
  // The start field is empty and OK is enabled all the same. Emptying the file name disables it
  // and typing one enables it again, so the button follows the field with every change and not
  // just at opening.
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

// The file name field shows a host path and takes one typed: the request keeps the drive
// path it lies under; an unchanged field keeps the drive path it was shown for.
TEST_F(ViewDialogTest, TheFileNameIsShownAndTakenAsAHostPath) {
  ASSERT_TRUE(ViewThroughDialog(kCommandDay));
  EXPECT_STREQ(CurrentPageSession().current.outputPath, "C:\\QUINCE\\HTML\\Day.htm");
  // folder_ is the host side of C:\QUINCE, so the typed host path folder_/HTML/Mine.htm must come
  // back as C:\QUINCE\HTML\Mine.htm.
  ASSERT_TRUE(ViewThroughDialog(kCommandDay, {TypeStep(kFileField, (folder_ / "HTML" / "Mine.htm").string())}));
  EXPECT_STREQ(CurrentPageSession().current.outputPath, "C:\\QUINCE\\HTML\\Mine.htm");
  // A drive path typed into the field is accepted too and is kept as it is.
  ASSERT_TRUE(ViewThroughDialog(kCommandDay, {TypeStep(kFileField, "C:\\QUINCE\\HTML\\Typed.htm")}));
  EXPECT_STREQ(CurrentPageSession().current.outputPath, "C:\\QUINCE\\HTML\\Typed.htm");
}

TEST_F(ViewDialogTest, OkWritesThePeriodBackAndAnEqualEndIsNoEnd) {
  ASSERT_TRUE(ViewThroughDialog(kCommandPeriod, {TypeStep(kStartField, "dec 21 2026"),
                                                 TypeStep(kEndField, "dec 21 2026")}));
  const ViewRequest& current = CurrentPageSession().current;
  EXPECT_EQ(current.startTime, LocalTime("2026-12-21T00:00:00"));
  // Start and end are the same midnight, a period without length, so the end is stored as 0, the
  // value that means no end.
  EXPECT_EQ(current.endTime, 0u);
  EXPECT_EQ(current.kind, kRequestView);
  EXPECT_EQ(current.viewType, kViewPeriod);

  ASSERT_TRUE(ViewThroughDialog(kCommandPeriod, {TypeStep(kStartField, "dec 21 2026"),
                                                 TypeStep(kEndField, "dec 23 2026")}));
  // An end typed as a plain date is that day's midnight. The period therefore runs to the start of
  // 23 December, unlike the phrase "through dec 23" in the next test, which runs to 23:59:59.
  EXPECT_EQ(CurrentPageSession().current.endTime, LocalTime("2026-12-23T00:00:00"));
}

// A start that names a period is that period when no end is typed.
TEST_F(ViewDialogTest, AStartThatNamesAPeriodKeepsItsEnd) {
  // The first row depends on the session's clock standing in the week before: "next monday" is
  // then 21 December 2026 and the Friday is the 25th. The last row names a single day and no
  // period, so no end is stored.
  struct Case {
    const char* start;
    const char* from;
    const char* to;  // null: no end
  } cases[] = {
      {"next monday through friday", "2026-12-21T00:00:00", "2026-12-25T23:59:59"},
      {"dec 21 through dec 23", "2026-12-21T00:00:00", "2026-12-23T23:59:59"},
      {"dec 21 2026", "2026-12-21T00:00:00", nullptr},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(ViewThroughDialog(kCommandPeriod, {TypeStep(kStartField, c.start), TypeStep(kEndField, "")}))
        << c.start;
    const ViewRequest& current = CurrentPageSession().current;
    EXPECT_EQ(current.startTime, LocalTime(c.from)) << c.start;
    EXPECT_EQ(current.endTime, c.to != nullptr ? LocalTime(c.to) : 0u) << c.start;
    const std::string page = ReadFileBytes(Host(CurrentPageSession().temporaryPage));
    EXPECT_NE(page.find("Dentist"), std::string::npos) << c.start;
    // The meeting lies in December but outside these periods, so its absence shows that the page
    // was limited to them.
    EXPECT_EQ(page.find("Budget review"), std::string::npos) << c.start;
  }
}

// The end lies after the start: it is read forward from it even when the user's time
// format reads texts towards the past.
TEST_F(ViewDialogTest, TheEndIsReadForwardFromTheStart) {
  ClientContext backward = CurrentContext();
  // Clears the one bit that makes texts read forward. The cast is needed because ~ works on an
  // int, whose upper bits do not fit the field.
  backward.timeFormat &= static_cast<std::uint16_t>(~kParseForward);
  StoreContext(backward, nullptr);
  // "jan 15" has no year. Read towards the past it would be January 2026, before the start; read
  // forward from 11 January 2027 it is four days after it.
  ASSERT_TRUE(ViewThroughDialog(kCommandPeriod, {TypeStep(kStartField, "jan 11 2027"), TypeStep(kEndField, "jan 15")}));
  const ViewRequest& current = CurrentPageSession().current;
  EXPECT_EQ(current.startTime, LocalTime("2027-01-11T00:00:00"));
  EXPECT_EQ(current.endTime, LocalTime("2027-01-15T00:00:00"));
  // The end is also written back as text, with the year that the user left out.
  EXPECT_NE(std::string(current.endText).find("2027"), std::string::npos) << current.endText;
}

// A text the parser cannot read is not taken for some other time: its message is shown,
// the focus goes back to the field, the dialog stays and nothing is generated.
TEST_F(ViewDialogTest, ATextTheParserRefusesIsShownAndTheDialogStays) {
  // The rows put the unreadable text in either field, so both the message and the field that gets
  // the focus back are tested.
  struct Case {
    USHORT field;
    const char* text;
    const char* message;
  } cases[] = {
      {kStartField, "feb 31", "Sorry, \"31\" is not useful."},
      {kStartField, "zz", "Sorry, \"zz\" is not meaningful."},
      {kEndField, "feb 31", "Sorry, \"31\" is not useful."},
  };
  for (const Case& c : cases) {
    ClearPmRecords();
    const std::size_t loads = LoadCount();
    bool stayed = false;
    // The other field gets a text that can be read, or none, so the one refusal can come only from
    // the field under test.
    Inspect(kCommandPeriod,
            {TypeStep(kStartField, c.field == kStartField ? c.text : "dec 21 2026"),
             TypeStep(kEndField, c.field == kEndField ? c.text : ""), ClickStep(DID_OK),
             CallStep([&](HWND dialog) {
               // This step runs after OK was pressed. If OK had closed the dialog, the flag would
               // still be false.
               stayed = WinIsWindowVisible(dialog);
               EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), WinWindowFromID(dialog, c.field)) << c.text;
             })});
    EXPECT_TRUE(stayed) << c.text;
    ASSERT_EQ(MessageBoxLog().size(), 1u) << c.text;
    EXPECT_EQ(MessageBoxLog()[0].text, c.message);
    EXPECT_EQ(MessageBoxLog()[0].caption, "Quince");
    // The result is the Cancel at the end of the script: the OK before it did not end the dialog.
    EXPECT_EQ(DialogLog().back().result, DID_CANCEL) << c.text;
    EXPECT_EQ(LoadCount(), loads) << c.text;
  }
  EXPECT_FALSE(CurrentPageSession().pageExists);
}

// A page that cannot be made leaves the page shown with its own request (so that Save
// writes it under its own name), and the dialog open with the reason shown.
TEST_F(ViewDialogTest, APageThatCannotBeMadeKeepsTheDialogAndThePageShown) {
  ASSERT_TRUE(ViewThroughDialog(kCommandMonth));
  const std::string shown = CurrentPageSession().temporaryPage;
  const std::size_t loads = LoadCount();
  char html[kOptionPathSize] = {};
  // Keeps the folder option as it was, because the first case below overwrites it and the second
  // has to put it back.
  std::memcpy(html, CurrentUserOptions().defaultDir, sizeof html);
  // The order of the rows matters: each break happens in the running session, and the second first
  // undoes the damage of the first.
  struct Case {
    const char* what;
    std::function<void()> breakIt;
    std::string message;
  } cases[] = {
      {"no folder", [] { SetFieldText(CurrentUserOptions().defaultDir, "C:\\QUINCE\\GONE"); }, "Error opening "},
      {"no service",
       [&] {
         // With the folder restored, the missing service is the one thing left to go wrong, so its
         // message is the one expected.
         std::memcpy(CurrentUserOptions().defaultDir, html, sizeof html);
         service_.reset();
       },
       "Error communicating with KEX Service process"},
  };
  for (const Case& c : cases) {
    ClearPmRecords();
    c.breakIt();
    bool stayed = false;
    Inspect(kCommandWeek, {ClickStep(DID_OK), CallStep([&](HWND dialog) { stayed = WinIsWindowVisible(dialog); })});
    EXPECT_TRUE(stayed) << c.what;
    ASSERT_FALSE(MessageBoxLog().empty()) << c.what;
    // A test for a prefix: the text may go on after it, for instance with the name of what could
    // not be opened.
    EXPECT_EQ(MessageBoxLog().back().text.rfind(c.message, 0), 0u) << MessageBoxLog().back().text;
    EXPECT_EQ(DialogLog().back().result, DID_CANCEL) << c.what;
    const PageSession& session = CurrentPageSession();
    // The week that failed must not have replaced the request. If it had, the F2 below would write
    // the month's page as Week.htm.
    EXPECT_EQ(session.current.viewType, kViewMonth) << c.what;
    EXPECT_EQ(session.temporaryPage, shown) << c.what;
    EXPECT_TRUE(std::filesystem::exists(Host(shown))) << c.what;
    EXPECT_EQ(LoadCount(), loads) << c.what;
  }
  // Save writes the month shown as the month.
  PressKey(Frame(), KC_VIRTUALKEY, VK_F2);
  ASSERT_TRUE(WaitFor([] { return !CurrentPageSession().pageUnsaved; }));
  // The saved file holds the month's content under the month's name, although a week was asked for
  // twice in between.
  EXPECT_NE(ReadFileBytes(folder_ / "HTML" / "Month.htm").find("Budget review"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(folder_ / "HTML" / "Week.htm"));
}

// With automatic saving, a page that is not saved is not shown either: the page on the
// screen keeps its file and its request, and the dialog stays for another file name.
TEST_F(ViewDialogTest, AnAutomaticSaveThatFailsKeepsTheDialogAndThePageShown) {
  ASSERT_TRUE(ViewThroughDialog(kCommandMonth));
  const std::string shown = CurrentPageSession().temporaryPage;
  // Switched on after the month was made, so the page on show is a temporary one that was never
  // saved.
  CurrentUserOptions().autoSave = 1;
  CurrentUserOptions().promptOverwrite = 1;
  WriteFileBytes(folder_ / "HTML" / "Week.htm", "saved before");
  struct Case {
    const char* file;
    // Empty where no question is expected: the missing folder leads to an error box, not to a
    // choice.
    std::optional<ULONG> answer;
    const char* message;
  } cases[] = {
      {"C:\\QUINCE\\HTML\\Week.htm", MBID_NO, "exists, overwrite it?"},
      {"C:\\QUINCE\\GONE\\Week.htm", std::nullopt, "Error 3 saving "},
  };
  for (const Case& c : cases) {
    ClearPmRecords();
    if (c.answer) QueueMessageBoxAnswer(*c.answer);
    bool stayed = false;
    Inspect(kCommandWeek, {TypeStep(kFileField, c.file), ClickStep(DID_OK),
                           CallStep([&](HWND dialog) { stayed = WinIsWindowVisible(dialog); })});
    EXPECT_TRUE(stayed) << c.file;
    // Exactly one box for each failed save: the question or the error, with no second message on
    // top.
    ASSERT_EQ(MessageBoxLog().size(), 1u) << c.file;
    EXPECT_NE(MessageBoxLog()[0].text.find(c.message), std::string::npos) << MessageBoxLog()[0].text;
    EXPECT_EQ(DialogLog().back().result, DID_CANCEL) << c.file;
    EXPECT_EQ(CurrentPageSession().current.viewType, kViewMonth) << c.file;
    EXPECT_EQ(CurrentPageSession().temporaryPage, shown) << c.file;
    // Asks the viewer itself as well as the session, so the two cannot have drifted apart.
    EXPECT_EQ(ViewerPage(Viewer()), shown) << c.file;
    EXPECT_TRUE(std::filesystem::exists(Host(shown))) << c.file;
  }
  EXPECT_EQ(ReadFileBytes(folder_ / "HTML" / "Week.htm"), "saved before");
  // Nothing else is left in the folder: the pages that were not saved went.
  std::set<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder_ / "HTML"))
    files.insert(entry.path().filename().string());
  // The temporary page shares the folder with the saved ones, so three names are expected: the
  // start page, the untouched Week.htm and the page on show. A set makes the order of the
  // directory listing irrelevant.
  EXPECT_EQ(files, (std::set<std::string>{"QWEB.HTM", "Week.htm", Host(shown).filename().string()}));
}

TEST_F(ViewDialogTest, SteppingKeysActOnTheFocusedTimeField) {
  // Filled in by the steps and read after the dialog has closed, when its fields can no longer be
  // asked.
  std::string before, afterFiner, afterForward;
  // The start is typed anew between the two keys. F7 has changed the unit, and F6 should step from
  // a plain date, whose unit is the day.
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
  // The texts are parsed back with the dialog's own format, because the precision changes the text
  // and only the time can be compared. Both readings use the same base time, so that cannot cause
  // a difference.
  ParseStartTime(&message, LocalTime("2026-12-16T10:00:00"), 0, CurrentContext().listTimeFormat, before.c_str(), &a, &ua);
  ParseStartTime(&message, LocalTime("2026-12-16T10:00:00"), 0, CurrentContext().listTimeFormat, afterFiner.c_str(), &b, &ub);
  EXPECT_EQ(a, b) << before << " / " << afterFiner;
  EXPECT_EQ(a, LocalTime("2026-12-21T10:30:00"));
  // F6 steps a day forward.
  ParseStartTime(&message, LocalTime("2026-12-16T10:00:00"), 0, CurrentContext().listTimeFormat, afterForward.c_str(), &b, &ub);
  // From 21 December, F6 gives 22 December at midnight: one unit of the typed text, which is a
  // day.
  EXPECT_EQ(b, LocalTime("2026-12-22T00:00:00")) << afterForward;
}

TEST_F(ViewDialogTest, APodDroppedOnTheCustomViewsIconMakesAPodRequest) {
  // Writes the pods into the folder that the drop below names, so Month.pod is a real file by the
  // time OK reads it.
  const ProgramRun baked = RunProgram("bakepods", {(folder_ / "PODS").string()});
  ASSERT_EQ(baked.status, 0) << baked.err;
  const std::string pod = "C:\\QUINCE\\PODS\\Month.pod";
  ASSERT_TRUE(ViewThroughDialog(
      kCommandCustom, {CallStep([&](HWND dialog) {
                         // The item carries a folder and a file name and no data, unlike a dropped
                         // note, whose record travels with it. The two joined make the path
                         // expected in podPath.
                         ExternalDragItem item;
                         item.type = "Quince Pod Data";
                         item.container = "C:\\QUINCE\\PODS\\";
                         item.source = "Month.pod";
                         EXPECT_TRUE(DropOnWindow(WinWindowFromID(dialog, kDropIconAlternate), {item}, 5, 5));
                       }),
                       WaitForStep(kDroppedFileMessage), CallStep([](HWND dialog) {
                         // Read after the dropped file's message has been waited for, since the
                         // drop is handled through that message. A pod has no start and end to
                         // show, so the same two lines name its type and its file.
                         EXPECT_EQ(Text(dialog, kStartLabel), "Type:");
                         EXPECT_EQ(Text(dialog, kEndLabel), "Name:");
                         EXPECT_EQ(Text(dialog, kStartShown), "Quince Pod");
                         EXPECT_EQ(Text(dialog, kEndShown), "Month.pod");
                         EXPECT_TRUE(WinIsControlEnabled(dialog, DID_OK));
                       })}));
  const ViewRequest& current = CurrentPageSession().current;
  // The kind is a pod request although the dialog was opened for a custom view: what was dropped
  // decides.
  EXPECT_EQ(current.kind, kRequestPod);
  EXPECT_EQ(std::string(current.podPath), pod);
  EXPECT_NE(ReadFileBytes(Host(CurrentPageSession().temporaryPage)).find("Dentist"), std::string::npos);
}

TEST_F(ViewDialogTest, ATimeDroppedOnTheCustomViewsIconTakesItsUnit) {
  // Midnight on the first of a month, so its unit is the month and the custom view must turn into
  // a month view.
  const TimeValue first = LocalTime("2026-12-01T00:00:00");
  ASSERT_TRUE(ViewThroughDialog(kCommandCustom, {CallStep([&](HWND dialog) {
                                  ExternalDragItem item;
                                  item.type = "Quince Time";
                                  // The time itself is passed as the item's id; there is no file
                                  // and no data behind it.
                                  item.itemId = first;
                                  EXPECT_TRUE(DropOnWindow(WinWindowFromID(dialog, kDropIconAlternate), {item}, 5, 5));
                                }),
                                WaitForStep(kDroppedTimeMessage), CallStep([](HWND dialog) {
                                  // The custom view hides the start field, but the drop fills it
                                  // as well as the line that is shown. OK reads its period from
                                  // the field, so the two must agree.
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
                             // Sends the timer message directly, so the test does not wait for a
                             // second to pass. As it is sent and not posted, the icons have
                             // changed places when the call returns.
                             WinSendMsg(dialog, WM_TIMER, MPFROMLONG(static_cast<LONG>(kAnimationTimer)), 0);
                             EXPECT_TRUE(Shown(dialog, kDropIcon));
                             EXPECT_FALSE(Shown(dialog, kDropIconAlternate));
                           })});
}

}  // namespace
}  // namespace quince::testing
