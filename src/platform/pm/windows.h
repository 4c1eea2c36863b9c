// Windows in the platform's model: window classes with their procedures, making and
// destroying windows, and the calls that query and change a window (text, visibility,
// position, focus, window words, repainting, the pointer), with the default window
// procedure. Messages and timers are message_queue.h's, frames frame_window.h's, the
// anchor block and a thread's message queue pm_state.h's.
#pragma once

#include "platform/pm/types.h"

namespace os2 {

// Class styles.
inline constexpr ULONG CS_SIZEREDRAW = 0x00000004;
inline constexpr ULONG CS_CLIPCHILDREN = 0x20000000;

// WinSetWindowPos flags.
inline constexpr ULONG SWP_SIZE = 0x0001;
inline constexpr ULONG SWP_MOVE = 0x0002;
inline constexpr ULONG SWP_ZORDER = 0x0004;
inline constexpr ULONG SWP_SHOW = 0x0008;
inline constexpr ULONG SWP_HIDE = 0x0010;
inline constexpr ULONG SWP_ACTIVATE = 0x0080;
inline constexpr ULONG SWP_RESTORE = 0x1000;

// WinQueryWindow relations.
inline constexpr LONG QW_OWNER = 4;
inline constexpr LONG QW_PARENT = 5;
inline constexpr LONG QW_FRAMEOWNER = 8;

// Window words below 0 are the system's; from 0 up the class's own.
inline constexpr LONG QWL_USER = 0;
inline constexpr LONG QWS_ID = -1;
inline constexpr LONG QWL_STYLE = -2;

// The system pointers and WinQuerySysValue indexes in use.
inline constexpr LONG SPTR_ARROW = 1;
inline constexpr LONG SPTR_WAIT = 3;
inline constexpr LONG SV_CXSCREEN = 20;
inline constexpr LONG SV_CYSCREEN = 21;

// What WM_CREATE carries in mp2.
struct CREATESTRUCT {
  const void* presParams = nullptr;
  const void* controlData = nullptr;
  USHORT id = 0;
  HWND insertBehind = NULLHANDLE;
  HWND owner = NULLHANDLE;
  LONG cy = 0;
  LONG cx = 0;
  LONG y = 0;
  LONG x = 0;
  ULONG style = 0;
  const char* text = nullptr;
  const char* className = nullptr;
  HWND parent = NULLHANDLE;
};

// Classes. Registering a name again replaces its procedure, except that a null
// procedure keeps a class that the platform itself provides.
// What a window does with a message its procedure leaves alone.
MRESULT WinDefWindowProc(HWND window, ULONG message, MPARAM mp1, MPARAM mp2);

bool WinRegisterClass(HAB anchor, const char* className, PFNWP procedure, ULONG classStyle,
                      ULONG windowWords);

// Windows. Coordinates are in the parent, y upwards from its bottom edge. A child of
// HWND_DESKTOP is a top-level window.
HWND WinCreateWindow(HWND parent, const char* className, const char* text, ULONG style,
                     LONG x, LONG y, LONG cx, LONG cy, HWND owner, HWND insertBehind, ULONG id,
                     const void* controlData, const void* presParams);
bool WinDestroyWindow(HWND window);
// Replaces the window's procedure and returns the one it had (null on failure).
PFNWP WinSubclassWindow(HWND window, PFNWP procedure);
bool WinIsWindow(HAB anchor, HWND window);

HWND WinQueryWindow(HWND window, LONG relation);
HWND WinWindowFromID(HWND parent, ULONG id);
bool WinQueryClassName(HWND window, LONG size, char* buffer);

USHORT WinQueryWindowUShort(HWND window, LONG index);
bool WinSetWindowUShort(HWND window, LONG index, USHORT value);
ULONG WinQueryWindowULong(HWND window, LONG index);
bool WinSetWindowULong(HWND window, LONG index, ULONG value);
void* WinQueryWindowPtr(HWND window, LONG index);
bool WinSetWindowPtr(HWND window, LONG index, void* value);

// Text (UTF-8). WinQueryWindowText copies at most size - 1 bytes and returns the length.
LONG WinQueryWindowText(HWND window, LONG size, char* buffer);
LONG WinQueryWindowTextLength(HWND window);
bool WinSetWindowText(HWND window, const char* text);

bool WinShowWindow(HWND window, bool show);
bool WinIsWindowVisible(HWND window);
bool WinEnableWindow(HWND window, bool enable);
bool WinIsWindowEnabled(HWND window);

bool WinQueryWindowPos(HWND window, SWP* position);
bool WinSetWindowPos(HWND window, HWND insertBehind, LONG x, LONG y, LONG cx, LONG cy,
                     ULONG flags);
bool WinQueryWindowRect(HWND window, RECTL* rectangle);
LONG WinQuerySysValue(HWND desktop, LONG index);

bool WinSetFocus(HWND desktop, HWND window);
HWND WinQueryFocus(HWND desktop);
HWND WinQueryActiveWindow(HWND desktop);

// Marks the window (or a part of it) for repainting: WM_PAINT follows when its thread has
// no other message to handle.
bool WinInvalidateRect(HWND window, const RECTL* rectangle, bool includeChildren);
bool WinUpdateWindow(HWND window);

HPOINTER WinQuerySysPointer(HWND desktop, LONG id, bool copy);
// The pointer over the active window: what WinSetPointer gave it, else the arrow.
bool WinSetPointer(HWND desktop, HPOINTER pointer);
HPOINTER WinQueryPointer(HWND desktop);

}  // namespace os2
