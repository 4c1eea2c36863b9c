// quince-cmd: the command processor that runs a start-up command file at login (the
// desktop's autostart entry names it with C:\STARTUP.CMD).
#include <cstdio>
#include <cstring>

#include "common/log_file.h"
#include "install/startup_processor.h"
#include "platform/process_info.h"

namespace {

// Takes one command file name from the command line and hands it to RunStartupFile between opening
// and closing the log, then turns the result into an exit status: 0, 1 when the file can't be
// opened, 2 for wrong usage.
constexpr std::uint8_t kStartupRole = 6;

}  // namespace

int main(int argc, char** argv) {
  quince::DeclareProcessType(2);
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::printf("usage: quince-cmd FILE.CMD\n"
                "Runs the lines of a start-up command file that name a command file by a drive\n"
                "path (X:\\DIR\\NAME, or \"X:\\DIR\\NAME\" in a REXX file or for a path with\n"
                "blanks); REXX comments are skipped and any other line is reported, never run.\n");
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("quince-cmd %s\n", QUINCE_VERSION);
    return 0;
  }
  if (argc != 2 || argv[1][0] == '-') {
    std::fprintf(stderr, "usage: quince-cmd FILE.CMD\n");
    return 2;
  }
  quince::OpenLogFile(kStartupRole);
  const int rc = quince::RunStartupFile(argv[1]);
  quince::CloseLogFile();
  if (rc != 0) {
    std::fprintf(stderr, "quince-cmd: cannot read %s (error %d)\n", argv[1], rc);
    return 1;
  }
  return 0;
}
