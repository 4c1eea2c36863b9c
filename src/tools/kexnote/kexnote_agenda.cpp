// kexnote agenda [DAYS]: today and the next DAYS days in the terminal, a heading per day and
// a line per note with its times, type, priority, state and conflicts, coloured on a
// terminal unless NO_COLOR says otherwise. kexnote search TEXT [--from T] [--to T]: the notes
// whose texts hold TEXT, as kexnote list prints them. Texts are shown as a terminal may
// show them (control characters as escapes), and other users' notes only as far as the
// user may read them.
//
// Layout: colours; the agenda's lines; the agenda; the search.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <ctime>
#include <string>
#include <vector>

#include "tools/kexnote/kexnote_commands.h"
#include "tools/kexnote/kexnote_db.h"
#include "kex/store/summary_select.h"
#include "platform/clock.h"
#include "platform/local_time.h"
#include "platform/terminal.h"
#include "platform/text_fold.h"
#include "timetext/calendar.h"

namespace quince {
namespace {

using kex::Fail;
using kex::kExitBadInput;
using kex::kExitDone;
using kex::kExitNotFound;
using kex::NoteStore;

constexpr int kDefaultAgendaDays = 7;
constexpr int kMostAgendaDays = 366;

// ---- colours -----------------------------------------------------------------------------

struct Colours {
  const char* day = "";
  const char* conflict = "";
  const char* dim = "";
  const char* off = "";
};

Colours ColoursFor(std::FILE* stream) {
  if (!WantsColour(stream)) return {};
  return {"\x1b[1m", "\x1b[31m", "\x1b[2m", "\x1b[0m"};
}

// ---- the agenda's lines ------------------------------------------------------------------

std::string Clock(TimeValue t) {
  std::tm fields;
  BreakDownTime(t, &fields);
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d", fields.tm_hour % 100, fields.tm_min % 100);
  return text;
}

std::string DayHeading(TimeValue day, TimeValue today) {
  static const char* const kDays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                      "Thursday", "Friday", "Saturday"};
  std::tm fields;
  BreakDownTime(day, &fields);
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %s", fields.tm_year + 1900, fields.tm_mon + 1,
                fields.tm_mday, kDays[fields.tm_wday % 7]);
  return std::string(text) + (day == today ? " (today)" : "");
}

// The times of a note on a day: "09:00-10:00", "from 09:00" or "until 10:00" for a note
// that goes on past the day or began before it, "all day" for a note without a time.
std::string TimesOnDay(const NoteRecord& note, TimeValue dayStart, TimeValue dayEnd) {
  const bool timed = (note.timeUnit & 0xFF) < kUnitDay;
  const bool lasts = note.endTime > note.startTime;
  const bool began = note.startTime < dayStart;
  const bool goesOn = lasts && note.endTime > dayEnd;
  if (!timed || (began && goesOn)) return "all day";
  if (began) return "until " + Clock(note.endTime);
  if (goesOn || !lasts) return (goesOn ? "from " : "") + Clock(note.startTime);
  return Clock(note.startTime) + "-" + Clock(note.endTime);
}

// Which notes overlap another: timed notes with a length, not completed or cancelled, and
// not notations (which take no time, as the schedules have it too).
std::vector<bool> Conflicts(const std::vector<NoteRecord>& notes) {
  std::vector<bool> marked(notes.size(), false);
  auto counts = [](const NoteRecord& n) {
    return n.endTime > n.startTime && (n.timeUnit & 0xFF) < kUnitDay && n.status != kStatusCompleted &&
           n.status != kStatusCancelled && !IsPhoneBookEntry(n) && n.noteType != kNoteNotation;
  };
  for (std::size_t i = 0; i < notes.size(); ++i) {
    if (!counts(notes[i])) continue;
    for (std::size_t j = i + 1; j < notes.size(); ++j) {
      if (!counts(notes[j])) continue;
      if (notes[j].startTime < notes[i].endTime && notes[i].startTime < notes[j].endTime)
        marked[i] = marked[j] = true;
    }
  }
  return marked;
}

std::string NoteText(const NoteRecord& note, std::uint32_t user) {
  if (!CanSeeDetails(note, user)) return "(No details available.)";
  std::string text = kex::TerminalText(FieldText(note.who));
  for (const char* field : {note.where, note.what}) {
    if (*field == '\0') continue;
    if (!text.empty()) text += " / ";
    text += kex::TerminalText(field);
  }
  return text;
}

void PrintAgendaLine(const NoteRecord& note, bool conflict, TimeValue dayStart, TimeValue dayEnd,
                     std::uint32_t user, const Colours& colours) {
  std::string line = "  " + TimesOnDay(note, dayStart, dayEnd);
  line.resize(std::max<std::size_t>(line.size() + 1, 16), ' ');
  std::string type = kex::WordOfNoteType(note);
  type.resize(std::max<std::size_t>(type.size() + 1, 12), ' ');
  line += type;
  if (note.priority >= 1) line += "(" + std::to_string(note.priority) + ") ";
  if (note.status != kStatusNew && note.status != kStatusOpen)
    line += std::string(colours.dim) + "[" + kex::WordOfStatus(note.status) + "]" + colours.off + " ";
  line += NoteText(note, user);
  if (conflict) line += std::string("  ") + colours.conflict + "! conflict" + colours.off;
  std::printf("%s\n", line.c_str());
}

}  // namespace

// ---- the agenda --------------------------------------------------------------------------

