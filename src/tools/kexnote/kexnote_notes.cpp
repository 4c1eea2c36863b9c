// kexnote's database commands: add, list, delete, done, export, context, person, group.
// Every write is one transaction; errors are one line on stderr with status 2 for bad
// usage or input and 1 for "not found".
//
// Layout: options and texts into fields; add; list; delete, done and export; the context;
// persons and groups; the commands' entry points.
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <string>

#include "kex/export/calendar_export.h"
#include "tools/kexnote/command_args.h"
#include "tools/kexnote/kexnote_commands.h"
#include "tools/kexnote/kexnote_db.h"
#include "kex/store/summary_select.h"
#include "platform/clock.h"
#include "platform/local_time.h"
#include "protocol/typed_item_record.h"
#include "timetext/calendar.h"
#include "timetext/client_context.h"
#include "timetext/utf8_text.h"

namespace quince {
namespace {

using kex::CommandLine;
using kex::Fail;
using kex::kExitBadInput;
using kex::kExitDone;
using kex::kExitNotFound;
using kex::RunWithDatabase;
using kex::NoteStore;

// Options of a command: "--name value" pairs, and the words that are no option.
struct Options {
  // Keyed by the option as typed, dashes included ("--start"). SplitOptions refuses an option
  // given twice, so no value is overwritten.
  std::map<std::string, std::string> values;
  std::vector<std::string> positional;
};

// Splits words into options that take a value (names listed) and positional words.
// Returns an error text, empty when good.
std::string SplitOptions(const std::vector<std::string>& words,
                         std::initializer_list<const char*> names, Options* options) {
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    // A lone "--" and a word with a single dash, such as "-5", are no options and end up among the
    // positional words.
    if (word.size() > 2 && word.rfind("--", 0) == 0) {
      bool known = false;
      for (const char* name : names) known = known || word == name;
      if (!known) return "unknown option " + word;
      // Must come before words[++i] below, which would otherwise read past the end when the option
      // is the last word.
      if (i + 1 == words.size()) return "missing value after " + word;
      if (options->values.count(word)) return word + " given twice";
      // The next word is the value whatever it looks like: after "--what --where" the text is
      // "--where". The increment keeps the loop from seeing that word again.
      options->values[word] = words[++i];
    } else {
      options->positional.push_back(word);
    }
  }
  return {};
}

// nullptr means that the option was not given, which differs from an empty value. The pointer
// leads into options and is good only as long as options is.
const std::string* Value(const Options& options, const char* name) {
  auto found = options.values.find(name);
  return found == options.values.end() ? nullptr : &found->second;
}

// The text of an option as valid UTF-8: ill-formed sequences become U+FFFD, with a warning.
std::string ValidText(const char* option, const std::string& text) {
  if (IsValidUtf8(text)) return text;
  std::size_t replaced = 0;
  std::string valid = ReplaceInvalidUtf8(text, &replaced);
  std::fprintf(stderr, "kexnote add: warning: %s: %zu invalid UTF-8 %s replaced by U+FFFD\n",
               option, replaced, replaced == 1 ? "sequence" : "sequences");
  return valid;
}

void WarnCut(const char* option, std::size_t kept, std::size_t given) {
  if (kept < given)
    std::fprintf(stderr, "kexnote add: warning: %s cut to %zu bytes\n", option, kept);
}

// Writes a text into a field, cut between characters, warning when it had to be cut.
template <std::size_t N>
void PutText(const char* option, char (&field)[N], const std::string& given) {
  const std::string text = ValidText(option, given);
  SetFieldText(field, text);
  // Reading the field back tells how much of the text was kept. The measure is the text after
  // ValidText, not the one given: U+FFFD takes three bytes, so the replacement can change the
  // length.
  WarnCut(option, FieldText(field).size(), text.size());
}

// The comment runs on into commentMore, as the two are shown joined.
void PutComment(NoteRecord* note, const std::string& given) {
  const std::string text = ValidText("--comment", given);
  // The field's last byte is held back. The cut falls between characters, so a two-byte character
  // that would straddle the end moves whole into commentMore and the joined fields read as the
  // text given.
  const std::size_t first = Utf8CutLength(text, sizeof note->comment - 1);
  SetFieldText(note->comment, std::string_view(text).substr(0, first));
  SetFieldText(note->commentMore, std::string_view(text).substr(first));
  WarnCut("--comment", first + FieldText(note->commentMore).size(), text.size());
}

// How others see a note: private (the time, "(No details available.)" for the rest),
// shared (all of it), busy (the time and no text).
std::optional<std::uint16_t> ShareModeOfWord(const std::string& word) {
  if (word == "private") return 0;
  if (word == "shared") return 1;
  if (word == "busy") return 2;
  // Not 0, since 0 is the mode of "private".
  return std::nullopt;
}

// A word that --repeat takes, with the unit that FillRepetition puts in the low byte of
// repeatEvery.
struct RepeatWord {
  const char* word;
  TimeUnit unit;
};
constexpr RepeatWord kRepeatWords[] = {
    {"daily", kUnitDay}, {"weekly", kUnitWeek}, {"monthly", kUnitMonth}, {"yearly", kUnitYear}};

// Fills the times of a dated note from --start, --end, --alarm, --until.
int FillTimes(const Options& options, NoteRecord* note) {
  std::string problem;
  const std::string* start = Value(options, "--start");
  TimeValue now = ClockNow();
  if (start == nullptr) {
    if (Value(options, "--end") != nullptr)
      return Fail("add", kExitBadInput, "--end needs --start");
    // A note without a start is a floating note (a to-do item without a date, a notation).
    note->startTime = 0;
    // FillRepetition later refuses --repeat for such a note, because a startTime of 0 fails its
    // window test.
    note->timeUnit = kUnitYearNoStart;
    return kExitDone;
  }
  auto read = kex::ReadTimeText(*start, now, &problem);
  if (!read) return Fail("add", kExitBadInput, "--start: " + problem);
  note->startTime = read->start;
  note->timeUnit = read->unit;
  // The parser gives an end equal to the start when the period is one unit; the note then has no
  // end of its own, written as 0.
  note->endTime = read->end != read->start ? read->end : 0;
  if (const std::string* end = Value(options, "--end")) {
    // Read forward from the start and not from now, so an end that needs a reference is placed
    // relative to the note. It replaces an end that --start itself named.
    auto until = kex::ReadTimeText(*end, read->start, &problem);
    if (!until) return Fail("add", kExitBadInput, "--end: " + problem);
    // An end equal to the start passes and leaves a duration of 0.
    if (until->start < read->start)
      return Fail("add", kExitBadInput, "--end lies before the start");
    // The beginning of the period named is the end of the note: an --end that names only a day
    // ends the note as that day starts. --until differs and takes the period's last second.
    note->endTime = until->start;
  }
  // endTime is 0 when there is no end, so the comparison also keeps the subtraction from going
  // below zero. From 10:00 to 11:00 gives 3600.
  note->duration = note->endTime > note->startTime ? note->endTime - note->startTime : 0;
  if (const std::string* alarm = Value(options, "--alarm")) {
    // The alarm is read from now, like the start, and not as a distance from the start; alarmLead
    // is worked out from the two times.
    auto at = kex::ReadTimeText(*alarm, now, &problem);
    if (!at) return Fail("add", kExitBadInput, "--alarm: " + problem);
    if (at->start >= note->startTime)
      return Fail("add", kExitBadInput, "--alarm must lie before the start");
    note->alarmTime = at->start;
    // Seconds between alarm and start, above 0 because of the check before it: an alarm at 9:45
    // for a start at 10:00 gives 900.
    note->alarmLead = note->startTime - at->start;
    note->status = kStatusAlarmSet;
  }
  return kExitDone;
}

// Packs --repeat and --every into repeatEvery and sets repeatUntil from --until. Without --repeat
// the note stays as it is, and the two options that depend on it are refused instead of being
// ignored.
int FillRepetition(const Options& options, NoteRecord* note) {
  const std::string* repeat = Value(options, "--repeat");
  if (repeat == nullptr) {
    if (Value(options, "--every") || Value(options, "--until"))
      return Fail("add", kExitBadInput, "--every and --until need --repeat");
    return kExitDone;
  }
  if (!InTimeWindow(note->startTime)) return Fail("add", kExitBadInput, "--repeat needs --start");
  TimeUnit unit = 0;
  for (const RepeatWord& entry : kRepeatWords)
    if (*repeat == entry.word) unit = entry.unit;
  // The unit stays 0 when no word of the table matched.
  if (unit == 0)
    return Fail("add", kExitBadInput, "--repeat must be daily, weekly, monthly or yearly");
  std::uint64_t every = 1;
  if (const std::string* count = Value(options, "--every")) {
    // ParseNumberArg is given only the upper limit, so 0 needs a test of its own; --priority and
    // ReadId do the same.
    auto number = ParseNumberArg(*count, 12);
    if (!number || *number == 0) return Fail("add", kExitBadInput, "--every must be 1 to 12");
    every = *number;
  }
  // The unit goes in the low byte and the count in the high one: --every 2 adds 0x0200 to the
  // unit. The count is at most 12, so the value fits in 16 bits.
  note->repeatEvery = static_cast<std::uint16_t>(unit | (every << 8));
  if (const std::string* until = Value(options, "--until")) {
    std::string problem;
    auto read = kex::ReadTimeText(*until, note->startTime, &problem);
    if (!read) return Fail("add", kExitBadInput, "--until: " + problem);
    // The whole period named is allowed: "--until dec 31" includes that day.
    note->repeatUntil = read->last;
  }
  return kExitDone;
}

// Builds the whole note in memory and checks every option it uses before Begin, so bad input ends
// the command with no transaction open and nothing stored. On success the new id alone goes to
// stdout; warnings about cut or repaired texts go to stderr.
int RunAdd(NoteStore& store, const std::vector<std::string>& words) {
  Options options;
  std::string problem = SplitOptions(
      words,
      {"--start", "--end", "--who", "--what", "--where", "--comment", "--priority", "--status",
       "--alarm", "--repeat", "--every", "--until", "--owner", "--group", "--share"},
      &options);
  if (!problem.empty()) return Fail("add", kExitBadInput, problem);
  if (options.positional.size() != 1)
    return Fail("add", kExitBadInput, "usage: kexnote add TYPE [OPTIONS] (kexnote --help)");
  bool phoneBook = false;
  auto type = kex::NoteTypeOfWord(options.positional[0], &phoneBook);
  if (!type)
    return Fail("add", kExitBadInput,
                "TYPE must be notation, appointment, meeting, call, program, todo or phonebook");

  NoteRecord note;
  // Clears the record, padding included, before InitNoteRecord sets its values; the other way
  // round the clearing would wipe them.
  std::memset(&note, 0, sizeof note);
  InitNoteRecord(&note);
  note.noteId = 0;  // the store gives the id
  note.noteType = *type;
  if (phoneBook) {
    if (Value(options, "--start") || Value(options, "--repeat"))
      return Fail("add", kExitBadInput, "a phone-book entry has no times");
    // A phone-book entry gets the fixed PhoneBookTime as start and end in place of times from the
    // options, so FillTimes and FillRepetition are not run for it.
    note.startTime = note.endTime = PhoneBookTime;
    note.timeUnit = kUnitDay;
  } else {
    // The order matters: FillRepetition tests the startTime that FillTimes sets and reads --until
    // forward from it.
    if (int status = FillTimes(options, &note); status != kExitDone) return status;
    if (int status = FillRepetition(options, &note); status != kExitDone) return status;
  }
  if (const std::string* text = Value(options, "--who")) PutText("--who", note.who, *text);
  if (const std::string* text = Value(options, "--what")) PutText("--what", note.what, *text);
  if (const std::string* text = Value(options, "--where")) PutText("--where", note.where, *text);
  if (const std::string* text = Value(options, "--comment")) PutComment(&note, *text);
  if (const std::string* text = Value(options, "--priority")) {
    auto number = ParseNumberArg(*text, 100);
    if (!number || *number == 0) return Fail("add", kExitBadInput, "--priority must be 1 to 100");
    note.priority = static_cast<std::int16_t>(*number);
  }
  if (const std::string* text = Value(options, "--status")) {
    auto status = kex::StatusOfWord(*text);
    if (!status)
      return Fail("add", kExitBadInput,
                  "--status must be tentative, open, alarm, deferred, completed or cancelled");
    // Comes after FillTimes, so a status named by the user replaces the kStatusAlarmSet that
    // --alarm put there, while the alarm's time and lead stay.
    note.status = *status;
  }
  note.ownerId = store.DefaultOwner();
  if (const std::string* text = Value(options, "--owner")) {
    // FindItem gives 0 for no match and has then already overwritten the default owner, so a
    // failed lookup has to end the command here.
    note.ownerId = kex::FindItem(store, kex::kItemPerson, *text);
    if (note.ownerId == 0) return Fail("add", kExitNotFound, "no person " + *text);
  }
  if (const std::string* text = Value(options, "--share")) {
    auto mode = ShareModeOfWord(*text);
    if (!mode) return Fail("add", kExitBadInput, "--share must be private, shared or busy");
    note.shareState = *mode;
  }
  if (const std::string* text = Value(options, "--group")) {
    // An unknown group is an error here; kexnote import, by contrast, makes the groups it does not
    // find.
    note.groupId = kex::FindItem(store, kex::kItemGroup, *text);
    if (note.groupId == 0) return Fail("add", kExitNotFound, "no group " + *text);
  }

  // The change time is kept in the record itself, so it has to be set before AddNote stores the
  // note.
  kex::SetNoteChangeTime(&note, ClockNow());
  if (store.Begin() != kex::kStoreOk) return Fail("add", kExitNotFound, store.LastError());
  // Commit runs only when AddNote succeeded; a failure of either leads to the Rollback.
  if (store.AddNote(&note) != kex::kStoreOk || store.Commit() != kex::kStoreOk) {
    store.Rollback();
    return Fail("add", kExitNotFound, store.LastError());
  }
  // noteId was 0 until AddNote, which takes the note by pointer, filled it in.
  std::printf("%u\n", note.noteId);
  return kExitDone;
}

void PrintNoteLine(const NoteRecord& note) { std::printf("%s\n", kex::NoteListLine(note).c_str()); }

// The days kexnote list shows without --to.
constexpr int kListDays = 30;

// The start of the local day days after the day of t (where a change names its midnight
// twice, the first).
TimeValue LocalDayStart(TimeValue t, int days) {
  std::tm fields;
  BreakDownTime(t, &fields);
  // Days are added to the calendar field and not as 86400 seconds each, because a local day with a
  // clock change has 23 or 25 hours and the result would miss midnight. The field may pass the
  // month's end: December 21 plus 30 is day 51, which LocalTimeOf has to carry to January 20.
  fields.tm_mday += days;
  fields.tm_hour = fields.tm_min = fields.tm_sec = 0;
  return static_cast<TimeValue>(LocalTimeOf(fields, DaylightRule::kGapForwardRepeatDaylight));
}

// Describes what to list in a template note (start, end, type, select flags) and leaves the
// choosing to SelectSummary. Defaults go in first and options overwrite them. The start must be
// final before the end is worked out, since both the default end and --to are reckoned from it.
int RunList(NoteStore& store, const std::vector<std::string>& words) {
  Options options;
  std::string problem = SplitOptions(words, {"--from", "--to", "--type"}, &options);
  if (!problem.empty()) return Fail("list", kExitBadInput, problem);
  if (!options.positional.empty())
    return Fail("list", kExitBadInput, "unexpected " + options.positional[0]);
  NoteRecord templ;
  std::memset(&templ, 0, sizeof templ);
  InitNoteRecord(&templ);
  templ.noteType = 0;
  // From today on, for 30 days, unless told otherwise.
  templ.startTime = LocalDayStart(ClockNow(), 0);
  if (const std::string* text = Value(options, "--from")) {
    auto read = kex::ReadTimeText(*text, ClockNow(), &problem);
    if (!read) return Fail("list", kExitBadInput, "--from: " + problem);
    templ.startTime = read->start;
  }
  // The last second of the thirtieth day, counted from the day of --from when it is given: a list
  // from December 1 ends on December 30 at 23:59:59.
  templ.endTime = LocalDayStart(templ.startTime, kListDays) - 1;
  if (const std::string* text = Value(options, "--to")) {
    auto read = kex::ReadTimeText(*text, templ.startTime, &problem);
    if (!read) return Fail("list", kExitBadInput, "--to: " + problem);
    // The last second of the period and not its start, so a day named by --to is listed whole.
    templ.endTime = read->last;
  }
  if (const std::string* text = Value(options, "--type")) {
    bool phoneBook = false;
    auto type = kex::NoteTypeOfWord(*text, &phoneBook);
    if (!type) return Fail("list", kExitBadInput, "unknown type " + *text);
    templ.noteType = *type;
    // The type number alone does not ask for phone-book entries; the flag has to go with it.
    if (phoneBook) templ.selectFlags = kex::kSelectPhoneBook;
  }
  std::vector<NoteRecord> notes;
  if (kex::SelectSummary(store, templ, 1000000, &notes, &problem) != kex::kStoreOk)
    return Fail("list", kExitNotFound, store.LastError());
  // A range without notes prints nothing and still counts as done.
  for (const NoteRecord& note : notes) PrintNoteLine(note);
  return kExitDone;
}

// The id is the first of exactly count words: 1 for delete and done, 2 for export, where the file
// follows. A wrong number of words, a word that is no number and the id 0 all give nothing, and
// the caller then prints its usage. 0 is refused because it stands for a note that has no id yet.
std::optional<std::uint32_t> ReadId(const std::vector<std::string>& words, std::size_t count) {
  if (words.size() != count) return std::nullopt;
  auto number = ParseNumberArg(words[0], UINT32_MAX);
  if (!number || *number == 0) return std::nullopt;
  return static_cast<std::uint32_t>(*number);
}

int RunDelete(NoteStore& store, const std::vector<std::string>& words) {
  auto id = ReadId(words, 1);
  if (!id) return Fail("delete", kExitBadInput, "usage: kexnote delete ID");
  if (store.Begin() != kex::kStoreOk) return Fail("delete", kExitNotFound, store.LastError());
  int code = store.DeleteNote(*id);
  // The code is kept across the Rollback, as it tells a missing note from a failure of the store.
  if (code != kex::kStoreOk) {
    store.Rollback();
    return code == kex::kStoreNotFound ? Fail("delete", kExitNotFound, "no note " + words[0])
                                       : Fail("delete", kExitNotFound, store.LastError());
  }
  if (store.Commit() != kex::kStoreOk) return Fail("delete", kExitNotFound, store.LastError());
  return kExitDone;
}

// Reads the note, marks it completed and writes it back in one transaction. ReplaceNote takes a
// whole record, so the stored one is fetched first; everything but the status and the change time
// is passed back as it was read.
int RunDone(NoteStore& store, const std::vector<std::string>& words) {
  auto id = ReadId(words, 1);
  if (!id) return Fail("done", kExitBadInput, "usage: kexnote done ID");
  if (store.Begin() != kex::kStoreOk) return Fail("done", kExitNotFound, store.LastError());
  NoteRecord note;
  int code = store.GetNote(*id, &note);
  if (code == kex::kStoreOk) {
    note.status = kStatusCompleted;
    kex::SetNoteChangeTime(&note, ClockNow());
    code = store.ReplaceNote(note);
  }
  // Two kinds of failure meet here. When a store call before it failed, code says which way; when
  // Commit fails, code is still kStoreOk, so the message is the store's error and not "no note".
  if (code != kex::kStoreOk || store.Commit() != kex::kStoreOk) {
    store.Rollback();
    return code == kex::kStoreNotFound ? Fail("done", kExitNotFound, "no note " + words[0])
                                       : Fail("done", kExitNotFound, store.LastError());
  }
  return kExitDone;
}

// Three forms share the command: a first word of --ics or --vcf passes all the words on, and
// anything else must be ID FILE, which writes a single note's record.
int RunExport(NoteStore& store, const std::vector<std::string>& words) {
  if (!words.empty() && words[0] == "--ics") return kex::ExportCalendarFile(store, words);
  if (!words.empty() && words[0] == "--vcf") return kex::ExportCardFile(store, words);
  auto id = ReadId(words, 2);
  if (!id) return Fail("export", kExitBadInput, "usage: kexnote export ID FILE");
  NoteRecord note;
  int code = store.GetNote(*id, &note);
  if (code == kex::kStoreNotFound) return Fail("export", kExitNotFound, "no note " + words[0]);
  if (code != kex::kStoreOk) return Fail("export", kExitNotFound, store.LastError());
  // Opened only after the note was found, because trunc empties a file that already exists: an
  // unknown id leaves that file as it was.
  std::ofstream file(words[1], std::ios::binary | std::ios::trunc);
  // The bytes of the record as they lie in memory, sizeof note of them, with no header and no
  // conversion.
  file.write(reinterpret_cast<const char*>(&note), sizeof note);
  file.close();
  // Tested after close, which writes out what is still buffered. The one test therefore covers a
  // failed open, a failed write and a disk that filled up at the end.
  if (!file) return Fail("export", kExitBadInput, "cannot write " + words[1]);
  return kExitDone;
}

// --- context

struct ContextField {
  // The word the user types to set the field, and the label printed before its value.
  const char* name;
  std::size_t offset;
  int width;  // bytes of a number; 0 for the user name
};

// Fields are printed in this order. A width must equal the size of its member, since reading and
// setting copy that many bytes at the offset: too large a width would reach into the next member.
constexpr ContextField kContextFields[] = {
    {"options", offsetof(ClientContext, options), 2},
    {"timeFormat", offsetof(ClientContext, timeFormat), 2},
    {"listTimeFormat", offsetof(ClientContext, listTimeFormat), 2},
    {"dayStart", offsetof(ClientContext, dayStart), 4},
    {"dayEnd", offsetof(ClientContext, dayEnd), 4},
    {"alarmReference", offsetof(ClientContext, alarmReference), 4},
    {"userId", offsetof(ClientContext, userId), 4},
    {"userName", offsetof(ClientContext, userName), 0},
    {"displayFlags", offsetof(ClientContext, displayFlags), 1},
    {"displayFlags2", offsetof(ClientContext, displayFlags2), 1},
};

std::uint64_t ReadContextNumber(const ClientContext& context, const ContextField& field) {
  // Starts at 0 because only width bytes are copied and the rest must not be stray. The copy fills
  // the lowest addresses, which are the low bytes on a little-endian machine: the bytes 34 12 of a
  // two-byte field read as 0x1234. RunContext sets a number by the same copy in reverse.
  std::uint64_t value = 0;
  std::memcpy(&value, reinterpret_cast<const std::uint8_t*>(&context) + field.offset, field.width);
  return value;
}

// Without words it prints every field of the table; with two it sets one. Setting changes the copy
// just read and stores the whole context again, so the other fields keep the values they had.
int RunContext(NoteStore& store, const std::vector<std::string>& words) {
  ClientContext context{};
  int code = store.GetContext(&context, nullptr);
  if (code != kex::kStoreOk) return Fail("context", kExitNotFound, "the database has no context");
  if (words.empty()) {
    for (const ContextField& field : kContextFields) {
      // The form follows the width: the user name as text, four-byte fields in decimal, and the
      // one- and two-byte fields in hexadecimal with at least four digits, so 0x12 is shown as
      // 0x0012.
      if (field.width == 0)
        std::printf("%s %s\n", field.name, kex::TerminalText(FieldText(context.userName)).c_str());
      else if (field.width == 4 && field.offset != offsetof(ClientContext, userId))
        std::printf("%s %llu\n", field.name,
                    static_cast<unsigned long long>(ReadContextNumber(context, field)));
      else if (field.offset == offsetof(ClientContext, userId))
        std::printf("%s %llu\n", field.name,
                    static_cast<unsigned long long>(ReadContextNumber(context, field)));
      else
        std::printf("%s 0x%04llx\n", field.name,
                    static_cast<unsigned long long>(ReadContextNumber(context, field)));
    }
    return kExitDone;
  }
  if (words.size() != 2)
    return Fail("context", kExitBadInput, "usage: kexnote context [FIELD VALUE]");
  const ContextField* field = nullptr;
  for (const ContextField& candidate : kContextFields)
    if (words[0] == candidate.name) field = &candidate;
  if (field == nullptr) return Fail("context", kExitBadInput, "no context field " + words[0]);
  // Refused before the value is looked at, so even the present id is not accepted.
  if (field->offset == offsetof(ClientContext, userId))
    return Fail("context", kExitBadInput, "userId names the context; it cannot be changed");
  if (field->width == 0) {
    // Too long a name is refused here, while the texts of kexnote add are cut with a warning. The
    // length is counted in bytes.
    if (words[1].size() >= sizeof context.userName)
      return Fail("context", kExitBadInput, "userName has at most 55 characters");
    SetFieldText(context.userName, words[1]);
  } else {
    // The limit follows from the width, so that the bytes copied below hold the whole number: 256
    // for the one-byte displayFlags is refused and not stored as 0.
    const std::uint64_t limit = field->width == 1 ? 0xFF : field->width == 2 ? 0xFFFF : UINT32_MAX;
    auto number = ParseNumberArg(words[1], limit);
    if (!number)
      return Fail("context", kExitBadInput,
                  words[0] + " takes a number up to " + std::to_string(limit));
    std::memcpy(reinterpret_cast<std::uint8_t*>(&context) + field->offset, &*number, field->width);
  }
  // The chain stops at the first step that fails, so Commit is reached only when PutContext
  // succeeded.
  if (store.Begin() != kex::kStoreOk || store.PutContext(context) != kex::kStoreOk ||
      store.Commit() != kex::kStoreOk) {
    store.Rollback();
    return Fail("context", kExitNotFound, store.LastError());
  }
  return kExitDone;
}

// --- persons and groups

int RunItems(NoteStore& store, const char* command, std::uint16_t type,
             const std::vector<std::string>& words) {
  // Persons and groups share this code: command only words the messages, while type selects the
  // items and the longest name.
  const std::string usage = std::string("usage: kexnote ") + command + " add NAME | list";
  if (words.empty()) return Fail(command, kExitBadInput, usage);
  if (words[0] == "list" && words.size() == 1) {
    std::vector<kex::StoredItem> items;
    if (store.ItemsOfType(type, &items) != kex::kStoreOk)
      return Fail(command, kExitNotFound, store.LastError());
    for (const kex::StoredItem& item : items)
      std::printf("%u\t%s\n", item.id, kex::TerminalText(item.name).c_str());
    return kExitDone;
  }
  // "list" followed by further words also arrives here and gets the usage, as does "add" with no
  // name or with more than one.
  if (words[0] != "add" || words.size() != 2) return Fail(command, kExitBadInput, usage);
  const std::string& name = words[1];
  // Lookups return at most 32 (groups) or 20 (persons) characters of a name.
  const std::size_t longest = type == kex::kItemGroup ? kGroupNameLength : kPersonNameLength;
  // Counted in bytes. A longer name is refused and not cut, whereas kexnote import cuts a group's
  // name to the same length.
  if (name.empty() || name.size() > longest)
    return Fail(command, kExitBadInput,
                "a name of 1 to " + std::to_string(longest) + " characters is needed");
  kex::StoredItem item;
  // Only kStoreOk means that the name is taken. With any other code the command goes on to the
  // add, whose own failure is then reported.
  if (store.ItemByName(type, name, 0, &item) == kex::kStoreOk)
    return Fail(command, kExitBadInput,
                name + " exists already (id " + std::to_string(item.id) + ")");
  // Starts from a fresh item, so nothing that the lookup may have left in it reaches AddItem.
  item = kex::StoredItem();
  item.type = type;
  item.name = name;
  kex::InitItemRecord(type, 0, name, item.record);
  int code = store.Begin();
  // Each step runs only if the one before it succeeded, so code ends up holding the first failure,
  // which the tests below tell apart.
  if (code == kex::kStoreOk) code = store.AddItem(&item);
  if (code == kex::kStoreOk) code = store.Commit();
  if (code != kex::kStoreOk) {
    store.Rollback();
    // On a workgroup's server the persons are its users, whom the administrator makes.
    if (code == kex::kStoreRefused && type == kex::kItemPerson)
      return Fail(
          command, kExitBadInput,
          store.LastError() +
              " (the calendar's persons are its users: kexbuild -net --user ROLE makes one)");
    return Fail(command, kExitNotFound, store.LastError());
  }
  // Filled in by AddItem; the record was made with id 0.
  std::printf("%u\n", item.id);
  return kExitDone;
}

}  // namespace

