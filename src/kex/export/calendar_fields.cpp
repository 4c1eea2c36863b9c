// The words and the standard readings that the calendar writer and reader share.
//
// Layout: words; component kinds and states; sharing; times and texts.
#include "kex/export/calendar_fields.h"

#include <charconv>
#include <ctime>

#include "timetext/calendar.h"
#include "timetext/utf8_text.h"

namespace quince::kex {
namespace {

// One row of a word table. The tables are searched from the top, so a code or word listed twice
// would give its first row.
struct Word {
  std::int16_t code;
  const char* word;
};

constexpr Word kTypeWords[] = {
    {kNoteNotation, "notation"}, {kNoteAppointment, "appointment"}, {kNoteMeeting, "meeting"},
    {kNotePhoneCall, "call"},    {kNoteRunProgram, "program"},      {kNoteToDo, "todo"},
};

constexpr Word kStatusWords[] = {
    {kStatusTentative, "tentative"}, {kStatusNew, "new"},           {kStatusOpen, "open"},
    {kStatusAlarmSet, "alarm"},      {kStatusDeferred, "deferred"}, {kStatusCompleted, "completed"},
    {kStatusCancelled, "cancelled"},
};

// A code with no row comes out as its decimal number, so a type or status unknown to the tables
// still survives a trip through CodeOf.
template <std::size_t N>
std::string WordOf(const Word (&table)[N], std::int16_t code) {
  for (const Word& entry : table)
    if (entry.code == code) return entry.word;
  return std::to_string(code);
}

template <std::size_t N>
std::optional<std::int16_t> CodeOf(const Word (&table)[N], std::string_view word) {
  for (const Word& entry : table)
    if (word == entry.word) return entry.code;
  std::int16_t code = 0;
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), code);
  if (error != std::errc() || end != word.data() + word.size() || word.empty()) return std::nullopt;
  return code;
}

}  // namespace

// ---- words ---------------------------------------------------------------------------------

std::string CalendarTypeWord(std::int16_t type) { return WordOf(kTypeWords, type); }
std::optional<std::int16_t> TypeOfCalendarWord(std::string_view word) {
  return CodeOf(kTypeWords, word);
}
std::string CalendarStatusWord(std::int16_t status) { return WordOf(kStatusWords, status); }
std::optional<std::int16_t> StatusOfCalendarWord(std::string_view word) {
  return CodeOf(kStatusWords, word);
}

// ---- component kinds and states ------------------------------------------------------------

ComponentKind ComponentKindOf(const NoteRecord& note) {
  // The type is tested before the time, so a to-do item without a date is still a VTODO and not a
  // journal entry.
  if (note.noteType == kNoteToDo) return ComponentKind::kToDo;
  // A VEVENT needs its start; a note without a time is a journal entry.
  return InTimeWindow(note.startTime) ? ComponentKind::kEvent : ComponentKind::kJournal;
}

// An empty result also covers statuses that exist only here, such as deferred or alarm set, and
// ones that belong to another kind: a completed event has no standard value. Cancelled fits all
// three kinds, so it is handled after the switch.
std::string StandardStatus(ComponentKind kind, std::int16_t status) {
  switch (kind) {
    case ComponentKind::kEvent:
      if (status == kStatusTentative) return "TENTATIVE";
      if (status == kStatusOpen) return "CONFIRMED";
      break;
    case ComponentKind::kToDo:
      if (status == kStatusOpen) return "NEEDS-ACTION";
      if (status == kStatusCompleted) return "COMPLETED";
      break;
    case ComponentKind::kJournal:
      break;
  }
  return status == kStatusCancelled ? "CANCELLED" : "";
}

// Not a full inverse of StandardStatus: IN-PROCESS reads as open, which goes out again as
// NEEDS-ACTION. A value that does not belong to the kind, such as COMPLETED on an event, is
// treated like a missing one, and only then does the alarm decide.
std::int16_t StatusOfStandard(ComponentKind kind, std::string_view status, bool alarm) {
  if (status == "CANCELLED") return kStatusCancelled;
  if (kind == ComponentKind::kEvent) {
    if (status == "TENTATIVE") return kStatusTentative;
    if (status == "CONFIRMED") return kStatusOpen;
  } else if (kind == ComponentKind::kToDo) {
    if (status == "COMPLETED") return kStatusCompleted;
    if (status == "NEEDS-ACTION" || status == "IN-PROCESS") return kStatusOpen;
  }
  return alarm ? kStatusAlarmSet : kStatusNew;
}

// ---- sharing -------------------------------------------------------------------------------

const char* ClassOfShare(std::uint16_t shareState) {
  // Only the mode bits count; other bits of shareState do not change the class. Two modes share
  // CONFIDENTIAL, so CLASS alone cannot tell them apart, and a mode not listed here falls to
  // PRIVATE, the most closed value.
  switch (shareState & kShareModeMask) {
    case kShareDetails:
      return "PUBLIC";
    case kShareEmptyDetails:
    case kShareDetailsToHandler:
      return "CONFIDENTIAL";
    default:
      return "PRIVATE";
  }
}

std::uint16_t ShareOfClass(std::string_view value) {
  // Of the two modes written as CONFIDENTIAL this picks kShareEmptyDetails. Unknown values end up
  // hidden, as PUBLIC does.
  if (value == "CONFIDENTIAL") return kShareEmptyDetails;
  return kShareHidden;
}

// ---- times and texts -----------------------------------------------------------------------

TimeUnit UnitOfStart(TimeValue start, bool date) {
  // The window test comes first, so BreakDownTime gets only a start inside the window, and a date
  // flag on a note without a start has no effect.
  if (!InTimeWindow(start)) return kUnitYearNoStart;
  if (date) return kUnitDay;
  std::tm fields;
  BreakDownTime(start, &fields);
  return fields.tm_sec != 0 ? kUnitSecond : kUnitMinute;
}

// Relies on the order of the unit codes: day and every unit numbered above it count as dates.
bool WrittenAsDates(const NoteRecord& note) { return NoteUnit(note) >= kUnitDay; }

std::size_t NaturalCommentLength(std::string_view text) {
  return Utf8CutLength(text, sizeof(NoteRecord::comment) - 1);
}

}  // namespace quince::kex
