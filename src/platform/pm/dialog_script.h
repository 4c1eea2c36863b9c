// Dialog scripts: the steps that stand in for a user while a dialog waits for input
// (typing, clicks, focus, keys, calls, waiting for a message), queued for the next dialog
// loaded from a template, and the record of how dialogs ended.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/pm/types.h"

namespace quince {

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

}  // namespace quince
