// The unattended log: open, line, close, and the exit status of a run.
#include "install/unattended_log.h"

#include <cctype>

#include "common/log_file.h"
#include "install/install_state.h"
#include "install/install_strings.h"
#include "platform/clock.h"
#include "platform/critical_section.h"
#include "platform/drive_path.h"
#include "platform/file_io.h"
#include "platform/os2_codes.h"

namespace quince {
namespace {

// Keeps one unattended log per process, held in a single handle in which kNoFile means closed.
// OpenUnattendedLog sets the handle and CloseUnattendedLog resets it; between them UnattendedLine
// and RunLogLine append. Outside them the unattended part of those two does nothing, so callers
// need not ask whether the log is open. ExitStatusOf stands apart and touches no state.
struct UnattendedLogState {
  os2::HFILE file = os2::kNoFile;
};

UnattendedLogState g_log;

bool SameIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

void WriteRaw(const std::string& text) {
  std::uint32_t written = 0;
  os2::DosWrite(g_log.file, text.data(), static_cast<std::uint32_t>(text.size()), &written);
}

}  // namespace

std::string UnattendedLogName(const std::string& option, const std::string& installerDirectory) {
  if (!SameIgnoringCase(option, "Quince.Log")) return option;
  return JoinDrivePath(installerDirectory, "Quince.Log");
}

int OpenUnattendedLog(const std::string& name) {
  std::uint32_t action = 0;
  const int rc = os2::DosOpen(name, &g_log.file, &action, 0, os2::FILE_NORMAL,
                              os2::OPEN_ACTION_CREATE_IF_NEW | os2::OPEN_ACTION_OPEN_IF_EXISTS,
                              os2::OPEN_ACCESS_WRITEONLY | os2::OPEN_SHARE_DENYWRITE |
                                  os2::OPEN_FLAGS_NOINHERIT | os2::OPEN_FLAGS_WRITE_THROUGH);
  if (rc != os2::NO_ERROR) {
    g_log.file = os2::kNoFile;
    LogLine("Can't open unattended log file: %d\n", rc);
    return rc;
  }
  // An existing log opens at its start, and without this move the new run would write over the old
  // lines.
  std::uint32_t position = 0;
  os2::DosSetFilePtr(g_log.file, 0, os2::FILE_END, &position);
  RunLogLine(std::string(InstallString(80)) + LogTimestampText(ClockNow()), 0);
  UnattendedLine("");
  return os2::NO_ERROR;
}

void UnattendedLine(const std::string& text) {
  // Covers the test and the write together, so another thread can't close the file between them.
  CritSecLock inside;
  if (g_log.file == os2::kNoFile) return;
  WriteRaw(text + "\n\r");
}

void RunLogLine(const std::string& text, std::int32_t number) {
  LogLine(text.c_str(), number);
  UnattendedLine(text);
}

void CloseUnattendedLog(std::uint16_t exitCode) {
  // Without an open log the closing line is left out of the installer's own log too.
  if (g_log.file == os2::kNoFile) return;
  UnattendedLine("");
  RunLogLine(std::string(InstallString(exitCode == 0 ? 81 : 82)) + LogTimestampText(ClockNow()), exitCode);
  UnattendedLine("");
  CritSecLock inside;
  os2::DosClose(g_log.file);
  g_log.file = os2::kNoFile;
}

void ResetUnattendedLog() {
  CritSecLock inside;
  if (g_log.file != os2::kNoFile) os2::DosClose(g_log.file);
  g_log = UnattendedLogState{};
}

int ExitStatusOf(std::uint16_t exitCode) {
  // Cut to 8 bits, 0x0800 and 0x1600 would both become 0 and read as success, hence the table.
  switch (exitCode) {
    case 0:
      return 0;
    case kExitTargetDriveMissing:
      return 8;
    case kExitSpaceTooLow:
      return 18;
    case kExitBadCommandLine:
      return 22;
    case kExitRefused:
      return 23;
    default:
      // No other code is made; never let one read as success.
      return 1;
  }
}

}  // namespace quince
