// Menus, accelerator tables and the help key. A frame's menu bar is a window (id FID_MENU)
// holding the items of its template; when a pull-down opens, or an accelerator names one
// of its items, the client first gets WM_INITMENU so that it can enable and check the
// items for the moment. An accelerator of a disabled item does nothing.
#pragma once

#include <functional>

#include "platform/pm/types.h"

namespace os2 {

HACCEL WinLoadAccelTable(HAB anchor, HMODULE module, ULONG id);
// Binds the table to a frame or dialog window (the keys pressed in it); a null table
// removes the binding.
bool WinSetAccelTable(HAB anchor, HACCEL table, HWND window);
HACCEL WinQueryAccelTable(HAB anchor, HWND window);
bool WinDestroyAccelTable(HACCEL table);

// Items of a menu window, found in the menu bar and in every pull-down.
bool WinEnableMenuItem(HWND menu, USHORT id, bool enable);
bool WinIsMenuItemEnabled(HWND menu, USHORT id);
bool WinCheckMenuItem(HWND menu, USHORT id, bool check);
bool WinIsMenuItemChecked(HWND menu, USHORT id);
bool WinSetMenuItemText(HWND menu, USHORT id, const char* text);
bool WinIsMenuItemValid(HWND menu, USHORT id);

}  // namespace os2

namespace quince {

// The help stand-in's hold on help requests: called with the focus window and its id when
// F1 is pressed (fromKey), and with a window and the id of WM_HELP when that message
// reaches the default window procedure. True when it took the request; then no WM_HELP
// is posted (F1) or passed to the owner (WM_HELP).
void SetHelpRequestHook(std::function<bool(os2::HWND window, os2::USHORT id, bool fromKey)> hook);

}  // namespace quince
