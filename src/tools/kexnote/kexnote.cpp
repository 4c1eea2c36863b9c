// kexnote: the family's note tool. Dispatches to one command per file.
#include <cstdio>
#include <cstring>
#include <iterator>
#include <vector>

#include "tools/kexnote/kexnote_commands.h"
#include "platform/time_zone.h"

namespace {

// Runs one command per process: main gathers the --db and --net words before the command, finds
// the command's row in kCommands by exact name, calls that row's function and returns its status.
// The function gets a fresh argument vector with the gathered options first and the words after
// the name behind them. The help text is printed from the same table, so a row added there is both
// runnable and listed. A row that leaves out the last field counts as a database command; format,
// parse and show set it to false.
struct KexnoteCommand {
  const char* name;
  const char* usage;
  const char* summary;
  int (*run)(int argc, char** argv);
  bool database = true;  // takes --db
};

// The help prints the rows in this order and the lookup takes the first match, so names must stay
// unique. Usage and summary are printed through %s, so a percent sign in them is plain text;
// continuation lines carry their own indent, as the printer indents just the first.
constexpr KexnoteCommand kCommands[] = {
    {"format", "format UNIT FLAGS TIME",
     "print the TimeValue TIME (seconds, or 'now') at unit UNIT under option word FLAGS",
     quince::RunFormatCommand, false},
    {"parse", "parse [OPTIONS] TEXT",
     "read TEXT as the date parser does (--forward --dmy --dash-date --no-year20\n"
     "                             --infer-ampm --reference TIME --unit N --day-start S\n"
     "                             --day-end S) and print start, end, unit and code",
     quince::RunParseCommand, false},
    {"show", "show [--layout schedule|todo|phone] [--kind N] [--period START END] [--user ID] FILE",
     "print the fields of the note file FILE and the summary line that a list of that\n"
     "      layout (or of summary kind N) shows for it, for the period START to END\n"
     "      (default: the note's own start and end), as person ID sees it",
     quince::RunShowCommand, false},
    {"add", "add TYPE [--start T] [--end T] [--who S] [--what S] [--where S] [--comment S]",
     "add a note and print its id. TYPE: notation appointment meeting call program todo\n"
     "      phonebook. More options: --priority N, --status tentative|open|alarm|deferred|\n"
     "      completed|cancelled, --alarm T, --repeat daily|weekly|monthly|yearly [--every N]\n"
     "      [--until T], --owner NAME, --group NAME, --share private|shared|busy (what\n"
     "      other users see of it: the time only, all, the time and no text). Times read\n"
     "      forward from now; --end from the start (\"--end 11am\" is 11 a.m. of the\n"
     "      start's day). A time T is 2026-12-21, 2026-12-21 10:00 (or T10:00, :ss) or\n"
     "      words (\"next monday 10am\", \"yesterday\", \"last monday\", \"in 3 days\",\n"
     "      \"2 weeks ago\")",
     quince::RunAddCommand},
    {"list", "list [--from T] [--to T] [--type TYPE]",
     "print the notes of a period, one per line: id, start, end, type, status,\n"
     "      who / what; repeating notes once per occurrence. Without --from the period\n"
     "      starts today, without --to it lasts 30 days. Control characters in the texts\n"
     "      are shown as escapes (\\t, \\n, \\e, \\x1f ...)",
     quince::RunListCommand},
    {"agenda", "agenda [DAYS]",
     "print today and the next DAYS days (default 7), a day at a time: times, types,\n"
     "      priorities, states and conflicts, in colour on a terminal (not with NO_COLOR)",
     quince::RunAgendaCommand},
    {"search", "search TEXT [--from T] [--to T]",
     "print the notes whose texts hold TEXT (any letter case), as list prints them;\n"
     "      exit status 1 when none does",
     quince::RunSearchCommand},
    {"delete", "delete ID", "delete a note", quince::RunDeleteCommand},
    {"done", "done ID", "mark a note completed", quince::RunDoneCommand},
    {"export", "export ID FILE | export --ics [--from T] [--to T] FILE | export --vcf FILE",
     "write a note as a 480-byte note file; or the notes of a period (all without one)\n"
     "      as an iCalendar file; or the phone book as a vCard file. Import reads either\n"
     "      back into the same notes, every field as it was",
     quince::RunExportCommand},
    {"context", "context [FIELD VALUE]", "show the user's context, or set one field of it",
     quince::RunContextCommand},
    {"person", "person add NAME | person list", "add or list persons", quince::RunPersonCommand},
    {"group", "group add NAME | group list", "add or list groups", quince::RunGroupCommand},
    {"import", "import FILE...",
     "import iCalendar (.ics, .vcs) and vCard (.vcf) files, each whole or not at all;\n"
     "      an item with a UID replaces the notes an earlier import or export of it made",
     quince::RunImportCommand},
    {"sync", "sync [URL] [--calendar NAME|URL] [--ca FILE] [--verbose] | sync --list | sync --unlink URL",
     "two-way sync with calendars and address books on CalDAV and CardDAV servers.\n"
     "      sync URL links the calendar or address book at URL (or the one found on the\n"
     "      server at URL; several are listed to pick from) and syncs it; sync alone syncs\n"
     "      every link; new notes go to the calendar --calendar names, else the first\n"
     "      linked. --list shows the links, --unlink forgets one (its notes stay here).\n"
     "      The password comes from ~/.netrc or the desktop's secret store, never from the\n"
     "      command line; --ca FILE trusts a private authority",
     quince::RunSyncCommand},
};

void PrintHelp(std::FILE* out) {
  std::fprintf(out, "usage: kexnote [--net] [--db PATH] COMMAND [ARGUMENTS]\n\ncommands:\n");
  for (const auto& command : kCommands)
    std::fprintf(out, "  %s\n      %s\n", command.usage, command.summary);
  // This text is itself the format string, with no arguments after it, so a literal percent sign
  // added here has to be written twice.
  std::fprintf(out,
               "\nNumbers may be decimal or hexadecimal with 0x. Times are read in the zone\n"
               "of QUINCE_TZ, else TZ, else the system's; QUINCE_NOW pins 'now'. The database\n"
               "commands take --db PATH, before the command or among its arguments (default:\n"
               "$QUINCE_DB, else NOTE.KEX in the program's directory when it is writable and\n"
               "not a system folder such as /usr/bin, else in $XDG_DATA_HOME/quince). Without\n"
               "--db and $QUINCE_DB a missing database is created for you, and a kexnote in\n"
               "the system's folders starts the KEX service on it when it is not running.\n"
               "With --net, before the command or among its arguments, the commands work on\n"
               "the workgroup's server instead: --db postgresql://HOST/DB, or the server that\n"
               "PGHOST, PGDATABASE, PGUSER (or PGSERVICE) name.\n"
               "Exit status: 0 done, 1 not found, 2 bad usage or input.\n");
}

// Whether arg is one of the database options that may stand before the command.
bool IsDatabaseOption(const char* arg) {
  // The fifth character must end the word or be '=', or else "--dbx" would pass too. Reading
  // arg[4] stays inside the string because four matched characters leave at least the terminator.
  return std::strcmp(arg, "--net") == 0 ||
         (std::strncmp(arg, "--db", 4) == 0 && (arg[4] == '\0' || arg[4] == '='));
}

}  // namespace

