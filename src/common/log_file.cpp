// The log file: its name by role, its lines, the files of viewers that have gone, and its
// end with the process.
#include "common/log_file.h"

#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string_view>
#include <vector>

#include "common/directory_ops.h"
#include "platform/clock.h"
#include "platform/critical_section.h"
#include "platform/exit_list.h"
#include "platform/file_io.h"
#include "platform/file_ops.h"
#include "platform/os2_codes.h"
#include "platform/path_resolve.h"
#include "platform/process_info.h"

namespace quince {
namespace {

constexpr std::uint8_t kNoRoleYet = 53;
constexpr const char kLogDirectory[] = "C:\\BRANTLE\\KEXLOG\\";

struct LogState {
  // Read without the lock by the quick test at the top of every logging call.
  std::atomic<bool> open{false};
  os2::HFILE file = os2::kNoFile;
  std::uint8_t lastRole = kNoRoleYet;
};

LogState state;

struct RoleLogName {
  std::uint8_t role;
  const char* prefix;
  const char* name;
};

constexpr RoleLogName kRoleNames[] = {
    {1, "KEX", "Serve"},  {2, "KEX", "Keep"},   {3, "KEX", "Build"},  {4, "KEX", "Post"},
    {6, "KEX", "Start"},  {7, "KEX", "Shut"},   {8, "KEX", "Inst"},   {10, "KEX", "Print"},
    {14, "KEX", "Agent"}, {21, "Rude", "Pods"}, {27, "Net", "Serve"}, {28, "Net", "Keep"},
    {29, "Net", "Build"}, {40, "Net", "Agent"}, {52, "Net", "Ping"},
};

// Raw text, one write, errors ignored: there is nowhere to report them.
void LogWrite(const std::string& text) {
  std::uint32_t written = 0;
  os2::DosWrite(state.file, text.data(), static_cast<std::uint32_t>(text.size()), &written);
}

// The time stamp and the blank after it.
void LogTimestamp(std::string* line) {
  *line += LogTimestampText(ClockNow());
  *line += ' ';
}

// The pieces of a line go out in one write: a file that several processes append to
// would otherwise take pieces of their lines in turn.
void WriteLine(const char* number, const char* text) {
  std::string line;
  LogTimestamp(&line);
  line += number;
  line += ' ';
  line += text != nullptr ? text : "";
  line += "\n\r";
  CritSecLock inside;
  if (!state.open) return;  // closed by another thread meanwhile
  LogWrite(line);
}

// The process id that the name of a viewer's log file holds ("KEX1234.LOG"), or 0 when the
// name is no such file's.
std::uint32_t ProcessOfLogName(const std::string& name) {
  constexpr std::size_t kPrefix = 3, kSuffix = 4;  // "KEX", ".LOG"
  if (name.size() <= kPrefix + kSuffix || name.size() > kPrefix + 10 + kSuffix) return 0;
  auto same = [](std::string_view a, std::string_view b) {
    for (std::size_t i = 0; i < a.size(); ++i)
      if (std::toupper(static_cast<unsigned char>(a[i])) != b[i]) return false;
    return true;
  };
  if (!same(std::string_view(name).substr(0, kPrefix), "KEX") ||
      !same(std::string_view(name).substr(name.size() - kSuffix), ".LOG"))
    return 0;
  std::uint64_t pid = 0;
  for (std::size_t i = kPrefix; i < name.size() - kSuffix; ++i) {
    if (name[i] < '0' || name[i] > '9') return 0;
    pid = pid * 10 + static_cast<std::uint64_t>(name[i] - '0');
  }
  return pid <= 0xFFFFFFFFu ? static_cast<std::uint32_t>(pid) : 0;
}

// Removes the log files of viewers that have gone. Another viewer that runs keeps its own.
void RemoveLogsOfGoneProcesses(std::uint32_t self) {
  std::vector<std::string> names;
  if (ListFolder(kLogDirectory, &names) != os2::NO_ERROR) return;
  for (const std::string& name : names) {
    const std::uint32_t pid = ProcessOfLogName(name);
    if (pid == 0 || pid == self || ProcessIsRunning(pid)) continue;
    os2::DosDelete(std::string(kLogDirectory) + name);
  }
}

bool InRoleTable(std::uint8_t role) {
  for (const RoleLogName& entry : kRoleNames)
    if (entry.role == role) return true;
  return false;
}

// Runs when the process ends without CloseLogFile. Other threads may be anywhere, so it
// takes no lock.
void CloseLogOnExit(std::uint32_t) {
  if (state.open) {
    state.open = false;
    os2::DosClose(state.file);
    state.file = os2::kNoFile;
  }
  os2::DosExitList(os2::EXLST_EXIT, nullptr);
}

}  // namespace

std::string LogFileName(std::uint8_t role, LogScope scope) {
  for (const RoleLogName& entry : kRoleNames)
    if (entry.role == role) return std::string(kLogDirectory) + entry.prefix + entry.name + ".LOG";
  if (scope == LogScope::kRole)
    return std::string(kLogDirectory) + "KEXRole" + std::to_string(role) + ".LOG";
  std::uint32_t pid = 0;
  CurrentProcessId(&pid);
  return std::string(kLogDirectory) + "KEX" + std::to_string(pid) + ".LOG";
}

std::string LogTimestampText(std::uint32_t time) {
  static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const std::time_t when = static_cast<std::time_t>(time);
  std::tm local{};
  localtime_r(&when, &local);
  char text[32];
  std::snprintf(text, sizeof text, "%s %s %2d %02d:%02d:%02d %4d", kDays[local.tm_wday % 7],
                kMonths[local.tm_mon % 12], local.tm_mday, local.tm_hour, local.tm_min,
                local.tm_sec, local.tm_year + 1900);
  return text;
}

int OpenLogFile(std::uint8_t role, LogScope scope) {
  bool ownFileOpened = false;
  {
    CritSecLock inside;
    state.lastRole = role;
    // A second open without a close would otherwise be refused by the first one's
    // sharing mode and leave its handle behind.
    if (state.open) {
      os2::DosClose(state.file);
      state.open = false;
    }
    const std::string name = LogFileName(role, scope);
    int rc = os2::NO_ERROR;
    if (scope == LogScope::kRole) {
      rc = OpenAppendingFile(name, kRoleLogLimit, &state.file);
    } else {
      std::uint32_t action = 0;
      rc = os2::DosOpen(name, &state.file, &action, 0, os2::FILE_NORMAL,
                        os2::OPEN_ACTION_REPLACE_IF_EXISTS | os2::OPEN_ACTION_CREATE_IF_NEW,
                        os2::OPEN_ACCESS_WRITEONLY | os2::OPEN_SHARE_DENYWRITE |
                            os2::OPEN_FLAGS_NOINHERIT | os2::OPEN_FLAGS_FAIL_ON_ERROR);
    }
    state.open = rc == os2::NO_ERROR;
    if (!state.open) state.file = os2::kNoFile;
    ownFileOpened = state.open && scope == LogScope::kProcess && !InRoleTable(role);
  }
  if (ownFileOpened) {
    std::uint32_t self = 0;
    CurrentProcessId(&self);
    RemoveLogsOfGoneProcesses(self);
  }
  return os2::DosExitList(os2::EXLST_ADD, CloseLogOnExit);
}

void CloseLogFile() {
  if (state.open) {
    CritSecLock inside;
    if (state.open) {
      os2::DosClose(state.file);
      state.file = os2::kNoFile;
      state.open = false;
    }
  }
  os2::DosExitList(os2::EXLST_REMOVE, CloseLogOnExit);
}

void LogLine(const char* text, std::int32_t number) {
  if (!state.open) return;
  char digits[16];
  std::snprintf(digits, sizeof digits, "%d", static_cast<int>(number));
  WriteLine(digits, text);
}

void LogLineUnsigned(const char* text, std::uint32_t number) {
  if (!state.open) return;
  char digits[16];
  std::snprintf(digits, sizeof digits, "%u", static_cast<unsigned>(number));
  WriteLine(digits, text);
}

std::uint8_t LastLogRole() { return state.lastRole; }

bool LogFileOpen() { return state.open; }

void ResetLogFile() {
  CloseLogFile();
  state.lastRole = kNoRoleYet;
}

}  // namespace quince
