// Process facts and system values.
#include "platform/process_info.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "platform/drive_map.h"
#include "platform/os2_codes.h"

namespace quince {
namespace {

// Atomic, so one thread may declare the type while another reads it in DosGetInfoBlocks.
std::atomic<std::uint32_t> declaredType{os2::PT_WINDOWABLEVIO};

}  // namespace

void DeclareProcessType(std::uint32_t type) { declaredType = type; }

std::filesystem::path ProgramHostPath() {
  // The running program stays the same file for the whole process: read once.
  static const std::filesystem::path exe = [] {
    std::error_code error;
    std::filesystem::path read = std::filesystem::read_symlink("/proc/self/exe", error);
    // A failed read gives an empty path instead of an exception, and that result is kept for the
    // rest of the process as well.
    return error ? std::filesystem::path() : read;
  }();
  return exe;
}

bool ProcessIsRunning(std::uint32_t processId) {
  // kill gives 0 and negative ids a meaning of their own, addressing groups of processes;
  // 4294967295 would turn into -1. Such ids are refused first.
  if (processId == 0 || processId > static_cast<std::uint32_t>(INT32_MAX)) return false;
  // Signal 0 delivers nothing and only tests for existence. EPERM means the process exists but
  // belongs to someone else.
  return kill(static_cast<pid_t>(processId), 0) == 0 || errno == EPERM;
}

std::uint32_t SystemVersion() {
  constexpr std::uint32_t kDefault = 240;
  const char* setting = std::getenv("QUINCE_OS2_VERSION");
  if (setting == nullptr) return kDefault;
  const std::string_view text = setting;
  std::uint32_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be the number, so "240x" gives the default just as 99 or 10000 does.
  if (ec != std::errc() || end != text.data() + text.size() || value < 100 || value > 9999)
    return kDefault;
  return value;
}

}  // namespace quince

namespace os2 {

int DosGetInfoBlocks(ProcessInfoBlock* info) {
  info->processId = static_cast<std::uint32_t>(getpid());
  info->parentId = static_cast<std::uint32_t>(getppid());
  info->type = quince::declaredType;
  const std::filesystem::path exe = quince::ProgramHostPath();
  // The system gives the program's path with every link resolved already.
  info->executable =
      exe.empty() ? std::string() : quince::Os2PathOfHost(exe, quince::HostPathForm::kCanonical);
  return NO_ERROR;
}

int DosQuerySysInfo(std::uint32_t first, std::uint32_t last, void* buffer, std::uint32_t bytes) {
  if (first < 1 || last > QSV_MAX || first > last || buffer == nullptr)
    return ERROR_INVALID_PARAMETER;
  const std::uint32_t count = last - first + 1;
  // The range 11 to 12 holds two values and needs 8 bytes. A buffer that is too small is left
  // unwritten.
  if (bytes < count * sizeof(std::uint32_t)) return ERROR_BUFFER_OVERFLOW;
  // Every version from 2.0 on reports major 20 and the rest as minor (4.0 is 20.40).
  const std::uint32_t version = quince::SystemVersion();
  // Version 240 gives 20 and 40. Below 200 the first digit counts: 130 gives 130 / 100 * 10 = 10,
  // and the minor is 130 - 100 = 30.
  const std::uint32_t major = version >= 200 ? 20 : version / 100 * 10;
  const std::uint32_t minor = version - major * 10;
  for (std::uint32_t index = first; index <= last; ++index) {
    std::uint32_t value = 0;
    switch (index) {
      case QSV_MAX_PATH_LENGTH:
        value = 260;
        break;
      case QSV_BOOT_DRIVE:
        // Drives count from 1 for A, so C gives 3.
        value = static_cast<std::uint32_t>(quince::BootDriveLetter() - 'A' + 1);
        break;
      case QSV_VERSION_MAJOR:
        value = major;
        break;
      case QSV_VERSION_MINOR:
        value = minor;
        break;
      default:
        break;
    }
    // Slots are counted from the first index asked for, and unmodelled ones are written as 0.
    // memcpy puts no alignment demand on the caller's buffer.
    std::memcpy(static_cast<char*>(buffer) + (index - first) * sizeof value, &value, sizeof value);
  }
  return NO_ERROR;
}

}  // namespace os2
