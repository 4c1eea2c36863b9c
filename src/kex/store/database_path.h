// Where the family's programs find the note database (see common/database_location.h).
#pragma once

#include <string>

#include "common/database_location.h"

namespace quince::kex {

// The database's file name in its directory.
inline constexpr const char* kDatabaseName = kNoteDatabaseName;

// The host directory of the running program; "." when unknown.
inline std::string ProgramHostDirectory() { return quince::ProgramHostDirectory().string(); }

// The database a program uses when no path is given.
inline std::string DefaultDatabasePath() { return DefaultNoteDatabase().string(); }

}  // namespace quince::kex
