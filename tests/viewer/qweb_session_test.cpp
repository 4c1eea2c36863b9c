// Scripted sessions of the viewer on the headless backend against a real service: the
// start (and its failure without a service), the menu's enabling, saving (F2, Save As,
// the overwrite prompt, the desktop shadow), drops on the page, the close prompt and
// the scratch files at exit.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "common/profile_access.h"
#include "platform/pm/dialog_script.h"
#include "platform/pm/dialogs.h"
#include "platform/pm/drag.h"
#include "platform/pm/drive.h"
#include "platform/pm/message_box.h"
#include "platform/pm/message_queue.h"
#include "platform/pm/messages.h"
#include "platform/pm/windows.h"
#include "dialogs/drop_handler.h"
#include "dialogs/help_binding.h"
#include "dialogs/view_dialog.h"
#include "session/options.h"
#include "pages/dispatcher.h"
#include "platform/webview/webview.h"
#include "platform/webview/webview_probe.h"
#include "service/connection.h"
#include "timetext/note_record.h"
#include "viewer/main_window.h"
#include "viewer/page_session.h"
#include "viewer/viewer_resources.h"
#include "viewer/viewer_session.h"

namespace quince::testing {
namespace {

using namespace os2;

// A drive path that ends in its separator, so tests append a bare name: kHtml + "Month.htm" is
// C:\QUINCE\HTML\Month.htm. It has to go through Host before std::filesystem or ReadFileBytes can
// use it.
constexpr char kHtml[] = "C:\\QUINCE\\HTML\\";

// An id that is not in the snapshot is recorded as a failure and not just returned as disabled.
// Otherwise EXPECT_FALSE(Enabled(...)) would also pass for an item that has vanished from the
// menu.
bool Enabled(const std::vector<MenuItemState>& items, USHORT id) {
  for (const MenuItemState& item : items)
    if (item.id == id) return item.enabled;
  ADD_FAILURE() << "no item " << id;
  return false;
}

// Each comparison adds 0 or 1, so the sum is the number of boxes with exactly this caption,
// whatever other boxes the log holds.
std::size_t BoxesTitled(const std::string& caption) {
  std::size_t count = 0;
  for (const MessageBoxRecord& box : MessageBoxLog()) count += box.caption == caption;
  return count;
}

class QwebSessionTest : public ViewerSession {};

TEST_F(QwebSessionTest, QueryShowsTheVersionsAndMakesNoWindow) {
  // The box is answered while StartViewer runs, so the responder has to be set before it. The box
  // is copied here because the checks come after the call has returned.
  std::vector<MessageBoxRecord> shown;
  SetMessageBoxResponder([&](const MessageBoxRecord& box) {
    shown.push_back(box);
    return MBID_OK;
  });
  // StartViewer reports false because a lone -QUERY ends the run before there is a frame, which
  // the NULLHANDLE check below confirms.
  EXPECT_FALSE(StartViewer({"-QUERY"}));
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].caption, "Query Results");
  // rfind with position 0 tests for a prefix: the text must begin this way, while the API version
  // after it is left open.
  EXPECT_EQ(shown[0].text.rfind("OS/2 Version 240\nWeb Explorer API Version ", 0), 0u) << shown[0].text;
  EXPECT_EQ(Frame(), NULLHANDLE);
}

TEST_F(QwebSessionTest, WithoutAServiceItSaysSoAndClosesWithoutASavePrompt) {
  // No service runs and none can be started from the test program's folder.
  EXPECT_FALSE(StartViewer({"-query", "with a second argument starts normally"}));
  // No answer is queued and the close is still accepted. Together with the log size of exactly one
  // this shows that no save prompt came up, since a prompt would be a second box.
  ASSERT_TRUE(WaitFor([] { return CurrentMainWindow().closeAccepted; }));
  ASSERT_EQ(MessageBoxLog().size(), 1u);
  EXPECT_EQ(MessageBoxLog()[0].text, "Error communicating with KEX Service process");
  EXPECT_EQ(MessageBoxLog()[0].caption, "QuinceWeb error");
  // The frame exists here, unlike after a lone -QUERY: a second argument turns the query into a
  // normal start, which then fails at the service.
  EXPECT_NE(Frame(), NULLHANDLE);
}

