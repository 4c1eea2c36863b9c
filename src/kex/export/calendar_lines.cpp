// Escaping, folding and the forms of times in calendar and card files.
#include "kex/export/calendar_lines.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "kex/export/calendar_fields.h"
#include "platform/local_time.h"
#include "timetext/calendar.h"
#include "timetext/utf8_text.h"

namespace quince::kex {

// Valid text is copied unchanged; the number of replacements is not reported to the caller.
std::string CleanText(std::string_view text) {
  std::size_t replaced = 0;
  return IsValidUtf8(text) ? std::string(text) : ReplaceInvalidUtf8(text, &replaced);
}

// Dropping every carriage return turns a CR LF pair into a single \n escape. The bytes a,b CR LF c
// become a\,b\nc on one line. The unsigned cast in the control test keeps UTF-8 bytes of 0x80 and
// up from comparing as negative and turning into spaces.
std::string EscapedText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '\r') continue;
    if (c == '\n') {
      out += "\\n";
      continue;
    }
    if (c == '\\' || c == ',' || c == ';') out.push_back('\\');
    // Other control characters have no place in a text value (RFC 5545, 3.3.11).
    out.push_back(static_cast<unsigned char>(c) < 0x20 && c != '\t' ? ' ' : c);
  }
  return out;
}

// Folds one content line into pieces of at most 75 bytes, not counting the line break.
// Continuations take 74 because their leading space uses one: 160 ASCII bytes go out as 75, 74 and
// 11. An empty line still writes one line break.
void AppendLine(std::string* out, std::string_view line) {
  bool first = true;
  while (first || !line.empty()) {
    const std::size_t room = first ? 75 : 74;
    std::size_t take = Utf8CutLength(line, room);
    // When no whole character can be cut off, up to 4 bytes are taken anyway; otherwise the loop
    // would never get shorter input and never end.
    if (take == 0 && !line.empty()) take = std::min<std::size_t>(line.size(), 4);
    if (!first) out->push_back(' ');
    out->append(line.substr(0, take));
    out->append("\r\n");
    line.remove_prefix(take);
    first = false;
  }
}

// An empty text writes no property at all. Only the value is escaped, so the name may carry
// parameters with their semicolons; folding comes last, on the finished line.
void AppendText(std::string* out, std::string_view name, std::string_view text) {
  if (!text.empty()) AppendLine(out, std::string(name) + ":" + EscapedText(text));
}

std::string UtcStamp(TimeValue t) {
  const time_t value = static_cast<time_t>(t);
  std::tm fields;
  gmtime_r(&value, &fields);
  char text[48];
  std::snprintf(text, sizeof text, "%04d%02d%02dT%02d%02d%02dZ", fields.tm_year + 1900,
                fields.tm_mon + 1, fields.tm_mday, fields.tm_hour, fields.tm_min, fields.tm_sec);
  return text;
}

// No Z and no zone are written, so the text means local wall-clock time, unlike UtcStamp's.
std::string LocalStamp(TimeValue t, bool dateOnly) {
  std::tm fields;
  BreakDownTime(t, &fields);
  char text[48];
  if (dateOnly)
    std::snprintf(text, sizeof text, "%04d%02d%02d", fields.tm_year + 1900, fields.tm_mon + 1,
                  fields.tm_mday);
  else
    std::snprintf(text, sizeof text, "%04d%02d%02dT%02d%02d%02d", fields.tm_year + 1900,
                  fields.tm_mon + 1, fields.tm_mday, fields.tm_hour, fields.tm_min,
                  fields.tm_sec);
  return text;
}

std::string NextDateStamp(TimeValue t) {
  std::tm fields;
  BreakDownTime(t, &fields);
  // The calendar's next day, counted on a clock without a zone.
  std::tm next = WallClockFields(fields.tm_year + 1900, fields.tm_mon + 1, fields.tm_mday + 1);
  // timegm carries an overflowing day into the next month or year, so 31 December 2024, passed as
  // day 32, gives 20250101.
  const time_t day = timegm(&next);
  gmtime_r(&day, &next);
  char text[48];
  std::snprintf(text, sizeof text, "%04d%02d%02d", next.tm_year + 1900, next.tm_mon + 1,
                next.tm_mday);
  return text;
}

// Goes by calendar day instead of adding 86400 seconds, since a day on which daylight time changes
// is 23 or 25 hours long.
TimeValue NextMidnight(TimeValue t) {
  std::tm fields;
  BreakDownTime(t, &fields);
  return static_cast<TimeValue>(LocalTimeOf(
      WallClockFields(fields.tm_year + 1900, fields.tm_mon + 1, fields.tm_mday + 1),
      DaylightRule::kGapForwardRepeatDaylight));
}

TimeValue DateStart(TimeValue t) {
  std::tm fields;
  BreakDownTime(t, &fields);
  const std::int64_t midnight = LocalTimeOf(
      WallClockFields(fields.tm_year + 1900, fields.tm_mon + 1, fields.tm_mday),
      DaylightRule::kGapForwardRepeatDaylight);
  // The midnight of the earliest day can lie before EarliestTime, so it is clamped while still 64
  // bits wide, before the cast.
  return static_cast<TimeValue>(std::clamp<std::int64_t>(midnight, EarliestTime, LatestTime));
}

// Even a note written as dates keeps its time of day here, in local time; other notes get UTC.
std::string NoteTimeText(const NoteRecord& note, TimeValue t) {
  return WrittenAsDates(note) ? LocalStamp(t, false) : UtcStamp(t);
}

}  // namespace quince::kex
