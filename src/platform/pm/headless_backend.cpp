// The headless backend: windows exist only as their records. Waiting is a wait on the
// queue's condition variable; message boxes and file dialogs take their scripted answers
// (or the default button, or Cancel); what a user would do is done on the records.
#include <algorithm>
#include <cstring>

#include "platform/pm/pm_gpi.h"
#include "platform/pm/pm_internal.h"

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

bool Capture(Window& topLevel, const std::string& pngPath) {
  Window* client = Find(topLevel.client);
  return SaveWindowPicture(client != nullptr ? client->handle : topLevel.handle, pngPath);
}

bool Drawn(Window&, int) { return true; }
bool CaptureScreen(const std::string&) { return false; }

void Click(Window& control) { UserClicked(control); }

void Type(Window& entry, const std::string& text) {
  UserFocused(entry);
  // Taking the focus may run window procedures, so the entry is looked up again and the text is
  // dropped if it is gone.
  if (Window* again = Find(entry.handle)) UserEdited(*again, text);
}

void Focus(Window& control) { UserFocused(control); }
void OpenMenu(Window& frame, os2::USHORT submenuId) { UserMenuOpening(frame, submenuId); }
void ChooseMenuItem(Window& frame, os2::USHORT id) { UserMenuCommand(frame, id); }
void Close(Window& topLevel) { UserClose(topLevel); }
bool OfferDrag(Window&, const ExternalDragItem&) { return false; }
bool DragWithMouse(Window&, os2::LONG, os2::LONG, Window&, os2::LONG, os2::LONG) { return false; }
os2::LONG ScreenWidth() { return kScreenWidth; }
os2::LONG ScreenHeight() { return kScreenHeight; }

// Notifications get empty functions rather than unset members, because callers such as ChangeItem
// call them without a check.
Backend MakeBackend() {
  Backend backend;
  backend.kind = PmBackend::kHeadless;
  backend.sizesClients = false;
  backend.start = Start;
  backend.wake = Wake;
  backend.wait = Wait;
  backend.created = Nothing;
  backend.destroyed = Nothing;
  backend.dialogReady = Nothing;
  backend.textChanged = Nothing;
  backend.visibilityChanged = Nothing;
  backend.enabledChanged = Nothing;
  backend.placementChanged = Nothing;
  backend.checkChanged = Nothing;
  backend.focusChanged = Nothing;
  backend.invalidated = Nothing;
  backend.surfaceChanged = Nothing;
  backend.menuItemChanged = NothingForItem;
  backend.pointerChanged = Nothing;
  backend.messageBox = AnswerMessageBox;
  backend.fileDialog = AnswerFileDialog;
  backend.beep = Beep;
  backend.capture = Capture;
  backend.captureScreen = CaptureScreen;
  backend.drawn = Drawn;
  backend.simulateClick = Click;
  backend.simulateType = Type;
  backend.simulateFocus = Focus;
  backend.simulateOpenMenu = OpenMenu;
  backend.simulateMenuItem = ChooseMenuItem;
  backend.simulateClose = Close;
  backend.offerDrag = OfferDrag;
  backend.dragWithMouse = DragWithMouse;
  backend.screenWidth = ScreenWidth;
  backend.screenHeight = ScreenHeight;
  return backend;
}

}  // namespace

const Backend& HeadlessBackend() {
  // Built on the first call and shared afterwards; C++ makes this initialisation happen once even
  // if threads race for it.
  static const Backend backend = MakeBackend();
  return backend;
}

}  // namespace quince::pm
