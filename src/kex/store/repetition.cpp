// Occurrences of repeating notes.
//
// Layout: calendar-field helpers; the every-N-units kind; the pattern kind; the entry point.
//
// Occurrence k is computed from the first one, never from occurrence k - 1, so that a
// monthly note on the 31st comes back on the 31st after a short month.
#include "kex/store/repetition.h"

#include <algorithm>
#include <cstdint>
#include <ctime>

#include "platform/local_time.h"
#include "timetext/calendar.h"
#include "timetext/time_value.h"

namespace quince::kex {
namespace {

constexpr std::uint16_t kPatternYearly = 0x4000;
constexpr std::uint16_t kPatternWeekdays = 0x007F;
constexpr std::uint16_t kPatternWeeks = 0x9F00;
constexpr std::uint16_t kPatternLastWeek = 0x8000;
// No repetition is followed further than this many steps (a daily note over 270 years).
constexpr long kMaxSteps = 100000;

// The clock whose calendar fields a repetition steps: the local one, or UTC.
enum class RepeatClock { kLocal, kUtc };

std::tm FieldsOf(TimeValue t, RepeatClock clock) {
  return RepeatFields(t, clock == RepeatClock::kUtc);
}

// The TimeValue of fields (normalised as mktime does); -1 when outside 32 bits. A local
// occurrence in the autumn's repeated hour is its first pass, where the steps before it,
// in daylight time, lead.
std::int64_t Compose(std::tm fields, RepeatClock clock) {
  const std::int64_t value = clock == RepeatClock::kUtc
                                 ? timegm(&fields)
                                 : LocalTimeOf(fields, DaylightRule::kGapForwardRepeatDaylight);
  if (value < 0 || value > static_cast<std::int64_t>(UINT32_MAX)) return -1;
  return value;
}

// The time that lies count units after base's clock time; -1 when the date does not exist
// in that month (a monthly or yearly step onto a missing day).
std::int64_t StepUnits(const std::tm& base, TimeUnit unit, long count, RepeatClock clock) {
  std::tm fields = base;
  switch (unit) {
    case kUnitDay:
      fields.tm_mday += static_cast<int>(count);
      break;
    case kUnitWeek:
      fields.tm_mday += static_cast<int>(7 * count);
      break;
    case kUnitMonth:
      fields.tm_mon += static_cast<int>(count);
      break;
    default:
      fields.tm_year += static_cast<int>(count);
      break;
  }
  std::tm wanted = fields;
  std::int64_t t = Compose(fields, clock);
  if (t < 0) return -1;
  if (unit == kUnitMonth || unit == kUnitYear) {
    // Normalised past the month's end: that month has no such day.
    const std::tm got = FieldsOf(static_cast<TimeValue>(t), clock);
    const int wantedMonth = ((wanted.tm_mon % 12) + 12) % 12;
    if (got.tm_mday != base.tm_mday || got.tm_mon != wantedMonth) return -1;
  }
  return t;
}

long ApproxUnitSeconds(TimeUnit unit) {
  switch (unit) {
    case kUnitDay:
      return 86400;
    case kUnitWeek:
      return 7 * 86400;
    case kUnitMonth:
      return 28 * 86400;
    default:
      return 365 * 86400;
  }
}

bool PatternMatches(std::uint16_t pattern, const std::tm& day, int noteMonth) {
  if ((pattern & kPatternYearly) && day.tm_mon != noteMonth) return false;
  const std::uint16_t weekdays = pattern & kPatternWeekdays;
  if (weekdays != 0 && !(weekdays & (1u << day.tm_wday))) return false;
  const std::uint16_t weeks = pattern & kPatternWeeks;
  if (weeks == 0) return true;
  const int nth = (day.tm_mday - 1) / 7;  // 0 for the first week
  if (weeks & (0x0100u << nth)) return true;
  if ((weeks & kPatternLastWeek) &&
      day.tm_mday + 7 > DaysInMonth(day.tm_year + 1900, day.tm_mon + 1))
    return true;
  return false;
}

struct Window {
  TimeValue first;
  TimeValue last;
  TimeValue until;  // no occurrence starts after it
  RepeatClock clock;
};

bool Overlaps(std::int64_t start, std::int64_t end, const Window& window) {
  return start <= window.last && std::max(start, end) >= window.first;
}

void PushCopy(const NoteRecord& note, std::int64_t start, std::int64_t end,
              std::vector<NoteRecord>* out) {
  NoteRecord copy = note;
  copy.startTime = static_cast<TimeValue>(start);
  copy.endTime = static_cast<TimeValue>(end);
  copy.repeatParent = note.noteId;
  out->push_back(copy);
}

void ExpandEveryUnits(const NoteRecord& note, const Window& window, std::size_t limit,
                      std::vector<NoteRecord>* out) {
  const TimeUnit unit = static_cast<TimeUnit>(note.repeatEvery & 0xFF);
  long every = (note.repeatEvery >> 8) & 0xFF;
  if (every == 0) every = 1;
  const bool hasEnd = note.endTime > note.startTime;
  const std::tm startFields = FieldsOf(note.startTime, window.clock);
  const std::tm endFields = FieldsOf(hasEnd ? note.endTime : note.startTime, window.clock);
  const std::int64_t span = hasEnd ? note.endTime - note.startTime : 0;

  // Skip the steps that end before the window; the estimate errs on the early side.
  long k = 0;
  const std::int64_t gap = static_cast<std::int64_t>(window.first) - span - note.startTime;
  if (gap > 0) k = std::max<long>(0, gap / (ApproxUnitSeconds(unit) * every) - 2);
  if (unit == kUnitMonth || unit == kUnitYear) {
    // Calendar units vary in length: start from a step that surely lies before.
    const std::tm firstFields = FieldsOf(window.first, window.clock);
    long months = (firstFields.tm_year - startFields.tm_year) * 12L +
                  (firstFields.tm_mon - startFields.tm_mon) - 2;
    if (unit == kUnitYear) months /= 12;
    k = std::max<long>(0, std::min(k, months / every));
  }
  std::tm monthFields = startFields;
  monthFields.tm_mday = 1;
  std::size_t made = 0;
  for (; made < limit && k < kMaxSteps; ++k) {
    const std::int64_t start = StepUnits(startFields, unit, k * every, window.clock);
    if (start < 0 && (unit == kUnitMonth || unit == kUnitYear)) {
      // A month without the note's day: no occurrence there, but later months may have
      // one, unless this month already lies past the window.
      const std::int64_t monthStart = StepUnits(monthFields, unit, k * every, window.clock);
      if (monthStart < 0 || monthStart > window.last || monthStart > window.until) break;
      continue;
    }
    if (start < 0 || start > window.last || start > window.until || start > LatestTime) break;
    const std::int64_t end = hasEnd ? StepUnits(endFields, unit, k * every, window.clock) : start;
    const std::int64_t movedEnd = end >= start ? end : start + span;
    if (!Overlaps(start, movedEnd, window)) continue;
    if (k == 0)
      out->push_back(note);
    else
      PushCopy(note, start, hasEnd ? movedEnd : note.endTime == 0 ? 0 : start, out);
    ++made;
  }
}

void ExpandPattern(const NoteRecord& note, const Window& window, std::size_t limit,
                   std::vector<NoteRecord>* out) {
  const bool hasEnd = note.endTime > note.startTime;
  const std::int64_t span = hasEnd ? note.endTime - note.startTime : 0;
  std::size_t made = 0;
  if (Overlaps(note.startTime, note.startTime + span, window)) {
    out->push_back(note);
    ++made;
  }
  const std::tm startFields = FieldsOf(note.startTime, window.clock);
  // Days from the one after the note's own day; skip those that end before the window.
  long day = 1;
  const std::int64_t gap = static_cast<std::int64_t>(window.first) - span - note.startTime;
  if (gap > 0) day = std::max<long>(1, gap / 86400 - 1);
  for (; made < limit && day < kMaxSteps; ++day) {
    const std::int64_t start = StepUnits(startFields, kUnitDay, day, window.clock);
    if (start < 0 || start > window.last || start > window.until || start > LatestTime) break;
    const std::tm fields = FieldsOf(static_cast<TimeValue>(start), window.clock);
    if (!PatternMatches(note.repeatPattern, fields, startFields.tm_mon)) continue;
    if (!Overlaps(start, start + span, window)) continue;
    PushCopy(note, start, hasEnd ? start + span : note.endTime == 0 ? 0 : start, out);
    ++made;
  }
}

}  // namespace

std::tm RepeatFields(TimeValue t, bool utc) {
  std::tm fields{};
  if (utc) {
    const std::time_t value = t;
    gmtime_r(&value, &fields);
  } else {
    BreakDownTime(t, &fields);
  }
  return fields;
}

bool IsRepeatingNote(const NoteRecord& note) {
  const unsigned unit = note.repeatEvery & 0xFF;
  const bool everyUnit = unit >= kUnitDay && unit <= kUnitYear;
  const bool pattern = (note.repeatPattern & 0x9F7F) != 0;
  return (everyUnit || pattern) && InTimeWindow(note.startTime);
}

void AppendOccurrences(const NoteRecord& note, TimeValue first, TimeValue last, std::size_t limit,
                       std::vector<NoteRecord>* out) {
  if (!IsRepeatingNote(note) || last < first || limit == 0) return;
  const RepeatClock clock =
      (note.repeatRule & kRepeatRuleUtc) != 0 ? RepeatClock::kUtc : RepeatClock::kLocal;
  Window window{first, last, note.repeatUntil != 0 ? note.repeatUntil : LatestTime, clock};
  const unsigned unit = note.repeatEvery & 0xFF;
  if (unit >= kUnitDay && unit <= kUnitYear)
    ExpandEveryUnits(note, window, limit, out);
  else
    ExpandPattern(note, window, limit, out);
}

}  // namespace quince::kex
