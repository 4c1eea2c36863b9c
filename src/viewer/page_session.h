// The page the viewer shows: the temporary page it was generated into, whether a page
// exists and whether it is still unsaved, the current request, and the road of a request
// to the screen (generate, save when saving is automatic, show) with saving on demand,
// Save As and the desktop shadow of a saved page.
#pragma once

#include <string>

#include "dialogs/view_dialog.h"
#include "pages/view_request.h"
#include "platform/pm/types.h"

namespace quince {

// Private messages of the main window that the page road posts.
inline constexpr os2::ULONG kLoadPageMessage = 4197;     // mp1: a std::string* path, owned
inline constexpr os2::ULONG kRefreshTitleMessage = 4198;

// The viewer's strings by number.
inline constexpr os2::ULONG kStringLoadError = 20000;
inline constexpr os2::ULONG kStringUnsaved = 20001;
inline constexpr os2::ULONG kStringOverwrite = 20002;
inline constexpr os2::ULONG kStringFileLoadError = 20003;
inline constexpr os2::ULONG kStringHelpTitle = 20004;
inline constexpr os2::ULONG kStringServiceError = 21000;
inline constexpr os2::ULONG kStringThreadError = 21001;
inline constexpr os2::ULONG kStringErrorTitle = 22000;
inline constexpr os2::ULONG kStringWarningTitle = 22001;

struct PageSession {
  os2::HWND mainWindow = os2::NULLHANDLE;  // hears 4197 and 4198
  os2::HWND viewer = os2::NULLHANDLE;      // its load is stopped before a page is made
  std::string temporaryPage;               // empty before the first page
  bool pageExists = false;
  bool pageUnsaved = false;
  ViewRequest current;
};

PageSession& CurrentPageSession();
void ResetPageSession();
// The temporary page as another thread may read it (the clean-up of a signal).
std::string LastTemporaryPage();

// String `id` of the program's string table.
std::string ViewerString(os2::ULONG id);

// What GenerateAndShow returns when saving was automatic and the user declined to replace
// the file of that name (besides the codes of GeneratePage and SaveShownPage).
inline constexpr int kPageSaveDeclined = -10;

// Generates the request into a new temporary page and, when saving is automatic, saves it;
// then asks the main window to show it. The page shown before stays until the new one is
// complete and saved where saving is automatic: a request that fails leaves it on the
// screen and in its file. 0, or the code of GeneratePage, of the save, or
// kPageSaveDeclined (nothing shown then).
int GenerateAndShow(const ViewRequest& request);
// GenerateAndShow, and on success the request becomes the current one and a page exists.
int ShowRequest(const ViewRequest& request);
// The road the view dialog starts on OK: GenerateAndShow, its failures reported as the view
// dialog's, and the shown page's load stopped while the dialog is open.
ViewDialogRoad ViewerPageRoad();
// Tells the user why a page could not be made, when it was not told already: the service
// did not deliver, or (in the view dialog) "Error %i running QuinceWeb.".
void ReportPageFailure(int code, bool fromViewDialog);

// Saves the temporary page as target: asks before replacing a file when the user wants
// that (No: -1, nothing changes); on success the page is saved and the title refreshed.
// 0, -1, or the platform's code (its message was shown).
int SaveShownPage(const std::string& target);
// The file dialog "QuinceWeb Lite Output File Name", then SaveShownPage and the shadow.
// 0 saved, 1 cancelled, else what SaveShownPage returned.
int SaveAs(os2::HWND owner);
// Saves under the current request's output path, and makes the shadow when the user
// wants one; without an output path it is Save As.
int SaveCurrentPage(os2::HWND owner);
// A shadow of the saved page on the desktop, one per file. The result of the creation.
unsigned long CreateDesktopShadow(const std::string& path);

}  // namespace quince
