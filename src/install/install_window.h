// The interactive installer: its main window with the prompt line and the progress
// ruler, the dialog of three pages and the completion page, and the worker thread that
// runs the installation while the window thread answers its questions.
#pragma once

#include "install/install_state.h"
#include "platform/pm/messages.h"

namespace quince {

// Messages of the main window's client.
inline constexpr os2::ULONG WM_INSTALL_START = os2::WM_USER + 1;
inline constexpr os2::ULONG WM_INSTALL_DONE = os2::WM_USER + 2;
inline constexpr os2::ULONG WM_INSTALL_FAILED = os2::WM_USER + 3;
inline constexpr os2::ULONG WM_INSTALL_ASK = os2::WM_USER + 4;
inline constexpr os2::ULONG WM_INSTALL_NOTE = os2::WM_USER + 6;

// The dialog template of every page, the completion page included.
inline constexpr os2::ULONG kInstallDialog = 1;

// Runs the windows on a window system the caller has started, until the main window
// closes. `run` holds the initial run values. 0, or -1 when the window cannot be made.
int RunInstallerWindows(os2::HAB anchor, RunVariables* run, const InstallOptions& options,
                        const ProductConfig& config);

// Starts the window system, runs the windows and ends it. 0, or -1 when no window can
// be shown.
int RunInteractiveInstaller(RunVariables* run, const InstallOptions& options, const ProductConfig& config);

// The main window of the running installer (tests); null when none.
os2::HWND InstallerClient();

// Forgets the windows' record of a run that a test left (its worker ends first).
void ResetInstallerWindows();

}  // namespace quince
