// The note database's default place.
#include "kex/database_path.h"

#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace quince::kex {

// Locates the database: a nonempty QUINCE_DB wins; otherwise the file name is joined to the
// executable's directory.
std::string ProgramHostDirectory() {
  std::vector<char> buffer(4096);
  // readlink adds no terminating zero, so the path is built from the returned length.
  const ssize_t got = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (got <= 0) return ".";
  std::string path(buffer.data(), static_cast<std::size_t>(got));
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string DefaultDatabasePath() {
  if (const char* set = std::getenv("QUINCE_DB"); set != nullptr && *set != '\0') return set;
  return ProgramHostDirectory() + "/" + kDatabaseName;
}

}  // namespace quince::kex
