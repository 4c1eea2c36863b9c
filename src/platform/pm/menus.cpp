// Menus, accelerator tables and keys: the items of a menu window, the tables that turn
// keys into commands, and what a key pressed in a window does (an accelerator of its
// frame or dialog, F1 for help, else WM_CHAR to the focus window).
//
// Sections: menu items; accelerator tables; keys; menu actions.
#include <cctype>

#include "platform/pm/menus.h"
#include "platform/pm/pm_internal.h"

namespace quince::pm {

namespace {

// Called with the window, its id and whether a key asked for help: TranslateKey passes true,
// AskHelpHook false.
std::function<bool(os2::HWND, os2::USHORT, bool)>& HelpHook() {
  static std::function<bool(os2::HWND, os2::USHORT, bool)> hook;
  return hook;
}

// Gives null for a window of another kind as well as for a handle that is not found, so callers
// need a single test.
Window* MenuWindow(os2::HWND handle) {
  Window* window = Find(handle);
  return window != nullptr && window->kind == WindowKind::kMenu ? window : nullptr;
}

// Ctrl and Alt must agree exactly with the table. Shift must agree exactly for a virtual key, so
// an F3 entry without AF_SHIFT ignores Shift+F3. An entry for Ctrl and the character s takes both
// Ctrl+S and Ctrl+Shift+S, but not Ctrl+Alt+S.
bool Matches(const os2::ACCEL& accel, os2::USHORT flags, os2::USHORT key) {
  const bool control = (flags & os2::KC_CTRL) != 0;
  const bool alt = (flags & os2::KC_ALT) != 0;
  const bool shift = (flags & os2::KC_SHIFT) != 0;
  if (control != ((accel.fs & os2::AF_CONTROL) != 0)) return false;
  if (alt != ((accel.fs & os2::AF_ALT) != 0)) return false;
  if ((accel.fs & os2::AF_VIRTUALKEY) != 0) {
    return (flags & os2::KC_VIRTUALKEY) != 0 && key == accel.key &&
           shift == ((accel.fs & os2::AF_SHIFT) != 0);
  }
  if ((flags & os2::KC_CHAR) == 0) return false;
  // A character is the same key in either case; Shift counts only where the table asks.
  if ((accel.fs & os2::AF_SHIFT) != 0 && !shift) return false;
  // Only codes below 0x80 are compared, which keeps toupper within ASCII.
  return key < 0x80 && accel.key < 0x80 &&
         std::toupper(static_cast<unsigned char>(key)) == std::toupper(static_cast<unsigned char>(accel.key));
}

// The first matching entry wins, so the order of the table matters. A handle without a table
// matches nothing.
const os2::ACCEL* FindAccelerator(os2::HACCEL table, os2::USHORT flags, os2::USHORT key) {
  PmState& state = State();
  std::lock_guard guard(state.lock);
  auto found = state.accelTables.find(table);
  if (found == state.accelTables.end()) return nullptr;
  for (const os2::ACCEL& accel : found->second.keys) {
    if (Matches(accel, flags, key)) return &accel;
  }
  return nullptr;
}

}  // namespace

// ---- Menu items ----------------------------------------------------------------------

MenuItem* FindMenuItem(std::vector<MenuItem>& items, os2::USHORT id) {
  for (MenuItem& item : items) {
    // An item is tested before the items inside it, and the search goes depth first, so the first
    // of two equal ids is found. Separators are passed over whatever id they carry.
    if (item.id == id && (item.style & os2::MIS_SEPARATOR) == 0) return &item;
    if (MenuItem* inner = FindMenuItem(item.items, id)) return inner;
  }
  return nullptr;
}

// Looks only inside the bar's items, so the id of a bar item itself is not found here.
MenuItem* BarItemHolding(Window& menu, os2::USHORT id) {
  for (MenuItem& bar : menu.menuItems) {
    if (FindMenuItem(bar.items, id) != nullptr) return &bar;
  }
  return nullptr;
}

// ---- Keys ----------------------------------------------------------------------------

// The accelerators of the frame or dialog around `target`, and F1. True when the key
// was used.
bool TranslateKey(Window* target, os2::USHORT flags, os2::USHORT key) {
  Window* top = TopLevelOf(target);
  // Key releases are never accelerators. UserKey still passes them on as WM_CHAR.
  if (top == nullptr || (flags & os2::KC_KEYUP) != 0) return false;
  // The handle outlives the record: messages sent and hooks called below run program code that may
  // destroy the window, so it is looked up again afterwards.
  const os2::HWND topHandle = top->handle;
  if (const os2::ACCEL* accel = FindAccelerator(top->accelTable, flags, key)) {
    const os2::USHORT command = accel->cmd;
    // A help accelerator posts WM_HELP instead of WM_COMMAND, and does so without looking at the
    // menu.
    if ((accel->fs & os2::AF_HELP) != 0) {
      Post(*top, os2::WM_HELP, os2::MPFROMSHORT(command),
           os2::MPFROM2SHORT(os2::CMDSRC_ACCELERATOR, 0));
      return true;
    }
    if (Window* menu = MenuWindow(top->menu)) {
      if (MenuItem* bar = BarItemHolding(*menu, command)) {
        const os2::USHORT barId = bar->id;
        // The program gets WM_INITMENU as if the user had opened the menu, so it can enable or
        // disable the items before the command is judged.
        UserMenuOpening(*top, barId);
        // The handler may have destroyed the frame or changed its menu, so frame, menu and item
        // are all found anew.
        Window* menuAgain = MenuWindow(Find(topHandle) != nullptr ? Find(topHandle)->menu : 0);
        MenuItem* item = menuAgain != nullptr ? FindMenuItem(menuAgain->menuItems, command) : nullptr;
        // The key counts as used although no command is posted. Otherwise it would reach the focus
        // window as a character.
        if (item != nullptr && (item->attributes & os2::MIA_DISABLED) != 0) return true;
      }
    }
    if (Window* again = Find(topHandle)) {
      Post(*again, os2::WM_COMMAND, os2::MPFROMSHORT(command),
           os2::MPFROM2SHORT(os2::CMDSRC_ACCELERATOR, 0));
    }
    return true;
  }
  // Only F1 without modifiers asks for help, and only after the accelerator table, so a table
  // entry for F1 takes precedence.
  if ((flags & os2::KC_VIRTUALKEY) != 0 && key == os2::VK_F1 &&
      (flags & (os2::KC_CTRL | os2::KC_ALT | os2::KC_SHIFT)) == 0) {
    Window* focusWindow = Find(State().focus);
    // When the focus is in another top level or nowhere, help is asked for the top level itself.
    if (focusWindow == nullptr || TopLevelOf(focusWindow) != top) focusWindow = top;
    const os2::HWND focus = focusWindow->handle;
    const os2::USHORT id = focusWindow->id;
    // A hook that returns true has dealt with the request, and WM_HELP is not posted.
    if (HelpHook() && HelpHook()(focus, id, true)) return true;
    top = Find(topHandle);
    if (top == nullptr) return true;
    Post(*top, os2::WM_HELP, os2::MPFROMSHORT(id), os2::MPFROM2SHORT(os2::CMDSRC_ACCELERATOR, 0));
    return true;
  }
  return false;
}

// Accelerators and F1 come first, and only a key they leave goes to the focus window. The result
// tells whether anything used the key.
bool UserKey(Window* target, os2::USHORT flags, os2::USHORT key) {
  if (target == nullptr) return false;
  const os2::HWND targetHandle = target->handle;
  if (TranslateKey(target, flags, key)) return true;
  Window* again = Find(targetHandle);
  if (again == nullptr) return false;
  Window* top = TopLevelOf(again);
  Window* focus = Find(State().focus);
  if (focus == nullptr || TopLevelOf(focus) != top) {
    // Without a focus window inside this top level, the key goes to the client if there is one,
    // else to the top level.
    focus = top->client != os2::NULLHANDLE && Find(top->client) != nullptr ? Find(top->client) : top;
  }
  const bool virtualKey = (flags & os2::KC_VIRTUALKEY) != 0;
  // A virtual key travels in the high half and a character in the low half, with the other half
  // zero: the character A (0x41) gives 0x00000041.
  const os2::MPARAM mp2 = virtualKey ? os2::MPFROM2SHORT(0, key) : os2::MPFROM2SHORT(key, 0);
  return Send(*focus, os2::WM_CHAR, os2::MPFROM2SHORT(flags, 1), mp2) != 0;
}

// ---- Menu actions --------------------------------------------------------------------

void UserMenuOpening(Window& frame, os2::USHORT submenuId) {
  // Sent rather than posted, because TranslateKey reads the items' state as soon as this returns.
  Send(frame, os2::WM_INITMENU, os2::MPFROMSHORT(submenuId), os2::MPFROMHWND(frame.menu));
}

// Refuses an unknown or disabled item and one that opens a submenu. It judges the item as it
// stands, without sending WM_INITMENU first.
bool UserMenuCommand(Window& frame, os2::USHORT id) {
  Window* menu = MenuWindow(frame.menu);
  if (menu == nullptr) return false;
  MenuItem* item = FindMenuItem(menu->menuItems, id);
  if (item == nullptr || (item->attributes & os2::MIA_DISABLED) != 0 ||
      (item->style & os2::MIS_SUBMENU) != 0) {
    return false;
  }
  return Post(frame, os2::WM_COMMAND, os2::MPFROMSHORT(id), os2::MPFROM2SHORT(os2::CMDSRC_MENU, 0));
}

}  // namespace quince::pm

