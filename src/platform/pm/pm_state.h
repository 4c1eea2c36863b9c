// Starting and ending the window system in a process: the anchor block, the message
// queue of each thread that owns windows, the backend chosen, and the reset for tests.
//
// The backend is chosen by WinInitialize, once per process: the GTK desktop when a
// display is there (DISPLAY or WAYLAND_DISPLAY) unless QUINCE_HEADLESS=1, else the
// headless backend, where the same windows exist as records only (drive.h drives them).
#pragma once

#include "platform/pm/types.h"

namespace os2 {

// Anchor block and message queue. One message queue per thread that owns windows.
HAB WinInitialize(ULONG options);
bool WinTerminate(HAB anchor);
HMQ WinCreateMsgQueue(HAB anchor, LONG size);
bool WinDestroyMsgQueue(HMQ queue);
HAB WinQueryAnchorBlock(HWND window);

}  // namespace os2

namespace quince {

enum class PmBackend { kNone, kHeadless, kGtk };

// The backend WinInitialize chose (kNone before).
PmBackend ActivePmBackend();

// Whether a person can see and answer the windows: they are on the GTK desktop, or the
// headless backend was asked for (QUINCE_HEADLESS=1: tests and scripts that answer the
// windows themselves). Without a display the headless backend is all there is, and a
// program's windows would wait for a user who cannot see them.
bool WindowsCanBeUsed();

// Destroys every window, queue, timer and resource and returns to the state before
// WinInitialize (tests); the records and scripts of drive.h and dialog_script.h go too.
// The backend stays chosen for the process.
void ResetPm();

}  // namespace quince