namespace {

int RunAgenda(NoteStore& store, const std::vector<std::string>& words) {
  int days = kDefaultAgendaDays;
  if (words.size() > 1) return Fail("agenda", kExitBadInput, "usage: kexnote agenda [DAYS]");
  if (words.size() == 1) {
    char* end = nullptr;
    const long n = std::strtol(words[0].c_str(), &end, 10);
    if (words[0].empty() || *end != '\0' || n < 0 || n > kMostAgendaDays)
      return Fail("agenda", kExitBadInput,
                  "DAYS is 0 to " + std::to_string(kMostAgendaDays) + ", not \"" + words[0] + "\"");
    days = static_cast<int>(n);
  }
  const TimeValue today = StartOfUnit(kUnitDay, ClockNow());
  std::vector<TimeValue> starts = {today};
  for (int k = 0; k <= days; ++k) {
    const TimeValue next = StepForward(kUnitDay, starts.back(), starts.back());
    if (next == starts.back()) break;  // the end of the calendar's window
    starts.push_back(next);
  }
  NoteRecord templ;
  std::memset(&templ, 0, sizeof templ);
  InitNoteRecord(&templ);
  templ.noteType = 0;
  templ.startTime = today;
  templ.endTime = starts.back() - 1;
  std::vector<NoteRecord> notes;
  std::string problem;
  if (kex::SelectSummary(store, templ, 1000000, &notes, &problem) != kex::kStoreOk)
    return Fail("agenda", kExitNotFound, problem.empty() ? store.LastError() : problem);
  const std::vector<bool> conflicts = Conflicts(notes);
  const Colours colours = ColoursFor(stdout);
  const std::uint32_t user = store.DefaultOwner();
  for (std::size_t d = 0; d + 1 < starts.size(); ++d) {
    const TimeValue dayStart = starts[d], dayEnd = starts[d + 1] - 1;
    std::printf("%s%s%s\n", colours.day, DayHeading(dayStart, today).c_str(), colours.off);
    bool any = false;
    for (std::size_t n = 0; n < notes.size(); ++n) {
      const NoteRecord& note = notes[n];
      const TimeValue last = note.endTime > note.startTime ? note.endTime - 1 : note.startTime;
      if (note.startTime > dayEnd || last < dayStart) continue;
      PrintAgendaLine(note, conflicts[n], dayStart, dayEnd, user, colours);
      any = true;
    }
    if (!any) std::printf("  %s(nothing)%s\n", colours.dim, colours.off);
  }
  return kExitDone;
}

// ---- the search --------------------------------------------------------------------------

int RunSearch(NoteStore& store, const std::vector<std::string>& words) {
  const char* usage = "usage: kexnote search TEXT [--from T] [--to T]";
  std::string text, from, to;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if ((words[i] == "--from" || words[i] == "--to") && i + 1 < words.size()) {
      (words[i] == "--from" ? from : to) = words[i + 1];
      ++i;
    } else if (!text.empty() || (words[i].rfind("--", 0) == 0 && words[i].size() > 2)) {
      return Fail("search", kExitBadInput, usage);
    } else {
      text = words[i];
    }
  }
  if (text.empty()) return Fail("search", kExitBadInput, usage);
  TimeValue first = 0, last = UINT32_MAX;
  std::string problem;
  if (!from.empty()) {
    auto read = kex::ReadTimeText(from, ClockNow(), &problem);
    if (!read) return Fail("search", kExitBadInput, "--from: " + problem);
    first = read->start;
  }
  if (!to.empty()) {
    auto read = kex::ReadTimeText(to, first != 0 ? first : ClockNow(), &problem);
    if (!read) return Fail("search", kExitBadInput, "--to: " + problem);
    last = read->last;
  }
  const bool anyTime = from.empty() && to.empty();
  const std::string wanted = FoldForSearch(text);
  const std::uint32_t user = store.DefaultOwner();
  std::vector<NoteRecord> found;
  const int code = kex::VisitEveryNote(store, [&](const NoteRecord& note) {
    // Texts the user may not read are not searched: a match would tell what they hold.
    if (!CanSeeDetails(note, user)) return;
    const TimeValue end = note.endTime > note.startTime ? note.endTime : note.startTime;
    const bool inPeriod = InTimeWindow(note.startTime) && note.startTime <= last && end >= first;
    if (!anyTime && !inPeriod) return;
    const std::string all = FoldForSearch(std::string(FieldText(note.who)) + "\n" +
                                  std::string(FieldText(note.what)) + "\n" +
                                  std::string(FieldText(note.where)) + "\n" +
                                  std::string(FieldText(note.comment)) +
                                  std::string(FieldText(note.commentMore)));
    if (all.find(wanted) != std::string::npos) found.push_back(note);
  });
  if (code != kex::kStoreOk) return Fail("search", kExitNotFound, store.LastError());
  std::stable_sort(found.begin(), found.end(), [](const NoteRecord& a, const NoteRecord& b) {
    return a.startTime < b.startTime;
  });
  for (const NoteRecord& note : found) std::printf("%s\n", kex::NoteListLine(note).c_str());
  return found.empty() ? kExitNotFound : kExitDone;
}

}  // namespace

int RunAgendaCommand(int argc, char** argv) { return kex::RunWithDatabase("agenda", argc, argv, RunAgenda); }
int RunSearchCommand(int argc, char** argv) { return kex::RunWithDatabase("search", argc, argv, RunSearch); }

}  // namespace quince
