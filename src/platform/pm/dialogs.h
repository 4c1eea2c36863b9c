// Dialogs from templates and the controls in them, addressed by id: modal dialogs
// (WinDlgBox), modeless ones (WinLoadDlg), the default dialog procedure, and the calls
// that read and set a control's text, check state and enabled state.
#pragma once

#include "platform/pm/types.h"

namespace os2 {

// Runs the dialog `dialogId` of `module` modally and returns the value it was dismissed
// with (DID_ERROR when it could not be made). WM_INITDLG carries `createParams` in mp2.
ULONG WinDlgBox(HWND parent, HWND owner, PFNWP dialogProcedure, HMODULE module, ULONG dialogId,
                void* createParams);
// Makes the dialog without running it: shown when its template says WS_VISIBLE.
HWND WinLoadDlg(HWND parent, HWND owner, PFNWP dialogProcedure, HMODULE module,
                ULONG dialogId, void* createParams);
// Runs a loaded dialog modally until it is dismissed.
ULONG WinProcessDlg(HWND dialog);
// Ends the dialog with `result` (hides it; a modal loop returns the result).
bool WinDismissDlg(HWND dialog, ULONG result);
// OK and Cancel (any WM_COMMAND from a push button or key) dismiss the dialog with their
// id; Close is Cancel; Enter presses the default push button and Escape is Cancel.
MRESULT WinDefDlgProc(HWND dialog, ULONG message, MPARAM mp1, MPARAM mp2);

LONG WinQueryDlgItemText(HWND dialog, ULONG id, LONG size, char* buffer);
LONG WinQueryDlgItemTextLength(HWND dialog, ULONG id);
bool WinSetDlgItemText(HWND dialog, ULONG id, const char* text);
MRESULT WinSendDlgItemMsg(HWND dialog, ULONG id, ULONG message, MPARAM mp1, MPARAM mp2);

// Check state of a check box or radio button: 0 off, 1 on. WinCheckButton returns the
// state it had.
USHORT WinCheckButton(HWND dialog, ULONG id, USHORT state);
USHORT WinQueryButtonCheckstate(HWND dialog, ULONG id);
bool WinEnableControl(HWND dialog, ULONG id, bool enable);
bool WinIsControlEnabled(HWND dialog, ULONG id);

}  // namespace os2
