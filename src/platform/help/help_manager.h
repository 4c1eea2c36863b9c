// The help stand-in: help instances of the platform's help manager. A help library is a
// folder of HTML panels, each named by its panel id ("500.htm"), with an index panel
// ("INDEX.htm") and panel 0 on using help. A help instance shows its panels in a help
// window with a web viewer, and tells the application window of what it cannot do by the
// help manager's notifications (HM_ERROR, HM_HELPSUBITEM_NOT_FOUND, ...). F1 in a window
// that has a help instance asks the application window for the panel of the focus window,
// since the help tables here hold no subtopics.
#pragma once

#include <string>

#include "platform/pm/types.h"

namespace os2 {

// Help manager messages: to the help instance ...
inline constexpr ULONG HM_DISMISS_WINDOW = 0x0221;
inline constexpr ULONG HM_DISPLAY_HELP = 0x0222;  // mp1 panel id, mp2 HM_RESOURCEID
inline constexpr ULONG HM_EXT_HELP = 0x0223;
inline constexpr ULONG HM_SET_ACTIVE_WINDOW = 0x0224;  // mp1 active, mp2 relative window
inline constexpr ULONG HM_SET_HELP_WINDOW_TITLE = 0x0227;
inline constexpr ULONG HM_HELP_INDEX = 0x022A;
inline constexpr ULONG HM_HELP_CONTENTS = 0x022B;
inline constexpr ULONG HM_KEYS_HELP = 0x022C;
// ... and from it, to the application window.
inline constexpr ULONG HM_ERROR = 0x022E;                  // mp1 error code
inline constexpr ULONG HM_HELPSUBITEM_NOT_FOUND = 0x022F;  // mp1 HLPM_, mp2 topic and subtopic
inline constexpr ULONG HM_QUERY_KEYS_HELP = 0x0230;        // answer: the keys panel
inline constexpr ULONG HM_EXT_HELP_UNDEFINED = 0x0232;
inline constexpr ULONG HM_INFORM = 0x0234;

inline constexpr ULONG HM_RESOURCEID = 0;
inline constexpr LONG HLPM_WINDOW = -1;
inline constexpr LONG HLPM_FRAME = -2;
inline constexpr LONG HLPM_MENU = -3;

// Help manager errors.
inline constexpr ULONG HMERR_HELP_INSTANCE_UNDEFINE = 0x100A;
inline constexpr ULONG HMERR_HELPITEM_NOT_FOUND = 4107;
inline constexpr ULONG HMERR_HELPSUBITEM_NOT_FOUND = 4109;
inline constexpr ULONG HMERR_OPEN_LIB_FILE = 0x2001;
inline constexpr ULONG HMERR_RES_NOT_FOUND = 0x2002;

inline constexpr ULONG CMIC_HIDE_PANEL_ID = 0;

struct HELPSUBTABLE;

struct HELPTABLE {
  USHORT idAppWindow = 0;
  const HELPSUBTABLE* phstHelpSubTable = nullptr;
  USHORT idExtPanel = 0;
};

struct HELPINIT {
  ULONG cb = 44;
  ULONG ulReturnCode = 0;
  const char* pszTutorialName = nullptr;
  const HELPTABLE* phtHelpTable = nullptr;
  HMODULE hmodHelpTableModule = 0;
  HMODULE hmodAccelActionBarModule = 0;
  ULONG idAccelTable = 0;
  ULONG idActionBar = 0;
  const char* pszHelpWindowTitle = nullptr;
  ULONG fShowPanelId = CMIC_HIDE_PANEL_ID;
  const char* pszHelpLibraryName = nullptr;  // an OS/2 path of the library folder
};

// A help instance, or null with init->ulReturnCode set (HMERR_OPEN_LIB_FILE when the
// library is missing).
HWND WinCreateHelpInstance(HAB anchor, HELPINIT* init);
bool WinDestroyHelpInstance(HWND helpInstance);
// Binds the instance to a window: F1 there, and in the windows it owns, asks for help.
// A null instance removes the binding.
bool WinAssociateHelpInstance(HWND helpInstance, HWND window);
HWND WinQueryHelpInstance(HWND window);

}  // namespace os2

namespace quince {

// The help window of an instance (null before it showed a panel) and the panel shown.
os2::HWND HelpWindowOf(os2::HWND helpInstance);
os2::ULONG HelpPanelShown(os2::HWND helpInstance);
// Shows the panel of a named topic ("Overview" is the file "Overview.htm" of the library),
// as the book reader opens a book at a topic. False when there is no such topic.
bool ShowHelpTopic(os2::HWND helpInstance, const std::string& topic);

}  // namespace quince
