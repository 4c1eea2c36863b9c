// The viewer session of the tests.
#include "viewer/viewer_session.h"

#include <unistd.h>

#include <cstdlib>

#include "dialogs/drop_handler.h"
#include "dialogs/help_binding.h"
#include "dialogs/view_dialog.h"
#include "session/options.h"
#include "pages/dispatcher.h"
#include "platform/path_resolve.h"
#include "platform/pm/dialog_script.h"
#include "platform/pm/drive.h"
#include "platform/pm/message_queue.h"
#include "platform/pm/messages.h"
#include "platform/pm/pm_state.h"
#include "platform/pm/windows.h"
#include "platform/webview/webview_probe.h"
#include "service/connection.h"
#include "viewer/command_line.h"
#include "viewer/main_window.h"
#include "viewer/page_session.h"
#include "viewer/viewer_startup.h"

namespace quince::testing {

// Builds the world from the outside in: environment first, then the home with its folder and start
// page, then the notes. The service is not started here; a test that needs it calls StartService.
void ViewerSession::SetUp() {
  if (Headless()) {
    headless_ = std::make_unique<ScopedEnv>("QUINCE_HEADLESS", "1");
  } else {
    // A fatal failure leaves SetUp at once and the test body is skipped, but TearDown still runs,
    // with world_ and service_ null.
    if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr)
      GTEST_FAIL() << "the GTK tests need a display; scripts/test runs them under Xvfb";
    headless_ = std::make_unique<ScopedEnv>("QUINCE_HEADLESS", std::nullopt);
    // The last argument 0 keeps a value the caller has already set.
    setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", 0);
  }
  desktop_ = std::make_unique<ScopedEnv>("QUINCE_DESKTOP", desktopDir_.path().string());
  world_ = std::make_unique<ServiceWorld>();
  folder_ = world_->Home().Drive('C') / "QUINCE";
  std::filesystem::create_directories(folder_ / "HTML");
  // The start page lies in the HTML folder, as an installation carries it.
  WriteFileBytes(folder_ / "HTML" / "QWEB.HTM",
                 "<HTML><HEAD><TITLE>QuinceWeb</TITLE></HEAD><BODY>Start</BODY></HTML>\n");
  ASSERT_EQ(chdir(folder_.c_str()), 0);
  // The first element spells out its type so that the braced list can be deduced; the other two
  // follow it.
  for (const std::vector<std::string>& note :
       {std::vector<std::string>{"add", "appointment", "--start", "2026-12-21 10:00", "--end",
                                 "2026-12-21 11:00", "--what", "Dentist"},
        {"add", "meeting", "--start", "2026-12-03 09:00", "--end", "2026-12-03 10:00", "--what",
         "Budget review"},
        {"add", "todo", "--what", "Send the report", "--status", "open"}}) {
    ASSERT_EQ(world_->Kexnote(note).status, 0);
  }
}

void ViewerSession::StartService() {
  service_ = std::make_unique<ServiceProcess>(world_->ServiceArgs());
  ASSERT_TRUE(service_->Ready());
}

// The viewer runs in this process, so its global state would reach the next test unless reset. It
// is finished before that state goes, the connection is dropped before the service ends, and the
// service ends before the world it runs on.
void ViewerSession::TearDown() {
  if (started_ && !finished_) FinishViewer();
  ResetPm();
  ResetViewerStartup();
  ResetViewDialog();
  ResetPageSession();
  ResetMainWindow();
  ResetDispatcher();
  ResetDropHandlers();
  ResetHelp();
  ResetUserOptions();
  ResetServiceConnection();
  service_.reset();
  world_.reset();
}

// The done flag means there is nothing to run: started_ stays false and TearDown then does not
// finish the viewer.
bool ViewerSession::StartViewer(const std::vector<std::string>& args) {
  std::vector<const char*> argv{"qweb"};
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  const ViewerCommandLine line = ParseViewerCommandLine(static_cast<int>(argv.size()), argv.data());
  bool done = false;
  // Qualified, because the plain name would find this member function instead.
  quince::StartViewer(line, &done);
  if (done) return false;
  started_ = true;
  // Also stops when the viewer closes itself during startup, which gives false without waiting out
  // the time limit.
  return WaitFor([] {
    return CurrentPageSession().viewer != os2::NULLHANDLE || CurrentMainWindow().closeAccepted;
  }) && !CurrentMainWindow().closeAccepted;
}

void ViewerSession::FinishViewer() {
  // Set so that TearDown does not finish the viewer a second time.
  finished_ = true;
  quince::FinishViewer();
}

bool ViewerSession::WaitFor(const std::function<bool()>& done) { return PumpMessagesUntil(done, 20000); }

bool ViewerSession::ChooseAndWaitForPage(os2::USHORT command) {
  // Counted before the command, so a page loaded while the menu item is still being handled is not
  // missed: from 1, the wait ends at 2.
  const std::size_t before = LoadCount();
  if (!SelectMenuItem(Frame(), command)) return false;
  return WaitFor([&] { return LoadCount() > before; });
}

bool ViewerSession::ViewThroughDialog(os2::USHORT command, std::vector<DialogStep> steps) {
  steps.push_back(ClickStep(os2::DID_OK));
  // Queued before the command, since the script has to be there when the dialog opens.
  QueueDialogScript(1100, std::move(steps));
  return ChooseAndWaitForPage(command);
}

os2::HWND ViewerSession::Frame() const { return CurrentMainWindow().frame; }
os2::HWND ViewerSession::Client() const { return CurrentMainWindow().client; }
os2::HWND ViewerSession::Viewer() const { return CurrentPageSession().viewer; }

std::size_t ViewerSession::LoadCount() const {
  // Zero while there is no viewer, so the count can be taken at any time.
  return Viewer() == os2::NULLHANDLE ? 0 : ViewerLoads(Viewer()).size();
}

std::string ViewerSession::FrameTitle() const {
  // Zeroed, so a query that writes nothing gives an empty title; longer titles are cut to the
  // buffer.
  char text[512] = {};
  os2::WinQueryWindowText(Frame(), sizeof text, text);
  return text;
}

std::filesystem::path ViewerSession::Host(const std::string& os2Path) {
  std::filesystem::path host;
  ResolvePath(os2Path, &host);
  return host;
}

}  // namespace quince::testing
