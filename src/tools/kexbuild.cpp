// kexbuild [DIR]: prepares an empty note database, NOTE.KEX in DIR (default: the
// program's directory), with a context for the current user and that user as person 1.
// An existing database is left as it is. The installer relies on exit status 0.
//
// kexbuild -net [-db URI] [--user ROLE[=NAME]]...: makes (or brings up to date) the note
// schema of the network edition on the workgroup's server, and makes database roles users
// of the calendar.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "kex/store/database_path.h"
#include "kex/store/pg_schema.h"
#include "kex/store/server_uri.h"
#include "kex/store/user_database.h"
#include "platform/time_zone.h"

namespace {

// Ends in a newline, so UsageError prints it last without adding one, and PrintHelp's own newline
// after it leaves a blank line.
constexpr const char* kUsage =
    "usage: kexbuild [DIR]\n"
    "       kexbuild -net [-db URI] [--user ROLE[=NAME]]...\n";

// ReadArguments stores one only after both texts have passed its length checks, so neither is
// empty in BuildServer.
struct UserOption {
  std::string role;
  std::string name;  // the person's name, the role's when not given
};

// Once ReadArguments has returned -1, only one side is filled: without network, server and users
// are empty; with it, directory is empty.
struct BuildOptions {
  bool network = false;
  std::string directory;
  std::string server;  // -db: a postgresql:// URI
  std::vector<UserOption> users;
};

// Returns the exit status 2 itself, so that a caller can report and leave in one return statement.
int UsageError(const std::string& problem) {
  std::fprintf(stderr, "kexbuild: %s\n%s", problem.c_str(), kUsage);
  return 2;
}

void PrintHelp() {
  std::printf(
      "%s\n"
      "Creates the note database NOTE.KEX in DIR (default: where the family's programs\n"
      "look for it: $QUINCE_DB, else the program's directory when it is writable and\n"
      "not a system folder such as /usr/bin, else $XDG_DATA_HOME/quince) for the current\n"
      "user; an existing one is left as it is.\n\n"
      "-net: makes the note schema of the network edition on a PostgreSQL server, or\n"
      "brings it up to date (run it as the server's administrator): -db\n"
      "postgresql://HOST/DATABASE, or without -db the server that PGHOST, PGPORT,\n"
      "PGDATABASE, PGUSER or PGSERVICE name (a password goes in ~/.pgpass). --user ROLE\n"
      "makes the database role ROLE (created when missing, without a password) a user of\n"
      "the calendar, as the person NAME (default: ROLE, at most 20 characters).\n",
      kUsage);
}

// Reads the arguments; returns -1 when the program is to go on, else its exit status.
int ReadArguments(int argc, char** argv, BuildOptions* options) {
  // Arguments act in the order given: --version and --help end the run as soon as they are
  // reached, so a wrong argument before them is reported and one after them is never read.
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--version") {
      std::printf("kexbuild %s\n", QUINCE_VERSION);
      return 0;
    }
    if (arg == "--help" || arg == "-h") {
      PrintHelp();
      return 0;
    }
    if (arg == "-net") {
      options->network = true;
    } else if (arg == "-db" || arg == "--db" || arg == "--user") {
      // The next argument is taken as the value whatever it looks like: in "-db -net" the text
      // "-net" becomes the server and network stays false.
      if (i + 1 == argc) return UsageError(arg + " needs a value");
      const std::string value = argv[++i];
      if (arg == "--user") {
        const std::size_t equals = value.find('=');
        // Splits at the first "=", so a name may itself contain one. "clerk=Front Desk" gives role
        // "clerk" and name "Front Desk"; "clerk" alone gives both the same text, because substr up
        // to npos takes the whole value. "clerk=" leaves the name empty and is refused below
        // instead of falling back to the role.
        UserOption user{value.substr(0, equals), equals == std::string::npos
                                                     ? value.substr(0, equals)
                                                     : value.substr(equals + 1)};
        if (user.role.empty() || user.role.size() > 63)
          return UsageError("--user needs a role name of 1 to 63 characters");
        // The default name is checked too: a role of 21 to 63 characters passes the test above but
        // needs an explicit =NAME.
        if (user.name.empty() || user.name.size() > 20)
          return UsageError("the person's name of --user " + user.role +
                            " must have 1 to 20 characters");
        options->users.push_back(user);
      } else {
        // A repeated -db replaces the earlier one, while each --user adds to the list.
        options->server = value;
      }
    } else if (!options->directory.empty() || arg[0] == '-') {
      return UsageError("unexpected argument " + arg);
    } else {
      options->directory = arg;
    }
  }
  // The two forms are told apart only after the loop, so -net may stand before or after the
  // options that need it.
  if (!options->network) {
    if (!options->server.empty() || !options->users.empty())
      return UsageError("-db and --user are for the network edition (-net)");
    return -1;
  }
  if (!options->directory.empty())
    return UsageError("-net makes the schema on a server; it takes no folder");
  if (!options->server.empty() && !quince::kex::IsServerUri(options->server))
    return UsageError("-db takes a postgresql:// URI (or none: the PG variables name the server)");
  // Refused here, before BuildServer opens any connection.
  if (quince::kex::ServerUriHasPassword(options->server))
    return UsageError(quince::kex::PasswordRefusal(options->server));
  return -1;
}

