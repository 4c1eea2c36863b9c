// Messages: the message loop of a thread's queue, posting (from any thread) and sending
// (on the window's thread), and timers; and, for tests, pumping what is waiting.
#pragma once

#include <functional>

#include "platform/pm/types.h"

namespace os2 {

// WinPeekMsg options.
inline constexpr ULONG PM_NOREMOVE = 0;
inline constexpr ULONG PM_REMOVE = 1;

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

// A timer posts WM_TIMER with its id every `milliseconds` (at most one waits in the
// queue). Starting a running timer again restarts it. Returns the id, 0 on failure.
ULONG WinStartTimer(HAB anchor, HWND window, ULONG id, ULONG milliseconds);
bool WinStopTimer(HAB anchor, HWND window, ULONG id);

}  // namespace os2

namespace quince {

// Dispatches every message that is waiting on the calling thread's queue (timers that
// are due and repaints included) without waiting for more; returns how many.
int PumpMessages();
// Dispatches messages until `done` holds or the time limit passes; false on the limit.
bool PumpMessagesUntil(const std::function<bool()>& done, int timeLimitMilliseconds);

}  // namespace quince
