// The road of a request to the screen, and saving what is shown.
//
// Divisions: state and strings; generate and show; saving; the desktop shadow.
#include "viewer/page_session.h"

#include <cstdio>
#include <memory>

#include "common/directory_ops.h"
#include "common/log_file.h"
#include "session/options.h"
#include "pages/dispatcher.h"
#include "platform/critical_section.h"
#include "platform/desktop_object.h"
#include "platform/file_ops.h"
#include "platform/path_resolve.h"
#include "platform/pm/message_box.h"
#include "platform/pm/message_queue.h"
#include "platform/pm/messages.h"
#include "platform/pm/resources.h"
#include "platform/webview/webview.h"
#include "service/connection.h"
#include "service/context_fetch.h"
#include "session/output_files.h"

namespace quince {
namespace {

PageSession g_session;
// A copy of the temporary page's name for the clean-up of a signal, which runs on a
// thread of its own.
char g_lastPage[kRequestPathSize] = {};

constexpr std::size_t kMessageSize = 360;

void PostPath(os2::ULONG message, const std::string& path) {
  // The main window takes the string and frees it.
  auto* owned = new std::string(path);
  if (!os2::WinPostMsg(g_session.mainWindow, message, os2::MPFROMP(owned), 0)) delete owned;
}

void ShowBox(const std::string& text, const std::string& title, os2::ULONG style) {
  os2::WinMessageBox(os2::HWND_DESKTOP, g_session.mainWindow, text.c_str(), title.c_str(), 0,
                     style | os2::MB_MOVEABLE);
}

void DeleteTemporaryPage(const std::string& path) {
  if (!path.empty()) os2::DosDelete(path);
}

// A service that has gone (stopped, killed, started again by someone) is reached again, and
// started when nobody did, as at start-up; the new one's context is fetched, since it may
// be another's. Whether it was reached anew.
bool ReachServiceAgain() {
  bool reconnected = false;
  if (ReconnectService(&reconnected) != 0 || !reconnected) return false;
  FetchContext();
  return true;
}

}  // namespace

// ---- State and strings --------------------------------------------------------------------

PageSession& CurrentPageSession() { return g_session; }

void ResetPageSession() {
  g_session = PageSession{};
  CritSecLock inside;
  g_lastPage[0] = '\0';
}

std::string LastTemporaryPage() {
  CritSecLock inside;
  return g_lastPage;
}

std::string ViewerString(os2::ULONG id) {
  char text[kMessageSize] = {};
  os2::WinLoadString(0, 0, id, static_cast<os2::LONG>(sizeof text), text);
  return text;
}

// ---- Generate and show ----------------------------------------------------------------------

int GenerateAndShow(const ViewRequest& request) {
  if (request.kind == kRequestNone) return kPageEmptyRequest;
  if (g_session.viewer != os2::NULLHANDLE && os2::WXViewIsLoading(g_session.viewer) != 0)
    os2::WXViewStopLoad(g_session.viewer);
  // A name of its own for every page; the page on the screen keeps its file until the new
  // one is complete, so that a failure leaves it to be looked at and saved.
  const std::string page = ReserveTemporaryPage();
  ReachServiceAgain();
  int code = GeneratePage(page, request);
  // The service went while it was asked: once more, from the one reached again.
  if (code == kPageNoDelivery && ReachServiceAgain()) code = GeneratePage(page, request);
  if (code != 0) {
    os2::DosDelete(page);
    return code;
  }
  const std::string previous = g_session.temporaryPage;
  g_session.temporaryPage = page;
  const UserOptions& options = CurrentUserOptions();
  if (options.autoSave) {
    if (const int saved = SaveShownPage(request.outputPath); saved != 0) {
      // Not saved, so not shown: the page on the screen keeps its file and its request.
      g_session.temporaryPage = previous;
      if (page != previous) os2::DosDelete(page);
      return saved == -1 ? kPageSaveDeclined : saved;
    }
  }
  if (page != previous) DeleteTemporaryPage(previous);
  {
    CritSecLock inside;
    SetFieldText(g_lastPage, page);
  }
  if (options.autoSave) {
    PostPath(kLoadPageMessage, request.outputPath);
    if (options.desktopShadow) CreateDesktopShadow(request.outputPath);
  } else {
    g_session.pageUnsaved = true;
    PostPath(kLoadPageMessage, page);
  }
  return 0;
}

int ShowRequest(const ViewRequest& request) {
  // The request may be the current one itself (a refresh).
  const ViewRequest copy = request;
  const int code = GenerateAndShow(copy);
  if (code != 0) return code;
  g_session.pageExists = true;
  g_session.current = copy;
  return 0;
}

void ReportPageFailure(int code, bool fromViewDialog) {
  if (code == kPageNoDelivery) {
    ShowBox(ViewerString(kStringServiceError), ViewerString(kStringErrorTitle),
            os2::MB_OK | os2::MB_ERROR);
    return;
  }
  // An open or copy failure was shown by the page road, and a declined overwrite was the
  // user's own answer; a request of no kind shows nothing outside the view dialog.
  if (!fromViewDialog || code > 0 || code == kPageSaveDeclined) return;
  char text[64];
  std::snprintf(text, sizeof text, "Error %i running QuinceWeb.", code);
  ShowBox(text, "QuinceWeb Error", os2::MB_OK | os2::MB_ERROR);
}

// ---- Saving ------------------------------------------------------------------------------------

int SaveShownPage(const std::string& target) {
  if (g_session.temporaryPage.empty()) return -1;
  if (CurrentUserOptions().promptOverwrite && FileExists(target.c_str())) {
    std::string text = HostPathText(target) + " " + ViewerString(kStringOverwrite);
    if (text.size() > kMessageSize - 1) text.resize(kMessageSize - 1);
    const os2::ULONG answer =
        os2::WinMessageBox(os2::HWND_DESKTOP, g_session.mainWindow, text.c_str(),
                           ViewerString(kStringWarningTitle).c_str(), 0,
                           os2::MB_YESNO | os2::MB_QUERY | os2::MB_MOVEABLE);
    if (answer != os2::MBID_YES) return -1;
  }
  const int code = SavePage(g_session.temporaryPage, target);
  if (code != 0) return code;
  g_session.pageUnsaved = false;
  os2::WinPostMsg(g_session.mainWindow, kRefreshTitleMessage, 0, 0);
  return 0;
}

int SaveAs(os2::HWND owner) {
  os2::FILEDLG dialog;
  dialog.fl = os2::FDS_SAVEAS_DIALOG | os2::FDS_HELPBUTTON | os2::FDS_ENABLEFILELB |
              os2::FDS_CENTER;
  dialog.pszTitle = "QuinceWeb Lite Output File Name";
  SetFieldText(dialog.szFullFile, g_session.current.outputPath);
  if (os2::WinFileDlg(os2::HWND_DESKTOP, owner, &dialog) == os2::NULLHANDLE ||
      dialog.lReturn != os2::DID_OK)
    return 1;
  SetFieldText(g_session.current.outputPath, dialog.szFullFile);
  const int code = SaveShownPage(g_session.current.outputPath);
  if (code == 0 && CurrentUserOptions().desktopShadow)
    CreateDesktopShadow(g_session.current.outputPath);
  return code;
}

int SaveCurrentPage(os2::HWND owner) {
  if (g_session.current.outputPath[0] == '\0') return SaveAs(owner);
  const int code = SaveShownPage(g_session.current.outputPath);
  if (code == 0 && CurrentUserOptions().desktopShadow)
    CreateDesktopShadow(g_session.current.outputPath);
  return code;
}

// ---- The desktop shadow -------------------------------------------------------------------

unsigned long CreateDesktopShadow(const std::string& path) {
  std::string setup = "SHADOWID=" + path + ";OBJECTID=<" + path + ">";
  if (setup.size() > 2047) setup.resize(2047);
  // The object id is the saved file's path: saving it again replaces its shadow.
  const os2::HOBJECT object = os2::WinCreateObject("WPShadow", "Shadow", setup.c_str(),
                                                   "<WP_DESKTOP>", os2::CO_REPLACEIFEXISTS);
  LogLineUnsigned(setup.c_str(), static_cast<std::uint32_t>(object));
  return object;
}

ViewDialogRoad ViewerPageRoad() {
  ViewDialogRoad road;
  road.generateAndShow = GenerateAndShow;
  road.reportFailure = [](int code) { ReportPageFailure(code, true); };
  road.stopLoading = [] {
    const os2::HWND viewer = CurrentPageSession().viewer;
    if (viewer != os2::NULLHANDLE && os2::WXViewIsLoading(viewer) != 0) os2::WXViewStopLoad(viewer);
  };
  return road;
}

}  // namespace quince
