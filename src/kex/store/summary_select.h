// What a summary selects: the notes that answer a summary request (27), read from the
// template alone (the summary kind does not travel with it).
//
// selectFlags 0x2000: the to-do list (with 0x8000 filtered by status); 0x0080 without
// 0x0040: the phone book; anything else: a dated list of the notes that overlap
// startTime..endTime, narrowed by noteType, groupId and the person filter, with 0x1000 the
// overdue items only. Repeating notes come once per occurrence inside the period.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "kex/store/note_store.h"
#include "timetext/note_record.h"

namespace quince::kex {

inline constexpr std::uint16_t kSelectLookup = 0x0040;
inline constexpr std::uint16_t kSelectPhoneBook = 0x0080;
inline constexpr std::uint16_t kSelectOverdue = 0x1000;
inline constexpr std::uint16_t kSelectToDo = 0x2000;
inline constexpr std::uint16_t kSelectByStatus = 0x8000;

// The list a template asks for.
enum class SummarySelection { kDated, kToDo, kPhoneBook };
SummarySelection SelectionOf(const NoteRecord& templ);

// The selected notes, in delivery order, at most limit. Returns 0, or a store code; a
// template whose fields make no sense selects nothing and says why in problem (which the
// service logs).
int SelectSummary(NoteStore& store, const NoteRecord& templ, std::size_t limit,
                  std::vector<NoteRecord>* out, std::string* problem);

// The same notes handed to visit one by one, in delivery order, as they are read: a dated
// list streams from the database while it is read. visit returning false ends the
// selection. On a store error the notes already visited stay visited.
int VisitSummary(NoteStore& store, const NoteRecord& templ, std::size_t limit,
                 const NoteVisitor& visit, std::string* problem);

// Whether a note is done with: completed or cancelled.
bool IsFinished(const NoteRecord& note);

}  // namespace quince::kex
