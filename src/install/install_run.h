// The installation run: its start values, its steps, and what is written when it ends.
#pragma once

#include <string>

#include "install/install_state.h"

namespace quince {

// Whether a target can be carried whole by the desktop objects and the start-up files: no
// ";", no '"', no control character.
bool TargetNameIsUsable(const std::string& target);

// The start values of a run: the installer's directory, the source, the earlier
// installation and the target offered.
void SetInitialRunValues(RunVariables* run, const InstallOptions& options);

// Takes the options of an unattended run into the run variables and writes the option
// lines of the unattended log.
void StartUnattendedRun(RunVariables* run, const InstallOptions& options);

// The run's steps. RUN_ON when the run went on to its end or was stopped (unattended),
// RUN_OVER when the dialogs are to start again.
int RunInstallation(RunVariables* run, const InstallOptions& options, const ProductConfig& config,
                    InstallUi* ui);

// Records the target as entered in the user profile.
void RecordInstallationPath(const RunVariables& run);

}  // namespace quince