int BuildFile(const std::string& directory) {
  std::string path;
  struct stat info;
  if (directory.empty()) {
    // Where every program of the family looks when it is given no database.
    const std::filesystem::path database = quince::DefaultNoteDatabase();
    std::error_code error;
    // The error_code overload does not throw. Its result is not looked at: MakeUserDatabase below
    // decides whether the run succeeds.
    std::filesystem::create_directories(database.parent_path(), error);
    path = database.string();
  } else {
    // Unlike the default folder, a DIR that was named must already exist; it is not created. stat
    // follows symbolic links, so a link to a directory is accepted.
    if (stat(directory.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
      std::fprintf(stderr, "kexbuild: %s is not a directory\n", directory.c_str());
      return 2;
    }
    path = directory + "/" + quince::kex::kDatabaseName;
  }

  bool created = false;
  std::string problem;
  if (quince::kex::MakeUserDatabase(path, &created, &problem) != 0) {
    std::fprintf(stderr, "kexbuild: %s\n", problem.c_str());
    return 1;
  }
  // An existing database also counts as success, so kexbuild can be run again on the same folder
  // with status 0.
  if (!created) {
    std::printf("kexbuild: %s exists; left as it is\n", path.c_str());
    return 0;
  }
  std::printf("kexbuild: created %s for user %s\n", path.c_str(),
              quince::kex::LoginName().c_str());
  return 0;
}

// Connects, migrates the schema, then enrols the users in the order given. The first failure ends
// the run with status 1, and later users are not tried.
int BuildServer(const BuildOptions& options) {
  quince::kex::PgConnection connection;
  if (connection.Connect(options.server, "kexbuild") != quince::kex::kPgOk) {
    std::fprintf(stderr, "kexbuild: %s\n", connection.Error().c_str());
    return 1;
  }
  const std::string where = connection.Describe();
  int before = 0;
  int after = 0;
  std::string problem;
  if (quince::kex::MigrateServerSchema(connection, &before, &after, &problem) !=
      quince::kex::kPgOk) {
    std::fprintf(stderr, "kexbuild: cannot make the note schema in %s: %s\n", where.c_str(),
                 problem.c_str());
    return 1;
  }
  // Equality is tested first, so 3 and 3 reads as left alone, 0 and 3 as newly made, 2 and 3 as
  // brought up to date.
  if (before == after)
    std::printf("kexbuild: the note schema in %s is at version %d; left as it is\n", where.c_str(),
                after);
  else if (before == 0)
    std::printf("kexbuild: made the note schema version %d in %s\n", after, where.c_str());
  else
    std::printf("kexbuild: brought the note schema in %s from version %d to %d\n", where.c_str(),
                before, after);
  for (const UserOption& user : options.users) {
    std::uint32_t person = 0;
    bool added = false;
    // Finding the role already enrolled is a success with added false, so repeating a --user does
    // not fail the run.
    if (quince::kex::EnrolServerUser(connection, user.role, user.name, quince::kex::NewUserContext(0, user.name),
                                     &person, &added, &problem) != quince::kex::kPgOk) {
      std::fprintf(stderr, "kexbuild: cannot make %s a user: %s\n", user.role.c_str(),
                   problem.c_str());
      return 1;
    }
    if (added)
      std::printf("kexbuild: %s is a user now, person %u (%s)\n", user.role.c_str(), person,
                  user.name.c_str());
    else
      std::printf("kexbuild: %s is a user already, person %u; left as it is\n", user.role.c_str(),
                  person);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  quince::SetProcessTimeZone();
  BuildOptions options;
  // Status 0 ends the program here as well, after --help or --version; only the negative value
  // leads on to the building.
  if (int status = ReadArguments(argc, argv, &options); status >= 0) return status;
  return options.network ? BuildServer(options) : BuildFile(options.directory);
}
