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

// The setting of a database that holds its stamp, made by its first calendar export.
inline constexpr const char kCalendarStampSetting[] = "calendar_stamp";

struct CalendarExport {
  std::uint32_t database = 0;    // the stamp of the database the notes come from; 0 unknown
  std::uint32_t user = 0;        // whose notes, and notes shared with whom, show their details
  bool leaveOutPrivate = false;  // others' notes whose details are hidden: left out, not "busy"
  // The stamp of every item; 0: each note's own, the time its id was made (or the window's
  // start), so that a file made again from unchanged notes is the same file.
  TimeValue now = 0;
};

// The UID of a note of the database with that stamp (0: a database not known, as a page
// generator sees the notes), and the note id in a UID of a note of that database (0 for
// any other UID: ids of another database name other notes).
std::string NoteUid(std::uint32_t noteId, std::uint32_t database = 0);
// The id and database stamp of a UID of that form; false for any other UID.
bool ReadNoteUid(std::string_view uid, std::uint32_t* noteId, std::uint32_t* database);

// A note made from a calendar item keeps a tag of the item's UID (never 0) in the record's
// word at offset 472, so that the next import of the item replaces what the last one made.
std::uint32_t UidTag(std::string_view uid);
std::uint32_t NoteUidTag(const NoteRecord& note);

// What a reader of calendar files keeps of an item's UID in the note it makes: the tag, and
// for a UID of a note exported here its id and database stamp (the stamp in the word at
// offset 476), for the importer to keep the id when the stamp is its database's.
void SetNoteUid(NoteRecord* note, std::string_view uid);
// The importer's part: the note keeps the id of its UID only when the UID names a note of
// this database (stamp); the stamp word is cleared.
void SettleNoteUid(NoteRecord* note, std::uint32_t database);

// A calendar of the notes: events, to-do items (VTODO) and notations; a repeating note once,
// with its rule, however many of its occurrences the list holds; phone-book entries are not
// events and are left out. Others' notes whose details the user may not see have their
// time only, "(No details available.)", as the schedules show them.
std::string CalendarFileText(const std::vector<NoteRecord>& notes, const CalendarExport& options);

// A vCard (3.0) of every phone-book entry of the list, with the same privacy.
std::string CardFileText(const std::vector<NoteRecord>& notes, const CalendarExport& options);

}  // namespace quince::kex
