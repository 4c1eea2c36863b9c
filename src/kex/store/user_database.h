// A new note database for the user who runs the program: the schema, the user's context
// with the time formats the viewer expects, and the user as person 1. kexbuild makes one
// where it is told; the service and kexnote make one in the default place the first time
// they need it, so that a fresh home needs no set-up.
#pragma once

#include <cstdint>
#include <string>

#include "timetext/client_context.h"

namespace quince::kex {

// The context of a new user (of a file, or of a workgroup's server): the time formats the
// viewer expects.
ClientContext NewUserContext(std::uint32_t userId, const std::string& name);

// The user's login name (the password file's, else $USER, else "User").
std::string LoginName();

// Opens the SQLite database at path, creating and filling it when it does not exist yet;
// a database that exists is left as it is. kStoreOk (with *created saying whether it was
// made now) or the store's code, with the reason in *problem.
int MakeUserDatabase(const std::string& path, bool* created, std::string* problem);

}  // namespace quince::kex
