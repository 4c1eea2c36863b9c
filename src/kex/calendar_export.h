// Notes out to calendar and card files: iCalendar (RFC 5545) and vCard 3.0 (RFC 2426). Every
// note carries a UID made of its id, so that a calendar that subscribes to the file, or a
// later import, updates the note instead of adding a copy.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "timetext/note_record.h"

namespace quince::kex {

struct CalendarExport {
  std::uint32_t user = 0;        // whose notes, and notes shared with whom, show their details
  bool leaveOutPrivate = false;  // others' notes whose details are hidden: left out, not "busy"
  TimeValue now = 0;             // the stamp of the file
};

// The UID of a note, and the note id in a UID of that form (0 for any other UID).
std::string NoteUid(std::uint32_t noteId);
std::uint32_t NoteIdOfUid(std::string_view uid);

// A calendar of the notes: events, to-do items (VTODO) and notations; a repeating note once,
// with its rule, however many of its occurrences the list holds; phone-book entries are not
// events and are left out. Others' notes whose details the user may not see have their
// time only, "(No details available.)", as the schedules show them.
std::string CalendarFileText(const std::vector<NoteRecord>& notes, const CalendarExport& options);

// A vCard (3.0) of every phone-book entry of the list, with the same privacy.
std::string CardFileText(const std::vector<NoteRecord>& notes, const CalendarExport& options);

}  // namespace quince::kex