TEST_F(QwebSessionTest, StartsWithTheStartPageAndTheMenuAsItShouldBe) {
  StartService();
  ASSERT_TRUE(StartViewer());
  ASSERT_TRUE(WaitFor([&] { return LoadCount() == 1; }));
  EXPECT_EQ(ViewerLoads(Viewer())[0], "file:///C:\\QUINCE\\HTML\\QWEB.HTM");
  // OpenMenu returns the items as they are at the moment of opening. A snapshot does not follow
  // the session, which is why both menus are opened again once a page exists.
  const std::vector<MenuItemState> file = OpenMenu(Frame(), kFileMenu);
  // The size is asserted before the items are indexed, so a shorter menu ends the test here
  // instead of reading past the vector.
  ASSERT_EQ(file.size(), 5u);
  EXPECT_EQ(file[0].text, "~Save\tF2");
  EXPECT_EQ(file[1].text, "Save ~As...");
  EXPECT_EQ(file[2].text, "~Options...");
  EXPECT_TRUE(file[3].separator);
  EXPECT_EQ(file[4].text, "E~xit\tF3");
  EXPECT_FALSE(Enabled(file, kCommandSave));
  EXPECT_FALSE(Enabled(file, kCommandSaveAs));
  const std::vector<MenuItemState> view = OpenMenu(Frame(), kViewMenu);
  ASSERT_EQ(view.size(), 9u);
  EXPECT_EQ(view[2].text, "Month...\tCtrl+M");
  EXPECT_TRUE(view[7].separator);
  EXPECT_FALSE(Enabled(view, kCommandRefresh));
  const std::vector<MenuItemState> help = OpenMenu(Frame(), kHelpMenu);
  ASSERT_EQ(help.size(), 6u);
  EXPECT_EQ(help[0].text, "Help ~index");
  EXPECT_EQ(help[5].text, "~Product information");
  // Refresh is not there to be chosen before a page.
  EXPECT_FALSE(SelectMenuItem(Frame(), kCommandRefresh));

  ASSERT_TRUE(ViewThroughDialog(kCommandMonth));
  // A reference to the live session: its fields change with the refresh further down. Anything
  // needed from before the refresh has to be copied first, as is done with the temporary page's
  // name.
  const PageSession& session = CurrentPageSession();
  EXPECT_TRUE(session.pageExists);
  EXPECT_TRUE(session.pageUnsaved);
  // The viewer shows the temporary file. outputPath only names where Save would write, so the two
  // paths differ until the page is saved.
  EXPECT_EQ(ViewerPage(Viewer()), session.temporaryPage);
  EXPECT_EQ(std::string(session.current.outputPath), std::string(kHtml) + "Month.htm");
  const std::string page = ReadFileBytes(Host(session.temporaryPage));
  // Both notes fall in December, but Budget review lies outside 21 to 23 December. Finding the
  // pair shows that the whole month was rendered and not just a few days of it.
  EXPECT_NE(page.find("Dentist"), std::string::npos);
  EXPECT_NE(page.find("Budget review"), std::string::npos);
  // The frame title is the page's title and the output path, as a person reads it.
  const std::string shown = " (" + Host(std::string(kHtml) + "Month.htm").string() + ")";
  // The title is waited for, not read at once, and only its end is compared: a blank and the host
  // path in brackets, behind whatever title the page has.
  ASSERT_TRUE(WaitFor([&] { return FrameTitle().find(shown) != std::string::npos; }))
      << FrameTitle();
  EXPECT_TRUE(Enabled(OpenMenu(Frame(), kFileMenu), kCommandSave));
  EXPECT_TRUE(Enabled(OpenMenu(Frame(), kViewMenu), kCommandRefresh));

  // A refresh makes a new temporary page and the one before goes.
  const std::string first = session.temporaryPage;
  ASSERT_TRUE(ChooseAndWaitForPage(kCommandRefresh));
  EXPECT_TRUE(std::filesystem::exists(Host(session.temporaryPage)));
  // The new page may get the same file name again. Then there is no former file to look for, and
  // the check would wrongly demand that the page on show be gone.
  if (session.temporaryPage != first) {
    EXPECT_FALSE(std::filesystem::exists(Host(first)));
  }
}

// The start page links to the pages saved beside it: it is looked for in the HTML folder
// of the options first, then in the current directory; a missing one is named.
struct StartPageCase {
  // Where QWEB.HTM lies before the viewer starts: in the HTML folder, in the current directory, in
  // both or in neither.
  bool inHtml, inCurrent;
  const char* loaded;  // null: nothing loaded, the load error names the HTML folder's
};

class StartPageTest : public ViewerSession, public ::testing::WithParamInterface<StartPageCase> {};

TEST_P(StartPageTest, IsFoundWhereThePagesAre) {
  const StartPageCase& c = GetParam();
  // folder_ is the host side of C:\QUINCE, so this is the file that the viewer knows as
  // C:\QUINCE\HTML\QWEB.HTM.
  const std::filesystem::path html = folder_ / "HTML" / "QWEB.HTM";
  // Read before the removal below, because the copy for the current directory is written from
  // these bytes.
  const std::string page = ReadFileBytes(html);
  if (!c.inHtml) std::filesystem::remove(html);
  if (c.inCurrent) WriteFileBytes(folder_ / "QWEB.HTM", page);
  StartService();
  ASSERT_TRUE(StartViewer());
  if (c.loaded != nullptr) {
    ASSERT_TRUE(WaitFor([&] { return LoadCount() == 1; }));
    // With a copy in both places the HTML folder's address is expected, which fixes the order of
    // the search. The other copy is loaded only when that one is missing.
    EXPECT_EQ(ViewerLoads(Viewer())[0], c.loaded);
    EXPECT_TRUE(MessageBoxLog().empty());
  } else {
    // With no start page there is no load to wait for, so the error box is the sign that the
    // search is over. Only after it does a load count of 0 mean anything.
    ASSERT_TRUE(WaitFor([] { return !MessageBoxLog().empty(); }));
    EXPECT_EQ(MessageBoxLog()[0].text, Host("C:\\QUINCE\\HTML\\QWEB.HTM").string() + " Error loading file");
    EXPECT_EQ(LoadCount(), 0u);
  }
}

