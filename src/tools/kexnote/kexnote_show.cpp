// kexnote show: what a note file holds, field by field, and the summary line a list would
// show for it. This is how a user looks inside a dropped note or a note file that another
// program wrote.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "common/selection.h"
#include "tools/kexnote/command_args.h"
#include "tools/kexnote/kexnote_commands.h"
#include "platform/host_error.h"
#include "timetext/client_context.h"
#include "timetext/format_time.h"
#include "timetext/note_file.h"
#include "timetext/summary_layout.h"
#include "timetext/summary_line.h"

namespace quince {
namespace {

// A summary entry holds at most 400 characters of line.
constexpr int kShowLineWidth = 401;
// These flags serve the field lines only; the summary line gets its time flags from the layout.
constexpr std::uint16_t kShowTimeFlags = kTimeTwelveHour | kTimeWeekday;
// The summary builder's own additions: the tab form that the page body splits, and the
// address of a phone-book entry. Its multi-line details are left out: the line is printed
// on one line.
constexpr std::uint16_t kShowTabForm = kLine2Tabs | kLine2BlankBeforeStart;
// SummaryOf adds these two bits only when the kind is kSummaryPhoneBook.
constexpr std::uint16_t kShowPhoneBookAddress = kLine2Comment | kLine2CommentMore;

// The two bools record that an option was given, since 0 is a valid time and a valid person id.
// Without period, the summary uses the note's own start and end.
struct ShowOptions {
  int kind = kSummarySchedule;
  bool period = false;
  TimeValue periodStart = 0;
  TimeValue periodEnd = 0;
  bool user = false;
  std::uint32_t userId = 0;
  const char* path = nullptr;
};

void PrintNumber(const char* name, unsigned long long value) {
  std::printf("%s %llu\n", name, value);
}

void PrintSigned(const char* name, long long value) { std::printf("%s %lld\n", name, value); }

void PrintFlags(const char* name, unsigned value) { std::printf("%s 0x%04x\n", name, value); }

// The raw number is printed in both cases, so a time for which FormatTime gives no text still
// shows its value.
void PrintTime(const char* name, TimeValue t, TimeUnit unit) {
  const std::string text = FormatTime(unit, t, kShowTimeFlags);
  if (text.empty()) std::printf("%s %u\n", name, t);
  else std::printf("%s %u %s\n", name, t, text.c_str());
}

// A string_view need not end in a zero byte, so the text is written by its length and not with %s.
// An empty text leaves the name and a blank.
void PrintText(const char* name, std::string_view text) {
  std::printf("%s ", name);
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::printf("\n");
}

// The note's unit is worked out once and used for each time field, so they are all written in the
// same form. The reserved fields are printed as well, which shows whatever another program stored
// in them.
void PrintFields(const NoteRecord& n) {
  const TimeUnit unit = NoteUnit(n);
  PrintNumber("version", n.version);
  PrintFlags("selectFlags", n.selectFlags);
  PrintNumber("noteId", n.noteId);
  PrintNumber("groupId", n.groupId);
  PrintTime("endTime", n.endTime, unit);
  PrintTime("startTime", n.startTime, unit);
  PrintNumber("duration", n.duration);
  PrintSigned("status", n.status);
  PrintTime("snoozeTime", n.snoozeTime, unit);
  PrintTime("alarmTime", n.alarmTime, unit);
  PrintTime("deferUntil", n.deferUntil, unit);
  PrintNumber("reserved38", n.reserved38);
  PrintNumber("reserved42", n.reserved42);
  PrintNumber("repeatLink", n.repeatLink);
  PrintNumber("repeatParent", n.repeatParent);
  PrintNumber("ownerId", n.ownerId);
  PrintNumber("timesCount", n.timesCount);
  PrintSigned("displayNext", n.displayNext);
  PrintSigned("noteType", n.noteType);
  PrintText("who", FieldText(n.who));
  PrintText("what", FieldText(n.what));
  PrintText("where", FieldText(n.where));
  PrintText("comment", FieldText(n.comment));
  PrintText("commentMore", FieldText(n.commentMore));
  PrintNumber("memoId", n.memoId);
  PrintSigned("priority", n.priority);
  PrintNumber("timeUnit", n.timeUnit);
  PrintNumber("repeatRule", n.repeatRule);
  PrintFlags("repeatPattern", n.repeatPattern);
  PrintFlags("repeatEvery", n.repeatEvery);
  PrintNumber("alarmLead", n.alarmLead);
  PrintTime("repeatUntil", n.repeatUntil, unit);
  PrintSigned("reminderStyle", n.reminderStyle);
  PrintSigned("reserved450", n.reserved450);
  PrintFlags("noteFlags", n.noteFlags);
  PrintNumber("reserved454", n.reserved454);
  PrintNumber("reserved456", n.reserved456);
  PrintNumber("reserved458", n.reserved458);
  PrintTime("handledTime", n.handledTime, unit);
  PrintNumber("handledBy", n.handledBy);
  PrintFlags("shareState", n.shareState);
  PrintNumber("reserved472", n.reserved472);
  PrintNumber("reserved476", n.reserved476);
}

// The finest unit a summary list would count for this note alone.
TimeUnit FinestUnitOf(const NoteRecord& note) {
  // The start is tested before the unit, so a note whose start lies outside the time window gives
  // kUnitYearNoStart whatever its own unit is.
  if (!InTimeWindow(note.startTime)) return kUnitYearNoStart;
  const TimeUnit unit = NoteUnit(note);
  // These two units count as minutes for the layout; the others pass through as they are.
  if (unit == kUnitMinuteAlt || unit == kUnitWeek) return kUnitMinute;
  return unit;
}

std::string SummaryOf(const NoteRecord& note, const ShowOptions& options) {
  // The line stands for a list of one note, so the same unit is passed for both unit arguments of
  // SummaryLineLayout.
  const TimeUnit finest = FinestUnitOf(note);
  const ClientContext& context = CurrentContext();
  const SummaryLayout layout =
      SummaryLineLayout(options.kind, finest, finest, context.listTimeFormat, context.options);
  // A given period replaces the start and the end together; the two are not mixed with the note's
  // own times.
  const TimeValue start = options.period ? options.periodStart : note.startTime;
  const TimeValue end = options.period ? options.periodEnd : note.endTime;
  // The additions are ORed onto what the layout chose, so its own flags stay in force.
  std::uint16_t flags2 = layout.lineFlags2 | kShowTabForm;
  if (options.kind == kSummaryPhoneBook) flags2 |= kShowPhoneBookAddress;
  return NoteSummaryLine(note, kShowLineWidth, layout.lineFlags, flags2,
                         CurrentPersonId(), layout.timeWidth, layout.timeFlags, start, end);
}

int Usage(const char* message) {
  std::fprintf(stderr, "kexnote show: %s\n", message);
  return kExitUsage;
}

// Reads the options; returns -1 when they are good, else the exit status.
int ReadOptions(int argc, char** argv, ShowOptions* options) {
  for (int i = 0; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--layout") {
      // The test keeps the ++i below inside argv when --layout is the last word.
      if (i + 1 >= argc) return Usage("--layout needs schedule, todo or phone");
      const std::string_view layout = argv[++i];
      if (layout == "schedule") options->kind = kSummarySchedule;
      else if (layout == "todo") options->kind = kSummaryToDo;
      else if (layout == "phone") options->kind = kSummaryPhoneBook;
      else return Usage("--layout must be schedule, todo or phone");
    } else if (arg == "--kind") {
      auto kind = i + 1 < argc ? ParseNumberArg(argv[++i], 255) : std::nullopt;
      if (!kind) return Usage("--kind needs a summary kind from 0 to 255");
      options->kind = static_cast<int>(*kind);
    } else if (arg == "--period") {
      // Both words are looked at by their distance from i, which moves only once both are good.
      // After "--period 100 200", i += 2 rests on the 200 and the loop's own step goes on to the
      // next word.
      auto start = i + 1 < argc ? ParseTimeArg(argv[i + 1]) : std::nullopt;
      auto end = i + 2 < argc ? ParseTimeArg(argv[i + 2]) : std::nullopt;
      if (!start || !end)
        return Usage("--period needs START and END as seconds since 1970 or 'now'");
      options->period = true;
      options->periodStart = *start;
      options->periodEnd = *end;
      i += 2;
    } else if (arg == "--user") {
      // The limit of UINT32_MAX means the cast below loses nothing.
      auto user = i + 1 < argc ? ParseNumberArg(argv[++i], UINT32_MAX) : std::nullopt;
      if (!user) return Usage("--user needs a person id from 0 to 4294967295");
      options->user = true;
      options->userId = static_cast<std::uint32_t>(*user);
    } else if (arg.size() > 1 && arg[0] == '-') {
      // A lone "-" does not get here, because its size is 1, and is taken as the FILE. A file
      // whose name starts with a dash has to be given with a path in front, such as ./-note.
      std::fprintf(stderr, "kexnote show: unknown option '%s'\n", argv[i]);
      return kExitUsage;
    } else if (options->path != nullptr) {
      return Usage("expected one FILE");
    } else {
      options->path = argv[i];
    }
  }
  if (options->path == nullptr) return Usage("expected FILE");
  return -1;
}

}  // namespace

