// The headless backend: windows exist only as their records. Waiting is a wait on the
// queue's condition variable; message boxes and file dialogs take their scripted answers
// (or the default button, or Cancel). What a program does in the user's place is done on
// the records (headless_drive.cpp).
#include <algorithm>
#include <cstring>

#include "platform/pm/pm_internal.h"
#include "platform/pm/test_driver.h"

namespace quince::pm {

namespace {

// The screen a headless program pretends to have.
constexpr os2::LONG kScreenWidth = 1024;
constexpr os2::LONG kScreenHeight = 768;

bool Start() { return true; }

// The flag is set under the queue's lock, so a wake that comes before the reader sleeps is not
// lost: Wait finds `woken` already true and returns at once.
void Wake(MessageQueue& queue) {
  std::lock_guard guard(queue.lock);
  queue.woken = true;
  queue.arrived.notify_all();
}

void Wait(MessageQueue& queue, std::optional<Clock::time_point> deadline) {
  std::unique_lock lock(queue.lock);
  // The wait also ends for messages already in the queue, and a false wake-up of the condition
  // variable goes back to sleep. Messages stay where they are; TakeMessage picks them up on its
  // next look.
  const auto ready = [&queue] { return queue.woken || !queue.posted.empty() || !queue.sent.empty(); };
  if (deadline) {
    queue.arrived.wait_until(lock, *deadline, ready);
  } else {
    queue.arrived.wait(lock, ready);
  }
  // Cleared while the lock is still held, so one wake ends one wait. Left set, it would keep the
  // next waits from sleeping and turn the message loop into a busy loop.
  queue.woken = false;
}

void Nothing(Window&) {}
void NothingForItem(Window&, const MenuItem&) {}

os2::ULONG AnswerMessageBox(MessageBoxRecord& box) {
  const std::optional<os2::ULONG> answer = ScriptedMessageBoxAnswer(box);
  return answer ? *answer : box.defaultButton;
}

bool AnswerFileDialog(Window* /*owner*/, os2::FILEDLG& dialog) {
  const auto answer = ScriptedFileDialogAnswer();
  // The outer optional is empty when no answer was scripted, the inner one when the script chose
  // Cancel; both end as DID_CANCEL.
  if (answer && *answer) {
    const std::string& path = **answer;
    // One byte is kept for the terminator, so a path as long as the buffer loses its last
    // character.
    const std::size_t length = std::min<std::size_t>(path.size(), sizeof(dialog.szFullFile) - 1);
    std::memcpy(dialog.szFullFile, path.data(), length);
    dialog.szFullFile[length] = '\0';
    dialog.lReturn = os2::DID_OK;
  } else {
    dialog.lReturn = os2::DID_CANCEL;
  }
  // True means the dialog was shown, even when it was cancelled. On false, WinFileDlg returns
  // NULLHANDLE and logs nothing.
  return true;
}

void Beep(os2::ULONG, os2::ULONG) {}
os2::LONG ScreenWidth() { return kScreenWidth; }
os2::LONG ScreenHeight() { return kScreenHeight; }

constexpr Backend kBackend{
    .kind = PmBackend::kHeadless,
    .sizesClients = false,
    .start = Start,
    .wake = Wake,
    .wait = Wait,
    .created = Nothing,
    .destroyed = Nothing,
    .dialogReady = Nothing,
    .textChanged = Nothing,
    .visibilityChanged = Nothing,
    .enabledChanged = Nothing,
    .placementChanged = Nothing,
    .checkChanged = Nothing,
    .focusChanged = Nothing,
    .invalidated = Nothing,
    .surfaceChanged = Nothing,
    .menuItemChanged = NothingForItem,
    .pointerChanged = Nothing,
    .messageBox = AnswerMessageBox,
    .fileDialog = AnswerFileDialog,
    .beep = Beep,
    .screenWidth = ScreenWidth,
    .screenHeight = ScreenHeight,
};

}  // namespace

const Backend& HeadlessBackend() { return kBackend; }

}  // namespace quince::pm
