// The autostart entry of the freedesktop desktops, written whole and renamed into place.
#include "install/autostart_entry.h"

#include <cstdlib>
#include <fstream>
#include <system_error>

#include "platform/desktop_object.h"

namespace quince {
namespace {

// Finds the user's autostart folder from the environment and writes a desktop entry there that
// starts the command processor. EnsureAutostartEntry builds the whole text first, writes it to a
// temporary file beside the entry and then renames it, so a failed write leaves an earlier entry
// intact.
constexpr char kEntryName[] = "quince-startup.desktop";

std::string EnvOrEmpty(const char* name) {
  const char* value = std::getenv(name);
  // An unset variable and an empty one look the same to callers, so both fall through to the next
  // choice.
  return value != nullptr ? value : "";
}

}  // namespace

std::filesystem::path AutostartDirectory() {
  if (const std::string chosen = EnvOrEmpty("QUINCE_AUTOSTART"); !chosen.empty()) return chosen;
  if (const std::string config = EnvOrEmpty("XDG_CONFIG_HOME"); !config.empty())
    return std::filesystem::path(config) / "autostart";
  const std::string home = EnvOrEmpty("HOME");
  return std::filesystem::path(home.empty() ? "/" : home) / ".config" / "autostart";
}

std::filesystem::path AutostartEntryPath() { return AutostartDirectory() / kEntryName; }

int EnsureAutostartEntry(const std::string& processorHostPath, const std::string& startupCmd) {
  std::string exec;
  // At login the drive letters must mean what they mean to this installation.
  for (const char* name : {"QUINCE_HOME", "QUINCE_BOOT_DRIVE"}) {
    const std::string value = EnvOrEmpty(name);
    if (value.empty()) continue;
    // "env" is put in once, before the first variable set: with only QUINCE_HOME=/q the line
    // becomes env QUINCE_HOME=/q, then the processor and the command file.
    if (exec.empty()) exec = "env";
    exec += " " + DesktopExecArgument(std::string(name) + "=" + value);
  }
  if (!exec.empty()) exec += " ";
  exec += DesktopExecArgument(processorHostPath) + " " + DesktopExecArgument(startupCmd);
  const std::string text =
      "[Desktop Entry]\n"
      "Type=Application\n"
      "Version=1.0\n"
      "Name=QuinceWeb start-up\n"
      "Comment=Runs the start-up command file of the boot drive, which starts the KEX service\n"
      "Exec=" + exec + "\n"
      "Terminal=false\n"
      "X-GNOME-Autostart-enabled=true\n";
  std::error_code error;
  const std::filesystem::path folder = AutostartDirectory();
  // A failure here is not tested; without the folder the open below fails and gives -1.
  std::filesystem::create_directories(folder, error);
  const std::filesystem::path file = folder / kEntryName;
  const std::filesystem::path temporary = file.string() + ".new";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << text;
    // Closing flushes the buffer, so the test below also sees a write that fails only then, as on
    // a full disk.
    out.close();
    if (!out) {
      std::filesystem::remove(temporary, error);
      return -1;
    }
  }
  std::filesystem::rename(temporary, file, error);
  if (error) {
    std::filesystem::remove(temporary, error);
    return -1;
  }
  return 0;
}

}  // namespace quince
