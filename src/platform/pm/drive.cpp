// What a user does, done by a program (tests, dialog scripts): keys, menus, clicks,
// typing, focus and closing, each through the backend's test driver so that on the GTK
// desktop the real widgets act; and the answers and records of message boxes, file
// dialogs and sounds.
#include "platform/pm/drive.h"

#include "platform/pm/test_driver.h"

namespace quince {

using pm::Find;
using pm::FindChild;
using pm::Driver;
using pm::Window;

// A handle that Find does not know makes the key vanish without a sign, since there is no result
// to check.
void PressKey(os2::HWND window, os2::USHORT flags, os2::USHORT key) {
  if (Window* target = Find(window)) pm::UserKey(target, flags, key);
}

std::vector<MenuItemState> OpenMenu(os2::HWND frame, os2::USHORT submenuId) {
  std::vector<MenuItemState> states;
  Window* window = Find(frame);
  if (window == nullptr) return states;
  Driver().openMenu(*window, submenuId);
  // Opening the pull-down sends WM_INITMENU, and the program's answer may destroy the frame, so
  // the earlier pointer is dropped and the handle is looked up anew.
  window = Find(frame);
  Window* menu = window != nullptr ? Find(window->menu) : nullptr;
  if (menu == nullptr) return states;
  pm::MenuItem* bar = pm::FindMenuItem(menu->menuItems, submenuId);
  if (bar == nullptr) {
    for (pm::MenuItem& item : menu->menuItems) {
      if (item.id == submenuId) bar = &item;
    }
  }
  // An empty list therefore stands for an unknown frame, a frame without a menu and an unknown id
  // alike, as well as for a pull-down with no items.
  if (bar == nullptr) return states;
  for (const pm::MenuItem& item : bar->items) {
    MenuItemState state;
    state.id = item.id;
    state.text = item.text;
    state.separator = (item.style & os2::MIS_SEPARATOR) != 0;
    // Disabled is the bit that is set, so an item without attributes counts as enabled.
    state.enabled = (item.attributes & os2::MIA_DISABLED) == 0;
    state.checked = (item.attributes & os2::MIA_CHECKED) != 0;
    states.push_back(std::move(state));
  }
  return states;
}

bool SelectMenuItem(os2::HWND frame, os2::USHORT id) {
  Window* window = Find(frame);
  Window* menu = window != nullptr ? Find(window->menu) : nullptr;
  if (menu == nullptr) return false;
  // The caller names the item alone; the pull-down to open is found from it, and its id is needed
  // before anything is shown.
  pm::MenuItem* bar = pm::BarItemHolding(*menu, id);
  if (bar == nullptr) return false;
  Driver().openMenu(*window, bar->id);
  window = Find(frame);
  menu = window != nullptr ? Find(window->menu) : nullptr;
  pm::MenuItem* item = menu != nullptr ? pm::FindMenuItem(menu->menuItems, id) : nullptr;
  // The attribute is read after the opening because programs enable and disable their items in
  // answer to WM_INITMENU; read earlier, it could be out of date.
  if (item == nullptr || (item->attributes & os2::MIA_DISABLED) != 0) return false;
  Driver().chooseMenuItem(*window, id);
  return true;
}

bool ClickControl(os2::HWND parent, os2::USHORT id) {
  Window* window = Find(parent);
  Window* control = window != nullptr ? FindChild(*window, id) : nullptr;
  // The control's own style decides; a disabled parent is not looked at here.
  if (control == nullptr || (control->style & os2::WS_DISABLED) != 0) return false;
  Driver().click(*control);
  return true;
}

bool TypeText(os2::HWND parent, os2::USHORT id, const std::string& text) {
  Window* window = Find(parent);
  Window* control = window != nullptr ? FindChild(*window, id) : nullptr;
  // Other kinds of control are refused before the driver sees them, so the driver can count on an
  // entry field.
  if (control == nullptr || control->kind != pm::WindowKind::kEntry) return false;
  Driver().type(*control, text);
  return true;
}

bool FocusControl(os2::HWND parent, os2::USHORT id) {
  Window* window = Find(parent);
  Window* control = window != nullptr ? FindChild(*window, id) : nullptr;
  if (control == nullptr) return false;
  Driver().focus(*control);
  return true;
}

bool CloseWindow(os2::HWND window) {
  // Any window inside a frame or dialog will do as the argument, since the close goes to the top
  // level around it.
  Window* top = pm::TopLevelOf(Find(window));
  if (top == nullptr) return false;
  Driver().close(*top);
  return true;
}

bool DragWithMouse(os2::HWND from, os2::LONG fromX, os2::LONG fromY, os2::HWND to, os2::LONG toX, os2::LONG toY) {
  Window* source = Find(from);
  Window* target = Find(to);
  // The driver is reached when both windows exist; its own answer then tells whether the drag
  // could be made.
  return source != nullptr && target != nullptr && Driver().dragWithMouse(*source, fromX, fromY, *target, toX, toY);
}

bool PressKeyOnScreen(os2::HWND window, os2::USHORT flags, os2::USHORT key) {
  // A null handle is a request of its own, to type wherever the keyboard is. A handle that is not
  // null but unknown fails below instead of falling back to this.
  if (window == os2::NULLHANDLE) return Driver().keyOnScreen(nullptr, flags, key);
  Window* top = TopLevelOf(Find(window));
  return top != nullptr && Driver().keyOnScreen(top, flags, key);
}

bool ClickWithMouse(os2::HWND window, os2::LONG x, os2::LONG y) {
  Window* target = Find(window);
  return target != nullptr && Driver().clickOnScreen(*target, x, y);
}

void SetMessageBoxResponder(MessageBoxResponder responder) {
  pm::ScriptState& scripts = pm::Scripts();
  // The answers, responder and logs sit in one shared state, and this lock keeps a change here
  // apart from other holders of the same lock.
  std::lock_guard guard(scripts.lock);
  scripts.messageBoxResponder = std::move(responder);
}

void QueueMessageBoxAnswer(os2::ULONG answer) {
  pm::ScriptState& scripts = pm::Scripts();
  std::lock_guard guard(scripts.lock);
  scripts.messageBoxAnswers.push_back(answer);
}

// This is the live log and not a copy: ClearPmRecords empties it under the caller's reference.
const std::vector<MessageBoxRecord>& MessageBoxLog() { return pm::Scripts().messageBoxLog; }

void QueueFileDialogAnswer(std::optional<std::string> path) {
  pm::ScriptState& scripts = pm::Scripts();
  std::lock_guard guard(scripts.lock);
  // An empty optional is queued like a path and means Cancel, which differs from having no answer
  // queued.
  scripts.fileDialogAnswers.push_back(std::move(path));
}

const std::vector<FileDialogRecord>& FileDialogLog() { return pm::Scripts().fileDialogLog; }

const std::vector<BeepRecord>& BeepLog() { return pm::Scripts().beepLog; }

void ClearPmRecords() {
  // The scripts of dialogs that are open stay theirs: they end with their dialogs.
  pm::ScriptState& scripts = pm::Scripts();
  // One lock spans the whole clearing, so another holder of it cannot see old answers beside
  // emptied logs.
  std::lock_guard guard(scripts.lock);
  scripts.queued.clear();
  scripts.dialogLog.clear();
  scripts.messageBoxAnswers.clear();
  scripts.messageBoxResponder = nullptr;
  scripts.messageBoxLog.clear();
  scripts.fileDialogAnswers.clear();
  scripts.fileDialogLog.clear();
  scripts.beepLog.clear();
}

}  // namespace quince
