// The fields of a note record by name, for tests that compare two notes field by field and
// say which fields differ.
#pragma once

#include <cstddef>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "timetext/note_record.h"

namespace quince::testing {

struct NoteField {
  const char* name;
  std::size_t offset;
  std::size_t size;
};

#define QUINCE_NOTE_FIELD(field) \
  NoteField { #field, offsetof(NoteRecord, field), sizeof(NoteRecord::field) }

inline const std::vector<NoteField>& NoteFields() {
  static const std::vector<NoteField> fields = {
      QUINCE_NOTE_FIELD(version),     QUINCE_NOTE_FIELD(selectFlags),
      QUINCE_NOTE_FIELD(noteId),      QUINCE_NOTE_FIELD(groupId),
      QUINCE_NOTE_FIELD(endTime),     QUINCE_NOTE_FIELD(startTime),
      QUINCE_NOTE_FIELD(duration),    QUINCE_NOTE_FIELD(status),
      QUINCE_NOTE_FIELD(snoozeTime),  QUINCE_NOTE_FIELD(alarmTime),
      QUINCE_NOTE_FIELD(deferUntil),  QUINCE_NOTE_FIELD(reserved38),
      QUINCE_NOTE_FIELD(reserved42),  QUINCE_NOTE_FIELD(repeatLink),
      QUINCE_NOTE_FIELD(repeatParent), QUINCE_NOTE_FIELD(ownerId),
      QUINCE_NOTE_FIELD(timesCount),  QUINCE_NOTE_FIELD(displayNext),
      QUINCE_NOTE_FIELD(noteType),    QUINCE_NOTE_FIELD(who),
      QUINCE_NOTE_FIELD(what),        QUINCE_NOTE_FIELD(where),
      QUINCE_NOTE_FIELD(comment),     QUINCE_NOTE_FIELD(commentMore),
      QUINCE_NOTE_FIELD(memoId),      QUINCE_NOTE_FIELD(priority),
      QUINCE_NOTE_FIELD(timeUnit),    QUINCE_NOTE_FIELD(repeatRule),
      QUINCE_NOTE_FIELD(repeatPattern), QUINCE_NOTE_FIELD(repeatEvery),
      QUINCE_NOTE_FIELD(alarmLead),   QUINCE_NOTE_FIELD(repeatUntil),
      QUINCE_NOTE_FIELD(reminderStyle), QUINCE_NOTE_FIELD(reserved450),
      QUINCE_NOTE_FIELD(noteFlags),   QUINCE_NOTE_FIELD(reserved454),
      QUINCE_NOTE_FIELD(reserved456), QUINCE_NOTE_FIELD(reserved458),
      QUINCE_NOTE_FIELD(handledTime), QUINCE_NOTE_FIELD(handledBy),
      QUINCE_NOTE_FIELD(shareState),  QUINCE_NOTE_FIELD(reserved472),
      QUINCE_NOTE_FIELD(reserved476),
  };
  return fields;
}

#undef QUINCE_NOTE_FIELD

// The names of the fields in which a and b differ, those in skip left out. Text fields
// are compared up to their ends (the bytes behind a text's NUL are no part of it).
inline std::vector<std::string> DifferingFields(const NoteRecord& a, const NoteRecord& b,
                                                const std::set<std::string>& skip = {}) {
  std::vector<std::string> differ;
  const auto* left = reinterpret_cast<const unsigned char*>(&a);
  const auto* right = reinterpret_cast<const unsigned char*>(&b);
  for (const NoteField& field : NoteFields()) {
    if (skip.count(field.name)) continue;
    const bool text = field.offset >= offsetof(NoteRecord, who) &&
                      field.offset < offsetof(NoteRecord, memoId);
    const bool same =
        text ? strncmp(reinterpret_cast<const char*>(left + field.offset),
                       reinterpret_cast<const char*>(right + field.offset), field.size) == 0
             : std::memcmp(left + field.offset, right + field.offset, field.size) == 0;
    if (!same) differ.push_back(field.name);
  }
  return differ;
}

}  // namespace quince::testing
