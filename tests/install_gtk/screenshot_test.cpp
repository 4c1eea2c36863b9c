// The interactive installer on the GTK desktop: pictures of the directory page and of the
// main window with the prompt line and the ruler part way, taken while the second-diskette
// prompt waits.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "install/distribution.h"
#include "install/install_options.h"
#include "install/install_run.h"
#include "install/install_window.h"
#include "install/install_windows.h"
#include "platform/pm/dialog_script.h"
#include "platform/pm/drive.h"
#include "platform/pm/message_box.h"
#include "platform/pm/message_queue.h"
#include "platform/pm/picture.h"
#include "platform/pm/windows.h"
#include "pm_gtk/gtk_fixture.h"

namespace quince {
namespace {

namespace fs = std::filesystem;
using namespace os2;

class InstallerOnTheDesktop : public testing::GtkPmTest {
 protected:
  void TearDown() override {
    ResetInstallerWindows();
    ResetPromptLine();
    ResetRulerMetrics();
    testing::GtkPmTest::TearDown();
  }
  testing::TestHome home_;
  testing::TempDir runtimeDir_;
  testing::ScopedEnv runtime_{"QUINCE_RUNTIME", (runtimeDir_.path() / "q").string()};
  testing::ScopedEnv desktop_{"QUINCE_DESKTOP", (home_.path() / "Desktop").string()};
};

TEST_F(InstallerOnTheDesktop, PicturesOfThePagesAndTheRuler) {
  testing::TempDir copy;
  const fs::path disks = testing::CopyDistribution(testing::PackagedDistribution(true), copy.path());
  InstallOptions options;
  ProductConfig config;
  ReadProductConfig(testing::Os2PathOf(disks / "DISK1"), &config);
  RunVariables run;
  SetInitialRunValues(&run, options);
  run.source = testing::Os2PathOf(disks / "DISK1");
  run.stepMask = static_cast<int>(ConfigNumber(config.Line(10)));
  run.title = "QuinceWeb Installation";

  const std::string directoryPage = PicturePath("install-directory.png");
  const std::string mainWindow = PicturePath("install-main.png");
  std::string prompt;
  RulerState ruler;
  QueueDialogScript(kInstallDialog, {ClickStep(871), TypeStep(882, "C:\\QW"), CallStep([&](HWND dialog) {
                                       ASSERT_TRUE(WaitForWindowDrawn(dialog, 5000));
                                       EXPECT_TRUE(CaptureWindow(dialog, directoryPage));
                                     }),
                                     ClickStep(871), ClickStep(892), ClickStep(871)});
  QueueDialogScript(kInstallDialog, {ClickStep(871)});
  SetMessageBoxResponder([&](const MessageBoxRecord&) {
    const HWND client = InstallerClient();
    char text[200] = {};
    WinQueryWindowText(WinWindowFromID(client, kPromptId), sizeof text, text);
    prompt = text;
    // The ruler moves its band by a message of its own, which may still wait behind the
    // prompt for the diskette.
    const HWND rulerWindow = WinWindowFromID(client, kRulerId);
    PumpMessagesUntil([&] { return QueryRulerState(rulerWindow, &ruler) && ruler.bandTo >= 50; }, 5000);
    // Out from under the box, which stands over the middle of the window.
    WinSetWindowPos(WinQueryWindow(client, QW_PARENT), HWND_TOP, 620, 600, 0, 0, SWP_MOVE);
    EXPECT_TRUE(WaitForWindowDrawn(client, 5000));
    EXPECT_TRUE(CaptureWindow(client, mainWindow));
    fs::copy(disks / "DISK2", disks / "DISK1", fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    return MBID_OK;
  });
  ASSERT_EQ(RunInstallerWindows(anchor_, &run, options, config), 0);

  // The prompt line names the last file copied before the diskette ran out; the ruler
  // stands where the list's progress put it, half way, paused for the diskette.
  EXPECT_EQ(prompt, "  Copying bakepods...");
  EXPECT_TRUE(ruler.paused);
  EXPECT_EQ(ruler.bandTo, 50);
  for (const std::string& picture : {directoryPage, mainWindow}) {
    const std::optional<PictureSummary> summary = SummarizePicture(picture);
    ASSERT_TRUE(summary.has_value()) << picture;
    EXPECT_GT(summary->colors, 4) << picture;
  }
  // The page's text lines hold dark text.
  const std::optional<PictureSummary> page = SummarizePicture(directoryPage);
  EXPECT_GT(DarkPixelsInRows(directoryPage, 0, page->height), 100);
  EXPECT_TRUE(fs::exists(home_.Drive('C') / "QW" / "HTML" / "QWEB.HTM"));
}

}  // namespace
}  // namespace quince
