// Notes out to calendar and card files: iCalendar (RFC 5545) and vCard 3.0 (RFC 2426). Every
// note carries a UID made of its id, so that a calendar that subscribes to the file, or a
// later import, updates the note instead of adding a copy.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "timetext/note_record.h"

namespace quince::kex {

// The setting of a database that holds its stamp, made by its first calendar export.
inline constexpr const char kCalendarStampSetting[] = "calendar_stamp";

// What a note names by id in its database, by name: the person it belongs to, its group.
struct NoteNames {
  std::string owner;
  std::string group;
};

struct CalendarExport {
  std::uint32_t database = 0;    // the stamp of the database the notes come from; 0 unknown
  std::uint32_t user = 0;        // whose notes, and notes shared with whom, show their details
  // Every note shows its details: the file of one user, whose notes given to other persons
  // are the user's to read as well.
  bool allDetails = false;
  bool leaveOutPrivate = false;  // others' notes whose details are hidden: left out, not "busy"
  // The time of writing (0: the clock's now). The DTSTAMP of a note is its last change,
  // which stays the same while the note does, so that a file made again from unchanged
  // notes is the same file; never a time after this.
  TimeValue now = 0;
  // Every field of the note, for a reader to bring it back as it was (an export to import
  // again, a calendar server); else a calendar to publish: the standard properties without
  // alarms, sharing, names or our record's other fields.
  bool wholeNotes = false;
  // The names of a note's owner and group (whole notes); none without it.
  std::function<NoteNames(const NoteRecord&)> namesOf;
};

// The time of a note's last change, which the programs that change notes keep in the
// record's reserved word at offset 42 (0: not known, a note from before it was kept).
TimeValue NoteChangeTime(const NoteRecord& note);
void SetNoteChangeTime(NoteRecord* note, TimeValue t);

// The DTSTAMP of a note: its last change; for a note from before changes were kept the
// time its id was made; never after now, which it is when neither is known.
TimeValue NoteStamp(const NoteRecord& note, TimeValue now);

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

// One note as one calendar component, BEGIN to END: a VEVENT, a VTODO for a to-do item, a
// VJOURNAL for a note without a time (calendar_fields.h says what it carries). Empty for a
// phone-book entry and for a note the options leave out. Others' notes whose details the
// user may not see have their time only, "(No details available.)", as the schedules show.
std::string NoteComponentText(const NoteRecord& note, const CalendarExport& options);

// One phone-book entry as one vCard (3.0), with the same privacy; empty for any other note.
std::string NoteCardText(const NoteRecord& note, const CalendarExport& options);

// A calendar of the notes: every note's component; a repeating note once, with its rule,
// however many of its occurrences the list holds; phone-book entries are left out.
std::string CalendarFileText(const std::vector<NoteRecord>& notes, const CalendarExport& options);

// The vCards of every phone-book entry of the list.
std::string CardFileText(const std::vector<NoteRecord>& notes, const CalendarExport& options);

}  // namespace quince::kex
