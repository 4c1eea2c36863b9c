// The lines of calendar and card files as this folder writes them: text values escaped,
// content lines folded, and the forms of times. For the writers of components and cards.
#pragma once

#include <string>
#include <string_view>

#include "timetext/note_record.h"

namespace quince::kex {

// A field as well-formed UTF-8, whatever older writers left in it.
std::string CleanText(std::string_view text);

// An iCalendar or vCard text value: backslash, comma, semicolon and line breaks escaped;
// other control characters (which no text value may hold) become blanks.
std::string EscapedText(std::string_view text);

// A content line, folded after 75 octets (never inside a character), ended by CRLF.
void AppendLine(std::string* out, std::string_view line);
// NAME:value with the value escaped; nothing for an empty text.
void AppendText(std::string* out, std::string_view name, std::string_view text);

// 20261224T093000Z
std::string UtcStamp(TimeValue t);
// The local date (20261224), or the local wall-clock time without a zone (20261224T093000).
std::string LocalStamp(TimeValue t, bool dateOnly);
// The date of the day after the local day of t.
std::string NextDateStamp(TimeValue t);
// The local midnight that begins the day after the local day of t.
TimeValue NextMidnight(TimeValue t);
// The time a reader gives the local date of t: its midnight, kept inside the window (where
// the window holds only part of its first or last day).
TimeValue DateStart(TimeValue t);

// A time of a note in our own properties: a date-only note's as its wall-clock time
// without a zone, which keeps its date in every zone; any other as UTC.
std::string NoteTimeText(const NoteRecord& note, TimeValue t);

}  // namespace quince::kex
