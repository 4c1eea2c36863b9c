// The summary line: the one line of text that a schedule, to-do list or phone book shows
// for a note (marker columns, times, priority, person tags, type label, details, comment).
#pragma once

#include <cstdint>
#include <string>

#include "timetext/note_record.h"
#include "timetext/summary_flags.h"

namespace quince {

// Markers of the default set (set 0), which the page body recognises.
inline constexpr char kMarkerTentative = '?';
inline constexpr char kMarkerAlarm = '\x0E';
inline constexpr char kMarkerDeferred = '!';
inline constexpr char kMarkerCompleted = '\xFB';
inline constexpr char kMarkerCancelled = 'x';
inline constexpr char kMarkerSnoozing = 'Z';
inline constexpr char kMarkerRepeatFirst = '\xFE';
inline constexpr char kMarkerRepeatLater = '\x08';
inline constexpr char kMarkerMemo = '\x14';

// Shown for details that are empty (with flags 0x0004) or hidden from the user.
inline constexpr const char* kNoDetailsText = "(No details available.)";

// The markers of the status, repetition and memo columns in the set the flags choose
// (set 2 for 0x0800, set 1 for 0x0400, else set 0); a blank when none applies.
char StatusMarker(const NoteRecord& note, std::uint16_t flags, std::uint16_t flags2);
char RepeatMarker(const NoteRecord& note, std::uint16_t flags);
char MemoMarker(const NoteRecord& note, std::uint16_t flags);

// The summary line of a note. width: the whole line's width (the text after the time
// columns takes at most what is left of it, less one); user: the current person;
// timeWidth: the width of each time column outside the tab form; timeFlags: the FormatTime
// word of the times; periodStart/periodEnd: the first and last second of the page.
std::string NoteSummaryLine(const NoteRecord& note, int width, std::uint16_t flags,
                            std::uint16_t flags2, std::uint32_t user, int timeWidth,
                            std::uint16_t timeFlags, TimeValue periodStart,
                            TimeValue periodEnd);

// The second part of the line (owner tag, accepted/returned note, type label, details,
// comment) in at most width - 1 characters.
std::string NoteLineTail(const NoteRecord& note, int width, std::uint16_t flags,
                         std::uint16_t flags2, std::uint32_t user);

}  // namespace quince
