// What a user does to the windows, done by a program: press a key, open a pull-down,
// choose a menu item, click or type into a control, close a window, drag with the mouse.
// Tests drive windows with these on either backend (on the GTK desktop they act through
// the real widgets), and a dialog script (dialog_script.h) runs them while a dialog is
// open. Also the answers given in the user's place to message boxes and file dialogs, and
// the records of what was shown and sounded.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/pm/message_box.h"
#include "platform/pm/types.h"

namespace quince {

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

// Presses a key on the desktop's keyboard (flags and key as for PressKey), as a user would:
// the window's top level gets the keyboard (with a null window it goes where the keyboard
// is, a file dialog of the desktop's own, say), and GTK sees the key before the window
// system does (F10 and Alt with a letter reach the menu bar). The GTK desktop on X11 only;
// false elsewhere.
bool PressKeyOnScreen(os2::HWND window, os2::USHORT flags, os2::USHORT key);
// Clicks the desktop's own pointer at a point of the window (window coordinates, y
// upwards), as a user would; what holds the mouse (a modal dialog) holds it for this click
// too. The GTK desktop on X11 only; false elsewhere.
bool ClickWithMouse(os2::HWND window, os2::LONG x, os2::LONG y);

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

}  // namespace quince
