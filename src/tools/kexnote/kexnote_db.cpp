// The shared part of kexnote's database commands.
#include "tools/kexnote/kexnote_db.h"

#include <charconv>
#include <cctype>
#include <cstdio>
#include <ctime>
#include <filesystem>

#include "common/install_layout.h"
#include "kex/store/database_path.h"
#include "kex/store/server_uri.h"
#include "kex/store/user_database.h"
#include "timetext/utf8_text.h"
#include "timetext/calendar.h"
#include "timetext/client_context.h"
#include "timetext/dateparse/command_line_time.h"
#include "timetext/dateparse/date_parser.h"
#include "tools/kexnote/service_start.h"

namespace quince::kex {
namespace {

// The default database, made for the user (in a folder made for it) when it is missing.
int MakeDefaultDatabase(const std::string& path, std::string* problem) {
  // With an error code given, create_directories reports through it instead of throwing, and a
  // folder that already exists is no error. The outcome is not checked: MakeUserDatabase's code
  // and problem text alone tell whether the database could be made.
  std::error_code ignored;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
  bool created = false;
  return MakeUserDatabase(path, &created, problem);
}

}  // namespace

// Splits a command's arguments into the database choice and the remaining words, which keep their
// order. Trouble comes back in dbError, not on stderr, and the default path is filled in just when
// neither --db nor --net was given.
CommandLine TakeDatabaseOption(int argc, char** argv) {
  CommandLine line;
  bool given = false;
  for (int i = 0; i < argc && line.dbError.empty(); ++i) {
    const std::string arg = argv[i];
    if (arg == "--net") {
      line.database.server = true;
      continue;
    }
    const bool separate = arg == "--db";
    if (!separate && arg.rfind("--db=", 0) != 0) {
      line.words.push_back(arg);
      continue;
    }
    if (given) line.dbError = "--db given twice";
    if (separate && i + 1 == argc) line.dbError = "--db needs a path";
    // The separate form takes the next word whatever it is, so "--db --net" names a database
    // called "--net". The joined form is cut after the five characters of "--db="; with nothing
    // behind them the path is empty and the next line refuses it.
    line.database.path = separate ? (i + 1 < argc ? argv[++i] : "") : arg.substr(5);
    if (line.database.path.empty() && line.dbError.empty()) line.dbError = "--db needs a path";
    given = true;
  }
  if (!line.dbError.empty()) return line;
  const std::string& path = line.database.path;
  if (line.database.server) {
    if (!path.empty() && !IsServerUri(path))
      line.dbError = "with --net, --db takes a postgresql:// URI (or none: the PG variables)";
    else if (ServerUriHasPassword(path))
      line.dbError = PasswordRefusal(path);
  } else if (IsServerUri(path)) {
    line.dbError = "a postgresql:// database is the network edition's: add --net";
  } else if (!given) {
    line.database.path = DefaultDatabasePath();
    // True when neither --db nor any other naming by the user chose the path; OpenNoteDatabase
    // makes a missing database and starts the service just in that case.
    line.defaultPlace = !NoteDatabaseNamedByUser();
  }
  return line;
}

// Walks the text one character at a time: printable ASCII is copied, control characters and
// malformed bytes become visible escapes, and other well-formed characters pass unchanged.
std::string TerminalText(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  char escape[8];
  for (std::size_t at = 0; at < text.size();) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte >= 0x20 && byte < 0x7F) {
      shown += text[at++];
      continue;
    }
    if (byte < 0x80) {
      const char* named = byte == '\t'   ? "\\t"
                          : byte == '\n' ? "\\n"
                          : byte == '\r' ? "\\r"
                          : byte == 0x1B ? "\\e"
                                         : nullptr;
      if (named == nullptr) std::snprintf(escape, sizeof escape, "\\x%02x", byte);
      shown += named != nullptr ? named : escape;
      ++at;
      continue;
    }
    const std::size_t length = Utf8CharacterLength(text, at);
    const bool c1Control =
        length == 2 && byte == 0xC2 && static_cast<unsigned char>(text[at + 1]) < 0xA0;
    if (length == 0 || c1Control) {
      std::snprintf(escape, sizeof escape, length == 0 ? "\\x%02x" : "\\u%04x",
                    length == 0 ? byte : static_cast<unsigned char>(text[at + 1]));
      shown += escape;
      at += length == 0 ? 1 : length;
      continue;
    }
    shown += text.substr(at, length);
    at += length;
  }
  return shown;
}