// Each entry point pairs the command's name, used in error messages, with its function; the
// functions above therefore see neither --db nor an unopened store.
int RunAddCommand(int argc, char** argv) { return RunWithDatabase("add", argc, argv, RunAdd); }
int RunListCommand(int argc, char** argv) { return RunWithDatabase("list", argc, argv, RunList); }
int RunDeleteCommand(int argc, char** argv) {
  return RunWithDatabase("delete", argc, argv, RunDelete);
}
int RunDoneCommand(int argc, char** argv) { return RunWithDatabase("done", argc, argv, RunDone); }
int RunExportCommand(int argc, char** argv) {
  return RunWithDatabase("export", argc, argv, RunExport);
}
int RunContextCommand(int argc, char** argv) {
  return RunWithDatabase("context", argc, argv, RunContext);
}
int RunPersonCommand(int argc, char** argv) {
  // A lambda supplies the name and type that RunItems needs beyond what DatabaseCommand passes. It
  // must capture nothing, as only then does it convert to that plain function pointer.
  return RunWithDatabase("person", argc, argv,
                         [](NoteStore& store, const std::vector<std::string>& words) {
                           return RunItems(store, "person", kex::kItemPerson, words);
                         });
}
int RunGroupCommand(int argc, char** argv) {
  return RunWithDatabase("group", argc, argv,
                         [](NoteStore& store, const std::vector<std::string>& words) {
                           return RunItems(store, "group", kex::kItemGroup, words);
                         });
}

}  // namespace quince
