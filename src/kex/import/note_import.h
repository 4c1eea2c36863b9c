// Turning calendar and card files into notes: iCalendar through libical, vCard through
// libvformat. Both read a scanned file (import_text.h) and either give every note of it or
// an error that names the line; nothing is half-read. One component or one card alone,
// as a calendar server keeps them, is read into one note by the same code.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "kex/export/calendar_export.h"
#include "kex/import/import_text.h"
#include "timetext/note_record.h"

namespace quince::kex {

// Notes that one repetition rule is expanded into at most (the latest are kept), and that
// all the rules of one file are expanded into at most.
inline constexpr std::size_t kMostExpandedPerRule = 5000;
inline constexpr std::size_t kMostExpandedPerFile = 200000;

struct ImportReport {
  std::size_t notes = 0;          // notes made
  std::size_t repeating = 0;      // notes that carry their repetition
  std::size_t expandedRules = 0;  // rules the note cannot hold, expanded ...
  std::size_t expandedNotes = 0;  // ... into this many notes
  std::size_t leftOut = 0;        // occurrences beyond those bounds
  std::size_t skipped = 0;        // components or cards with nothing to keep
  std::size_t cut = 0;            // texts cut to their fields
  std::size_t invalidUtf8 = 0;    // ill-formed UTF-8 sequences replaced by U+FFFD
  std::size_t movedIntoWindow = 0;  // repetitions begun before 1980, started at their first
                                    // occurrence from then on
  // Items wholly outside the years 1980 to 2037, which a note cannot hold, left out:
  // each as its summary and date, "Moon landing (1969-07-20)".
  std::vector<std::string> outsideWindow;
};

// One calendar component or card read as a note.
struct CalendarItem {
  NoteRecord note{};
  NoteNames names;  // the owner and group it names (ours), to be found in the database
  // A repetition the note cannot hold: the starts of the occurrences it is expanded into,
  // each a copy of the note (at most kMostExpandedPerRule, the latest).
  bool expanded = false;
  std::vector<TimeValue> occurrences;
};

// What a component or card gave.
enum class ItemOutcome {
  kNote,           // the item's note
  kNoTime,         // an event without a start, a card without a name or number: skipped
  kOutsideWindow,  // wholly outside the years 1980 to 2037: named in the report
  kNotAnItem,      // a component that is no note (a time zone, free/busy times)
};

// Reads one component (a VEVENT, VTODO or VJOURNAL, alone or inside a VCALENDAR with the
// time zones it names). A repetition that a note cannot hold is expanded from its own start
// up to two years past now. false with error "line N: why" when the text is not a sound
// component.
bool NoteFromComponentText(const std::string& text, TimeValue now, CalendarItem* item,
                           ItemOutcome* outcome, ImportReport* report, std::string* error);

// Reads one vCard as a phone-book entry.
bool NoteFromCardText(const std::string& text, CalendarItem* item, ItemOutcome* outcome,
                      ImportReport* report, std::string* error);

// The kind of a file: by its name (.vcf, .vcard cards; .ics, .vcs, .ical calendars), else
// by the first object in it.
FileKind ImportKindOf(const std::string& path, const std::string& bytes);

// Reads the notes of a whole file of that kind, as kexnote import stores them, and with
// names what each note names by name (one entry per note). Returns true, or false with
// error "line N: why" (and no notes).
bool ReadImportFile(const std::string& bytes, FileKind kind, TimeValue now,
                    std::vector<NoteRecord>* notes, ImportReport* report, std::string* error,
                    std::vector<NoteNames>* names = nullptr);

// Reads the calendar's VEVENT, VTODO and VJOURNAL components. A repetition that a note
// cannot hold is expanded from the component's own start up to two years past now (or
// past that start, when it lies later).
bool ReadCalendarNotes(const ScannedFile& file, TimeValue now, std::vector<NoteRecord>* notes,
                       ImportReport* report, std::string* error,
                       std::vector<NoteNames>* names = nullptr);

// Reads the cards as phone-book entries.
bool ReadCardNotes(const ScannedFile& file, std::vector<NoteRecord>* notes, ImportReport* report,
                   std::string* error, std::vector<NoteNames>* names = nullptr);

// Puts text into a field as valid UTF-8 (ill-formed sequences replaced by U+FFFD), cut at
// a character to the field's size less one; both counted in the report.
void PutImportText(char* field, std::size_t size, const std::string& text, ImportReport* report);

// Puts a long text into comment and runs it on into commentMore, as the two are shown
// joined; the split falls between characters.
void PutImportComment(NoteRecord* note, const std::string& text, ImportReport* report);
// The same with the split where a file of ours says the comment field ended (split bytes
// in comment); where that split cannot be, as above.
void PutImportComment(NoteRecord* note, const std::string& text, std::size_t split,
                      ImportReport* report);

}  // namespace quince::kex