int Fail(const char* command, int status, const std::string& text) {
  std::fprintf(stderr, "kexnote %s: %s\n", command, text.c_str());
  return status;
}

int OpenNoteDatabase(const char* command, const CommandLine& line,
                     std::unique_ptr<NoteStore>* store) {
  std::string problem;
  // Must come before the open, which uses kMustExist and so needs the database in place. A path
  // the user named is not created here.
  if (line.defaultPlace && MakeDefaultDatabase(line.database.path, &problem) != kStoreOk)
    return Fail(command, kExitNotFound, problem);
  int code = OpenNoteStore(line.database, OpenMode::kMustExist, "kexnote", store, &problem);
  if (code == kStoreNotFound) return Fail(command, kExitNotFound, problem);
  if (code == kStoreRefused) return Fail(command, kExitBadInput, problem);
  if (code != kStoreOk) return Fail(command, kExitNotFound, problem);
  ClientContext context{};
  // ReadTimeText takes its reading flags from the current context, so the database's context is
  // put in place before the command runs. When it cannot be read, the open still succeeds.
  if ((*store)->GetContext(&context, nullptr) == kStoreOk) StoreContext(context, nullptr);
  // A program in a folder of its own has its service started by its installation's start-up
  // or by whoever runs it; one in the system's folders has no set-up to do that.
  if (line.defaultPlace && InstalledInSystemFolders() &&
      StartServiceWhenNoneRuns() == kServiceStarted)
    std::fprintf(stderr, "kexnote: the KEX service was not running; started it on the database %s\n",
                 line.database.path.c_str());
  return kExitDone;
}

int RunWithDatabase(const char* command, int argc, char** argv, DatabaseCommand run) {
  CommandLine line = TakeDatabaseOption(argc, argv);
  if (!line.dbError.empty()) return Fail(command, kExitBadInput, line.dbError);
  std::unique_ptr<NoteStore> store;
  if (int status = OpenNoteDatabase(command, line, &store); status != kExitDone)
    return status;
  return run(*store, line.words);
}

namespace {

// Whether a text names a year (four digits) that the notes' times cannot reach.
bool NamesYearOutsideWindow(const std::string& text) {
  // Looks at runs of exactly four digits: "2040-01-05" is caught by its first run, while
  // "20400105" is one run of eight and is passed over.
  for (std::size_t at = 0; at < text.size();) {
    if (!std::isdigit(static_cast<unsigned char>(text[at]))) {
      ++at;
      continue;
    }
    std::size_t end = at;
    while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
    if (end - at == 4) {
      const int year = std::stoi(text.substr(at, 4));
      if (year < 1980 || year > 2037) return true;
    }
    at = end;
  }
  return false;
}

}  // namespace

// The parser fills start, end and unit; last is worked out from them afterwards. On failure the
// result is nullopt and *problem holds the message, so problem must not be null.
std::optional<ReadTime> ReadTimeText(const std::string& text, TimeValue reference,
                                     std::string* problem) {
  if (text.empty() || text.size() > 200) {
    *problem = "a time text of 1 to 200 characters is needed";
    return std::nullopt;
  }
  // The user's own reading habits (day-month order, a dash as a date) come with the
  // context's time word; the commands always read toward the future.
  const std::uint16_t flags = CurrentContext().timeFormat | kParseForward;
  FieldMessage message{};
  ReadTime read;
  ParseCommandLineTime(&message, reference, kUnitDay, flags, text.c_str(), &read.start,
                       &read.end, &read.unit);
  if (message.code != 0 || !InTimeWindow(read.start)) {
    *problem = "cannot read the time '" + text + "'";
    if (message.code != 0 && message.text[0] != '\0') *problem += std::string(": ") + message.text;
    if (NamesYearOutsideWindow(text) || (message.code == 0 && !InTimeWindow(read.start)))
      *problem += std::string(message.code != 0 && message.text[0] != '\0' ? " " : ": ") +
                  "Times from 1980 to 2037 are accepted.";
    return std::nullopt;
  }
  read.last = read.end;
  // A single point that stands for a whole unit is widened to the unit's last second: a day read
  // as 2026-12-21 00:00:00 gets last 2026-12-21 23:59:59, so a period ending with it covers the
  // full day. Where StepForward cannot move on, last stays equal to end.
  if (read.end == read.start && read.unit >= kUnitMinute && read.unit <= kUnitYear) {
    const TimeValue next = StepForward(read.unit, read.start, read.start);
    if (next > read.start) read.last = next - 1;
  }
  return read;
}

