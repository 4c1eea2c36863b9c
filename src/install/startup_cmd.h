// The boot drive's STARTUP.CMD: the line that starts the KEX service at boot, and where
// an earlier installation lives (the user profile first, then that line).
#pragma once

#include <string>

namespace quince {

// "X:\STARTUP.CMD" on the boot drive.
std::string StartupCmdPath();

// The temporary and the backup name of a file: its extension replaced by ".TMP" and
// ".OLD" (".TM2" and ".OL2" when it already is ".TMP"); appended to a name without one.
std::string TemporaryNameOf(const std::string& path);
std::string BackupNameOf(const std::string& path);

// The directory of an earlier installation, or empty. 0 or an error code.
int FindPreviousInstallation(std::string* directory);

// Puts the start line of `directory`\STARTKEX into STARTUP.CMD (after the opening comment
// of a REXX file) and drops older start lines; the previous file stays as the backup.
// 0 or an error code.
int UpdateStartupCmd(const std::string& directory);

}  // namespace quince
