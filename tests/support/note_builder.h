// Note records for tests: a new note as InitNoteRecord makes it, with the fields a case
// names, e.g. MakeNote({.id = 7, .type = kNoteAppointment, .start = s, .end = e}).
#pragma once

#include <cstdint>
#include <cstring>
#include <optional>

#include "support/note_builder.h"
#include "timetext/note_record.h"

namespace quince::testing {

// The fields a test note sets; those left out keep InitNoteRecord's values (the id is the
// clock's now, the type any type, the unit unspecified, times and duration 0).
struct NoteFields {
  std::optional<std::uint32_t> id = std::nullopt;
  std::optional<std::int16_t> type = std::nullopt;
  std::optional<TimeValue> start = std::nullopt;
  std::optional<TimeValue> end = std::nullopt;
  std::optional<std::uint32_t> duration = std::nullopt;
  std::optional<TimeUnit> unit = std::nullopt;
  const char* what = nullptr;
};

// A new note: zeros, then InitNoteRecord.
inline NoteRecord NewNote() {
  NoteRecord note;
  std::memset(&note, 0, sizeof note);
  InitNoteRecord(&note);
  return note;
}

inline NoteRecord MakeNote(const NoteFields& fields) {
  NoteRecord note = NewNote();
  if (fields.id) note.noteId = *fields.id;
  if (fields.type) note.noteType = *fields.type;
  if (fields.start) note.startTime = *fields.start;
  if (fields.end) note.endTime = *fields.end;
  if (fields.duration) note.duration = *fields.duration;
  if (fields.unit) note.timeUnit = *fields.unit;
  if (fields.what != nullptr) SetFieldText(note.what, fields.what);
  return note;
}

}  // namespace quince::testing