// The four combinations of the two places. The row with both files tests the order, the row with
// only the current directory tests the fallback, and the last row tests the message.
INSTANTIATE_TEST_SUITE_P(Places, StartPageTest,
                         ::testing::Values(StartPageCase{true, true, "file:///C:\\QUINCE\\HTML\\QWEB.HTM"},
                                           StartPageCase{true, false, "file:///C:\\QUINCE\\HTML\\QWEB.HTM"},
                                           StartPageCase{false, true, "file:///C:\\QUINCE\\QWEB.HTM"},
                                           StartPageCase{false, false, nullptr}),
                         [](const ::testing::TestParamInfo<StartPageCase>& info) {
                           // Builds the test name from the flags: {true, false} gives
                           // InHtmlNorInCurrent and {false, true} gives NotInHtmlAndInCurrent.
                           // GoogleTest needs names that are unique within the suite and made of
                           // letters, digits and underscores.
                           return std::string(info.param.inHtml ? "InHtml" : "NotInHtml") +
                                  (info.param.inCurrent ? "AndInCurrent" : "NorInCurrent");
                         });

TEST_F(QwebSessionTest, HelpCommandsAndTheDialogKeysDoNothingHere) {
  StartService();
  ASSERT_TRUE(StartViewer());
  // No help library beside the test program: help could not start.
  EXPECT_FALSE(HelpAvailable());
  // The count before the commands is the baseline, so the check below is about boxes that the
  // commands or keys add.
  const std::size_t boxes = MessageBoxLog().size();
  // The help items can still be chosen, so SelectMenuItem returns true. What is tested is that
  // choosing them without a help library has no visible effect.
  for (USHORT command : {kCommandGeneralHelp, kCommandHelpIndex, kCommandUsingHelp}) {
    EXPECT_TRUE(SelectMenuItem(Frame(), command));
  }
  // F6 and F7 step the time fields of the view dialog. Pressed on the frame, with no dialog open,
  // none of these keys may open a dialog or load a page.
  for (USHORT key : {VK_F4, VK_F5, VK_F6, VK_F7, VK_F8}) PressKey(Frame(), KC_VIRTUALKEY, key);
  // Handles what the commands and keys have posted. Without it the checks below could pass just
  // because nothing had been processed yet.
  PumpMessages();
  EXPECT_EQ(MessageBoxLog().size(), boxes);
  EXPECT_TRUE(DialogLog().empty());
  // The one load is the start page.
  EXPECT_EQ(LoadCount(), 1u);
  EXPECT_FALSE(CurrentPageSession().pageExists);
}

TEST_F(QwebSessionTest, SaveWithoutAnOutputPathIsSaveAs) {
  StartService();
  ASSERT_TRUE(StartViewer());
  ASSERT_TRUE(ViewThroughDialog(kCommandDay));
  // A zero first byte makes the field an empty C string, the state in which F2 has no name to save
  // under.
  CurrentPageSession().current.outputPath[0] = '\0';
  // Queued before the key is pressed, so the answer is there when the file dialog opens.
  QueueFileDialogAnswer(std::string(kHtml) + "Mine.htm");
  PressKey(Frame(), KC_VIRTUALKEY, VK_F2);
  ASSERT_TRUE(WaitFor([] { return !FileDialogLog().empty(); }));
  PumpMessages();
  EXPECT_EQ(FileDialogLog()[0].title, "QuinceWeb Lite Output File Name");
  EXPECT_TRUE(std::filesystem::exists(Host(std::string(kHtml) + "Mine.htm")));
  EXPECT_FALSE(CurrentPageSession().pageUnsaved);
  // The name chosen in Save As becomes the page's output path, replacing the empty one.
  EXPECT_EQ(std::string(CurrentPageSession().current.outputPath), std::string(kHtml) + "Mine.htm");
}

TEST_F(QwebSessionTest, OverwritePromptAnsweredNoLeavesThePageUnsaved) {
  StartService();
  ASSERT_TRUE(StartViewer());
  CurrentUserOptions().promptOverwrite = 1;
  // Written before the view is made. Viewing writes just the temporary page, so this content is
  // still there when F2 first asks about it.
  WriteFileBytes(Host(std::string(kHtml) + "Day.htm"), "saved before");
  ASSERT_TRUE(ViewThroughDialog(kCommandDay));
  QueueMessageBoxAnswer(MBID_NO);
  PressKey(Frame(), KC_VIRTUALKEY, VK_F2);
  ASSERT_TRUE(WaitFor([] { return !MessageBoxLog().empty(); }));
  EXPECT_EQ(MessageBoxLog().back().text, Host(std::string(kHtml) + "Day.htm").string() + " exists, overwrite it?");
  EXPECT_EQ(MessageBoxLog().back().caption, "QuinceWeb warning");
  // After No both halves must hold: the page still counts as unsaved, and the file on disk keeps
  // its old bytes.
  EXPECT_TRUE(CurrentPageSession().pageUnsaved);
  EXPECT_EQ(ReadFileBytes(Host(std::string(kHtml) + "Day.htm")), "saved before");

  // The same key a second time, now answered Yes. Since the first round left the page unsaved, the
  // flag going down is proof of this save.
  QueueMessageBoxAnswer(MBID_YES);
  PressKey(Frame(), KC_VIRTUALKEY, VK_F2);
  ASSERT_TRUE(WaitFor([] { return !CurrentPageSession().pageUnsaved; }));
  EXPECT_NE(ReadFileBytes(Host(std::string(kHtml) + "Day.htm")), "saved before");
}

