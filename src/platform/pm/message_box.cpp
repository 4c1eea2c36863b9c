// Message boxes, the file dialog and sounds: the record of what is shown (button set,
// icon, default button), the scripted answers, and the hand-over to the backend.
#include <algorithm>
#include <cstring>

#include "platform/pm/message_box.h"
#include "platform/pm/pm_internal.h"
#include "platform/pm/test_driver.h"

namespace quince::pm {

namespace {

// A Help answer is followed by another question; a script that only ever asks for help
// gets an error after this many.
constexpr int kHelpAnswersAllowed = 5;

std::vector<os2::ULONG> ButtonsOf(os2::ULONG style) {
  using namespace os2;
  std::vector<ULONG> buttons;
  switch (style & MB_BUTTON_MASK) {
    case MB_OK: buttons = {MBID_OK}; break;
    case MB_OKCANCEL: buttons = {MBID_OK, MBID_CANCEL}; break;
    case MB_RETRYCANCEL: buttons = {MBID_RETRY, MBID_CANCEL}; break;
    case MB_ABORTRETRYIGNORE: buttons = {MBID_ABORT, MBID_RETRY, MBID_IGNORE}; break;
    case MB_YESNO: buttons = {MBID_YES, MBID_NO}; break;
    case MB_YESNOCANCEL: buttons = {MBID_YES, MBID_NO, MBID_CANCEL}; break;
    case MB_CANCEL: buttons = {MBID_CANCEL}; break;
    case MB_ENTER: buttons = {MBID_ENTER}; break;
    case MB_ENTERCANCEL: buttons = {MBID_ENTER, MBID_CANCEL}; break;
    default: return {};
  }
  if ((style & MB_HELP) != 0) buttons.push_back(MBID_HELP);
  return buttons;
}

os2::ULONG DefaultOf(os2::ULONG style, const std::vector<os2::ULONG>& buttons) {
  std::size_t index = 0;
  if ((style & os2::MB_DEFBUTTON3) != 0) {
    index = 2;
  } else if ((style & os2::MB_DEFBUTTON2) != 0) {
    index = 1;
  }
  return index < buttons.size() ? buttons[index] : buttons.front();
}

}  // namespace

bool MessageBoxAnswersScripted() {
  ScriptState& scripts = Scripts();
  std::lock_guard guard(scripts.lock);
  return !scripts.messageBoxAnswers.empty() || scripts.messageBoxResponder;
}

std::optional<os2::ULONG> ScriptedMessageBoxAnswer(const MessageBoxRecord& box) {
  ScriptState& scripts = Scripts();
  for (int asked = 0; asked <= kHelpAnswersAllowed; ++asked) {
    std::optional<os2::ULONG> answer;
    MessageBoxResponder responder;
    {
      std::lock_guard guard(scripts.lock);
      if (!scripts.messageBoxAnswers.empty()) {
        answer = scripts.messageBoxAnswers.front();
        scripts.messageBoxAnswers.pop_front();
      } else {
        responder = scripts.messageBoxResponder;
      }
    }
    if (!answer && responder) answer = responder(box);
    if (!answer) return std::nullopt;
    if (std::find(box.buttons.begin(), box.buttons.end(), *answer) == box.buttons.end()) {
      return os2::MBID_ERROR;
    }
    if (*answer != os2::MBID_HELP) return answer;
    // Help leaves the box open and asks its owner for help on the box's id.
    os2::WinSendMsg(box.owner, os2::WM_HELP, os2::MPFROMSHORT(static_cast<os2::USHORT>(box.windowId)),
                    os2::MPFROM2SHORT(os2::CMDSRC_OTHER, 0));
  }
  return os2::MBID_ERROR;
}

std::optional<std::optional<std::string>> ScriptedFileDialogAnswer() {
  ScriptState& scripts = Scripts();
  std::lock_guard guard(scripts.lock);
  if (scripts.fileDialogAnswers.empty()) return std::nullopt;
  std::optional<std::string> answer = scripts.fileDialogAnswers.front();
  scripts.fileDialogAnswers.pop_front();
  return answer;
}

}  // namespace quince::pm

namespace os2 {

using namespace quince::pm;

ULONG WinMessageBox(HWND /*parent*/, HWND owner, const char* text, const char* caption,
                    ULONG windowId, ULONG style) {
  quince::MessageBoxRecord box;
  box.text = text != nullptr ? text : "";
  // The window system's own title for a box that has none.
  box.caption = caption != nullptr ? caption : "Error";
  box.style = style;
  box.buttons = ButtonsOf(style);
  if (box.buttons.empty()) return MBID_ERROR;
  box.icon = style & MB_ICON_MASK;
  box.defaultButton = DefaultOf(style, box.buttons);
  box.owner = owner;
  box.windowId = windowId;
  box.result = Ops().messageBox(box);
  ScriptState& scripts = Scripts();
  std::lock_guard guard(scripts.lock);
  scripts.messageBoxLog.push_back(box);
  return box.result;
}

HWND WinFileDlg(HWND /*parent*/, HWND owner, FILEDLG* dialog) {
  if (dialog == nullptr) return NULLHANDLE;
  quince::FileDialogRecord record;
  record.title = dialog->pszTitle != nullptr ? dialog->pszTitle : "";
  record.initialFile = dialog->szFullFile;
  record.flags = dialog->fl;
  if (!Ops().fileDialog(Find(owner), *dialog)) return NULLHANDLE;
  record.result = dialog->lReturn;
  if (dialog->lReturn == DID_OK) record.chosen = dialog->szFullFile;
  ScriptState& scripts = Scripts();
  std::lock_guard guard(scripts.lock);
  scripts.fileDialogLog.push_back(record);
  return HWND_DESKTOP;
}

bool WinAlarm(HWND /*desktop*/, ULONG style) {
  {
    ScriptState& scripts = Scripts();
    std::lock_guard guard(scripts.lock);
    scripts.beepLog.push_back(quince::BeepRecord{0, style});
  }
  Ops().beep(0, 0);
  return true;
}

int DosBeep(ULONG frequency, ULONG duration) {
  // The platform accepts 0x25 to 0x7FFF Hz.
  if (frequency < 0x25 || frequency > 0x7FFF) return ERROR_INVALID_FREQUENCY;
  {
    ScriptState& scripts = Scripts();
    std::lock_guard guard(scripts.lock);
    scripts.beepLog.push_back(quince::BeepRecord{frequency, duration});
  }
  Ops().beep(frequency, duration);
  return 0;
}

}  // namespace os2
