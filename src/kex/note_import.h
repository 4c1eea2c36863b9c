// Turning calendar and card files into notes: iCalendar through libical, vCard through
// libvformat. Both read a scanned file (import_text.h) and either give every note of it or
// an error that names the line; nothing is half-read.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "kex/import_text.h"
#include "timetext/note_record.h"

namespace quince::kex {

struct ImportReport {
  std::size_t notes = 0;          // notes made
  std::size_t repeating = 0;      // notes that carry their repetition
  std::size_t expandedRules = 0;  // rules the note cannot hold, expanded ...
  std::size_t expandedNotes = 0;  // ... into this many notes (the next two years)
  std::size_t skipped = 0;        // components or cards with nothing to keep
  std::size_t cut = 0;            // texts cut to their fields
};

// Reads the calendar's VEVENT, VTODO and VJOURNAL components. now is where the two years
// of expanded repetitions begin. Returns true, or false with error "line N: why".
bool ReadCalendarNotes(const ScannedFile& file, TimeValue now, std::vector<NoteRecord>* notes,
                       ImportReport* report, std::string* error);

// Reads the cards as phone-book entries.
bool ReadCardNotes(const ScannedFile& file, std::vector<NoteRecord>* notes, ImportReport* report,
                   std::string* error);

// Puts text into a field, counting a cut in the report.
void PutImportText(char* field, std::size_t size, const std::string& text, ImportReport* report);

}  // namespace quince::kex