TEST_F(QwebSessionTest, ASavedPageGetsOneShadowEvenWhenSavedTwice) {
  StartService();
  ASSERT_TRUE(StartViewer());
  CurrentUserOptions().desktopShadow = 1;
  ASSERT_TRUE(ViewThroughDialog(kCommandWeek));
  for (int round = 0; round < 2; ++round) {
    PressKey(Frame(), KC_VIRTUALKEY, VK_F2);
    ASSERT_TRUE(WaitFor([] { return !CurrentPageSession().pageUnsaved; }));
    PumpMessages();
    // Set back by hand so that the next round has something to wait for: with the flag still down,
    // the wait after the second F2 would be over before the save was handled.
    CurrentPageSession().pageUnsaved = true;
  }
  std::vector<std::filesystem::path> shadows;
  for (const auto& entry : std::filesystem::directory_iterator(desktopDir_.path())) shadows.push_back(entry.path());
  // Two saves of one path must leave one entry on the desktop. A second shadow under a new name
  // would make this 2.
  ASSERT_EQ(shadows.size(), 1u);
  EXPECT_TRUE(std::filesystem::is_symlink(shadows[0]));
  // Compares the link's own target, not the file behind it, so the shadow has to point at the host
  // path of the saved page.
  EXPECT_EQ(std::filesystem::read_symlink(shadows[0]), Host(std::string(kHtml) + "Week.htm"));
}

TEST_F(QwebSessionTest, ADroppedTimeChoosesTheViewByItsUnit) {
  StartService();
  ASSERT_TRUE(StartViewer());
  // The unit is read from the time itself. Midnight on 1 December stands for the month, midnight
  // on 21 December for that day, and 10:00 on 21 December also gives the day view, because a time
  // within a day is shown on its day.
  struct Case {
    const char* time;
    std::uint8_t viewType;
    const char* page;
  } cases[] = {{"2026-12-01T00:00:00", kViewMonth, "Month.htm"},
               {"2026-12-21T00:00:00", kViewDay, "Day.htm"},
               {"2026-12-21T10:00:00", kViewDay, "Day.htm"}};
  for (const Case& c : cases) {
    // Taken anew in each round: the drop counts as handled when the load count passes this value.
    const std::size_t before = LoadCount();
    // The time travels as a number inside the message parameter, so nothing has to outlive the
    // post.
    WinPostMsg(Client(), kDroppedTimeMessage, MPFROMLONG(static_cast<LONG>(LocalTime(c.time))), 0);
    ASSERT_TRUE(WaitFor([&] { return LoadCount() > before; })) << c.time;
    const ViewRequest& current = CurrentPageSession().current;
    EXPECT_EQ(current.kind, kRequestView) << c.time;
    EXPECT_EQ(current.viewType, c.viewType) << c.time;
    // The output name follows the view type chosen, so a dropped time is saved under the same name
    // as a view from the menu.
    EXPECT_EQ(std::string(current.outputPath), std::string(kHtml) + c.page) << c.time;
  }
}

TEST_F(QwebSessionTest, ANoteDroppedOnThePageShowsItsPeriodAndAStrangeFileNothing) {
  StartService();
  ASSERT_TRUE(StartViewer());
  NoteRecord note{};
  // Initialises the record first; the fields set below would be overwritten if this came after
  // them.
  InitNoteRecord(&note);
  note.startTime = LocalTime("2026-12-21T00:00:00");
  // The end is the last second of the day, so the note covers 21 December and not the first moment
  // of the 22nd.
  note.endTime = LocalTime("2026-12-21T23:59:59");
  note.timeUnit = kUnitDay;
  note.reminderStyle = 2;  // the display kind of a dragged view: a schedule
  // The raw bytes of the record with an explicit length. Built from a plain char pointer, the
  // string would stop at the first zero byte.
  const std::string data(reinterpret_cast<const char*>(&note), sizeof note);
  const std::size_t before = LoadCount();
  ExternalDragItem item;
  item.type = "Quince View";
  item.data = data;
  // The drop goes to the client window inside the viewer, the page area itself, and not to the
  // frame's client that gets the posted messages elsewhere.
  ASSERT_TRUE(DropOnWindow(WinWindowFromID(Viewer(), FID_CLIENT), {item}, 10, 10));
  ASSERT_TRUE(WaitFor([&] { return LoadCount() > before; }));
  EXPECT_EQ(CurrentPageSession().current.kind, kRequestNote);
  EXPECT_NE(ReadFileBytes(Host(CurrentPageSession().temporaryPage)).find("Dentist"), std::string::npos);

  // A file that is neither a note nor a pod: two beeps and no page.
  WriteFileBytes(folder_ / "junk.txt", "not a note");
  // The message carries just a pointer to these characters, so the string must live until
  // PumpMessages has handled it. A temporary in the WinPostMsg call would be gone by then.
  const std::string junk = "C:\\QUINCE\\junk.txt";
  const std::size_t loads = LoadCount();
  WinPostMsg(Client(), kDroppedFileMessage, MPFROMP(junk.c_str()), 0);
  PumpMessages();
  EXPECT_EQ(LoadCount(), loads);
  // The refused file also clears the request kind that the note before it had set, so kRequestNote
  // does not linger.
  EXPECT_EQ(CurrentPageSession().current.kind, kRequestNone);
}