namespace {

struct TypeWord {
  const char* word;
  std::int16_t type;
};

constexpr TypeWord kTypeWords[] = {
    {"notation", kNoteNotation}, {"appointment", kNoteAppointment}, {"meeting", kNoteMeeting},
    {"call", kNotePhoneCall},    {"program", kNoteRunProgram},      {"todo", kNoteToDo},
};

struct StatusWord {
  const char* word;
  std::int16_t status;
};

// Searched both by word and by code, and the first match wins, so neither may appear twice.
constexpr StatusWord kStatusWords[] = {
    {"tentative", kStatusTentative}, {"new", kStatusNew},           {"open", kStatusOpen},
    {"alarm", kStatusAlarmSet},      {"deferred", kStatusDeferred}, {"completed", kStatusCompleted},
    {"cancelled", kStatusCancelled},
};

}  // namespace

std::optional<std::int16_t> NoteTypeOfWord(const std::string& word, bool* phoneBook) {
  *phoneBook = word == "phonebook";
  // A phone book entry shares the phone call type; the flag is what tells the caller which of the
  // two was asked for.
  if (*phoneBook) return kNotePhoneCall;
  for (const TypeWord& entry : kTypeWords)
    if (word == entry.word) return entry.type;
  return std::nullopt;
}

const char* WordOfNoteType(const NoteRecord& note) {
  if (IsPhoneBookEntry(note)) return "phonebook";
  for (const TypeWord& entry : kTypeWords)
    if (note.noteType == entry.type) return entry.word;
  return "note";
}

std::optional<std::int16_t> StatusOfWord(const std::string& word) {
  // The word "new" is in the table for printing alone; given as a status it is refused like an
  // unknown word.
  for (const StatusWord& entry : kStatusWords)
    if (word == entry.word && entry.status != kStatusNew) return entry.status;
  return std::nullopt;
}

const char* WordOfStatus(std::int16_t status) {
  for (const StatusWord& entry : kStatusWords)
    if (status == entry.status) return entry.word;
  return "other";
}

std::uint32_t FindItem(NoteStore& store, std::uint16_t type, const std::string& nameOrId) {
  std::uint32_t id = 0;
  auto [end, ec] = std::from_chars(nameOrId.data(), nameOrId.data() + nameOrId.size(), id);
  StoredItem item;
  // Text that is a number from end to end is looked up as an id and not tried again as a name; the
  // type check keeps a group's id from passing as a person's. Digits too large for 32 bits fail
  // the conversion and are looked up as a name. A result of 0 means not found.
  if (ec == std::errc() && end == nameOrId.data() + nameOrId.size()) {
    if (store.ItemById(id, &item) == kStoreOk && item.type == type) return id;
    return 0;
  }
  if (store.ItemByName(type, nameOrId, 0, &item) == kStoreOk) return item.id;
  return 0;
}

std::string LocalTimeText(TimeValue t) {
  if (!InTimeWindow(t)) return "-";
  std::tm fields;
  BreakDownTime(t, &fields);
  char text[40];
  std::strftime(text, sizeof text, fields.tm_sec != 0 ? "%Y-%m-%d %H:%M:%S" : "%Y-%m-%d %H:%M",
                &fields);
  return text;
}

// Builds six tab-separated columns. The note's texts go through TerminalText, which turns tabs and
// newlines into escapes, so they cannot add columns or lines. An end not later than the start
// shows as "-".
std::string NoteListLine(const NoteRecord& note) {
  std::string text = TerminalText(FieldText(note.who));
  if (!text.empty() && note.what[0] != '\0') text += " / ";
  text += TerminalText(FieldText(note.what));
  return std::to_string(note.noteId) + "\t" + LocalTimeText(note.startTime) + "\t" +
         (note.endTime > note.startTime ? LocalTimeText(note.endTime) : "-") + "\t" +
         WordOfNoteType(note) + "\t" + WordOfStatus(note.status) + "\t" + text +
         (note.repeatParent != 0 ? " (repeats)" : "");
}

}  // namespace quince::kex