int RunShowCommand(int argc, char** argv) {
  ShowOptions options;
  // ReadOptions uses -1 for success, so any status of 0 or more ends the command here.
  if (int status = ReadOptions(argc, argv, &options); status >= 0) return status;
  // The person must be set before the summary is built, because SummaryOf passes CurrentPersonId
  // to the line builder.
  if (options.user) SetCurrentPerson(options.userId, nullptr, 0);

  NoteRecord note;
  // Clearing first means that a reason printed below comes from this read and not from an earlier
  // failure.
  os2::ClearLastHostError();
  const NoteFileResult read = ReadNoteRecordFile(options.path, &note);
  // Only kNoteFileRead leaves the switch. The other cases return, so the fields are not printed
  // from a record that was not read.
  switch (read.status) {
    case kNoteFileRead:
      break;
    case kNoteFileUnreadable: {
      // The host's own text is preferred, with the bare error number as the fallback. The string
      // built for that fallback lives until the fprintf statement ends, so its c_str stays valid
      // for the call.
      const std::string reason = os2::LastHostErrorText();
      std::fprintf(stderr, "kexnote show: cannot read %s: %s\n", options.path,
                   reason.empty() ? ("error " + std::to_string(read.error)).c_str()
                                  : reason.c_str());
      return kExitUsage;
    }
    case kNoteFileShort:
      std::fprintf(stderr, "kexnote show: %s is not a note file: shorter than %zu bytes\n",
                   options.path, kNoteRecordSize);
      return kExitUsage;
    case kNoteFileForeign:
      // The braces widen the version numbers to unsigned for %u, and the compiler rejects them if
      // a conversion could lose a value.
      std::fprintf(stderr,
                   "kexnote show: %s is not a note file: version %u (accepted: %u to %u)\n",
                   options.path, unsigned{read.version}, unsigned{kNoteVersionFirst},
                   unsigned{kNoteVersionLast});
      return kExitUsage;
  }

  PrintFields(note);
  PrintText("summary", SummaryOf(note, options));
  return 0;
}

}  // namespace quince
