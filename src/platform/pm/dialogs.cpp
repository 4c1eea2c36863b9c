// Dialogs made from templates: loading (the frame, its controls in template order, the
// layout by the backend, WM_INITDLG), the modal loop, dismissing, the default dialog
// procedure, and the calls on controls by id.
//
// Sections: loading; running and dismissing; the default procedure; controls by id.
#include <algorithm>
#include <cstring>

#include "platform/pm/dialogs.h"
#include "platform/pm/pm_internal.h"
#include "platform/pm/test_driver.h"

namespace quince::pm {

namespace {

// Dialog units of a template in pixels (a unit is a quarter of the average character
// width across and an eighth of the character height down).
constexpr os2::LONG kPixelsPerUnitX = 2;
// Two pixels a unit correspond to a character 8 pixels wide (8 / 4) and 16 high (16 / 8). A
// template of 150 by 80 units thus makes a dialog of 300 by 160 pixels.
constexpr os2::LONG kPixelsPerUnitY = 2;

// Takes the first control in child order that can really receive the focus: a tab stop that is
// visible and enabled. Returns null when there is none, and WinLoadDlg then sets no focus.
Window* FirstTabStop(Window& dialog) {
  for (os2::HWND handle : dialog.children) {
    Window* control = Find(handle);
    if (control != nullptr && (control->style & os2::WS_TABSTOP) != 0 &&
        (control->style & os2::WS_VISIBLE) != 0 && (control->style & os2::WS_DISABLED) == 0) {
      return control;
    }
  }
  return nullptr;
}

Window* DefaultButton(Window& dialog) {
  for (os2::HWND handle : dialog.children) {
    Window* control = Find(handle);
    if (control != nullptr && control->kind == WindowKind::kPushButton &&
        (control->style & os2::BS_DEFAULT) != 0 && (control->style & os2::WS_DISABLED) == 0) {
      return control;
    }
  }
  return nullptr;
}

// The middle of the dialog on the middle of its owner (of the screen without one), inside
// the screen.
void CenterOn(Window& dialog, Window* owner) {
  os2::LONG x = 0, y = 0, cx = Ops().screenWidth(), cy = Ops().screenHeight();
  if (Window* top = TopLevelOf(owner); top != nullptr && top->kind == WindowKind::kFrame) {
    x = top->x;
    y = top->y;
    cx = top->cx;
    cy = top->cy;
  }
  dialog.x = x + (cx - dialog.cx) / 2;
  dialog.y = y + (cy - dialog.cy) / 2;
  dialog.centred = true;
  KeepInsideScreen(dialog);
}

}  // namespace

void KeepInsideScreen(Window& dialog) {
  const os2::LONG width = Ops().screenWidth();
  const os2::LONG height = Ops().screenHeight();
  dialog.x = std::max<os2::LONG>(0, std::min(dialog.x, width - dialog.cx));
  dialog.y = std::max<os2::LONG>(0, std::min(dialog.y, height - dialog.cy));
}

}  // namespace quince::pm

