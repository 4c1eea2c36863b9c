// Where the family's programs find the note database.
#pragma once

#include <string>

namespace quince::kex {

// The database's file name in its directory.
inline constexpr const char* kDatabaseName = "NOTE.KEX";

// The host directory of the running program (from /proc/self/exe); "." when unknown.
std::string ProgramHostDirectory();

// The database a program uses when no path is given: QUINCE_DB when it is set and not
// empty, else NOTE.KEX in the program's directory.
std::string DefaultDatabasePath();

}  // namespace quince::kex
