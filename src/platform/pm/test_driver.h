// The test driver: what a program does in the user's place. Each backend gives a table of
// its own for it (clicks, typing, focus, menus and closing done as the user does them,
// drags offered from outside, pictures of the screen), apart from the backend's table of
// the display, so that the window system's own calls never reach a test-only one. Beside
// it the scripted state that stands in for the user: dialog scripts waiting for their
// dialogs and running in open ones, answers queued for message boxes and file dialogs,
// the responder, and the records of what was shown and sounded.
//
// Only the files of platform/pm include this. The scripted state has a lock of its own;
// nothing is called while it is held, so that a responder or a script step may use the
// window system freely.
#pragma once

#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/pm/dialog_script.h"
#include "platform/pm/drag.h"
#include "platform/pm/drive.h"
#include "platform/pm/pm_internal.h"

namespace quince::pm {

// What each backend does when a program acts as the user: on the GTK desktop through the
// real widgets, on the headless backend on the records.
struct TestDriver {
  Entry<void(Window& control)> click;
  Entry<void(Window& entry, const std::string& text)> type;
  Entry<void(Window& control)> focus;
  Entry<void(Window& frame, os2::USHORT submenuId)> openMenu;
  Entry<void(Window& frame, os2::USHORT id)> chooseMenuItem;
  Entry<void(Window& topLevel)> close;
  // A drag offered to the desktop from the window; false where there is no desktop.
  Entry<bool(Window& window, const ExternalDragItem& item)> offerDrag;
  Entry<bool(Window& from, os2::LONG fromX, os2::LONG fromY, Window& to, os2::LONG toX,
             os2::LONG toY)>
      dragWithMouse;
  // A key of the desktop's own keyboard, pressed and let go in the top level (null: where
  // the keyboard is); false where there is no desktop.
  Entry<bool(Window* topLevel, os2::USHORT flags, os2::USHORT key)> keyOnScreen;
  // A click of the desktop's own pointer at a point of the window; false where there is
  // no desktop.
  Entry<bool(Window& window, os2::LONG x, os2::LONG y)> clickOnScreen;
  Entry<bool(Window& topLevel, const std::string& pngPath)> capture;
  Entry<bool(const std::string& pngPath)> captureScreen;
  Entry<bool(Window& topLevel, int timeLimitMilliseconds)> drawn;
};

const TestDriver& HeadlessDriver();
const TestDriver& GtkDriver();
// The driver of the backend in use.
const TestDriver& Driver();

// A dialog's script while the dialog is open, and the messages its procedure was given
// that no WaitForStep has taken yet.
struct DialogScriptRun {
  std::deque<DialogStep> steps;
  std::map<os2::ULONG, int> unclaimed;
  os2::ULONG waitingFor = 0;
  Clock::time_point waitDeadline;
};

struct ScriptState {
  std::mutex lock;
  std::map<os2::ULONG, std::deque<std::vector<DialogStep>>> queued;  // by dialog id
  std::map<os2::HWND, DialogScriptRun> running;                      // by dialog window
  std::vector<DialogRecord> dialogLog;
  std::deque<os2::ULONG> messageBoxAnswers;
  MessageBoxResponder messageBoxResponder;
  std::vector<MessageBoxRecord> messageBoxLog;
  std::deque<std::optional<std::string>> fileDialogAnswers;
  std::vector<FileDialogRecord> fileDialogLog;
  std::vector<BeepRecord> beepLog;
};

ScriptState& Scripts();
// Forgets everything, the scripts of open dialogs included (the window system's reset).
void ResetScripts();

// Dialog scripts (dialog_script.cpp). A dialog loaded from a template takes the script
// queued for its id; one dismissed drops the steps left and is recorded in the dialog
// log; one destroyed forgets its script.
void StartDialogScript(Window& dialog);
void RecordDialogEnd(Window& dialog, os2::ULONG result);
void ForgetDialogScript(os2::HWND dialog);
// Runs one step of an open dialog's script when one is due; true when it did something.
bool RunDialogScriptStep();
std::optional<Clock::time_point> NextScriptDeadline();
void NoteDispatched(Window& window, os2::ULONG message);

// The answer a script gives to a message box (queued answers, then the responder); none
// when nothing is scripted. A Help answer sends WM_HELP to the owner and asks again.
bool MessageBoxAnswersScripted();
std::optional<os2::ULONG> ScriptedMessageBoxAnswer(const MessageBoxRecord& box);
std::optional<std::optional<std::string>> ScriptedFileDialogAnswer();

}  // namespace quince::pm
