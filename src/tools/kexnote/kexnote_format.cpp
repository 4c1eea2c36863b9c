// kexnote format UNIT FLAGS TIME: how the system prints a time.
#include <cstdio>

#include "tools/kexnote/command_args.h"
#include "tools/kexnote/kexnote_commands.h"
#include "timetext/format_time.h"

namespace quince {

// Checks UNIT, FLAGS and TIME in that order and stops at the first bad one with a message on
// stderr and kExitUsage; only when all three parse does FormatTime's text go to stdout, with
// status 0. argv starts at UNIT, not at the command's name.
int RunFormatCommand(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "kexnote format: expected UNIT FLAGS TIME\n");
    return kExitUsage;
  }
  auto unit = ParseNumberArg(argv[0], 255);
  if (!unit) {
    std::fprintf(stderr, "kexnote format: UNIT must be a number from 0 to 255, not '%s'\n",
                 argv[0]);
    return kExitUsage;
  }
  auto flags = ParseNumberArg(argv[1], 0xFFFF);
  if (!flags) {
    std::fprintf(stderr,
                 "kexnote format: FLAGS must be a number from 0 to 0xFFFF, not '%s'\n",
                 argv[1]);
    return kExitUsage;
  }
  auto time = ParseTimeArg(argv[2]);
  if (!time) {
    std::fprintf(stderr,
                 "kexnote format: TIME must be seconds since 1970 (0 to 4294967295) or "
                 "'now', not '%s'\n",
                 argv[2]);
    return kExitUsage;
  }
  // The limits of 255 and 0xFFFF checked above mean that neither cast loses bits.
  std::string text = FormatTime(static_cast<TimeUnit>(*unit), *time,
                                static_cast<std::uint16_t>(*flags));
  std::printf("%s\n", text.c_str());
  return 0;
}

}  // namespace quince
