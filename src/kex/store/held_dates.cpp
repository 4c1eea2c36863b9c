// Date-only notes held apart from any zone, and made local again.
//
// Layout: the wall clock of a time, both ways; the note; the order of reads.
#include "kex/store/held_dates.h"

#include <algorithm>
#include <cstdint>
#include <ctime>

#include "platform/local_time.h"
#include "timetext/calendar.h"

namespace quince::kex {
namespace {

// ---- the wall clock of a time ----------------------------------------------------------

constexpr std::int64_t kEastmost = 14 * 3600;  // UTC+14: where a wall-clock time comes first
constexpr std::int64_t kWestmost = 12 * 3600;  // UTC-12: where it comes last
static_assert(kEastmost + kWestmost == kHeldDateSpread);

enum class Edge { kStart, kEnd };

// The wall-clock time of a local t, as seconds of a clock without a zone.
std::int64_t WallClockOf(TimeValue t) {
  std::tm fields;
  BreakDownTime(t, &fields);
  return timegm(&fields);
}

// The local time held as h; h as it is when it holds no time of the window's years.
TimeValue LocalOf(TimeValue h, Edge edge) {
  const time_t wall = static_cast<time_t>(static_cast<std::int64_t>(h) +
                                          (edge == Edge::kStart ? kEastmost : -kWestmost));
  std::tm fields;
  if (gmtime_r(&wall, &fields) == nullptr) return h;
  const int year = fields.tm_year + 1900;
  // A day either side of the window: its first and last dates seen from the far zones.
  if (year < 1979 || year > 2038) return h;
  // The start of a day the autumn's change names twice is its first pass; its last second
  // is the second pass.
  const std::int64_t local = LocalTimeOf(
      WallClockFields(year, fields.tm_mon + 1, fields.tm_mday, fields.tm_hour, fields.tm_min,
                      fields.tm_sec),
      edge == Edge::kStart ? DaylightRule::kGapForwardRepeatDaylight
                           : DaylightRule::kGapForwardRepeatStandard);
  if (local < 0) return h;
  // A date at the window's edge that this zone reaches only partly keeps its date inside.
  return static_cast<TimeValue>(std::clamp<std::int64_t>(local, EarliestTime, LatestTime));
}

TimeValue HeldOf(TimeValue t, Edge edge) {
  if (!InTimeWindow(t)) return t;
  const std::int64_t held =
      WallClockOf(t) + (edge == Edge::kStart ? -kEastmost : kWestmost);
  return static_cast<TimeValue>(held);
}

TimeValue EffectiveEnd(const NoteRecord& note) {
  return note.endTime >= note.startTime ? note.endTime : note.startTime;
}

}  // namespace

// ---- the note ------------------------------------------------------------------------------

bool IsDateOnlyNote(const NoteRecord& note) {
  const TimeUnit unit = static_cast<TimeUnit>(note.timeUnit & 0xFF);
  return unit >= kUnitDay && unit <= kUnitLast && !IsPhoneBookEntry(note) &&
         note.startTime != 0;
}

NoteRecord HeldNote(const NoteRecord& local) {
  NoteRecord held = local;
  if (!IsDateOnlyNote(local)) return held;
  held.startTime = HeldOf(local.startTime, Edge::kStart);
  held.endTime = HeldOf(local.endTime, Edge::kEnd);
  held.alarmTime = HeldOf(local.alarmTime, Edge::kStart);
  held.repeatUntil = HeldOf(local.repeatUntil, Edge::kEnd);
  return held;
}

void MakeLocal(NoteRecord* held) {
  if (!IsDateOnlyNote(*held)) return;
  // Zeros are no times: an end, alarm or repetition end that is not there.
  auto local = [](TimeValue t, Edge edge) { return t == 0 ? t : LocalOf(t, edge); };
  held->startTime = local(held->startTime, Edge::kStart);
  held->endTime = local(held->endTime, Edge::kEnd);
  held->alarmTime = local(held->alarmTime, Edge::kStart);
  held->repeatUntil = local(held->repeatUntil, Edge::kEnd);
}

TimeValue HeldReach(const NoteRecord& held) {
  const TimeValue end = EffectiveEnd(held);
  if (!IsDateOnlyNote(held)) return end;
  // Without an end the note counts at its start, which comes last at UTC-12.
  const std::int64_t startReach = static_cast<std::int64_t>(held.startTime) + kHeldDateSpread;
  return static_cast<TimeValue>(
      std::min<std::int64_t>(std::max<std::int64_t>(end, startReach), UINT32_MAX));
}

bool OverlapsPeriod(const NoteRecord& note, TimeValue first, TimeValue last) {
  return note.startTime <= last && EffectiveEnd(note) >= first;
}

bool StoreOrderBefore(const NoteRecord& a, const NoteRecord& b) {
  return a.startTime != b.startTime ? a.startTime < b.startTime : a.noteId < b.noteId;
}

void KeepStartingBy(TimeValue last, std::vector<NoteRecord>* notes) {
  std::erase_if(*notes, [last](const NoteRecord& note) { return note.startTime > last; });
  std::stable_sort(notes->begin(), notes->end(), StoreOrderBefore);
}

void SortToDoOrder(std::vector<NoteRecord>* notes) {
  std::stable_sort(notes->begin(), notes->end(), [](const NoteRecord& a, const NoteRecord& b) {
    const bool aUndated = !InTimeWindow(a.startTime), bUndated = !InTimeWindow(b.startTime);
    if (aUndated != bUndated) return bUndated;
    return StoreOrderBefore(a, b);
  });
}

void KeepOverdue(TimeValue last, std::vector<NoteRecord>* notes) {
  const TimeValue until = std::min(last, LatestTime);
  auto inWindow = [until](TimeValue t) { return t >= EarliestTime && t <= until; };
  std::erase_if(*notes, [&](const NoteRecord& note) {
    const bool openItem = note.noteType == kNoteToDo && note.status != kStatusCompleted &&
                          note.status != kStatusCancelled && inWindow(note.startTime);
    const bool setAlarm = note.alarmTime != 0 && inWindow(note.alarmTime) &&
                          (note.status == kStatusAlarmSet || note.status == 5 ||
                           note.status == kStatusDeferred);
    return !openItem && !setAlarm;
  });
}

// ---- the order of reads --------------------------------------------------------------------

namespace {

// std::push_heap keeps the greatest on top: the latest note is the "smallest" one.
bool LaterNote(const NoteRecord& a, const NoteRecord& b) { return StoreOrderBefore(b, a); }

}  // namespace

LocalPeriodOrder::LocalPeriodOrder(TimeValue first, TimeValue last, const NoteVisitor& visit)
    : first_(first), last_(last), visit_(visit) {}

bool LocalPeriodOrder::Release(const NoteRecord* before) {
  while (going_ && !waiting_.empty() &&
         (before == nullptr || StoreOrderBefore(waiting_.front(), *before))) {
    std::pop_heap(waiting_.begin(), waiting_.end(), LaterNote);
    const NoteRecord note = waiting_.back();
    waiting_.pop_back();
    going_ = visit_(note);
  }
  return going_;
}

bool LocalPeriodOrder::Take(const NoteRecord& note) {
  if (!going_) return false;
  if (IsDateOnlyNote(note)) {
    // The held start it was read by may lie a day before its local one: it waits.
    if (OverlapsPeriod(note, first_, last_)) {
      waiting_.push_back(note);
      std::push_heap(waiting_.begin(), waiting_.end(), LaterNote);
    }
    return true;
  }
  if (!Release(&note)) return false;
  return going_ = visit_(note);
}

void LocalPeriodOrder::Finish() { Release(nullptr); }

}  // namespace quince::kex
