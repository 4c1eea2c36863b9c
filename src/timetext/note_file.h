// Note files: one NoteRecord of 480 bytes, as the family's programs write a dropped note.
#pragma once

#include <cstdint>

#include "timetext/note_record.h"

namespace quince {

// What reading a note file found.
enum NoteFileStatus : int {
  kNoteFileRead = 0,     // a note of an accepted version
  kNoteFileUnreadable,   // the file could not be opened or read
  kNoteFileShort,        // fewer than 480 bytes: not a note
  kNoteFileForeign,      // a version outside 84..299
};

struct NoteFileResult {
  NoteFileStatus status = kNoteFileUnreadable;
  int error = 0;              // the platform's code, for an unreadable file
  std::uint16_t version = 0;  // the version found, for a foreign one
};

// Reads the note file at path (an OS/2 path, or a host path) into note, its texts in UTF-8 (see
// ConvertNoteTextsToUtf8). Anything but a note of an accepted version leaves note with the
// values of a new record.
NoteFileResult ReadNoteRecordFile(const char* path, NoteRecord* note);

// Makes the texts of a note from a file UTF-8, as every page and tool here reads them. A
// note whose texts are not valid UTF-8 was written by the platform's own programs, in code
// page 850: its five texts are converted, each cut at a character to its field. A field
// that was filled to its end and ends in a character cut short (as a byte cut leaves it)
// only loses that piece. Returns true when the texts were taken as code page 850.
bool ConvertNoteTextsToUtf8(NoteRecord* note);

// Whether a record read from a file carries a version the system accepts.
inline bool IsAcceptedNoteVersion(std::uint16_t version) {
  return version >= kNoteVersionFirst && version <= kNoteVersionLast;
}

}  // namespace quince