// 4248 sets the page's background colour, its low byte first, and shows the page again.
TEST_F(QwebSessionTest, ABackgroundColourMessageShowsThePageInThatColour) {
  StartService();
  ASSERT_TRUE(StartViewer());
  ASSERT_TRUE(ViewThroughDialog(kCommandDay));
  const std::size_t before = LoadCount();
  // 0x336699 has the low byte 0x99, then 0x66, then 0x33. They are stored in that order and
  // written in that order, so the page says #996633 and not #336699.
  WinPostMsg(Client(), kBackgroundColourMessage, MPFROMLONG(0x336699), 0);
  ASSERT_TRUE(WaitFor([&] { return LoadCount() > before; }));
  const ViewRequest& current = CurrentPageSession().current;
  EXPECT_EQ(current.hasBgColour, 1);
  EXPECT_EQ(current.bgColour[0], 0x99);
  EXPECT_EQ(current.bgColour[1], 0x66);
  EXPECT_EQ(current.bgColour[2], 0x33);
  EXPECT_NE(ReadFileBytes(Host(CurrentPageSession().temporaryPage)).find("BGCOLOR=\"#996633\""),
            std::string::npos);
}

// Product information is a box of its own, with the version, until it is answered.
TEST_F(QwebSessionTest, ProductInformationShowsTheVersionUntilAnswered) {
  StartService();
  ASSERT_TRUE(StartViewer());
  ASSERT_TRUE(SelectMenuItem(Frame(), kCommandProductInfo));
  PumpMessages();
  // The menu command gives no handle back, so the box is found as the active window. It has to be
  // pumped into being first.
  const HWND box = WinQueryActiveWindow(HWND_DESKTOP);
  ASSERT_NE(box, NULLHANDLE);
  char text[64] = {};
  WinQueryWindowText(box, sizeof text, text);
  EXPECT_STREQ(text, "Product Information");
  WinQueryWindowText(WinWindowFromID(box, 102), sizeof text, text);
  EXPECT_STREQ(text, "Version 1.0");
  // Sent and not posted: the box has handled OK when the call returns, so it can be checked as
  // destroyed without pumping.
  WinSendMsg(box, WM_COMMAND, MPFROMSHORT(DID_OK), 0);
  EXPECT_FALSE(WinIsWindow(0, box));
  // The frame must outlive the box: answering it closes the box and not the viewer.
  EXPECT_TRUE(WinIsWindow(0, Frame()));
}

TEST_F(QwebSessionTest, ClosingWithAnUnsavedPageAsks) {
  StartService();
  ASSERT_TRUE(StartViewer());
  ASSERT_TRUE(ViewThroughDialog(kCommandDay));
  // Cancel: still running and connected.
  QueueMessageBoxAnswer(MBID_CANCEL);
  // The first of three closes of the same unsaved page. The first two are called off and must
  // leave page and connection as they were, because the next one starts from there.
  CloseWindow(Frame());
  ASSERT_TRUE(WaitFor([] { return !MessageBoxLog().empty(); }));
  EXPECT_EQ(MessageBoxLog().back().text, "The current file has not been saved.  Would you like to save it?");
  EXPECT_EQ(MessageBoxLog().back().caption, "QuinceWeb warning");
  EXPECT_FALSE(CurrentMainWindow().closeAccepted);
  EXPECT_TRUE(ServiceReachable());
  EXPECT_TRUE(CurrentMainWindow().connected);
  // Yes, and Cancel in the Save As it opens: back to the window with the page.
  QueueMessageBoxAnswer(MBID_YES);
  QueueFileDialogAnswer(std::nullopt);
  CloseWindow(Frame());
  // Yes opens Save As although the day view already has an output path, so the close has a second
  // place where it can be cancelled.
  ASSERT_TRUE(WaitFor([] { return !FileDialogLog().empty(); }));
  PumpMessages();
  EXPECT_FALSE(CurrentMainWindow().closeAccepted);
  EXPECT_TRUE(CurrentMainWindow().connected);
  EXPECT_TRUE(CurrentPageSession().pageUnsaved);
  // Yes: Save As, then the close goes on.
  QueueMessageBoxAnswer(MBID_YES);
  QueueFileDialogAnswer(std::string(kHtml) + "Kept.htm");
  CloseWindow(Frame());
  // The third close goes through Save As to its end. The connection is dropped only now, while it
  // was still up after both cancelled closes.
  ASSERT_TRUE(WaitFor([] { return CurrentMainWindow().closeAccepted; }));
  EXPECT_TRUE(std::filesystem::exists(Host(std::string(kHtml) + "Kept.htm")));
  EXPECT_FALSE(CurrentMainWindow().connected);
}

