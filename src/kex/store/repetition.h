// Repetitions: the occurrences of a repeating note inside a period.
//
// A note repeats every N days, weeks, months or years (repeatEvery: low byte the unit 6..9,
// high byte N, 0 counting as 1), or on the days of a pattern (repeatPattern: weekdays and
// weeks of the month, every month or in the note's own month of the year), up to
// repeatUntil (0: for ever). Later occurrences keep the wall-clock time of the first across
// daylight-saving changes, as StepForward does; a monthly or yearly date that a month lacks
// (the 31st, February 29th) has no occurrence there. A note whose repeatRule carries
// kRepeatRuleUtc keeps the UTC time of the first instead, and its days are UTC days.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <vector>

#include "timetext/note_record.h"

namespace quince::kex {

// repeatRule bit: the repetition keeps the UTC time of its first occurrence (a start that
// was given in UTC, as calendars repeat it), not the local wall-clock time.
inline constexpr std::uint32_t kRepeatRuleUtc = 0x0001;

// The calendar fields of t on the clock a repetition keeps: the local one, or UTC.
std::tm RepeatFields(TimeValue t, bool utc);

// Whether the note carries a repetition the service expands.
bool IsRepeatingNote(const NoteRecord& note);

// Appends the occurrences of note that overlap first..last, in time order, at most limit:
// the first occurrence as the note itself, later ones as copies with both times moved and
// repeatParent set to the note's id.
void AppendOccurrences(const NoteRecord& note, TimeValue first, TimeValue last, std::size_t limit,
                       std::vector<NoteRecord>* out);

}  // namespace quince::kex
