// Calendar arithmetic on TimeValues: breaking a time down, the start and length of a unit,
// stepping by whole units across daylight-saving changes, and choosing the unit a time is
// shown in. Every operation reads local time under the process time zone.
#pragma once

#include <ctime>

#include "timetext/time_value.h"

namespace quince {

// The local broken-down time of t; that of EarliestTime when the conversion fails.
void BreakDownTime(TimeValue t, std::tm* out);

// 1 when t lies in the window and local daylight time is in effect then; else 0.
int IsDaylightTime(TimeValue t);

// Whether the year that holds t has 366 days.
bool IsLeapYear(TimeValue t);

// The start of the second, minute, hour, day, week (Sunday), month or year that holds t.
TimeValue StartOfUnit(TimeUnit unit, TimeValue t);

// Seconds in one step of unit from t (a calendar month or year where those are asked for).
TimeValue UnitLength(TimeUnit unit, TimeValue t);

// Move t back (forward) by whole units until it is at or before (at or after) limit; pass
// limit = t for one step. Times outside the window come back unchanged.
TimeValue StepBack(TimeUnit unit, TimeValue t, TimeValue limit);
TimeValue StepForward(TimeUnit unit, TimeValue t, TimeValue limit);

// The coarsest unit whose boundary t lies on.
TimeUnit NaturalUnit(TimeValue t);

// The unit in which t must be shown when unit is the one asked for.
TimeUnit AlignedUnit(TimeUnit unit, TimeValue t);

TimeUnit CoarserUnit(TimeUnit unit);
TimeUnit FinerUnit(TimeUnit unit);

// Whether a newly parsed unit may replace a note's unit: 0 or 1.
int ShouldAdoptUnitFor(TimeUnit noteUnit, TimeValue startTime, TimeValue endTime, TimeUnit unit);

// The same for any record with startTime, endTime and timeUnit fields (the note record).
template <class Note>
int ShouldAdoptUnit(const Note& note, TimeUnit unit) {
  return ShouldAdoptUnitFor(note.timeUnit, note.startTime, note.endTime, unit);
}

}  // namespace quince
