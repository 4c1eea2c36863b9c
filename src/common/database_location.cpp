// The note database's default place.
#include "common/database_location.h"

#include <unistd.h>

#include <cstdlib>

#include "common/install_layout.h"
#include "platform/process_info.h"

namespace quince {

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
  // Programs in the system's folders keep each user's notes in the user's own data folder,
  // even when the user could write beside them (root can write into /usr/bin).
  if (InstalledInSystemFolders()) return UserDataFolder() / kNoteDatabaseName;
  const std::filesystem::path program = ProgramHostDirectory();
  // A database needs a writable folder (its journal lives beside it); an installation in
  // a folder the user cannot write keeps each user's notes in the user's own data folder.
  if (access(program.c_str(), W_OK) == 0) return program / kNoteDatabaseName;
  return UserDataFolder() / kNoteDatabaseName;
}

}  // namespace quince
