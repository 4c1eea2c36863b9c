// Where the family's programs find the note database: every program the same way, so that
// the service, its tools and the page generators agree on it.
#pragma once

#include <filesystem>

namespace quince {

// The database's file name in its directory.
inline constexpr const char* kNoteDatabaseName = "NOTE.KEX";

// The host directory of the running program; "." when the system does not say.
std::filesystem::path ProgramHostDirectory();

// The database a program uses when it is given none: $QUINCE_DB when set and not empty;
// else, for a program installed in the system's folders, NOTE.KEX in $XDG_DATA_HOME/quince
// (~/.local/share/quince); else NOTE.KEX in the program's directory when that directory is
// writable; else NOTE.KEX in $XDG_DATA_HOME/quince.
std::filesystem::path DefaultNoteDatabase();

// Whether the default came from $QUINCE_DB (a place the user named, not one we chose).
bool NoteDatabaseNamedByUser();

}  // namespace quince
