// Dialog scripts: the steps that stand in for a user while a dialog waits for input, and
// the record of how dialogs ended.
#include "platform/pm/pm_dialog.h"
#include "platform/pm/pm_internal.h"

namespace quince {

namespace {

// How long a script waits for a message before it gives the dialog up.
constexpr auto kWaitLimit = std::chrono::seconds(10);

}  // namespace

DialogStep TypeStep(os2::USHORT id, std::string text) {
  DialogStep step;
  step.kind = DialogStep::Kind::kType;
  step.id = id;
  step.text = std::move(text);
  return step;
}

DialogStep ClickStep(os2::USHORT id) {
  DialogStep step;
  step.kind = DialogStep::Kind::kClick;
  step.id = id;
  return step;
}

DialogStep FocusStep(os2::USHORT id) {
  DialogStep step;
  step.kind = DialogStep::Kind::kFocus;
  step.id = id;
  return step;
}

DialogStep KeyStep(os2::USHORT flags, os2::USHORT key) {
  DialogStep step;
  step.kind = DialogStep::Kind::kKey;
  step.keyFlags = flags;
  step.key = key;
  return step;
}

DialogStep CallStep(std::function<void(os2::HWND dialog)> call) {
  DialogStep step;
  step.kind = DialogStep::Kind::kCall;
  step.call = std::move(call);
  return step;
}

DialogStep WaitForStep(os2::ULONG message) {
  DialogStep step;
  step.kind = DialogStep::Kind::kWaitFor;
  step.message = message;
  return step;
}

void QueueDialogScript(os2::ULONG dialogId, std::vector<DialogStep> steps) {
  pm::PmState& state = pm::State();
  std::lock_guard guard(state.lock);
  state.scripts[dialogId].push_back(std::move(steps));
}

const std::vector<DialogRecord>& DialogLog() { return pm::State().dialogLog; }

}  // namespace quince

namespace quince::pm {

namespace {

// The dialog that a script acts on: the newest open, visible dialog of this thread.
Window* WaitingDialog() {
  PmState& state = State();
  std::lock_guard guard(state.lock);
  MessageQueue* queue = QueueOfThread();
  Window* newest = nullptr;
  for (auto& [handle, window] : state.windows) {
    if (window->dialog && !window->dismissed && !window->destroying && window->queue == queue &&
        (window->style & os2::WS_VISIBLE) != 0) {
      newest = window.get();
    }
  }
  return newest;
}

void RunStep(os2::HWND dialog, const DialogStep& step) {
  switch (step.kind) {
    case DialogStep::Kind::kType:
      TypeText(dialog, step.id, step.text);
      break;
    case DialogStep::Kind::kClick:
      ClickControl(dialog, step.id);
      break;
    case DialogStep::Kind::kFocus:
      FocusControl(dialog, step.id);
      break;
    case DialogStep::Kind::kKey: {
      os2::HWND target = os2::WinQueryFocus(os2::HWND_DESKTOP);
      Window* focus = Find(target);
      if (focus == nullptr || TopLevelOf(focus) != Find(dialog)) target = dialog;
      PressKey(target, step.keyFlags, step.key);
      break;
    }
    case DialogStep::Kind::kCall:
      if (step.call) step.call(dialog);
      break;
    case DialogStep::Kind::kWaitFor:
      if (Window* window = Find(dialog)) {
        window->waitingFor = step.message;
        window->waitDeadline = Clock::now() + kWaitLimit;
      }
      break;
  }
}

}  // namespace

bool RunDialogScriptStep() {
  Window* dialog = WaitingDialog();
  if (dialog == nullptr) return false;
  const os2::HWND handle = dialog->handle;
  if (dialog->waitingFor != 0) {
    // The message may have come before the script began to wait for it.
    auto seen = dialog->unclaimed.find(dialog->waitingFor);
    if (seen == dialog->unclaimed.end() || seen->second == 0) {
      if (Clock::now() < dialog->waitDeadline) return false;
      os2::WinDismissDlg(handle, os2::DID_ERROR);
      return true;
    }
    --seen->second;
    dialog->waitingFor = 0;
  }
  if (!dialog->script.empty()) {
    const DialogStep step = dialog->script.front();
    dialog->script.pop_front();
    RunStep(handle, step);
    return true;
  }
  // Nobody is there to answer: the steps are used up, or the headless backend has no user.
  if (dialog->scripted || Ops().kind == PmBackend::kHeadless) {
    os2::WinDismissDlg(handle, os2::DID_CANCEL);
    return true;
  }
  return false;
}

std::optional<Clock::time_point> NextScriptDeadline() {
  Window* dialog = WaitingDialog();
  if (dialog == nullptr || dialog->waitingFor == 0) return std::nullopt;
  return dialog->waitDeadline;
}

void NoteDispatched(Window& window, os2::ULONG message) {
  if (window.scripted) ++window.unclaimed[message];
}

}  // namespace quince::pm
