// The words of a note's text: its type label and tag, its detail text, and the bounded
// append that every column of a summary line is built with.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "timetext/note_record.h"

namespace quince {

// The type label (13 characters, blank-padded) and the short type tag (6 characters).
const char* NoteTypeLabel(const NoteRecord& note);
const char* NoteTypeTag(const NoteRecord& note);

// The longest detail text.
inline constexpr int kDetailTextMax = 359;

// The detail text of a note cut to limit characters (at most 359): who, then where, then
// what. Line flags 0x2000 join all three (": ", or "\n    " with flags2 0x0080), else the
// first that is not empty; flags 0x8000 cuts back to the last blank when a word is cut.
std::string NoteDetailText(const NoteRecord& note, int limit, std::uint16_t flags,
                           std::uint16_t flags2);

// Appends at most n characters of piece to text (nothing for n <= 0).
void AppendBounded(std::string* text, std::string_view piece, int n);

}  // namespace quince
