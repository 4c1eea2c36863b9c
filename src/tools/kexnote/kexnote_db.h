// What the database commands of kexnote share: the --db option, opening the store with the
// user's context in place, reading times the way the commands do, and the words of types
// and states.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kex/store/note_store.h"
#include "timetext/note_record.h"

namespace quince::kex {

// Exit statuses of the database commands.
inline constexpr int kExitDone = 0;
inline constexpr int kExitNotFound = 1;
inline constexpr int kExitBadInput = 2;

// The arguments of a command with --net and --db PATH taken out (wherever they stand;
// kexnote puts one given before the command in front of the command's own).
struct CommandLine {
  // The --db path, else the default one; with --net the server (a postgresql:// URI, or
  // empty for libpq's environment).
  StoreLocation database;
  std::vector<std::string> words;  // the rest, in order
  std::string dbError;             // why --db cannot be taken (no path, given twice)
  // The family's default database, which nobody named (no --db, --net or $QUINCE_DB): made
  // when it is missing, and for a kexnote in the system's folders the service started on it
  // when none runs.
  bool defaultPlace = false;
};
CommandLine TakeDatabaseOption(int argc, char** argv);

// A text as a terminal may show it: control characters (C0, DEL and the C1 range) and
// bytes that are no UTF-8 as escapes ("\t", "\n", "\r", "\e", "\x7f", "\u009b"), so that
// no escape sequence stored in a note reaches the terminal.
std::string TerminalText(std::string_view text);

// Opens the database of the command line and puts its context in place for the date
// parser. A database named by --db or $QUINCE_DB must exist; the default one is made for
// the user when it is missing, and a kexnote installed in the system's folders starts the
// KEX service on it when it is not running, so that the first note of a fresh home needs no
// set-up. On failure prints "kexnote CMD: why" and returns the exit status; 0 when open.
int OpenNoteDatabase(const char* command, const CommandLine& line,
                     std::unique_ptr<NoteStore>* store);

// A note command on the database: takes --db from the arguments, opens the database and runs
// the command on the rest of the words; the exit status.
using DatabaseCommand = int (*)(NoteStore&, const std::vector<std::string>&);
int RunWithDatabase(const char* command, int argc, char** argv, DatabaseCommand run);

// Prints "kexnote CMD: text" on stderr and returns status.
int Fail(const char* command, int status, const std::string& text);

// Reads a time text forward from reference (0: now) as the note commands do (an ISO 8601
// date or date and time, else the date parser's words): the start of the period it names,
// and its end and unit when asked for. Nothing when it cannot.
struct ReadTime {
  TimeValue start = 0;
  TimeValue end = 0;  // as the parser gives it: the start when the period is one unit
  TimeUnit unit = 0;
  TimeValue last = 0;  // the last second of the period named
};
std::optional<ReadTime> ReadTimeText(const std::string& text, TimeValue reference,
                                     std::string* problem);

// The note type of a word (notation, appointment, meeting, call, program, todo,
// phonebook); phonebook gives 4 and sets phoneBook. Nothing for another word.
std::optional<std::int16_t> NoteTypeOfWord(const std::string& word, bool* phoneBook);
const char* WordOfNoteType(const NoteRecord& note);

// The status code of a word (tentative open alarm deferred completed cancelled).
std::optional<std::int16_t> StatusOfWord(const std::string& word);
const char* WordOfStatus(std::int16_t status);

// A person (type 5) or group (type 4) by name or decimal id; 0 when none.
std::uint32_t FindItem(NoteStore& store, std::uint16_t type, const std::string& nameOrId);

// A local time as "2026-12-21 10:00" (seconds when they are not 0); "-" outside the window.
std::string LocalTimeText(TimeValue t);

// A note as kexnote list prints it: id, start, end, type, status and who / what, tab-separated,
// the times in a form the commands read back, the texts as a terminal may show them.
std::string NoteListLine(const NoteRecord& note);

// kexnote export --ics and --vcf: words are the command's arguments, "--ics" or "--vcf"
// first.
int ExportCalendarFile(NoteStore& store, const std::vector<std::string>& words);
int ExportCardFile(NoteStore& store, const std::vector<std::string>& words);

}  // namespace quince::kex
