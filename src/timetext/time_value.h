// TimeValue and TimeUnit: how the whole system counts and measures time.
#pragma once

#include <cstdint>

namespace quince {

// Seconds since 1970-01-01 00:00:00 UTC, read in local time under the process time zone.
// All comparisons are unsigned.
//
// Dates without a time of day: a note whose unit is a day or coarser (an all-day event, a
// date-only due date) holds its start as the local midnight of its first day and its end
// as the last second of its last day, like any other note, so that every part of the
// system reads it as it reads the rest. It keeps its calendar dates from zone to zone
// because the note stores do not keep those local times: they hold such a note's times as
// wall-clock times without a zone and make them local again, under the zone of the program
// that reads them (kex/store/held_dates.h). Files out of the system write them as dates
// (VALUE=DATE); files in give them the reader's local midnight.
using TimeValue = std::uint32_t;

// The window of valid times; below EarliestTime a value means "no time".
inline constexpr TimeValue EarliestTime = 315561600;   // 1980-01-01 00:00:00 Pacific
inline constexpr TimeValue LatestTime = 2145945599;    // 2037-12-31 23:59:59 Pacific
inline constexpr TimeValue PhoneBookTime = 4294957296u;  // -10000: the phone-book marker
inline constexpr TimeValue SecondsPerDay = 86400;

// One byte naming the precision of a time and the size of a step.
using TimeUnit = std::uint8_t;

inline constexpr TimeUnit kUnitNone = 0;         // treated like seconds
inline constexpr TimeUnit kUnitMinuteAlt = 1;    // alternate code for minutes
inline constexpr TimeUnit kUnitUnspecified = 2;  // the unit of a new note; printed like seconds
inline constexpr TimeUnit kUnitSecond = 3;
inline constexpr TimeUnit kUnitMinute = 4;
inline constexpr TimeUnit kUnitHour = 5;
inline constexpr TimeUnit kUnitDay = 6;
inline constexpr TimeUnit kUnitWeek = 7;         // Sunday to Saturday
inline constexpr TimeUnit kUnitMonth = 8;
inline constexpr TimeUnit kUnitYear = 9;
inline constexpr TimeUnit kUnitYearNoStart = 10;  // a year; also a note without a valid start
inline constexpr TimeUnit kUnitLast = 10;         // codes above are invalid

inline constexpr bool InTimeWindow(TimeValue t) { return t >= EarliestTime && t <= LatestTime; }

}  // namespace quince
