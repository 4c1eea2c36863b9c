// The main window of the viewer: a frame "QWEBMainWindow" with the menu, whose client is
// filled by the web viewer. It connects to the service in two stages after it is made,
// loads pages into the viewer, keeps the frame title, takes dropped or named notes,
// times and pods, and asks about an unsaved page when it is closed.
#pragma once

#include <string>

#include "platform/pm/types.h"
#include "timetext/time_value.h"

namespace quince {

inline constexpr char kMainWindowClass[] = "QWEBMainWindow";
inline constexpr os2::ULONG kMainResources = 1;
inline constexpr os2::USHORT kViewerWindowId = 456;

// Private messages of the main window (4197 and 4198: page_session.h; 4246 and 4247:
// drop_handler.h).
inline constexpr os2::ULONG kSecondStageMessage = 4196;
inline constexpr os2::ULONG kFirstStageMessage = 4199;
inline constexpr os2::ULONG kBackgroundColourMessage = 4248;

// The keys-help panel.
inline constexpr os2::ULONG kKeysHelpPanel = 795;

struct MainWindowState {
  os2::HAB anchor = os2::NULLHANDLE;
  os2::HWND frame = os2::NULLHANDLE;
  os2::HWND client = os2::NULLHANDLE;
  bool keepScratch = false;
  std::string noteFile;
  TimeValue noteTime = 0;
  bool connected = false;
  bool closeAccepted = false;  // the close went on: the message loop ends
};

MainWindowState& CurrentMainWindow();
void ResetMainWindow();

os2::MRESULT MainWindowProcedure(os2::HWND window, os2::ULONG message, os2::MPARAM mp1,
                                 os2::MPARAM mp2);

// Loads a page file into the viewer; a file that is missing or unreadable is reported.
void LoadPage(const std::string& path);

// The start page QWEB.HTM shown when the viewer starts with nothing else to show. It
// links to the pages saved beside it, so it is looked for where they are saved (the HTML
// folder of the options), then in the HTML folder beside the program (an installation's),
// then in the current directory; the first that exists, else the HTML folder's (whose load
// error then names it).
inline constexpr char kStartPage[] = "QWEB.HTM";
std::string StartPagePath();

// The menu's part of the main window (menu_commands.cpp).
void InitMenu(os2::HWND menu);
void RunMenuCommand(os2::HWND window, os2::USHORT command);

// Notes, pods and times dropped on the page or named on the command line
// (dropped_requests.cpp).
void TakeDroppedFile(const char* path);
void TakeDroppedTime(TimeValue time);

}  // namespace quince
