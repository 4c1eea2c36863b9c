// Times given on the command line of the tools (kexnote's --start, --end, --alarm, --until,
// --from and --to; qwebgen's --start and --end). The tools print dates as ISO 8601
// ("2026-12-21 10:00"), so they read that form back before the date parser sees the text,
// and the days people count from today ("yesterday", "last monday", "in 3 days",
// "2 weeks ago"); every other text goes to the parser unchanged. The view dialog reads its
// fields with the parser alone.
#pragma once

#include <cstdint>

#include "timetext/field_message.h"
#include "timetext/time_value.h"

namespace quince {

// As ParseTimeText, for a text from a command line. An ISO 8601 date ("2026-12-21") is
// that whole day (unit 6); a date with a time, after a blank or "T" ("2026-12-21 10:00",
// "2026-12-21T10:00:30"), is that moment at the unit the parser gives a written time:
// seconds when they are not 0, else minutes, else hours. Start and end are then the same.
// A text of that shape that names no time the system holds (2026-02-30, month 13, hour 25,
// a year outside the window) is refused with the parser's "not useful" message, quoting
// the field at fault; it is never passed on.
//
// Counted from reference (0: now), "yesterday", "last monday" (the latest Monday before
// that day; a week back on a Monday), "in N days|weeks|months|years" and
// "N days|weeks|months|years ago" name a day (unit 6; a month or year on a day the month
// lacks gives its last day); "last week|month|year" the whole period before the current
// one (unit 7, 8, 9); "in N hours|minutes" and "N hours|minutes ago" a minute. N is 1 to
// 9999, or "a", "an", "one"; words in any case. A count that leaves the window is refused.
int ParseCommandLineTime(FieldMessage* message, TimeValue reference, TimeUnit defaultUnit,
                         std::uint16_t flags, const char* text, TimeValue* start, TimeValue* end,
                         TimeUnit* unit);

// The same, for callers that want only the start (as ParseStartTime).
int ParseCommandLineStartTime(FieldMessage* message, TimeValue reference, TimeUnit defaultUnit,
                              std::uint16_t flags, const char* text, TimeValue* start,
                              TimeUnit* unit);

}  // namespace quince
