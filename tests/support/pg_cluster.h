// A private PostgreSQL server for tests and benchmarks: a cluster in a temporary folder
// that only listens on a Unix socket in that folder, started and stopped by its owner.
//
// initdb and postgres refuse to run as root: a root process runs them as the system user
// "postgres" (the server package makes it). The server is this process's child and is
// told to quit when this process dies, however it dies, so none is ever left running.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quince::testing {

class PgCluster {
 public:
  // The folder of the server's programs (initdb, postgres, psql): $QUINCE_PG_BIN, else the
  // newest /usr/lib/postgresql/*/bin, else the folder of an initdb on the PATH; empty when
  // there is none.
  static std::filesystem::path ServerPrograms();

  // Makes the cluster in a new temporary folder (or, given one, there: an existing cluster
  // is used as it is) and starts it. On failure Error() says why.
  bool Start(const std::filesystem::path& folder = {});
  // Stops the server (the cluster stays until the object goes); Start() starts it again.
  bool Stop();
  ~PgCluster();

  bool Running() const { return pid_ > 0; }
  const std::string& Error() const { return error_; }
  // The folder of the server's socket: what PGHOST names.
  std::string SocketFolder() const { return folder_.string(); }
  static constexpr const char* kPort = "5432";
  static constexpr const char* kAdmin = "postgres";

  // Runs SQL with psql as the administrator (or role) in the database; its output, or
  // nothing when psql failed (Error() says why).
  std::optional<std::string> Sql(const std::string& database, const std::string& sql,
                                 const std::string& role = kAdmin);
  // A new, empty database of a name no other has.
  std::string NewDatabase();

 private:
  bool MakeCluster();
  bool RunAsServerUser(const std::vector<std::string>& argv, const std::filesystem::path& log,
                       bool wait, pid_t* started);
  bool WaitUntilReady();

  std::filesystem::path folder_;
  bool ownFolder_ = false;
  pid_t pid_ = -1;
  int databases_ = 0;
  std::string error_;
};

}  // namespace quince::testing
