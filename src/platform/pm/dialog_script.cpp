// Dialog scripts: the steps that stand in for a user while a dialog waits for input, and
// the record of how dialogs ended.
//
// Sections: steps and queued scripts; the script of an open dialog; running a step.
#include "platform/pm/dialog_script.h"

#include "platform/pm/dialogs.h"
#include "platform/pm/test_driver.h"

namespace quince {

namespace {

// How long a script waits for a message before it gives the dialog up.
constexpr auto kWaitLimit = std::chrono::seconds(10);

}  // namespace

// ---- Steps and queued scripts --------------------------------------------------------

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
  pm::ScriptState& scripts = pm::Scripts();
  std::lock_guard guard(scripts.lock);
  scripts.queued[dialogId].push_back(std::move(steps));
}

const std::vector<DialogRecord>& DialogLog() { return pm::Scripts().dialogLog; }

}  // namespace quince

namespace quince::pm {

// ---- The script of an open dialog ----------------------------------------------------

void StartDialogScript(Window& dialog) {
  ScriptState& scripts = Scripts();
  std::lock_guard guard(scripts.lock);
  auto queued = scripts.queued.find(dialog.dialogId);
  if (queued == scripts.queued.end() || queued->second.empty()) return;
  const std::vector<DialogStep>& steps = queued->second.front();
  scripts.running[dialog.handle].steps.assign(steps.begin(), steps.end());
  queued->second.pop_front();
}

void RecordDialogEnd(Window& dialog, os2::ULONG result) {
  ScriptState& scripts = Scripts();
  std::lock_guard guard(scripts.lock);
  auto running = scripts.running.find(dialog.handle);
  const bool scripted = running != scripts.running.end();
  if (scripted) running->second.steps.clear();
  scripts.dialogLog.push_back(DialogRecord{dialog.dialogId, dialog.text, result, scripted});
}

void ForgetDialogScript(os2::HWND dialog) {
  ScriptState& scripts = Scripts();
  std::lock_guard guard(scripts.lock);
  scripts.running.erase(dialog);
}

void NoteDispatched(Window& window, os2::ULONG message) {
  ScriptState& scripts = Scripts();
  std::lock_guard guard(scripts.lock);
  auto running = scripts.running.find(window.handle);
  if (running != scripts.running.end()) ++running->second.unclaimed[message];
}

// ---- Running a step ------------------------------------------------------------------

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
    case DialogStep::Kind::kWaitFor: {
      ScriptState& scripts = Scripts();
      std::lock_guard guard(scripts.lock);
      auto running = scripts.running.find(dialog);
      if (running != scripts.running.end()) {
        running->second.waitingFor = step.message;
        running->second.waitDeadline = Clock::now() + kWaitLimit;
      }
      break;
    }
  }
}

// What the script of a waiting dialog has to do now.
enum class Due { kNothing, kStep, kGiveUp, kCancel };

Due NextStep(os2::HWND dialog, DialogStep* step) {
  ScriptState& scripts = Scripts();
  std::lock_guard guard(scripts.lock);
  auto found = scripts.running.find(dialog);
  if (found == scripts.running.end()) {
    // Nobody is there to answer on the headless backend.
    return Ops().kind == PmBackend::kHeadless ? Due::kCancel : Due::kNothing;
  }
  DialogScriptRun& run = found->second;
  if (run.waitingFor != 0) {
    // The message may have come before the script began to wait for it.
    auto seen = run.unclaimed.find(run.waitingFor);
    if (seen == run.unclaimed.end() || seen->second == 0) {
      return Clock::now() < run.waitDeadline ? Due::kNothing : Due::kGiveUp;
    }
    --seen->second;
    run.waitingFor = 0;
  }
  // The steps used up: the user the script stood in for is gone.
  if (run.steps.empty()) return Due::kCancel;
  *step = run.steps.front();
  run.steps.pop_front();
  return Due::kStep;
}

}  // namespace

bool RunDialogScriptStep() {
  Window* dialog = WaitingDialog();
  if (dialog == nullptr) return false;
  const os2::HWND handle = dialog->handle;
  DialogStep step;
  switch (NextStep(handle, &step)) {
    case Due::kNothing:
      return false;
    case Due::kStep:
      RunStep(handle, step);
      return true;
    case Due::kGiveUp:
      os2::WinDismissDlg(handle, os2::DID_ERROR);
      return true;
    case Due::kCancel:
      os2::WinDismissDlg(handle, os2::DID_CANCEL);
      return true;
  }
  return false;
}

std::optional<Clock::time_point> NextScriptDeadline() {
  Window* dialog = WaitingDialog();
  if (dialog == nullptr) return std::nullopt;
  ScriptState& scripts = Scripts();
  std::lock_guard guard(scripts.lock);
  auto found = scripts.running.find(dialog->handle);
  if (found == scripts.running.end() || found->second.waitingFor == 0) return std::nullopt;
  return found->second.waitDeadline;
}

}  // namespace quince::pm
