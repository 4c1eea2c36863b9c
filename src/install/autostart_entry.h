// Start at login: the desktop's autostart entry that has the command processor run the
// boot drive's STARTUP.CMD when the user logs in.
#pragma once

#include <filesystem>
#include <string>

namespace quince {

// The autostart folder: QUINCE_AUTOSTART, else $XDG_CONFIG_HOME/autostart, else
// ~/.config/autostart.
std::filesystem::path AutostartDirectory();

// The entry's file in that folder.
std::filesystem::path AutostartEntryPath();

// Writes (or rewrites) the entry so that `processorHostPath` runs `startupCmd` at login,
// in the drive map of this process. 0, or -1 when the file cannot be written.
int EnsureAutostartEntry(const std::string& processorHostPath, const std::string& startupCmd);

}  // namespace quince
