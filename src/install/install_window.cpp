// The interactive installer's windows. They are not part of this build yet: an
// interactive start says so and points to the unattended form, which installs the same.
#include "install/install_window.h"

#include <cstdio>

#include "common/log_file.h"

namespace quince {

int RunInteractiveInstaller(RunVariables*, const InstallOptions&, const ProductConfig&) {
  LogLine("Interactive installation is not available\n", -1);
  std::fprintf(stderr,
               "qweb-install: the interactive installer is not available in this build; install\n"
               "unattended instead, e.g. qweb-install /R:SAMPLE.RSP (see README.TXT)\n");
  return 1;
}

}  // namespace quince