namespace os2 {

using namespace quince::pm;

// ---- Loading -------------------------------------------------------------------------

HWND WinLoadDlg(HWND parent, HWND owner, PFNWP dialogProcedure, HMODULE module,
                ULONG dialogId, void* createParams) {
  const DialogTemplate* layout = quince::FindDialogResource(module, dialogId);
  if (layout == nullptr || dialogProcedure == nullptr) return NULLHANDLE;
  Window* dialog = CreateWindowRecord(parent, WC_FRAME, layout->title.c_str(),
                                      layout->style & ~WS_VISIBLE, 0, 0,
                                      layout->cx * kPixelsPerUnitX, layout->cy * kPixelsPerUnitY,
                                      owner, dialogId);
  if (dialog == nullptr) return NULLHANDLE;
  dialog->kind = WindowKind::kFrame;
  dialog->dialog = true;
  dialog->dialogId = dialogId;
  dialog->procedure = dialogProcedure;
  CenterOn(*dialog, Find(owner));
  StartDialogScript(*dialog);
  const HWND handle = dialog->handle;
  Ops().created(*dialog);
  for (const ControlTemplate& control : layout->controls) {
    const HWND made = WinCreateWindow(handle, control.className.c_str(), control.text.c_str(),
                                      control.style, 0, 0, 0, 0, handle, HWND_TOP, control.id,
                                      nullptr, nullptr);
    if (made == NULLHANDLE) continue;
    if (control.className == WC_ENTRYFIELD) {
      WinSendMsg(made, EM_SETTEXTLIMIT, MPFROMSHORT(control.textLimit != 0 ? control.textLimit : 32), 0);
    }
  }
  dialog = Find(handle);
  if (dialog == nullptr) return NULLHANDLE;
  Ops().dialogReady(*dialog);
  // Laid out, the dialog may have a size of its own now: the middle goes on the middle.
  CenterOn(*dialog, Find(owner));
  Ops().placementChanged(*dialog);
  Window* first = FirstTabStop(*dialog);
  const HWND firstHandle = first != nullptr ? first->handle : NULLHANDLE;
  const MRESULT focusChanged = Send(*dialog, WM_INITDLG, MPFROMHWND(firstHandle), MPFROMP(createParams));
  dialog = Find(handle);
  if (dialog == nullptr) return NULLHANDLE;
  if (focusChanged == 0) {
    if (Window* again = Find(firstHandle)) SetFocusTo(again, false);
  }
  if ((layout->style & WS_VISIBLE) != 0 && !dialog->dismissed) WinShowWindow(handle, true);
  return handle;
}

// ---- Running and dismissing ----------------------------------------------------------

ULONG WinProcessDlg(HWND handle) {
  Window* dialog = Find(handle);
  if (dialog == nullptr || !dialog->dialog) return DID_ERROR;
  // A dialog already dismissed while loading skips the loop, and its stored result is returned
  // straight away.
  if (!dialog->dismissed) {
    // Set before the dialog is shown or the backend is called, so that either way the backend
    // finds it modal.
    dialog->modal = true;
    if ((dialog->style & WS_VISIBLE) == 0) {
      WinShowWindow(handle, true);
    } else {
      Ops().visibilityChanged(*dialog);
    }
    // The loop tests the handle and not a captured pointer, so it also ends when the dialog is
    // destroyed from within. In that case there is no result left to read and DID_ERROR is
    // returned.
    RunModalLoop([handle] {
      Window* open = Find(handle);
      return open == nullptr || open->dismissed;
    });
  }
  dialog = Find(handle);
  if (dialog == nullptr) return DID_ERROR;
  dialog->modal = false;
  return dialog->result;
}

// The result is taken out before the window is destroyed, because it is stored in the dialog.
// DID_ERROR is also the answer when the dialog could not be loaded.
ULONG WinDlgBox(HWND parent, HWND owner, PFNWP dialogProcedure, HMODULE module, ULONG dialogId,
                void* createParams) {
  const HWND dialog = WinLoadDlg(parent, owner, dialogProcedure, module, dialogId, createParams);
  if (dialog == NULLHANDLE) return DID_ERROR;
  const ULONG result = WinProcessDlg(dialog);
  WinDestroyWindow(dialog);
  return result;
}

bool WinDismissDlg(HWND handle, ULONG result) {
  Window* dialog = Find(handle);
  if (dialog == nullptr || !dialog->dialog) return false;
  dialog->result = result;
  dialog->dismissed = true;
  RecordDialogEnd(*dialog, result);
  WinShowWindow(handle, false);
  return true;
}

// ---- The default procedure -----------------------------------------------------------

MRESULT WinDefDlgProc(HWND handle, ULONG message, MPARAM mp1, MPARAM mp2) {
  Window* dialog = Find(handle);
  if (dialog == nullptr) return 0;
  switch (message) {
    case WM_INITDLG:
      return 0;
    case WM_COMMAND:
      // Any command that reaches the default procedure closes the dialog with the command's id as
      // the result. A procedure that wants to stay open must handle the command itself.
      WinDismissDlg(handle, SHORT1FROMMP(mp1));
      return 0;
    case WM_CLOSE:
      // Closing is turned into a posted cancel command, so the dialog's own procedure sees it like
      // a press of Cancel and can act on it first.
      WinPostMsg(handle, WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPFROM2SHORT(CMDSRC_OTHER, 1));
      return 0;
    case WM_CHAR: {
      const USHORT flags = SHORT1FROMMP(mp1);
      // Key releases are ignored, so one press of Escape or Enter acts once.
      if ((flags & KC_KEYUP) != 0 || (flags & KC_VIRTUALKEY) == 0) return 0;
      const USHORT key = SHORT2FROMMP(mp2);
      if (key == VK_ESC) {
        WinPostMsg(handle, WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPFROM2SHORT(CMDSRC_OTHER, 0));
        return 1;
      }
      if (key == VK_ENTER || key == VK_NEWLINE) {
        // Goes through UserClicked, so Enter has the effects of a real click, including the focus
        // change and the posted command. The key counts as handled even without a default button.
        if (Window* button = DefaultButton(*dialog)) UserClicked(*button);
        return 1;
      }
      return 0;
    }
    default:
      return WinDefWindowProc(handle, message, mp1, mp2);
  }
}

// ---- Controls by id ------------------------------------------------------------------

LONG WinQueryDlgItemText(HWND dialog, ULONG id, LONG size, char* buffer) {
  return WinQueryWindowText(WinWindowFromID(dialog, id), size, buffer);
}

LONG WinQueryDlgItemTextLength(HWND dialog, ULONG id) {
  return WinQueryWindowTextLength(WinWindowFromID(dialog, id));
}

bool WinSetDlgItemText(HWND dialog, ULONG id, const char* text) {
  return WinSetWindowText(WinWindowFromID(dialog, id), text);
}

MRESULT WinSendDlgItemMsg(HWND dialog, ULONG id, ULONG message, MPARAM mp1, MPARAM mp2) {
  return WinSendMsg(WinWindowFromID(dialog, id), message, mp1, mp2);
}

USHORT WinCheckButton(HWND dialog, ULONG id, USHORT state) {
  // Returns the state the button had before, as BM_SETCHECK replies. The owner gets no BN_CLICKED
  // from this.
  return static_cast<USHORT>(WinSendDlgItemMsg(dialog, id, BM_SETCHECK, MPFROMSHORT(state), 0));
}

USHORT WinQueryButtonCheckstate(HWND dialog, ULONG id) {
  return static_cast<USHORT>(WinSendDlgItemMsg(dialog, id, BM_QUERYCHECK, 0, 0));
}

bool WinEnableControl(HWND dialog, ULONG id, bool enable) {
  return WinEnableWindow(WinWindowFromID(dialog, id), enable);
}

bool WinIsControlEnabled(HWND dialog, ULONG id) {
  return WinIsWindowEnabled(WinWindowFromID(dialog, id));
}

}  // namespace os2
