// One libical component read as a note: for the readers of this folder (a calendar file,
// one component alone). libical stays inside src/kex/import.
#pragma once

#include <libical/ical.h>

#include <memory>

#include "kex/import/note_import.h"

namespace quince::kex {

struct ComponentFree {
  void operator()(icalcomponent* component) const { icalcomponent_free(component); }
};
using ComponentPtr = std::unique_ptr<icalcomponent, ComponentFree>;

// The note of a VEVENT, VTODO or VJOURNAL (kNotAnItem for any other component). The
// repetition is held in the note when it fits, else expanded into item->occurrences; a
// repeating item begun before 1980 starts at its first occurrence from then on.
ItemOutcome ReadComponent(icalcomponent* component, TimeValue now, CalendarItem* item,
                          ImportReport* report);

}  // namespace quince::kex