int main(int argc, char** argv) {
  // The zone is set before a command is looked up, so the commands read and print local times in
  // it.
  quince::SetProcessTimeZone();
  // --db and --net before the command are the database commands' own, handed on to the
  // command as if they stood among its arguments.
  std::vector<char*> global;
  int next = 1;
  // Stops at the first word that is no database option, which becomes the command name. With
  // "kexnote --db a.kex list --from today", global ends as "--db", "a.kex" and next as 3, the
  // index of "list".
  while (next < argc && IsDatabaseOption(argv[next])) {
    global.push_back(argv[next]);
    // The comparison also steps past the option. Just the separate form claims the following word;
    // "--db=PATH" carries its path and "--net" has none.
    const bool takesValue = std::strcmp(argv[next++], "--db") == 0;
    if (takesValue && next < argc) global.push_back(argv[next++]);
  }
  if (next == argc) {
    if (!global.empty()) std::fprintf(stderr, "kexnote: %s needs a command after it\n", global[0]);
    // A missing command is a usage error, so the help goes to stderr with status 2; asked for by
    // name below, it goes to stdout with status 0.
    PrintHelp(stderr);
    return quince::kExitUsage;
  }
  const char* name = argv[next];
  if (std::strcmp(name, "--help") == 0 || std::strcmp(name, "-h") == 0 ||
      std::strcmp(name, "help") == 0) {
    PrintHelp(stdout);
    return 0;
  }
  if (std::strcmp(name, "--version") == 0) {
    std::printf("kexnote %s\n", QUINCE_VERSION);
    return 0;
  }
  for (const auto& command : kCommands) {
    if (std::strcmp(name, command.name) != 0) continue;
    // Refused here because format, parse and show take no database; the options would otherwise
    // reach them as arguments of their own.
    if (!global.empty() && !command.database) {
      std::fprintf(stderr, "kexnote %s: %s is an option of the database commands\n", name,
                   global[0]);
      return quince::kExitUsage;
    }
    // The copy holds pointers to the strings of argv, which outlive it. The command's name is left
    // out, so argv[0] in the command is its first argument, not a program name.
    std::vector<char*> args = global;
    args.insert(args.end(), argv + next + 1, argv + argc);
    // A C argument vector ends in a null pointer, so this one does too, and the count passed on
    // leaves it out. For the list example above, args has five entries and the command gets argc
    // 4.
    args.push_back(nullptr);
    return command.run(static_cast<int>(args.size()) - 1, args.data());
  }
  std::fprintf(stderr, "kexnote: unknown command '%s' (kexnote --help lists them)\n", name);
  return quince::kExitUsage;
}
