// iqweb: puts QuinceWeb on the desktop: a launcher of the viewer in the installation
// directory and a link to the installation's HTML folder.
// usage: iqweb [TITLE [DIRECTORY [EXECUTABLE [OBJECTID]]]]
#include <cstdio>
#include <cstring>
#include <string>

#include "common/log_file.h"
#include "deskobj/desktop_objects.h"
#include "platform/drive_path.h"
#include "platform/file_io.h"
#include "platform/file_ops.h"
#include "platform/os2_codes.h"
#include "platform/path_resolve.h"
#include "platform/process_info.h"

namespace {

// Turns up to four positional arguments into the settings for the desktop objects, has them
// created and maps the result to an exit status. Help, version and usage errors are answered
// before the log file is opened, so they leave no log.
constexpr std::uint8_t kDesktopObjectRole = 21;

bool IsFolder(const std::string& directory) {
  os2::FileStatus status;
  return os2::DosQueryPathInfo(directory, &status) == os2::NO_ERROR &&
         (status.attributes & os2::FILE_DIRECTORY) != 0;
}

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
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    PrintUsage(stdout);
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("iqweb %s\n", QUINCE_VERSION);
    return 0;
  }
  if (argc > 5) {
    PrintUsage(stderr);
    return 2;
  }
  quince::OpenLogFile(kDesktopObjectRole);
  quince::DesktopObjectArgs args;
  if (argc > 1) args.title = argv[1];
  if (argc > 2) args.directory = argv[2];
  if (argc > 3) args.executable = argv[3];
  if (argc > 4) args.objectId = argv[4];
  // A launcher of a folder that is not there would start nothing: nothing is made.
  if (!IsFolder(args.directory)) {
    quince::LogLine("No installation directory:", 0);
    quince::LogLine(args.directory.c_str(), 0);
    quince::CloseLogFile();
    std::fprintf(stderr, "iqweb: the installation directory %s is not a folder; nothing was made\n",
                 quince::HostPathText(args.directory).c_str());
    return 1;
  }
  const int result = quince::CreateDesktopObjects(args);
  quince::CloseLogFile();
  if (result != 0) {
    std::fprintf(stderr, "iqweb: cannot make the link to %s (is the folder there?)\n",
                 quince::HostPathText(quince::JoinDrivePath(args.directory, "HTML")).c_str());
    return 1;
  }
  return 0;
}
