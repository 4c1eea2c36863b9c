// vovevare [-net] [-db PATH]: the substitute KEX service.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "kex/store/database_path.h"
#include "kex/service/kex_service.h"
#include "kex/store/server_uri.h"
#include "kex/store/user_database.h"
#include "platform/process_info.h"
#include "platform/time_zone.h"

namespace {

// Turns the arguments into ServiceOptions and hands them to RunService, whose result is the exit
// code. main reads the whole command line before it judges the database, so -net and -db may come
// in either order. With -net the database is checked by CheckServerOption and no file is touched;
// without it the database is a file, which must exist unless the default place was chosen, where
// it may be made. A usage error ends with 2, a database file that is absent or cannot be made with
// kServiceRefused.
int Usage(const std::string& problem) {
  std::fprintf(stderr, "vovevare: %s\nusage: vovevare [-net] [-db PATH|URI]\n", problem.c_str());
  return 2;
}

// The network edition's server: a postgresql:// URI without a password, or none (libpq's
// environment). Returns the problem, empty when there is none.
std::string CheckServerOption(const std::string& database) {
  if (database.empty()) return {};
  if (!quince::kex::IsServerUri(database))
    return "with -net, -db takes a postgresql:// URI (or none: the PG variables name the server)";
  if (quince::kex::ServerUriHasPassword(database)) return quince::kex::PasswordRefusal(database);
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  quince::SetProcessTimeZone();
  quince::DeclareProcessType(os2::PT_DETACHED);
  quince::kex::ServiceOptions options;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "-net") == 0) {
      options.network = true;
    } else if (std::strcmp(argv[i], "-db") == 0) {
      // The next argument is taken as the value whatever it looks like; a later -db replaces an
      // earlier one.
      if (i + 1 == argc) return Usage("-db needs a path");
      options.database = argv[++i];
    } else if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::printf(
          "usage: vovevare [-net] [-db PATH|URI]\n\n"
          "The KEX service: owns the queue \\QUEUES\\VOVEVARE and the note database PATH,\n"
          "which must exist (kexbuild makes one). Without -db: $QUINCE_DB, else NOTE.KEX in\n"
          "the program's directory when it is writable and not a system folder such as\n"
          "/usr/bin, else in $XDG_DATA_HOME/quince (a missing one there is created).\n\n"
          "-net: the network edition, which also owns \\QUEUES\\VOVEVARE\\NET and keeps the\n"
          "notes of a workgroup on a PostgreSQL server: -db postgresql://HOST/DATABASE, or\n"
          "without -db the server that PGHOST, PGPORT, PGDATABASE, PGUSER or PGSERVICE name\n"
          "(a password goes in ~/.pgpass). kexbuild -net makes the schema and its users.\n\n"
          "Ends on request 4 or SIGTERM.\n");
      // Arguments act in the order they are met: "--help -x" prints the help and returns 0, while
      // "-x --help" ends in Usage with 2.
      return 0;
    } else if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("vovevare %s\n", QUINCE_VERSION);
      return 0;
    } else {
      return Usage(std::string("unknown argument ") + argv[i]);
    }
  }
  if (options.network) {
    const std::string problem = CheckServerOption(options.database);
    if (!problem.empty()) return Usage(problem);
    return quince::kex::RunService(options);
  }
  // Without this test a URI would be looked up as a file name below and reported as a database
  // that does not exist.
  if (quince::kex::IsServerUri(options.database))
    return Usage("a postgresql:// database is the network edition's: add -net");
  if (options.database.empty()) {
    const std::filesystem::path database = quince::DefaultNoteDatabase();
    options.database = database.string();
    // A missing file is made in the default place alone. One the user named is refused further
    // down, so that a mistyped name does not start an empty database.
    options.createMissing = !quince::NoteDatabaseNamedByUser();
    if (options.createMissing) {
      // Made as kexbuild makes it, with the user's context and the user as person 1.
      std::error_code error;
      // The error is not looked at; the error_code overload keeps a failure from throwing, and the
      // result of MakeUserDatabase decides.
      std::filesystem::create_directories(database.parent_path(), error);
      bool created = false;
      std::string problem;
      if (quince::kex::MakeUserDatabase(options.database, &created, &problem) != 0) {
        std::fprintf(stderr, "vovevare: %s\n", problem.c_str());
        return quince::kex::kServiceRefused;
      }
    }
  }
  if (!options.createMissing && !std::filesystem::exists(options.database)) {
    std::fprintf(stderr,
                 "vovevare: the note database %s does not exist (kexbuild makes one)\n",
                 options.database.c_str());
    return quince::kex::kServiceRefused;
  }
  return quince::kex::RunService(options);
}
