// The log of an unattended run ("CID enabled installation"), kept beside the installer's
// own diagnostic log: lines end with a line feed followed by a carriage return.
#pragma once

#include <cstdint>
#include <string>

namespace quince {

// The file the log option names: "Quince.Log" (any case) is that name in the installer's
// directory, anything else is the file name as it stands.
std::string UnattendedLogName(const std::string& option, const std::string& installerDirectory);

// Opens the log (appending to an existing one) and writes the opening line and an empty
// line. 0 or the platform's code; the run goes on without the file when it fails.
int OpenUnattendedLog(const std::string& name);

// One line of the unattended log only (when it is open).
void UnattendedLine(const std::string& text);

// One line in both logs: the installer's own with `number`, the unattended one when open.
void RunLogLine(const std::string& text, std::int32_t number);

// The closing lines for the exit code, then the file is closed.
void CloseUnattendedLog(std::uint16_t exitCode);

// Closes the log without its closing lines and forgets it (tests).
void ResetUnattendedLog();

// The process exit status of a run's code: a Linux status holds 8 bits, so each code has
// its own small number (0x0800 -> 8, 0x1208 -> 18, 0x1600 -> 22, 0x1604 -> 23).
int ExitStatusOf(std::uint16_t exitCode);

}  // namespace quince