namespace quince {

void SetHelpRequestHook(std::function<bool(os2::HWND window, os2::USHORT id, bool fromKey)> hook) {
  pm::HelpHook() = std::move(hook);
}

namespace pm {

bool AskHelpHook(os2::HWND window, os2::USHORT id) { return HelpHook() && HelpHook()(window, id, false); }

}  // namespace pm

}  // namespace quince

namespace os2 {

using namespace quince::pm;

// ---- Accelerator tables --------------------------------------------------------------

HACCEL WinLoadAccelTable(HAB /*anchor*/, HMODULE module, ULONG id) {
  const AccelTableTemplate* table = quince::FindAccelResource(module, id);
  if (table == nullptr) return 0;
  PmState& state = State();
  std::lock_guard guard(state.lock);
  const HACCEL handle = state.nextAccel++;
  // The template is copied under a new handle, so loading the same resource twice gives two tables
  // that are destroyed separately.
  state.accelTables[handle] = *table;
  return handle;
}

// The table handle is not checked here. One that names no table simply matches no key in
// FindAccelerator.
bool WinSetAccelTable(HAB /*anchor*/, HACCEL table, HWND window) {
  Window* record = Find(window);
  if (record == nullptr) return false;
  record->accelTable = table;
  return true;
}

HACCEL WinQueryAccelTable(HAB /*anchor*/, HWND window) {
  Window* record = Find(window);
  return record != nullptr ? record->accelTable : 0;
}

// Windows that still hold the handle keep it, and their keys then find no accelerator.
bool WinDestroyAccelTable(HACCEL table) {
  PmState& state = State();
  std::lock_guard guard(state.lock);
  return state.accelTables.erase(table) > 0;
}

// ---- Menu items ----------------------------------------------------------------------

namespace {

// The record is changed before the backend is told, so the backend sees the item's new state.
// False means there is no such menu or item, and nothing was changed.
bool ChangeItem(HWND menu, USHORT id, const std::function<void(MenuItem&)>& change) {
  Window* window = MenuWindow(menu);
  if (window == nullptr) return false;
  MenuItem* item = FindMenuItem(window->menuItems, id);
  if (item == nullptr) return false;
  change(*item);
  Ops().menuItemChanged(*window, *item);
  return true;
}

const MenuItem* QueryItem(HWND menu, USHORT id) {
  Window* window = MenuWindow(menu);
  return window != nullptr ? FindMenuItem(window->menuItems, id) : nullptr;
}

}  // namespace

bool WinEnableMenuItem(HWND menu, USHORT id, bool enable) {
  return ChangeItem(menu, id, [enable](MenuItem& item) {
    if (enable) {
      item.attributes &= ~MIA_DISABLED;
    } else {
      item.attributes |= MIA_DISABLED;
    }
  });
}

// False also when the item doesn't exist; WinIsMenuItemValid tells the two cases apart.
bool WinIsMenuItemEnabled(HWND menu, USHORT id) {
  const MenuItem* item = QueryItem(menu, id);
  return item != nullptr && (item->attributes & MIA_DISABLED) == 0;
}

bool WinCheckMenuItem(HWND menu, USHORT id, bool check) {
  return ChangeItem(menu, id, [check](MenuItem& item) {
    if (check) {
      item.attributes |= MIA_CHECKED;
    } else {
      item.attributes &= ~MIA_CHECKED;
    }
  });
}

bool WinIsMenuItemChecked(HWND menu, USHORT id) {
  const MenuItem* item = QueryItem(menu, id);
  return item != nullptr && (item->attributes & MIA_CHECKED) != 0;
}

bool WinSetMenuItemText(HWND menu, USHORT id, const char* text) {
  // A null text becomes an empty label, since a string can't be assigned from a null pointer.
  return ChangeItem(menu, id, [text](MenuItem& item) { item.text = text != nullptr ? text : ""; });
}

// A separator's id is not valid, because FindMenuItem passes separators over.
bool WinIsMenuItemValid(HWND menu, USHORT id) { return QueryItem(menu, id) != nullptr; }

}  // namespace os2