TEST_F(QwebSessionTest, ClosingAnsweredNoLeavesWithoutSaving) {
  StartService();
  ASSERT_TRUE(StartViewer());
  ASSERT_TRUE(ViewThroughDialog(kCommandDay));
  QueueMessageBoxAnswer(MBID_NO);
  CloseWindow(Frame());
  ASSERT_TRUE(WaitFor([] { return CurrentMainWindow().closeAccepted; }));
  // No skips the file dialog altogether, and no Day.htm is written under the name that the view
  // had proposed.
  EXPECT_TRUE(FileDialogLog().empty());
  EXPECT_FALSE(std::filesystem::exists(Host(std::string(kHtml) + "Day.htm")));
}

TEST_F(QwebSessionTest, AServiceThatDoesNotDeliverKeepsThePageShown) {
  StartService();
  ASSERT_TRUE(StartViewer());
  ASSERT_TRUE(ViewThroughDialog(kCommandDay));
  // A copy, to compare with after the failed refresh; a reference would follow the session and
  // always match.
  const std::string shown = CurrentPageSession().temporaryPage;
  const std::size_t loads = LoadCount();
  // Stops the service under the running viewer, so the refresh meets a connection that has gone.
  service_.reset();
  ASSERT_TRUE(SelectMenuItem(Frame(), kCommandRefresh));
  ASSERT_TRUE(WaitFor([] { return BoxesTitled("QuinceWeb error") > 0; }));
  EXPECT_EQ(MessageBoxLog().back().text, "Error communicating with KEX Service process");
  // Lets any late load arrive before the count is compared; the box alone does not show that
  // nothing follows it.
  PumpMessages();
  EXPECT_EQ(LoadCount(), loads);
  EXPECT_EQ(CurrentPageSession().temporaryPage, shown);
  // The old temporary page may go only when a new one takes its place. Removed earlier, a failed
  // refresh would leave the viewer on a file that no longer exists.
  EXPECT_TRUE(std::filesystem::exists(Host(shown)));
}

// A service that was stopped and started again is reached again: the next pages come from
// the new one, without a restart of the viewer.
TEST_F(QwebSessionTest, AServiceStartedAgainIsReachedAgain) {
  StartService();
  ASSERT_TRUE(StartViewer());
  ASSERT_TRUE(ViewThroughDialog(kCommandMonth));
  // The note is added while no service runs. A page that shows it after the restart must therefore
  // come from the new service and not from anything the old one had delivered.
  service_.reset();
  ASSERT_EQ(world_->Kexnote({"add", "call", "--start", "2026-12-22 15:00", "--what", "Call the bank"}).status, 0);
  StartService();
  ASSERT_TRUE(ChooseAndWaitForPage(kCommandRefresh));
  EXPECT_NE(ReadFileBytes(Host(CurrentPageSession().temporaryPage)).find("Call the bank"), std::string::npos)
      << ReadFileBytes(Host(CurrentPageSession().temporaryPage));
  // A second request over the renewed connection, for another view: the recovery has to last
  // beyond the refresh that brought it about.
  ASSERT_TRUE(ViewThroughDialog(kCommandWeek, {TypeStep(kStartField, "dec 21 2026")}));
  EXPECT_NE(ReadFileBytes(Host(CurrentPageSession().temporaryPage)).find("Dentist"), std::string::npos);
  // The viewer reconnects by itself: the user sees no error box at any point of the stop and
  // restart.
  EXPECT_EQ(BoxesTitled("QuinceWeb error"), 0u);
}

TEST_F(QwebSessionTest, MissingPicturesOfAPageGiveOneBoxAtATime) {
  StartService();
  ASSERT_TRUE(StartViewer());
  int boxes = 0;
  SetMessageBoxResponder([&](const MessageBoxRecord& box) {
    EXPECT_EQ(box.text, "Error loading HTML document");
    // The page's next picture fails while the box is still open.
    if (++boxes < 3) WinSendMsg(Client(), WXVN_RESOURCEERROR, 0, 0);
    return MBID_OK;
  });
  const std::size_t beeps = BeepLog().size();
  WinSendMsg(Client(), WXVN_RESOURCEERROR, 0, 0);
  EXPECT_EQ(boxes, 1);
  // Two beeps belong to the one box shown. The error that came in while it was open adds neither a
  // box nor a beep.
  EXPECT_EQ(BeepLog().size(), beeps + 2);
  EXPECT_EQ(BeepLog().back().frequency, 100u);
}

TEST_F(QwebSessionTest, ANoteTimeOnTheCommandLineIsShownAtStart) {
  StartService();
  // The time is passed as a decimal number in the text of the argument.
  ASSERT_TRUE(StartViewer({"-NoteTime", std::to_string(LocalTime("2026-12-01T00:00:00"))}));
  // One load in all: the note's page comes in place of the start page, not after it. As the time
  // is midnight on the first of a month, the view is the month.
  ASSERT_TRUE(WaitFor([&] { return LoadCount() == 1; }));
  EXPECT_EQ(ViewerPage(Viewer()), CurrentPageSession().temporaryPage);
  EXPECT_EQ(CurrentPageSession().current.viewType, kViewMonth);
  EXPECT_NE(ReadFileBytes(Host(CurrentPageSession().temporaryPage)).find("Budget review"), std::string::npos);
}

