// The person filter of a summary-request template, filled from the view list.
#pragma once

#include <cstdint>

#include "timetext/note_record.h"

namespace quince {

// Flags of SetPersonFilter.
inline constexpr unsigned kFilterListInMore = 0x01;    // the people go into commentMore
inline constexpr unsigned kFilterListInComment = 0x04;  // the people go into comment
inline constexpr unsigned kFilterAddCurrent = 0x10;    // the current person is one of them
inline constexpr unsigned kFilterAddNobody = 0x20;     // notes of nobody (id 0) too
inline constexpr unsigned kFilterNoHandler = 0x80;     // leave handledBy and handledTime

// A view of more people than this sends its list in the larger comment field.
inline constexpr int kFilterPeopleInMore = 8;

// Fills ownerId and the people list (in comment or commentMore) of a template from the
// view list, and marks the template as handled by the current person. A list is written
// into its field as far as whole entries fit. Returns 0.
int SetPersonFilter(NoteRecord* templ, unsigned flags);

}  // namespace quince
