// The program's message texts, the error box, field error reports, paths in fields and
// the direction glyphs.
#include "dialogs/field_helpers.h"

#include <cstring>

#include "platform/path_resolve.h"
#include "platform/pm/dialogs.h"
#include "platform/pm/message_box.h"
#include "platform/pm/message_queue.h"
#include "platform/pm/messages.h"
#include "platform/pm/resources.h"
#include "platform/pm/windows.h"

namespace quince {

namespace {

// Turns message numbers into text, shows field errors in a box or copies them out, and converts
// paths between the form kept and the form shown in a field. ReportFieldError goes through
// ShowErrorBox, which falls back to LoadMessageText when it gets no text. One static record holds
// the last anchor and the only text buffer, so each load overwrites the text returned before it.
constexpr char kErrorBoxTitle[] = "Quince";
constexpr int kErrorBoxResult = 12;
constexpr unsigned kNoHelpButton = 0x01;

// The direction buttons and their glyphs: U+25C4, U+2666, U+25BA in place of code page
// 437's 0x11, 0x04 and 0x10.
constexpr os2::USHORT kBackButton = 107;
constexpr os2::USHORT kCurrentButton = 109;
constexpr os2::USHORT kForwardButton = 108;
constexpr char kBackGlyph[] = "\xE2\x97\x84";
constexpr char kCurrentGlyph[] = "\xE2\x99\xA6";
constexpr char kForwardGlyph[] = "\xE2\x96\xBA";

struct FieldHelperState {
  os2::HAB anchor = os2::NULLHANDLE;
  char text[kFieldMessageLength + 1] = {};
};

FieldHelperState& State() {
  static FieldHelperState state;
  return state;
}

// `size` counts the terminator and must be at least 1, since size - 1 would wrap at 0. A size of 8
// keeps 7 characters; null gives an empty string.
void CopyText(char* target, std::size_t size, const char* text) {
  const std::size_t length = text != nullptr ? strnlen(text, size - 1) : 0;
  if (length > 0) std::memcpy(target, text, length);
  target[length] = '\0';
}

// Check boxes share the button class, so the kind bits of the style decide as well.
bool IsPushButton(os2::HWND window) {
  char name[8] = {};
  return window != os2::NULLHANDLE && os2::WinQueryClassName(window, sizeof(name), name) &&
         std::strcmp(name, os2::WC_BUTTON) == 0 &&
         (os2::WinQueryWindowULong(window, os2::QWL_STYLE) & os2::BS_KIND_MASK) == os2::BS_PUSHBUTTON;
}

}  // namespace

const char* LoadMessageText(os2::HAB anchor, long id) {
  FieldHelperState& state = State();
  if (anchor != os2::NULLHANDLE) state.anchor = anchor;
  // Emptied first, so a failed load does not hand back the previous message.
  state.text[0] = '\0';
  const auto asGiven = static_cast<os2::ULONG>(id);
  if (os2::WinLoadString(state.anchor, 0, asGiven, sizeof(state.text), state.text) == 0 && id < 0) {
    // Only negative ids get this second try: -221 is looked up as 65315.
    os2::WinLoadString(state.anchor, 0, static_cast<os2::USHORT>(id), sizeof(state.text), state.text);
  }
  return state.text;
}

int ShowErrorBox(os2::HAB anchor, os2::HWND owner, unsigned flags, long id, const char* text) {
  const char* shown = text != nullptr && text[0] != '\0' ? text : LoadMessageText(anchor, id);
  os2::ULONG style = os2::MB_CANCEL | os2::MB_ERROR | os2::MB_MOVEABLE;
  if (id != 0 && (flags & kNoHelpButton) == 0) style |= os2::MB_HELP;
  // The id also becomes the box's own id, which HelpNotification uses to find the panel for its
  // Help button.
  os2::WinMessageBox(os2::HWND_DESKTOP, owner, shown, kErrorBoxTitle, static_cast<os2::ULONG>(id), style);
  return kErrorBoxResult;
}

void ReportFieldError(os2::HWND dialog, os2::USHORT control, const char* text, int mode,
                      FieldErrorDisplay* display, const FieldMessage& message) {
  switch (mode) {
    case kReportShow: {
      // A push button that was pressed when the check ran is let go before the box.
      const os2::HWND focus = os2::WinQueryFocus(os2::HWND_DESKTOP);
      if (IsPushButton(focus)) os2::WinSendMsg(focus, os2::BM_SETHILITE, 0, 0);
      ShowErrorBox(os2::NULLHANDLE, dialog, 0, message.code, message.text);
      // Posted, not sent, so the dialog handles it from its queue and not inside this call.
      os2::WinPostMsg(dialog, kFieldErrorMessage, os2::MPFROMSHORT(control), 0);
      return;
    }
    case kReportCopy:
      if (display != nullptr) {
        CopyText(display->message, sizeof(display->message), message.text);
        CopyText(display->field, sizeof(display->field), text);
      }
      return;
    default:
      return;
  }
}

std::string PathForField(const std::string& path, std::size_t limit) {
  std::string shown = HostPathText(path);
  // The limit counts bytes: with 259, a host path of 260 bytes gives way to `path`.
  return shown.size() <= limit ? shown : path;
}

std::string PathFromField(const std::string& text, const std::string& shownFor, std::size_t limit) {
  // The shown text is built again for the comparison, so `limit` must be the one used to fill the
  // field.
  if (text == PathForField(shownFor, limit)) return shownFor;
  return Os2PathOfTyped(text);
}

void SetDirectionGlyphs(os2::HWND dialog) {
  os2::WinSetDlgItemText(dialog, kBackButton, kBackGlyph);
  os2::WinSetDlgItemText(dialog, kCurrentButton, kCurrentGlyph);
  os2::WinSetDlgItemText(dialog, kForwardButton, kForwardGlyph);
}

// The text buffer is cleared too, so a pointer from LoadMessageText then reads as empty.
void ResetFieldHelpers() { State() = FieldHelperState{}; }

}  // namespace quince