TEST_F(QwebSessionTest, FileOptionsKeepTheDesktopShadowOnOk) {
  StartService();
  ASSERT_TRUE(StartViewer());
  CurrentUserOptions().desktopShadow = 1;
  // The fields show the folders as a person reads them; the profile keeps drive paths.
  const std::string html = Host("C:\\QUINCE\\HTML").string();
  // Queued before the menu item is chosen, so the steps are waiting when dialog 1200 opens. They
  // check the fields first, then switch 1206 on and press OK.
  QueueDialogScript(1200, {CallStep([&](HWND dialog) {
                             char text[300] = {};
                             WinQueryDlgItemText(dialog, 1205, sizeof text, text);
                             EXPECT_EQ(text, html);
                             // Button 1210 shows the desktop shadow set above. It is not clicked,
                             // so OK must write it back as it was.
                             EXPECT_EQ(WinQueryButtonCheckstate(dialog, 1210), 1);
                             EXPECT_EQ(WinQueryButtonCheckstate(dialog, 1206), 0);
                           }),
                           ClickStep(1206), ClickStep(DID_OK)});
  ASSERT_TRUE(SelectMenuItem(Frame(), kCommandOptions));
  ASSERT_TRUE(WaitFor([] { return !DialogLog().empty(); }));
  EXPECT_EQ(DialogLog().back().title, "File Options");
  EXPECT_EQ(DialogLog().back().result, DID_OK);
  EXPECT_EQ(CurrentUserOptions().desktopShadow, 1);
  EXPECT_EQ(CurrentUserOptions().autoSave, 1);
  // The field showed a host path, yet OK must not store that text: an untouched folder stays the
  // drive path it was.
  EXPECT_STREQ(CurrentUserOptions().defaultDir, "C:\\QUINCE\\HTML");
  EXPECT_STREQ(CurrentUserOptions().iconDir, ".\\GRAPHICS");
  // Reads the options back from the profile, so the test covers what a later start would find and
  // not just the values in memory.
  OpenProfile(0, kViewerProfile);
  std::int32_t stored[3] = {};
  ReadProfileInts("UserOptions", "Option1", 3, stored);
  EXPECT_EQ(stored[0], 1);
  EXPECT_EQ(stored[2], 1);
}

TEST_F(QwebSessionTest, AutomaticSavingShowsTheSavedFile) {
  StartService();
  ASSERT_TRUE(StartViewer());
  CurrentUserOptions().autoSave = 1;
  ASSERT_TRUE(ViewThroughDialog(kCommandWeek));
  // The viewer is given the saved file itself and not the temporary page, and the page counts as
  // saved without F2.
  EXPECT_EQ(ViewerPage(Viewer()), "C:\\QUINCE\\HTML\\Week.htm");
  EXPECT_FALSE(CurrentPageSession().pageUnsaved);
  EXPECT_TRUE(std::filesystem::exists(Host("C:\\QUINCE\\HTML\\Week.htm")));
}

TEST_F(QwebSessionTest, ASignalEndsTheViewerWithoutItsScratchFiles) {
  StartService();
  // The real program in a process of its own, because the signal has to end the viewer and not the
  // test.
  const std::string program = ProgramPath("qweb").string();
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    // Reached only if execl fails. _exit leaves without running the exit handlers and buffers that
    // the child inherited from the test program.
    _exit(127);
  }
  // Up and connected: the scratch file is made at start, the first stage follows.
  for (int i = 0; i < 200 && !std::filesystem::exists(folder_ / "qweb.tmp"); ++i) usleep(20000);
  // The scratch file appears before the viewer has connected. The pause gives it time for that
  // stage, so the signal meets a viewer that is up.
  usleep(300000);
  // Makes the last check meaningful: a file that had never been made would be absent as well.
  EXPECT_TRUE(std::filesystem::exists(folder_ / "qweb.tmp"));
  kill(pid, SIGTERM);
  int status = 0;
  // The folder is looked at after the process has ended, so the cleanup on the signal has had its
  // time.
  waitpid(pid, &status, 0);
  // Either ending will do: by the signal itself or by an exit from its handling.
  EXPECT_TRUE(WIFSIGNALED(status) || WIFEXITED(status));
  EXPECT_FALSE(std::filesystem::exists(folder_ / "qweb.tmp"));
}

// A viewer that was killed leaves its scratch files; the next one takes them over, and
// they go at its end, instead of staying for good.
TEST_F(QwebSessionTest, ScratchFilesOfAKilledViewerAreTakenOver) {
  StartService();
  const std::string program = ProgramPath("qweb").string();
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  // Waits up to 200 times 20 ms, about four seconds, for the scratch file, and stops as soon as it
  // is there.
  for (int i = 0; i < 200 && !std::filesystem::exists(folder_ / "qweb.tmp"); ++i) usleep(20000);
  // SIGKILL cannot be caught, so no cleanup runs and the scratch file stays behind, as the
  // assertion below requires before going on.
  kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(std::filesystem::exists(folder_ / "qweb.tmp"));
  WriteFileBytes(folder_ / "Note.log", "left by the killed viewer");

  ASSERT_TRUE(StartViewer());
  ASSERT_TRUE(ViewThroughDialog(kCommandDay));
  // The size is that of exactly one record: the old text was replaced. Had the new viewer appended
  // to it, the file would be longer.
  EXPECT_EQ(std::filesystem::file_size(folder_ / "Note.log"), sizeof(NoteRecord));
  QueueMessageBoxAnswer(MBID_NO);
  CloseWindow(Frame());
  ASSERT_TRUE(WaitFor([] { return CurrentMainWindow().closeAccepted; }));
  // Scratch files are looked for after the viewer has finished, not as soon as its window accepts
  // the close.
  FinishViewer();
  EXPECT_FALSE(std::filesystem::exists(folder_ / "qweb.tmp"));
  EXPECT_FALSE(std::filesystem::exists(folder_ / "Note.log"));
}

