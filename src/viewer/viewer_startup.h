// The viewer's life: start-up in the platform's order (zone and log, window system,
// options, command line, the main window, help), the message loop, and the end (help,
// service connection, windows, scratch files, log).
#pragma once

#include "viewer/command_line.h"

namespace quince {

// Everything up to the message loop. 0 when the main window is up; otherwise the exit
// status, and *done is set (the -query box was shown, or something failed).
int StartViewer(const ViewerCommandLine& line, bool* done);
// Runs the message loop until the main window closes.
void RunViewerLoop();
// Everything after the message loop. Returns the exit status.
int FinishViewer();
// Forgets the anchor block and queue of the run, and the clean-up a signal would do
// (tests; the exit routine stays registered and does nothing then).
void ResetViewerStartup();

// The whole program.
int RunViewer(int argc, const char* const* argv);

}  // namespace quince
