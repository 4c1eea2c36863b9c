// The time fields of a note: the next time of a periodic repetition (field 304) and the
// repetition's cut-off (field 306), read against the note's start and unit.
#pragma once

#include <cstddef>

#include "dialogs/field_helpers.h"
#include "timetext/note_record.h"

namespace quince {

inline constexpr os2::USHORT kNextTimeField = 304;
inline constexpr os2::USHORT kCutOffField = 306;

// Field results besides the parser's.
inline constexpr std::int16_t kBeforeStart = -201;     // string 65335
inline constexpr std::int16_t kTooSoonAfterStart = -203;  // string 65333

// Reads text against the note: the parser's reading (forward, from the note's start, at
// the note's unit), the text written back at the finer of the two units (a cut-off that
// names a day or more stays at day precision), and the checks against the start. A
// reading without a code (in mode 2, with the context's field option, -1 and "No
// errors.") goes into the note: its endTime, and for fields other than 304 its unit where
// the calendar says a note should take it. A code is reported by `mode`. Returns 0.
int ParseTimeField(os2::HWND dialog, os2::USHORT control, char* text, std::size_t textSize,
                   os2::USHORT fieldId, int mode, NoteRecord* note, FieldMessage* message,
                   FieldErrorDisplay* display = nullptr);

}  // namespace quince