// Without a display nobody could see or answer a window: the viewer says so and ends,
// whatever its arguments.
TEST(QwebWithoutADisplayTest, SaysSoAndEnds) {
  TestHome home;
  // A runtime directory of its own keeps the programs started here away from a service that may be
  // running elsewhere.
  TempDir runtime;
  ScopedEnv runtimeEnv("QUINCE_RUNTIME", runtime.path().string());
  // std::nullopt takes the variable out of the environment. The headless setting has to go too, or
  // the program would need no display.
  ScopedEnv headless("QUINCE_HEADLESS", std::nullopt);
  ScopedEnv display("DISPLAY", std::nullopt);
  ScopedEnv wayland("WAYLAND_DISPLAY", std::nullopt);
  // The programs start in this folder, so a scratch file made too early would show up here; the
  // check for qweb.tmp below relies on it.
  std::filesystem::current_path(home.path());
  // No argument, an unknown one and -query all give the same message and status, so the display is
  // looked for before the arguments count.
  for (const std::vector<std::string>& args : {std::vector<std::string>{}, {"-bogus"}, {"-query"}}) {
    const ProgramRun run = RunProgram("qweb", args);
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(run.err,
              "qweb: no display could be opened: neither DISPLAY nor WAYLAND_DISPLAY is set "
              "(qwebgen makes pages without one)\n");
  }
  // A display that is named but cannot be opened.
  ScopedEnv nowhere("DISPLAY", ":4711");
  const ProgramRun run = RunProgram("qweb", {});
  EXPECT_EQ(run.status, 1) << run.err;
  // Searched for and not compared whole, since other text may share the error output when a named
  // display is tried.
  EXPECT_NE(run.err.find("qweb: no display could be opened (DISPLAY=:4711)\n"), std::string::npos) << run.err;
  EXPECT_FALSE(std::filesystem::exists(home.path() / "qweb.tmp"));
  // The book reader the User's guide starts, likewise.
  ScopedEnv none("DISPLAY", std::nullopt);
  const ProgramRun reader = RunProgram("qview", {"C:\\QUINCE\\QWEBMAN.INF", "Overview"});
  EXPECT_EQ(reader.status, 1);
  EXPECT_EQ(reader.err, "qview: no display could be opened to show the book on\n");
}

// The scratch files at exit: kept with -keeptemp, else removed.
class ScratchAtExitTest : public ViewerSession, public ::testing::WithParamInterface<bool> {};

TEST_P(ScratchAtExitTest, KeptOrRemoved) {
  // The switch is the one difference between the two runs, so the same files are judged in both.
  const bool keep = GetParam();
  StartService();
  ASSERT_TRUE(StartViewer(keep ? std::vector<std::string>{"-keeptemp"} : std::vector<std::string>{}));
  // A dropped note rendered into QUINCE.DAT here, and its page.
  NoteRecord note{};
  InitNoteRecord(&note);
  note.startTime = LocalTime("2026-12-21T00:00:00");
  note.timeUnit = kUnitDay;
  ExternalDragItem item;
  item.type = "Quince View";
  item.data.assign(reinterpret_cast<const char*>(&note), sizeof note);
  const std::size_t before = LoadCount();
  ASSERT_TRUE(DropOnWindow(WinWindowFromID(Viewer(), FID_CLIENT), {item}, 10, 10));
  ASSERT_TRUE(WaitFor([&] { return LoadCount() > before; }));
  // Taken before the close, as a host path, while the session still has the page.
  const std::filesystem::path page = Host(CurrentPageSession().temporaryPage);
  QueueMessageBoxAnswer(MBID_NO);
  CloseWindow(Frame());
  ASSERT_TRUE(WaitFor([] { return CurrentMainWindow().closeAccepted; }));
  FinishViewer();
  for (const std::filesystem::path& file :
       {folder_ / "qweb.tmp", folder_ / "QUINCE.DAT", folder_ / "Note.log", page}) {
    // One check for both runs: with -keeptemp the four files must exist, without it they must all
    // be gone.
    EXPECT_EQ(std::filesystem::exists(file), keep) << file;
  }
  // The start page is not a scratch file and stays in either case, so the cleanup must not sweep
  // the HTML folder.
  EXPECT_TRUE(std::filesystem::exists(folder_ / "HTML" / "QWEB.HTM"));
}

// Bool() runs the test with false and with true.
INSTANTIATE_TEST_SUITE_P(KeepTemp, ScratchAtExitTest, ::testing::Bool());

}  // namespace
}  // namespace quince::testing
