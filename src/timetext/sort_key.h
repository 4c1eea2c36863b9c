// Sort keys of notes: a text field of the note, or the person of its who text by first or
// last name, for summary lists ordered by text instead of time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "timetext/note_record.h"

namespace quince {

// Sort-key flags (the noteFlags word of a summary request's template).
inline constexpr std::uint16_t kSortByComment = 0x0008;
inline constexpr std::uint16_t kSortByWhat = 0x0004;
inline constexpr std::uint16_t kSortByWhere = 0x0002;
inline constexpr std::uint16_t kSortByFirstName = 0x0200;
inline constexpr std::uint16_t kSortByLastName = 0x0100;

// Stands between the name part of a key and the whole who text; it sorts below every
// printable character, so "Smith" comes before "Smithers".
inline constexpr char kSortKeySeparator = '\x07';

// Keys built from the who text are at most this long.
inline constexpr std::size_t kSortKeyMax = 159;

// Whether a word counts as an honorific title or as a name suffix.
bool IsTitleWord(std::string_view word);
bool IsSuffixWord(std::string_view word);

// The sort key of a note under the flags.
std::string NoteSortKey(const NoteRecord& note, std::uint16_t flags);

}  // namespace quince
