// One note as one object of a calendar or an address book on a server, and one object as
// the notes it makes: the calendar-file mapping of our own export and import, so that a
// note that goes to a server and comes back keeps what those files keep.
//
// An object is one calendar (VCALENDAR with one component and its UID) or one card. An
// object whose rule a note cannot hold, or that carries changed occurrences, makes several
// notes; the first is the object's own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kex/sync/dav_session.h"
#include "timetext/note_record.h"

namespace quince::kex {

// Whether a note belongs in a collection of the kind: phone-book entries in address books,
// every other note in calendars.
bool NoteFitsKind(const NoteRecord& note, CollectionKind kind);

// The object's text for the note, under the UID given (the server's own for an object that
// came from it). user: whose notes show their details (DefaultOwner of the store).
std::string ObjectOfNote(const NoteRecord& note, CollectionKind kind, const std::string& uid,
                         std::uint32_t user, TimeValue now);

// The notes of an object's text, without ids (the sync gives them), and its UID ("" when
// it has none). false with why when the text cannot be read or makes no note.
bool NotesOfObject(const std::string& text, CollectionKind kind, TimeValue now,
                   std::vector<NoteRecord>* notes, std::string* uid, std::string* why);

}  // namespace quince::kex
