// What a user does to the windows, done by a program: press a key, open a pull-down,
// choose a menu item, click or type into a control. Tests drive windows with these on
// either backend (on the GTK desktop they act through the real widgets), and a dialog
// script runs them while a dialog is open. Also the records the headless backend keeps of
// message boxes, file dialogs, sounds and dialogs, and the scripted answers it gives.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/pm/pm_msgbox.h"
#include "platform/pm/pm_window.h"

namespace quince {

enum class PmBackend { kNone, kHeadless, kGtk };

// The backend WinInitialize chose (kNone before).
PmBackend ActivePmBackend();

// A key pressed in the window (or the dialog or frame around it): KC_VIRTUALKEY with a
// VK_ code, or KC_CHAR with a character, plus KC_CTRL, KC_SHIFT, KC_ALT. Accelerators of
// the frame or dialog come first; the rest goes to the focus window as WM_CHAR.
void PressKey(os2::HWND window, os2::USHORT flags, os2::USHORT key);

// One item of a pull-down as the user sees it when the pull-down opens.
struct MenuItemState {
  os2::USHORT id = 0;
  std::string text;
  bool separator = false;
  bool enabled = true;
  bool checked = false;
};
// Opens the pull-down `submenuId` of the frame's menu bar (WM_INITMENU first).
std::vector<MenuItemState> OpenMenu(os2::HWND frame, os2::USHORT submenuId);
// Chooses an item as the user would: its pull-down opens, and an enabled item posts its
// WM_COMMAND. False for a disabled or unknown item.
bool SelectMenuItem(os2::HWND frame, os2::USHORT id);

// Clicks a push button, check box or radio button of a dialog or window.
bool ClickControl(os2::HWND parent, os2::USHORT id);
// Replaces the text of an entry field as typing would (EN_CHANGE follows); the text
// limit holds.
bool TypeText(os2::HWND parent, os2::USHORT id, const std::string& text);
// Puts the focus into a control as a click would.
bool FocusControl(os2::HWND parent, os2::USHORT id);
// The user closes a frame or dialog from its title bar.
bool CloseWindow(os2::HWND window);

// Drags with the mouse from a point of one window to a point of another (window
// coordinates, y upwards), as a user would: the real pointer moves, presses and lets go.
// The GTK desktop on X11 only; false elsewhere.
bool DragWithMouse(os2::HWND from, os2::LONG fromX, os2::LONG fromY, os2::HWND to, os2::LONG toX, os2::LONG toY);

// Dispatches every message that is waiting on the calling thread's queue (timers that
// are due and repaints included) without waiting for more; returns how many.
int PumpMessages();
// Dispatches messages until `done` holds or the time limit passes; false on the limit.
bool PumpMessagesUntil(const std::function<bool()>& done, int timeLimitMilliseconds);

// A dialog script: the steps run one at a time while the dialog waits for input. When
// the steps are used up and the dialog is still open, it is cancelled (DID_CANCEL) as a
// user pressing Escape would.
struct DialogStep {
  enum class Kind { kType, kClick, kFocus, kKey, kCall, kWaitFor };
  Kind kind = Kind::kCall;
  os2::USHORT id = 0;
  std::string text;
  os2::USHORT keyFlags = 0;
  os2::USHORT key = 0;
  os2::ULONG message = 0;
  std::function<void(os2::HWND dialog)> call;
};
DialogStep TypeStep(os2::USHORT id, std::string text);
DialogStep ClickStep(os2::USHORT id);
DialogStep FocusStep(os2::USHORT id);
DialogStep KeyStep(os2::USHORT flags, os2::USHORT key);
DialogStep CallStep(std::function<void(os2::HWND dialog)> call);
// Waits until the dialog procedure has been given `message` (posted by another thread,
// a timer, a drop); a message that came before the wait began counts, once.
DialogStep WaitForStep(os2::ULONG message);

// The next dialog loaded from template `dialogId` runs this script (several queued
// scripts serve the next loads in turn). On the headless backend a dialog without a
// script is cancelled as soon as it waits for input.
void QueueDialogScript(os2::ULONG dialogId, std::vector<DialogStep> steps);

// What a dialog ended with.
struct DialogRecord {
  os2::ULONG dialogId = 0;
  std::string title;
  os2::ULONG result = 0;
  bool scripted = false;
};
const std::vector<DialogRecord>& DialogLog();

// A message box as it was shown and answered.
struct MessageBoxRecord {
  std::string text;
  std::string caption;
  os2::ULONG style = 0;
  std::vector<os2::ULONG> buttons;  // MBID_ values in the order shown
  os2::ULONG icon = 0;              // MB_ICON bits of the style
  os2::ULONG defaultButton = 0;     // MBID_ of the default button
  os2::HWND owner = os2::NULLHANDLE;
  os2::ULONG windowId = 0;
  os2::ULONG result = 0;
};
// Answers message boxes: queued answers first, then the responder, else the default
// button. An answer that is not one of the box's buttons gives MBID_ERROR. On the GTK
// desktop the responder is called once the box is on the screen; without queued answers
// or a responder the user answers.
using MessageBoxResponder = std::function<os2::ULONG(const MessageBoxRecord& box)>;
void SetMessageBoxResponder(MessageBoxResponder responder);
void QueueMessageBoxAnswer(os2::ULONG answer);
const std::vector<MessageBoxRecord>& MessageBoxLog();

// Answers for the file dialog: a full OS/2 path, or nothing for Cancel. Without queued
// answers the headless file dialog is cancelled.
void QueueFileDialogAnswer(std::optional<std::string> path);
struct FileDialogRecord {
  std::string title;
  std::string initialFile;
  os2::ULONG flags = 0;
  os2::LONG result = 0;
  std::string chosen;
};
const std::vector<FileDialogRecord>& FileDialogLog();

// Sounds made (an alarm is recorded with frequency 0 and its WA_ style as duration).
struct BeepRecord {
  os2::ULONG frequency = 0;
  os2::ULONG duration = 0;
};
const std::vector<BeepRecord>& BeepLog();

// Empties the logs and forgets queued answers, scripts and the responder.
void ClearPmRecords();

// Destroys every window, queue, timer and resource and returns to the state before
// WinInitialize (tests). The backend stays chosen for the process.
void ResetPm();

}  // namespace quince
