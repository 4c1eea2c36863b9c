// The note database's default place.
#include "common/database_location.h"

#include <unistd.h>

#include <cstdlib>

#include "platform/process_info.h"

namespace quince {
namespace {

std::filesystem::path UserDataFolder() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && *xdg == '/')
    return std::filesystem::path(xdg) / "quince";
  const char* home = std::getenv("HOME");
  return std::filesystem::path(home != nullptr && *home != '\0' ? home : "/") / ".local" /
         "share" / "quince";
}

}  // namespace

std::filesystem::path ProgramHostDirectory() {
  const std::filesystem::path exe = ProgramHostPath();
  if (exe.empty() || !exe.has_parent_path()) return ".";
  return exe.parent_path();
}

bool NoteDatabaseNamedByUser() {
  const char* set = std::getenv("QUINCE_DB");
  return set != nullptr && *set != '\0';
}

std::filesystem::path DefaultNoteDatabase() {
  if (NoteDatabaseNamedByUser()) return std::getenv("QUINCE_DB");
  const std::filesystem::path program = ProgramHostDirectory();
  // A database needs a writable folder (its journal lives beside it); an installation in
  // a system folder keeps each user's notes in the user's own data folder instead.
  if (access(program.c_str(), W_OK) == 0) return program / kNoteDatabaseName;
  return UserDataFolder() / kNoteDatabaseName;
}

}  // namespace quince
