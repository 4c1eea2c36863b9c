// The main window's menu: enabling at menu opening and the commands.
#include <cstring>
#include <string>

#include "common/install_layout.h"
#include "common/program_start.h"
#include "dialogs/file_options_dialog.h"
#include "dialogs/help_binding.h"
#include "session/options.h"
#include "dialogs/view_dialog.h"
#include "platform/drive_path.h"
#include "platform/pm/dialogs.h"
#include "platform/pm/menus.h"
#include "platform/pm/message_queue.h"
#include "platform/pm/messages.h"
#include "platform/pm/windows.h"
#include "viewer/main_window.h"
#include "viewer/page_session.h"
#include "viewer/viewer_resources.h"

namespace quince {
namespace {

using namespace os2;

// Decides which menu items are enabled when a menu opens and carries out the chosen command. View
// commands are separated first and lead to the view dialog, which makes and shows the page itself;
// the others save, refresh, open help or post a message back to the window. What is enabled and
// what is saved or refreshed both depend on CurrentPageSession, which RunView updates after the
// dialog ends with OK.
constexpr os2::ULONG kGeneralHelpPanel = 500;

// The view type each View command asks for.
int ViewTypeOfCommand(USHORT command) {
  switch (command) {
    case kCommandDay: return kViewDay;
    case kCommandWeek: return kViewWeek;
    case kCommandMonth: return kViewMonth;
    case kCommandPeriod: return kViewPeriod;
    case kCommandTodo: return kViewTodo;
    case kCommandPhone: return kViewPhone;
    case kCommandCustom: return kViewCustom;
    // Marks a command that is no view; RunMenuCommand tests for 0 or more, so the view type
    // constants must not be negative.
    default: return -1;
  }
}

void RunView(HWND window, std::uint8_t viewType) {
  ViewRequest request;
  std::memset(static_cast<void*>(&request), 0, sizeof request);
  // Loaded between the clearing and the assignments below, so that the fields which make this a
  // plain view of the chosen type overrule whatever the options hold.
  LoadDialogOptions(&request);
  request.hasNote = 0;
  request.kind = kRequestView;
  request.hasBgColour = 0;
  request.viewType = viewType;
  // The dialog works on a local request, so Cancel leaves the current one as it was. Its page road
  // calls GenerateAndShow, which does not record the request; that is done here, or Refresh would
  // repeat the one before.
  if (RunViewDialog(window, &request, ViewerPageRoad()) == DID_OK) {
    PageSession& session = CurrentPageSession();
    session.current = request;
    session.pageExists = true;
  }
}

void Refresh() {
  const int code = ShowRequest(CurrentPageSession().current);
  if (code != 0) ReportPageFailure(code, false);
}

MRESULT ProductInformationProcedure(HWND dialog, ULONG message, MPARAM mp1, MPARAM mp2) {
  if (message == WM_COMMAND || message == WM_CLOSE) {
    // Modeless: it goes when it is answered.
    WinDestroyWindow(dialog);
    // The window is gone by now, so the message must not go on to WinDefDlgProc.
    return 0;
  }
  return WinDefDlgProc(dialog, message, mp1, mp2);
}

void OpenUsersGuide() {
  // The book is one argument even in a folder whose name has blanks.
  const std::string book = "\"" + JoinDrivePath(ProgramDataDirectory(), "QWEBMAN.INF") + "\" Overview";
  StartProgram("", "VIEW.EXE", book, os2::ExecMode::kAsynchronous, kStartDefault);
}

}  // namespace

void InitMenu(HWND menu) {
  const PageSession& session = CurrentPageSession();
  // Saving needs a page file or a recorded page, while Refresh needs pageExists, which is set
  // together with the request it would repeat.
  const bool page = !session.temporaryPage.empty() || session.pageExists;
  WinEnableMenuItem(menu, kCommandSave, page);
  WinEnableMenuItem(menu, kCommandSaveAs, page);
  WinEnableMenuItem(menu, kCommandRefresh, session.pageExists);
}

void RunMenuCommand(HWND window, USHORT command) {
  if (const int viewType = ViewTypeOfCommand(command); viewType >= 0) {
    RunView(window, static_cast<std::uint8_t>(viewType));
    return;
  }
  switch (command) {
    case kCommandSave:
      if (CurrentPageSession().current.outputPath[0] == '\0') {
        // With no output path there is no file to save to, so the command comes back as Save As,
        // which asks for a name.
        WinPostMsg(window, WM_COMMAND, MPFROMSHORT(kCommandSaveAs), MPFROM2SHORT(CMDSRC_OTHER, 0));
      } else {
        SaveCurrentPage(window);
      }
      return;
    case kCommandSaveAs:
      SaveAs(window);
      return;
    case kCommandOptions:
      RunFileOptionsDialog(window);
      return;
    case kCommandExit:
      // Takes the same way as closing the frame, so the question about an unsaved page is asked
      // here too.
      WinPostMsg(window, WM_CLOSE, 0, 0);
      return;
    case kCommandRefresh:
      Refresh();
      return;
    case kCommandGeneralHelp:
      if (HelpAvailable()) ShowHelpPanel(kGeneralHelpPanel);
      return;
    case kCommandHelpIndex:
      if (HelpAvailable()) SendHelpMessage(HM_HELP_INDEX, 0, 0);
      return;
    case kCommandUsingHelp:
      if (HelpAvailable()) HelpCommand(kUsingHelpCommand);
      return;
    case kCommandUsersGuide:
      OpenUsersGuide();
      return;
    case kCommandProductInfo:
      // Returns as soon as the dialog is made; the dialog procedure destroys it later.
      WinLoadDlg(HWND_DESKTOP, window, ProductInformationProcedure, 0, kProductInfoDialogId, nullptr);
      return;
    default:
      // F4 to F8 belong to the view dialog; here they do nothing.
      return;
  }
}

}  // namespace quince
