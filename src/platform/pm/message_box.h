// Message boxes, the standard file dialog and the sounds of the window system.
#pragma once

#include <string>
#include <vector>

#include "platform/pm/types.h"

namespace os2 {

// Button sets (the low nibble of the style).
inline constexpr ULONG MB_OK = 0x0000;
inline constexpr ULONG MB_OKCANCEL = 0x0001;
inline constexpr ULONG MB_RETRYCANCEL = 0x0002;
inline constexpr ULONG MB_ABORTRETRYIGNORE = 0x0003;
inline constexpr ULONG MB_YESNO = 0x0004;
inline constexpr ULONG MB_YESNOCANCEL = 0x0005;
inline constexpr ULONG MB_CANCEL = 0x0006;
inline constexpr ULONG MB_ENTER = 0x0007;
inline constexpr ULONG MB_ENTERCANCEL = 0x0008;
inline constexpr ULONG MB_BUTTON_MASK = 0x000F;
// Icons.
inline constexpr ULONG MB_NOICON = 0x0000;
inline constexpr ULONG MB_ICONQUESTION = 0x0010;
inline constexpr ULONG MB_ICONEXCLAMATION = 0x0020;
inline constexpr ULONG MB_ICONASTERISK = 0x0030;
inline constexpr ULONG MB_ICONHAND = 0x0040;
inline constexpr ULONG MB_ICON_MASK = 0x00F0;
inline constexpr ULONG MB_QUERY = MB_ICONQUESTION;
inline constexpr ULONG MB_WARNING = MB_ICONEXCLAMATION;
inline constexpr ULONG MB_INFORMATION = MB_ICONASTERISK;
inline constexpr ULONG MB_ERROR = MB_ICONHAND;
inline constexpr ULONG MB_CRITICAL = MB_ICONHAND;
// Default button and other options.
inline constexpr ULONG MB_DEFBUTTON1 = 0x0000;
inline constexpr ULONG MB_DEFBUTTON2 = 0x0100;
inline constexpr ULONG MB_DEFBUTTON3 = 0x0200;
inline constexpr ULONG MB_APPLMODAL = 0x0000;
inline constexpr ULONG MB_SYSTEMMODAL = 0x1000;
inline constexpr ULONG MB_HELP = 0x2000;
inline constexpr ULONG MB_MOVEABLE = 0x4000;

// What WinMessageBox returns.
inline constexpr ULONG MBID_OK = 1;
inline constexpr ULONG MBID_CANCEL = 2;
inline constexpr ULONG MBID_ABORT = 3;
inline constexpr ULONG MBID_RETRY = 4;
inline constexpr ULONG MBID_IGNORE = 5;
inline constexpr ULONG MBID_YES = 6;
inline constexpr ULONG MBID_NO = 7;
inline constexpr ULONG MBID_HELP = 8;
inline constexpr ULONG MBID_ENTER = 9;
inline constexpr ULONG MBID_ERROR = 0xFFFF;

// Shows `text` titled `caption` with the buttons and icon of `style`, and returns the
// button pressed. The Help button does not end the box: it sends WM_HELP with `windowId`
// to the owner.
ULONG WinMessageBox(HWND parent, HWND owner, const char* text, const char* caption,
                    ULONG windowId, ULONG style);

// WinAlarm sounds.
inline constexpr int ERROR_INVALID_FREQUENCY = 395;

inline constexpr ULONG WA_WARNING = 0;
inline constexpr ULONG WA_NOTE = 1;
inline constexpr ULONG WA_ERROR = 2;

bool WinAlarm(HWND desktop, ULONG style);
// A tone of `frequency` Hz for `duration` ms (the desktop's bell here; never blocks
// longer than the duration).
int DosBeep(ULONG frequency, ULONG duration);

// The standard file dialog.
inline constexpr ULONG FDS_CENTER = 0x00000001;
inline constexpr ULONG FDS_HELPBUTTON = 0x00000004;
// The file dialog's window id: its Help button sends WM_HELP with it to the owner.
inline constexpr USHORT DID_FILE_DIALOG = 256;
inline constexpr ULONG FDS_OPEN_DIALOG = 0x00000100;
inline constexpr ULONG FDS_SAVEAS_DIALOG = 0x00000200;
inline constexpr ULONG FDS_ENABLEFILELB = 0x00002000;
inline constexpr int CCHMAXPATH = 260;

struct FILEDLG {
  ULONG cbSize = sizeof(FILEDLG);
  ULONG fl = 0;
  LONG lReturn = 0;  // DID_OK or DID_CANCEL
  LONG lSRC = 0;     // 0, or an error of the dialog
  const char* pszTitle = nullptr;
  const char* pszOKButton = nullptr;
  char szFullFile[CCHMAXPATH] = {};  // in: the initial name; out: the full OS/2 path chosen
};

// Runs the dialog modally. Returns a non-null value when the dialog ran (its answer is in
// lReturn), null when it could not be shown.
HWND WinFileDlg(HWND parent, HWND owner, FILEDLG* dialog);

}  // namespace os2

namespace quince {

// A message box as it was shown and answered.
struct MessageBoxRecord {
  std::string text;
  std::string caption;
  os2::ULONG style = 0;
  std::vector<os2::ULONG> buttons;  // MBID_ values in the order shown
  os2::ULONG icon = 0;              // MB_ICON bits of the style
  os2::ULONG defaultButton = 0;     // MBID_ of the default button
  os2::HWND owner = os2::NULLHANDLE;
  os2::ULONG windowId = 0;
  os2::ULONG result = 0;
};

}  // namespace quince
