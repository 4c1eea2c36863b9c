// Drops of Quince objects (views, notes, times, dates, pods) on a window: the viewer's
// page and the view dialog's icon. The handler takes the drop as the direct-manipulation
// protocol has it: a time arrives as the dragged item's id and is announced by message
// 4247; a file that exists (a note or pod file from the desktop) by its own path; anything
// else is rendered by its source into "QUINCE.DAT" in the current directory, announced by
// message 4246 once the source reports that it is done.
#pragma once

#include "platform/pm/types.h"

namespace quince {

// Messages to the notification window; 4246 carries a pointer to the drop path.
inline constexpr os2::ULONG kDroppedFileMessage = 4246;
inline constexpr os2::ULONG kDroppedTimeMessage = 4247;
// Posted by the handler to its own window: the drop is taken after DM_DROP returned.
inline constexpr os2::ULONG kDeferredDropMessage = 5330;

// How many times a source is asked to render before the drop is given up, and how long
// the handler waits before asking again when the source asks it to.
inline constexpr int kRenderTries = 5;
inline constexpr int kRenderRetryMilliseconds = 1000;

// Subclasses `window`: drops on it are announced to `notificationWindow`. 0, or -1 when
// the window cannot be subclassed (logged).
int AttachDropHandler(os2::HWND window, os2::HWND notificationWindow);

// The file of the last drop (at most 259 characters); what message 4246 points to.
const char* DropPath();

// The wait between render tries (tests shorten it); kRenderRetryMilliseconds by default.
void SetRenderRetryDelay(int milliseconds);

// Forgets every handled window and the drop path (tests).
void ResetDropHandlers();

}  // namespace quince
