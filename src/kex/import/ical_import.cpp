// iCalendar files to notes, through libical: the file parsed whole, its errors found with
// their lines, and each of its components read as a note (ical_component.h).
//
// Layout: parse errors; the components of a file; one component alone; the entry point.
#include <libical/ical.h>

#include <map>

#include "kex/import/ical_component.h"
#include "kex/import/note_import.h"

namespace quince::kex {
namespace {

std::string Text(const char* text) { return text != nullptr ? text : ""; }

// Whether a parse error of libical concerns a property that gives a note its times. Errors
// in other properties (an empty DESCRIPTION, a LOCATION with VALUE=URI, an RDATE written
// with a stray "Z") only lose that property, as libical reports; the file still imports.
bool ConcernsTimes(const std::string& text) {
  for (const char* name : {"DTSTART", "DTEND", "DUE", "DURATION", "RRULE"}) {
    for (const char* lead : {"in ", "for "}) {
      if (text.find(std::string(lead) + name + " property") != std::string::npos) return true;
    }
  }
  return false;
}

// The first parse error libical marked in the tree, with the line of its component.
bool FindParseError(icalcomponent* component, const ScannedFile& file,
                    std::map<std::string, std::size_t>* seen, std::string* error) {
  const std::string name = Text(icalcomponent_kind_to_string(icalcomponent_isa(component)));
  const std::size_t index = (*seen)[name]++;
  for (icalproperty* problem = icalcomponent_get_first_property(component, ICAL_XLICERROR_PROPERTY);
       problem != nullptr;
       problem = icalcomponent_get_next_property(component, ICAL_XLICERROR_PROPERTY)) {
    const std::string text = Text(icalproperty_get_xlicerror(problem));
    if (!ConcernsTimes(text)) continue;  // libical dropped a property the notes do not use
    std::size_t line = LineOfComponent(file, name, index);
    *error = "line " + std::to_string(line == 0 ? 1 : line) + ": in " + name + ": " + text;
    return true;
  }
  for (icalcomponent* child = icalcomponent_get_first_component(component, ICAL_ANY_COMPONENT);
       child != nullptr; child = icalcomponent_get_next_component(component, ICAL_ANY_COMPONENT)) {
    if (FindParseError(child, file, seen, error)) return true;
  }
  return false;
}

// The parsed tree of a scanned calendar text; nothing, with the error, when the text or a
// time of it cannot be read.
ComponentPtr ParseCalendar(const ScannedFile& file, std::string* error) {
  if (!file.error.empty()) {
    *error = file.error;
    return nullptr;
  }
  icalerror_set_errors_are_fatal(0);
  ComponentPtr root(icalparser_parse_string(file.text.c_str()));
  if (!root) {
    *error = "line 1: libical could not read the calendar";
    return nullptr;
  }
  std::map<std::string, std::size_t> seen;
  if (FindParseError(root.get(), file, &seen, error)) return nullptr;
  return root;
}

// The components of the tree: the notes stand in calendars, or alone (one bare component,
// or several of them and calendars side by side under libical's XROOT).
std::vector<icalcomponent*> ComponentsOf(icalcomponent* root) {
  std::vector<icalcomponent*> components;
  auto collect = [&components](icalcomponent* container) {
    for (icalcomponent* c = icalcomponent_get_first_component(container, ICAL_ANY_COMPONENT);
         c != nullptr; c = icalcomponent_get_next_component(container, ICAL_ANY_COMPONENT))
      components.push_back(c);
  };
  const icalcomponent_kind rootKind = icalcomponent_isa(root);
  if (rootKind == ICAL_VCALENDAR_COMPONENT) {
    collect(root);
  } else if (rootKind == ICAL_XROOT_COMPONENT) {
    std::vector<icalcomponent*> top;
    for (icalcomponent* c = icalcomponent_get_first_component(root, ICAL_ANY_COMPONENT);
         c != nullptr; c = icalcomponent_get_next_component(root, ICAL_ANY_COMPONENT))
      top.push_back(c);
    for (icalcomponent* c : top) {
      if (icalcomponent_isa(c) == ICAL_VCALENDAR_COMPONENT)
        collect(c);
      else
        components.push_back(c);
    }
  } else {
    components.push_back(root);
  }
  return components;
}

// The notes of one item: the note, or a copy at each occurrence of a rule it cannot hold
// (as many as the file's bound leaves room for).
void AddItemNotes(const CalendarItem& item, std::vector<NoteRecord>* notes,
                  std::vector<NoteNames>* names, ImportReport* report) {
  if (!item.expanded) {
    notes->push_back(item.note);
    names->push_back(item.names);
    return;
  }
  const NoteRecord& note = item.note;
  const std::int64_t span = note.endTime > note.startTime ? note.endTime - note.startTime : 0;
  for (TimeValue at : item.occurrences) {
    if (report->expandedNotes >= kMostExpandedPerFile) {
      ++report->leftOut;
      continue;
    }
    NoteRecord copy = note;
    copy.noteId = 0;  // one note per occurrence: the UID's tag finds them all again
    copy.startTime = at;
    copy.endTime = span > 0 ? static_cast<TimeValue>(at + span) : 0;
    if (note.alarmTime != 0) copy.alarmTime = at - note.alarmLead;
    notes->push_back(copy);
    names->push_back(item.names);
    ++report->expandedNotes;
  }
}

}  // namespace

bool ReadCalendarNotes(const ScannedFile& file, TimeValue now, std::vector<NoteRecord>* notes,
                       ImportReport* report, std::string* error, std::vector<NoteNames>* names) {
  ComponentPtr root = ParseCalendar(file, error);
  if (!root) return false;
  std::vector<NoteRecord> read;
  std::vector<NoteNames> named;
  for (icalcomponent* c : ComponentsOf(root.get())) {
    CalendarItem item;
    switch (ReadComponent(c, now, &item, report)) {
      case ItemOutcome::kNote:
        AddItemNotes(item, &read, &named, report);
        break;
      case ItemOutcome::kNoTime:
        ++report->skipped;
        break;
      case ItemOutcome::kOutsideWindow:
      case ItemOutcome::kNotAnItem:
        break;
    }
  }
  report->notes += read.size();
  notes->insert(notes->end(), read.begin(), read.end());
  if (names != nullptr) names->insert(names->end(), named.begin(), named.end());
  return true;
}

bool NoteFromComponentText(const std::string& text, TimeValue now, CalendarItem* item,
                           ItemOutcome* outcome, ImportReport* report, std::string* error) {
  ComponentPtr root = ParseCalendar(ScanImportText(text, FileKind::kCalendar), error);
  if (!root) return false;
  // The one note of the text; the time zones beside it are libical's to use.
  for (icalcomponent* c : ComponentsOf(root.get())) {
    *outcome = ReadComponent(c, now, item, report);
    if (*outcome != ItemOutcome::kNotAnItem) return true;
  }
  *error = "line 1: no VEVENT, VTODO or VJOURNAL in the text";
  return false;
}

}  // namespace quince::kex
