// The interactive installer on the headless window system: its pages and their texts,
// Cancel, the questions answered yes and no, the diskette prompt, the completion page;
// and the progress ruler's arithmetic.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "install/distribution.h"
#include "install/install_options.h"
#include "install/install_run.h"
#include "install/install_window.h"
#include "install/install_windows.h"
#include "install/program_runs.h"
#include "install/service_messages.h"
#include "platform/pm/dialog_script.h"
#include "platform/pm/dialogs.h"
#include "platform/pm/drive.h"
#include "platform/pm/gpi.h"
#include "platform/pm/message_box.h"
#include "platform/pm/message_queue.h"
#include "platform/pm/messages.h"
#include "platform/pm/resources.h"
#include "platform/pm/windows.h"
#include "platform/profile.h"
#include "pm/pm_fixture.h"

namespace quince {
namespace {

namespace fs = std::filesystem;
using namespace os2;
using testing::ScopedEnv;
using testing::TempDir;
using testing::TestHome;

// The buffer starts zeroed and holds 399 characters and the ending null, so a longer text would
// come back cut. The expected texts here are far shorter.
std::string ItemText(HWND dialog, USHORT id) {
  char text[400] = {};
  WinQueryDlgItemText(dialog, id, sizeof text, text);
  return text;
}

std::string TitleOf(HWND window) {
  char text[200] = {};
  WinQueryWindowText(window, sizeof text, text);
  return text;
}

bool Visible(HWND dialog, USHORT id) { return WinIsWindowVisible(WinWindowFromID(dialog, id)); }

// Looks the line up through the installer's own client window, so the tests call it from dialog
// steps and message box responders, while Run() is still going.
std::string PromptLine() { return TitleOf(WinWindowFromID(InstallerClient(), kPromptId)); }

// The pointer over the main window at each text the worker shows in the prompt line.
struct PromptWatch {
  // The procedure WinSubclassWindow replaced. Procedure passes each message on to it, so the line
  // still shows its text while it is watched. The members are static because a window procedure is
  // a plain function with no object to reach them through.
  static inline PFNWP own = nullptr;
  static inline std::vector<std::pair<std::string, HPOINTER>> seen;
  static MRESULT Procedure(HWND window, ULONG message, MPARAM mp1, MPARAM mp2) {
    // The text is copied and the pointer read before the message goes on, so the pair shows the
    // state at the moment the worker's text arrived.
    if (message == WM_PROMPT_TEXT) seen.emplace_back(static_cast<const char*>(PVOIDFROMMP(mp1)), WinQueryPointer(HWND_DESKTOP));
    return own(window, message, mp1, mp2);
  }
  // Run it once for a prompt window, from the first dialog step, when the window exists. A second
  // call on the same window would get Procedure back as the old procedure, and the forwarding
  // would then call itself without end.
  static void Start() {
    seen.clear();
    own = WinSubclassWindow(WinWindowFromID(InstallerClient(), kPromptId), Procedure);
  }
};

// Runs the installer in this process on scripted dialogs. A test queues one script for each dialog
// it expects, calls Run(), then checks the dialog and message box logs, the fields the steps
// filled and the files on the private drive.
class InteractiveInstall : public testing::HeadlessPmTest {
 protected:
  void SetUp() override {
    testing::HeadlessPmTest::SetUp();
    fs::create_directories(home_.Drive('C') / "BRANTLE" / "KEXLOG");
    UseDistribution(testing::PackagedDistribution());
  }
  void TearDown() override {
    ResetInstallerWindows();
    ResetPromptLine();
    ResetRulerMetrics();
    testing::HeadlessPmTest::TearDown();
  }
  // Builds the run's variables afresh. The defaults go in first, and the source, step mask and
  // title are then laid over them. A test that wants another distribution or mask must set it
  // after SetUp, and a mask set before this call would be lost.
  void UseDistribution(const fs::path& dist) {
    ReadProductConfig(testing::Os2PathOf(dist), &config_);
    run_ = RunVariables{};
    SetInitialRunValues(&run_, options_);
    run_.source = testing::Os2PathOf(dist);
    run_.stepMask = static_cast<int>(ConfigNumber(config_.Line(10)));
    run_.title = "QuinceWeb Installation";
  }
  // The result is 0 for a cancelled run as well as for a completed one, so tests tell them apart
  // by the dialog log, the page titles and the files.
  int Run() { return RunInstallerWindows(anchor_, &run_, options_, config_); }
  // The pages up to the end, with `target` typed and the start-up option left on No.
  std::vector<DialogStep> ThroughThePages(const std::string& target) {
    // 871 goes on from a page, 882 is the directory entry, and 892 is the No of the start-up page.
    // The three clicks on 871 leave the introduction, the directory page and the start-up page,
    // and the last ends the dialog. The click on 892 is needed because Yes is checked at first.
    return {ClickStep(871), TypeStep(882, target), ClickStep(871), ClickStep(892), ClickStep(871)};
  }
  // The script for the second dialog of a run. It copies the texts into the fixture while the page
  // is up, because its controls cannot be read once the click on 871 has closed it.
  std::vector<DialogStep> CompletionPage() {
    return {CallStep([this](HWND dialog) {
              completionTitle_ = TitleOf(dialog);
              completionTarget_ = ItemText(dialog, 889);
              completionLabel_ = ItemText(dialog, 32);
              completionLine_ = ItemText(dialog, 62);
            }),
            ClickStep(871)};
  }

