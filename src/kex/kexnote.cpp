// kexnote: the family's note tool. Dispatches to one command per file.
#include <cstdio>
#include <cstring>
#include <iterator>

#include "kex/kexnote_commands.h"
#include "platform/time_zone.h"

namespace {

// Runs one of a fixed set of commands chosen by the first argument. The table drives both the
// dispatch in main and the text of PrintHelp, so a new row is enough to make a command callable
// and listed. The status of the command becomes that of the program.
struct KexnoteCommand {
  const char* name;
  const char* usage;
  // Printed after an indent of six spaces; further lines within the text must bring their own.
  const char* summary;
  // Gets only the arguments after the command name, so its argv[0] is the first real argument.
  int (*run)(int argc, char** argv);
};

constexpr KexnoteCommand kCommands[] = {
    {"format", "format UNIT FLAGS TIME",
     "print the TimeValue TIME (seconds, or 'now') at unit UNIT under option word FLAGS",
     quince::RunFormatCommand},
    {"parse", "parse [OPTIONS] TEXT",
     "read TEXT as the date parser does (--forward --dmy --dash-date --no-year20\n"
     "                             --infer-ampm --reference TIME --unit N --day-start S\n"
     "                             --day-end S) and print start, end, unit and code",
     quince::RunParseCommand},
    {"show", "show [--layout schedule|todo|phone] [--kind N] [--period START END] [--user ID] FILE",
     "print the fields of the note file FILE and the summary line that a list of that\n"
     "      layout (or of summary kind N) shows for it, for the period START to END\n"
     "      (default: the note's own start and end), as person ID sees it",
     quince::RunShowCommand},
};

void PrintHelp(std::FILE* out) {
  std::fprintf(out, "usage: kexnote COMMAND [ARGUMENTS]\n\ncommands:\n");
  for (const auto& command : kCommands)
    std::fprintf(out, "  %s\n      %s\n", command.usage, command.summary);
  std::fprintf(out,
               "\nNumbers may be decimal or hexadecimal with 0x. Times are read in the zone\n"
               "of QUINCE_TZ (default PST8PDT); QUINCE_NOW pins 'now'.\n");
}

}  // namespace

int main(int argc, char** argv) {
  // Comes before any command runs, because commands read times in the process's zone.
  quince::SetProcessTimeZone();
  // A missing command is a usage error, so the help goes to stderr with status 2; help that was
  // asked for goes to stdout with 0.
  if (argc < 2) {
    PrintHelp(stderr);
    return quince::kExitUsage;
  }
  if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0 ||
      std::strcmp(argv[1], "help") == 0) {
    PrintHelp(stdout);
    return 0;
  }
  for (const auto& command : kCommands) {
    // For "kexnote format 4 0 now", argc is 5 and the command sees 3 arguments starting at "4".
    if (std::strcmp(argv[1], command.name) == 0) return command.run(argc - 2, argv + 2);
  }
  std::fprintf(stderr, "kexnote: unknown command '%s' (kexnote --help lists them)\n", argv[1]);
  return quince::kExitUsage;
}
