// vovevare [-net] [-db PATH]: the substitute KEX service.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "kex/database_path.h"
#include "kex/kex_service.h"
#include "platform/process_info.h"
#include "platform/time_zone.h"

namespace {

// Prints to stderr and returns 2, so main can end with "return Usage(...)" and make that the exit
// status. --help prints to stdout and ends with 0 instead.
int Usage(const char* problem) {
  std::fprintf(stderr, "vovevare: %s\nusage: vovevare [-net] [-db PATH]\n", problem);
  return 2;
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
      // With -db as the last argument, i + 1 equals argc and there is no path to take. Otherwise
      // the next argument is the path whatever it looks like: "-db -net" names a database "-net"
      // and leaves the network option alone.
      if (i + 1 == argc) return Usage("-db needs a path");
      options.database = argv[++i];
    } else if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::printf(
          "usage: vovevare [-net] [-db PATH]\n\n"
          "The KEX service: owns the queue \\QUEUES\\VOVEVARE (\\QUEUES\\VOVEVARE\\NET with\n"
          "-net) and the note database PATH, which must exist (kexbuild makes one). Without\n"
          "-db: $QUINCE_DB, else NOTE.KEX in the program's directory when it is writable,\n"
          "else in $XDG_DATA_HOME/quince (a missing one there is created). Ends on request 4\n"
          "or SIGTERM.\n");
      return 0;
    } else if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("vovevare %s\n", QUINCE_VERSION);
      return 0;
    } else {
      return Usage((std::string("unknown argument ") + argv[i]).c_str());
    }
  }
  // An empty path counts as none given, so -db "" ends up at the default as well.
  if (options.database.empty()) {
    const std::filesystem::path database = quince::DefaultNoteDatabase();
    options.database = database.string();
    // A default that the user named must exist already, like a path from -db; one found by the
    // program itself may be created.
    options.createMissing = !quince::NoteDatabaseNamedByUser();
    if (options.createMissing) {
      // The error_code form reports a failure without throwing, so a folder that cannot be made
      // still leads on to RunService.
      std::error_code error;
      std::filesystem::create_directories(database.parent_path(), error);
    }
  }
  // Skipped when the database may be created, since a missing file is then expected.
  if (!options.createMissing && !std::filesystem::exists(options.database)) {
    std::fprintf(stderr,
                 "vovevare: the note database %s does not exist (kexbuild makes one)\n",
                 options.database.c_str());
    return quince::kex::kServiceRefused;
  }
  return quince::kex::RunService(options);
}
