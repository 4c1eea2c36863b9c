// Windows in the platform's model: the anchor block and the message queue of a thread,
// window classes with their procedures, messages posted (from any thread) and sent (on
// the window's thread), timers, standard frame windows, and the calls that query and
// change a window (text, visibility, position, focus, window words).
//
// The backend is chosen by WinInitialize: the GTK desktop when a display is there
// (DISPLAY or WAYLAND_DISPLAY) unless QUINCE_HEADLESS=1, else the headless backend, where
// the same windows exist as objects (platform/pm/headless.h drives them).
#pragma once

#include <functional>

#include "platform/pm/pm_messages.h"
#include "platform/pm/pm_types.h"

namespace os2 {

// Class styles.
inline constexpr ULONG CS_SIZEREDRAW = 0x00000004;
inline constexpr ULONG CS_CLIPCHILDREN = 0x20000000;

// Frame creation flags of WinCreateStdWindow.
inline constexpr ULONG FCF_TITLEBAR = 0x00000001;
inline constexpr ULONG FCF_SYSMENU = 0x00000002;
inline constexpr ULONG FCF_MENU = 0x00000004;
inline constexpr ULONG FCF_SIZEBORDER = 0x00000008;
inline constexpr ULONG FCF_MINBUTTON = 0x00000010;
inline constexpr ULONG FCF_MAXBUTTON = 0x00000020;
inline constexpr ULONG FCF_MINMAX = 0x00000030;
inline constexpr ULONG FCF_DLGBORDER = 0x00000100;
inline constexpr ULONG FCF_BORDER = 0x00000200;
inline constexpr ULONG FCF_SHELLPOSITION = 0x00000400;
inline constexpr ULONG FCF_TASKLIST = 0x00000800;
inline constexpr ULONG FCF_ICON = 0x00004000;
inline constexpr ULONG FCF_ACCELTABLE = 0x00008000;
inline constexpr ULONG FCF_STANDARD = 0x0000CC3F;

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

// WinPeekMsg options.
inline constexpr ULONG PM_NOREMOVE = 0;
inline constexpr ULONG PM_REMOVE = 1;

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

// Anchor block and message queue. One message queue per thread that owns windows.
HAB WinInitialize(ULONG options);
bool WinTerminate(HAB anchor);
HMQ WinCreateMsgQueue(HAB anchor, LONG size);
bool WinDestroyMsgQueue(HMQ queue);
HAB WinQueryAnchorBlock(HWND window);

// The message loop. WinGetMsg waits for the next message of the calling thread's queue
// (timers and repaints included) and returns false for WM_QUIT.
bool WinGetMsg(HAB anchor, QMSG* message, HWND filter, ULONG first, ULONG last);
bool WinPeekMsg(HAB anchor, QMSG* message, HWND filter, ULONG first, ULONG last,
                ULONG options);
MRESULT WinDispatchMsg(HAB anchor, const QMSG* message);

// Posting puts a message at the end of the window's queue; it may be called from any
// thread, and messages posted by one thread arrive in the order posted. Sending calls the
// window procedure at once (from another thread it waits until the window's thread has
// run it). A null window with WM_QUIT posts to the calling thread's queue.
bool WinPostMsg(HWND window, ULONG message, MPARAM mp1, MPARAM mp2);
bool WinPostQueueMsg(HMQ queue, ULONG message, MPARAM mp1, MPARAM mp2);
MRESULT WinSendMsg(HWND window, ULONG message, MPARAM mp1, MPARAM mp2);
MRESULT WinDefWindowProc(HWND window, ULONG message, MPARAM mp1, MPARAM mp2);

// A timer posts WM_TIMER with its id every `milliseconds` (at most one waits in the
// queue). Starting a running timer again restarts it. Returns the id, 0 on failure.
ULONG WinStartTimer(HAB anchor, HWND window, ULONG id, ULONG milliseconds);
bool WinStopTimer(HAB anchor, HWND window, ULONG id);

// Classes. Registering a name again replaces its procedure, except that a null
// procedure keeps a class that the platform itself provides.
bool WinRegisterClass(HAB anchor, const char* className, PFNWP procedure, ULONG classStyle,
                      ULONG windowWords);

// Windows. Coordinates are in the parent, y upwards from its bottom edge. A child of
// HWND_DESKTOP is a top-level window.
HWND WinCreateWindow(HWND parent, const char* className, const char* text, ULONG style,
                     LONG x, LONG y, LONG cx, LONG cy, HWND owner, HWND insertBehind, ULONG id,
                     const void* controlData, const void* presParams);
// A frame with a title bar and, by the flags, the menu and accelerator table of
// `resourceId`, and a client window of `clientClass` (id FID_CLIENT) filling it.
HWND WinCreateStdWindow(HWND parent, ULONG frameStyle, ULONG* createFlags,
                        const char* clientClass, const char* title, ULONG clientStyle,
                        HMODULE module, ULONG resourceId, HWND* client);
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

namespace quince {

// The help stand-in's hold on help requests: called with the focus window and its id when
// F1 is pressed (fromKey), and with a window and the id of WM_HELP when that message
// reaches the default window procedure. True when it took the request; then no WM_HELP
// is posted (F1) or passed to the owner (WM_HELP).
void SetHelpRequestHook(std::function<bool(os2::HWND window, os2::USHORT id, bool fromKey)> hook);

}  // namespace quince
