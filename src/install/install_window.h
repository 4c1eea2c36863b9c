// The interactive installer: its main window with the prompt line and the progress
// ruler, the dialog of three pages and the completion page, the worker thread that runs
// the installation.
#pragma once

#include "install/install_state.h"

namespace quince {

// Runs the windows until the main window closes. 0, or -1 when no window can be shown.
int RunInteractiveInstaller(RunVariables* run, const InstallOptions& options, const ProductConfig& config);

}  // namespace quince