  // The two folders are declared before the environment settings built from their paths. Members
  // are destroyed in reverse order, so the variables are restored before the folders go.
  TestHome home_;
  TempDir runtimeDir_;
  ScopedEnv runtime_{"QUINCE_RUNTIME", (runtimeDir_.path() / "q").string()};
  ScopedEnv desktop_{"QUINCE_DESKTOP", (home_.path() / "Desktop").string()};
  ScopedEnv autostart_{"QUINCE_AUTOSTART", (home_.path() / "autostart").string()};
  InstallOptions options_;
  ProductConfig config_;
  RunVariables run_;
  // Filled by a dialog step, so they stay empty if the page never comes up, and the title check
  // then fails.
  std::string completionTitle_, completionTarget_, completionLabel_, completionLine_;
};

TEST_F(InteractiveInstall, PagesAndCancel) {
  std::vector<std::string> seen;
  // One script serves the three pages, because they are one dialog that changes its title and
  // shows or hides controls. The steps therefore run straight on across the page changes.
  QueueDialogScript(kInstallDialog,
                    {CallStep([&](HWND dialog) {
                       seen.push_back(TitleOf(dialog));
                       seen.push_back(ItemText(dialog, 61));
                       seen.push_back(ItemText(dialog, 66));
                       seen.push_back(ItemText(dialog, 67));
                       EXPECT_FALSE(Visible(dialog, 882));
                       EXPECT_FALSE(Visible(dialog, 891));
                       seen.push_back(PromptLine());
                     }),
                     ClickStep(871), CallStep([&](HWND dialog) {
                       seen.push_back(TitleOf(dialog));
                       seen.push_back(ItemText(dialog, 32));
                       seen.push_back(ItemText(dialog, 882));
                       seen.push_back(ItemText(dialog, 62));
                       EXPECT_TRUE(Visible(dialog, 882));
                       EXPECT_FALSE(Visible(dialog, 61));
                       // The prompt line tells of the control that has the focus.
                       seen.push_back(PromptLine());
                     }),
                     FocusStep(872), CallStep([&](HWND) { seen.push_back(PromptLine()); }),
                     FocusStep(871), CallStep([&](HWND) { seen.push_back(PromptLine()); }),
                     ClickStep(871), CallStep([&](HWND dialog) {
                       seen.push_back(TitleOf(dialog));
                       seen.push_back(ItemText(dialog, 32));
                       seen.push_back(ItemText(dialog, 61));
                       // Yes is the choice offered. A test that wants no service and no
                       // STARTUP.CMD has to click 892 itself.
                       EXPECT_EQ(WinQueryButtonCheckstate(dialog, 891), 1);
                       EXPECT_EQ(WinQueryButtonCheckstate(dialog, 892), 0);
                       EXPECT_FALSE(Visible(dialog, 882));
                       seen.push_back(PromptLine());
                     }),
                     ClickStep(872)});
  ASSERT_EQ(Run(), 0);
  // Sixteen texts in the order of the steps: five from the introduction, five from the directory
  // page, one after each of the two focus changes, and four from the start-up page. The tilde
  // marks the mnemonic letter and is part of the label's text.
  EXPECT_EQ(seen, (std::vector<std::string>{
                      "Introduction", "This program installs the QuinceWeb extension to the Quince Time", "Quince or QuinceNet.", "",
                      "  Continue with installation process.",
                      "Installation Directory", "~Drive and directory:", "C:\\QUINCE",
                      "Select the disk drive and directory in which the QuinceWeb programs and",
                      "  Drive and path where QuinceWeb will be installed.",
                      "  Exit program without installing QuinceWeb", "  Continue with installation process.",
                      "Startup Options", "Automatically start KEX Service Process:",
                      "To automatically receive reminders at the appropriate time, a portion of",
                      "  Start KEX Service Process when OS/2 is started."}));
  // A single record shows that moving between pages opened no new dialog and that no completion
  // page followed the cancel.
  ASSERT_EQ(DialogLog().size(), 1u);
  EXPECT_EQ(DialogLog()[0].result, DID_CANCEL);
  EXPECT_FALSE(fs::exists(home_.Drive('C') / "QUINCE"));
}

TEST_F(InteractiveInstall, ARunToTheCompletionPage) {
  QueueDialogScript(kInstallDialog, ThroughThePages("c:\\qw"));
  QueueDialogScript(kInstallDialog, CompletionPage());
  ASSERT_EQ(Run(), 0);
  EXPECT_EQ(completionTitle_, "Installation Complete");
  EXPECT_EQ(completionLabel_, "The QuinceWeb programs have been installed in");
  // The folder as it is found on this system.
  EXPECT_EQ(completionTarget_, (home_.Drive('C') / "qw").string());
  EXPECT_EQ(completionLine_, "and a program icon has been added to the desktop.  Also, a");
  // A new folder keeps the case it was typed in.
  EXPECT_TRUE(fs::exists(home_.Drive('C') / "qw" / "vovevare"));
  EXPECT_TRUE(fs::exists(home_.Drive('C') / "qw" / "NOTE.KEX"));
  EXPECT_TRUE(fs::exists(home_.path() / "Desktop" / "QuinceWeb.desktop"));
  // No was chosen for the start-up options.
  EXPECT_FALSE(fs::exists(home_.Drive('C') / "STARTUP.CMD"));
  EXPECT_EQ(IsServiceRunning(1), 0);
  // The target is new, so there is nothing to ask about.
  EXPECT_TRUE(MessageBoxLog().empty());
  char stored[260] = {};
  PrfQueryProfileString(HINI_USERPROFILE, "Brantle QuinceWeb", "Path", "", stored, sizeof stored);
  // The profile keeps the target as typed, drive letter and case included, while the completion
  // page showed the host path of the same folder.
  EXPECT_STREQ(stored, "c:\\qw");
}

TEST_F(InteractiveInstall, WithoutTheStartupStepThePageIsSkipped) {
  // SetUp took the mask from the configuration, so this replaces it for this run alone.
  run_.stepMask = kDefaultStepMask;
  // OK on the directory page ends the dialog: no start-up page.
  QueueDialogScript(kInstallDialog, {ClickStep(871), TypeStep(882, "C:\\QW"), ClickStep(871)});
  QueueDialogScript(kInstallDialog, CompletionPage());
  ASSERT_EQ(Run(), 0);
  EXPECT_EQ(completionTitle_, "Installation Complete");
  EXPECT_TRUE(fs::exists(home_.Drive('C') / "QW" / "vovevare"));
  EXPECT_FALSE(fs::exists(home_.Drive('C') / "STARTUP.CMD"));
  EXPECT_EQ(IsServiceRunning(1), 0);
}

TEST_F(InteractiveInstall, QuestionAnsweredNoStartsOverAndYesGoesOn) {
  struct Case {
    bool yes;
    bool withService;  // the earlier installation still has its service program
    const char* question;
  } cases[] = {
      {false, true, "Install over existing copy of Quince or KEX?"},
      {true, true, "Install over existing copy of Quince or KEX?"},
      {true, false, "Install over existing copy of QuinceWeb?"},
  };
  // Gives the cases the folders Q1, Q2 and Q3, so no case finds what an earlier one installed.
  int number = 0;
  for (const Case& c : cases) {
    // The counts below are for one case: one message box and two dialogs. Records left from the
    // case before would add to them.
    ClearPmRecords();
    // An earlier installation, made as an administrator makes one.
    const std::string name = "Q" + std::to_string(++number);
    const fs::path target = home_.Drive('C') / name;
    const auto first = testing::RunProgram((testing::PackagedDistribution() / "qweb-install").string(),
                                           {"/T:C:\\" + name, "/L1:" + (home_.path() / "first.log").string()});
    ASSERT_EQ(first.status, 0) << first.err;
    // Whether this program is in the target picks the wording: with it the question speaks of
    // "Quince or KEX", without it of "QuinceWeb".
    if (!c.withService) fs::remove(target / "vovevare");
    // A marker. The file comes back only if this run copies, so its presence later tells Yes from
    // No.
    fs::remove(target / "README.TXT");
    std::string promptAtQuestion;
    HPOINTER pointerAtQuestion = 0;
    // Called in the middle of the run, while the question is open. The prompt and the pointer are
    // saved here because both will have changed by the time Run() returns.
    SetMessageBoxResponder([&](const MessageBoxRecord&) {
      promptAtQuestion = PromptLine();
      pointerAtQuestion = WinQueryPointer(HWND_DESKTOP);
      return c.yes ? MBID_YES : MBID_NO;
    });
    std::vector<DialogStep> pages = ThroughThePages("C:\\" + name);
    pages.insert(pages.begin(), CallStep([](HWND) { PromptWatch::Start(); }));
    QueueDialogScript(kInstallDialog, pages);
    if (c.yes) {
      QueueDialogScript(kInstallDialog, CompletionPage());
    } else {
      // After No the second dialog is the first page again. Its title goes into the same field as
      // the completion title, and 872 then ends the run.
      QueueDialogScript(kInstallDialog, {CallStep([&](HWND dialog) { completionTitle_ = TitleOf(dialog); }),
                                         ClickStep(872)});
    }
    ASSERT_EQ(Run(), 0);
    ASSERT_EQ(MessageBoxLog().size(), 1u) << name;
    const MessageBoxRecord& box = MessageBoxLog()[0];
    EXPECT_EQ(box.text, c.question);
    EXPECT_EQ(box.caption, "QuinceWeb Installation");
    EXPECT_EQ(box.defaultButton, MBID_NO);
    EXPECT_EQ(promptAtQuestion, "  Checking drive and directory for Quince installation...");
    // Two either way: the pages and then the completion page after Yes, or the pages and then the
    // restarted introduction after No.
    ASSERT_EQ(DialogLog().size(), 2u);
    // No: the dialog starts again from its first page, and nothing is copied.
    EXPECT_EQ(completionTitle_, c.yes ? "Installation Complete" : "Introduction");
    EXPECT_EQ(fs::exists(target / "README.TXT"), c.yes) << name;
    // The wait pointer while the run works, the arrow while it asks.
    EXPECT_EQ(pointerAtQuestion, static_cast<HPOINTER>(SPTR_ARROW)) << name;
    int copying = 0;
    for (const auto& [text, pointer] : PromptWatch::seen) {
      // A search that may match only at position 0, so it tests for the prefix and passes over the
      // worker's other prompts.
      if (text.rfind("  Copying ", 0) != 0) continue;
      ++copying;
      EXPECT_EQ(pointer, static_cast<HPOINTER>(SPTR_WAIT)) << text;
    }
    EXPECT_EQ(copying > 0, c.yes) << name;
  }
}

TEST_F(InteractiveInstall, ATargetTheObjectsWouldCutStaysOnTheDirectoryPage) {
  std::string titleAfter, entryAfter;
  QueueDialogScript(kInstallDialog, {ClickStep(871), TypeStep(882, "C:\\Q;W"), ClickStep(871),
                                     CallStep([&](HWND dialog) {
                                       titleAfter = TitleOf(dialog);
                                       entryAfter = ItemText(dialog, 882);
                                     }),
                                     ClickStep(872)});
  // The refused name leaves the dialog open with the entry unchanged, so the same script can read
  // the page and then cancel it.
  ASSERT_EQ(Run(), 0);
  ASSERT_EQ(MessageBoxLog().size(), 1u);
  EXPECT_EQ(MessageBoxLog()[0].text, "Sorry, cannot install in a directory whose name holds ; or \" or a control character.");
  EXPECT_EQ(titleAfter, "Installation Directory");
  EXPECT_EQ(entryAfter, "C:\\Q;W");
  EXPECT_FALSE(fs::exists(home_.Drive('C') / "Q;W"));
}

// Closing the main window while a step runs: the step ends, the run stops there, and the
// windows are gone only once the worker is.
TEST_F(InteractiveInstall, ClosingTheWindowWhileAStepRunsWaitsForIt) {
  TempDir copy;
  const fs::path dist = testing::CopyDistribution(testing::PackagedDistribution(), copy.path());
  UseDistribution(dist);
  const testing::WaitingProgram objects(dist / "iqweb");
  std::atomic<bool> released{false};
  // The window is handed to the user's thread from the window thread: the thread sees the
  // installer's records only through the window system's calls.
  std::atomic<HWND> client{NULLHANDLE};
  std::thread user([&] {
    // If the program never starts, the thread gives up without closing anything, and the check of
    // Started() below reports it.
    if (!objects.WaitUntilStarted(60)) return;
    // Posted, not sent, so this thread does not wait for the window to deal with the close and can
    // go on to release the step.
    WinPostMsg(client.load(), WM_CLOSE, 0, 0);
    // Time for a wrong early end to show: were Run() to return during this pause, it would find
    // the flag still false.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // Set before the release. In the other order Run() could finish between the two lines and read
    // false although it had waited properly.
    released = true;
    objects.Release();
  });
  std::vector<DialogStep> pages = ThroughThePages("C:\\QW");
  // The first step of the first page stores the handle, well before the copying and the desktop
  // objects, so it is set by the time the thread wakes.
  pages.insert(pages.begin(), CallStep([&](HWND) { client = InstallerClient(); }));
  QueueDialogScript(kInstallDialog, std::move(pages));
  const int result = Run();
  // Read before the join, which waits for the thread to end and so would find the flag set even if
  // Run() had returned too soon.
  const bool releasedBeforeTheEnd = released;
  user.join();
  ASSERT_EQ(result, 0);
  EXPECT_TRUE(objects.Started());
  EXPECT_TRUE(releasedBeforeTheEnd) << "the windows went before the step they started had ended";
  // The pods come after the desktop objects: given up.
  EXPECT_TRUE(fs::exists(home_.Drive('C') / "QW" / "README.TXT"));
  EXPECT_FALSE(fs::exists(home_.Drive('C') / "QW" / "PODS"));
  EXPECT_EQ(DialogLog().size(), 1u);
}

TEST_F(InteractiveInstall, SecondDiskette) {
  TempDir copy;
  const fs::path disks = testing::CopyDistribution(testing::PackagedDistribution(true), copy.path());
  UseDistribution(disks / "DISK1");
  // The user puts the second diskette in: its files appear where the first one's were.
  SetMessageBoxResponder([&](const MessageBoxRecord& box) {
    EXPECT_EQ(box.text, "Insert second diskette.");
    EXPECT_EQ(box.buttons, (std::vector<ULONG>{MBID_OK, MBID_CANCEL}));
    // The overwrite option matters where both diskettes hold a file of the same name: without it
    // the copy fails on the existing file by throwing.
    fs::copy(disks / "DISK2", disks / "DISK1", fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    return MBID_OK;
  });
  QueueDialogScript(kInstallDialog, ThroughThePages("C:\\QW"));
  QueueDialogScript(kInstallDialog, CompletionPage());
  ASSERT_EQ(Run(), 0);
  // One prompt was enough: the installer found what it wanted after the first OK and did not ask
  // again.
  EXPECT_EQ(MessageBoxLog().size(), 1u);
  EXPECT_EQ(completionTitle_, "Installation Complete");
  EXPECT_TRUE(fs::exists(home_.Drive('C') / "QW" / "HTML" / "QWEB.HTM"));
}

// The ruler alone, in a window of its own.
class Ruler : public testing::HeadlessPmTest {
 protected:
  void SetUp() override {
    testing::HeadlessPmTest::SetUp();
    ASSERT_TRUE(RegisterInstallWindowClasses(anchor_));
    ruler_ = WinCreateWindow(HWND_DESKTOP, kRulerClass, "", WS_VISIBLE, 0, 0, 600, 80, NULLHANDLE, HWND_TOP,
                             kRulerId, nullptr, nullptr);
    ASSERT_NE(ruler_, NULLHANDLE);
    // The scale runs from 0 to 100, so the positions in these tests are percentages.
    WinSendMsg(ruler_, WM_RULER_RANGE, 0, 100);
  }
  void TearDown() override {
    ResetRulerMetrics();
    testing::HeadlessPmTest::TearDown();
  }
  // Handles waiting messages before it looks, so the state includes what they change. The check is
  // an EXPECT because an ASSERT cannot be used in a function that returns a value.
  RulerState State() {
    PumpMessages();
    RulerState state;
    EXPECT_TRUE(QueryRulerState(ruler_, &state));
    return state;
  }
  HWND ruler_ = NULLHANDLE;
};

TEST_F(Ruler, ProgressChangesTheEstimate) {
  WinSendMsg(ruler_, WM_RULER_START, anchor_, MPFROM2SHORT(0, 90));
  EXPECT_EQ(State().total, 90);
  // Percent -1 with 120 seconds: only the total changes.
  WinSendMsg(ruler_, WM_RULER_PROGRESS, anchor_, MPFROM2SHORT(0xFFFF, 120));
  RulerState state = State();
  EXPECT_EQ(state.total, 120);
  EXPECT_EQ(state.bandTo, 0);
  // 30 seconds gone and 50 % done: the whole takes 60.
  for (int second = 0; second < 30; ++second) WinSendMsg(ruler_, WM_TIMER, 207, 0);
  // Here 0xFFFF stands in the seconds' place, so no estimate is given and the ruler works it out:
  // 30 seconds * 100 / 50 = 60.
  WinSendMsg(ruler_, WM_RULER_PROGRESS, anchor_, MPFROM2SHORT(50, 0xFFFF));
  state = State();
  EXPECT_EQ(state.total, 60);
  EXPECT_EQ(state.bandTo, 50);
  WinSendMsg(ruler_, WM_RULER_STOP, anchor_, MPFROM2SHORT(0xFFFF, 0));
  EXPECT_FALSE(State().running);
}

TEST_F(Ruler, NarrowScaleAndTheZeroBand) {
  // 150 pixels less the margins leave one pixel a tick: even ticks, and a label at every
  // fourth major tick.
  FONTMETRICS metrics;
  const HPS space = WinGetPS(ruler_);
  GpiQueryFontMetrics(space, sizeof metrics, &metrics);
  WinReleasePS(space);
  // With an average character width of 8 each margin is 20 pixels and the window 190. Taking off
  // both margins leaves 150, and 150 / 100 in whole numbers is 1 pixel a tick. The cast drops the
  // half pixel that an odd width gives.
  const LONG width = 100 + 2 * static_cast<LONG>(2.5 * metrics.lAveCharWidth) + 50;
  WinSetWindowPos(ruler_, NULLHANDLE, 0, 0, width, 80, SWP_SIZE);
  EXPECT_EQ(State().pixelsPerTick, 1);
  // Cleared after the resize, so the counts below come from the one repaint forced next and not
  // from earlier painting.
  ClearDrawLog(ruler_);
  WinInvalidateRect(ruler_, nullptr, false);
  PumpMessages();
  std::vector<std::string> labels;
  int ticks = 0;
  for (const DrawOp& op : DrawLog(ruler_)) {
    if (op.kind == DrawOp::Kind::kText && op.text.back() == '%') labels.push_back(op.text);
    // A line whose left and right edges are equal is vertical, which is how a tick is told from
    // the other lines.
    if (op.kind == DrawOp::Kind::kLine && op.area.xLeft == op.area.xRight) ++ticks;
  }
  EXPECT_EQ(labels, (std::vector<std::string>{"0%", "40%", "80%"}));
  // The even ticks from 0 to 100, both ends included: 100 / 2 + 1 = 51.
  EXPECT_EQ(ticks, 51);
  // A band from 0 to 0 is one average character wide, centred on the 0 tick.
  WinSendMsg(ruler_, WM_RULER_BAND, 0, 0);
  const RulerState state = State();
  const DrawOp& band = DrawLog(ruler_).back();
  EXPECT_TRUE(band.invert);
  // The right edge belongs to the band, hence the + 1. The tolerance of one pixel allows for
  // rounding when the band is centred.
  EXPECT_NEAR(band.area.xRight - band.area.xLeft + 1, metrics.lAveCharWidth, 1);
  EXPECT_NEAR((band.area.xLeft + band.area.xRight) / 2, state.scaleLeft, 1);
}

TEST(PromptText, ById) {
  EXPECT_STREQ(PromptTextForId(882), "  Drive and path where QuinceWeb will be installed.");
  EXPECT_STREQ(PromptTextForId(43), "  Use \x18\x19 to select help topic (then press Enter).");
  // An id without a text gives an empty string and not a null pointer.
  EXPECT_STREQ(PromptTextForId(12345), "");
}

}  // namespace
}  // namespace quince
