// iqweb: puts QuinceWeb on the desktop: a launcher of the viewer in the installation
// directory and a link to the installation's HTML folder.
// usage: iqweb [TITLE [DIRECTORY [EXECUTABLE [OBJECTID]]]]
#include <cstdio>
#include <cstring>

#include "common/log_file.h"
#include "deskobj/desktop_objects.h"
#include "platform/process_info.h"

namespace {

// Turns up to four positional arguments into the settings for the desktop objects, has them
// created and maps the result to an exit status. Help, version and usage errors are answered
// before the log file is opened, so they leave no log.
constexpr std::uint8_t kDesktopObjectRole = 21;

void PrintUsage(std::FILE* out) {
  std::fprintf(out,
               "usage: iqweb [TITLE [DIRECTORY [EXECUTABLE [OBJECTID]]]]\n"
               "Makes a desktop launcher titled TITLE (default \"Program\") that starts\n"
               "EXECUTABLE (default QUINCE.EXE) in DIRECTORY (default C:\\), and a link named\n"
               "HTML to DIRECTORY\\HTML. Running it again updates the same two objects.\n"
               "Exit status 0 when the link was made, 1 when it was not.\n");
}

}  // namespace

int main(int argc, char** argv) {
  quince::DeclareProcessType(2);
  // The options count only as the sole argument; with anything after it, "--help" is taken as the
  // title.
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    PrintUsage(stdout);
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("iqweb %s\n", QUINCE_VERSION);
    return 0;
  }
  // argc includes the program name, so 5 means all four arguments were given.
  if (argc > 5) {
    PrintUsage(stderr);
    return 2;
  }
  quince::OpenLogFile(kDesktopObjectRole);
  quince::DesktopObjectArgs args;
  // Arguments are positional: an object id needs the three before it, and those left out keep
  // their defaults.
  if (argc > 1) args.title = argv[1];
  if (argc > 2) args.directory = argv[2];
  if (argc > 3) args.executable = argv[3];
  if (argc > 4) args.objectId = argv[4];
  const int result = quince::CreateDesktopObjects(args);
  quince::CloseLogFile();
  if (result != 0) {
    std::fprintf(stderr, "iqweb: cannot make the link to %s\\HTML (is the folder there?)\n",
                 args.directory.c_str());
    return 1;
  }
  return 0;
}
