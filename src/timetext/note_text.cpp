// Type labels and tags, the detail text, AppendBounded.
#include "timetext/note_text.h"

#include "timetext/summary_flags.h"
#include "timetext/utf8_text.h"

namespace quince {

const char* NoteTypeLabel(const NoteRecord& note) {
  switch (note.noteType) {
    case kNoteNotation: return "Notation:    ";
    case kNoteAppointment: return "Appointment: ";
    case kNoteMeeting: return "Meeting:     ";
    // Both kinds share type 4; the start time alone tells them apart.
    case kNotePhoneCall: return IsPhoneBookEntry(note) ? "Phone Book:  " : "Phone Call:  ";
    case kNoteRunProgram: return "Run Program: ";
    case kNoteToDo: return "To Do Item:  ";
    case kNoteAny: return "Any Note:    ";
    default: return "Note:        ";
  }
}

const char* NoteTypeTag(const NoteRecord& note) {
  switch (note.noteType) {
    case kNoteAppointment: return "Appt: ";
    case kNoteMeeting: return "Meet: ";
    case kNotePhoneCall: return IsPhoneBookEntry(note) ? "Book: " : "Call: ";
    case kNoteRunProgram: return "Prog: ";
    case kNoteToDo: return "ToDo: ";
    default: return "Note: ";  // notations, any note and unknown types alike
  }
}

// Gathers the whole text first and cuts it last, so limit counts bytes and includes the
// separators.
std::string NoteDetailText(const NoteRecord& note, int limit, std::uint16_t flags,
                           std::uint16_t flags2) {
  if (limit > kDetailTextMax) limit = kDetailTextMax;
  if (limit <= 0) return {};
  const std::string_view separator = (flags2 & kLine2MultiLine) ? "\n    " : ": ";

  std::string text(FieldText(note.who));
  // An empty field adds no separator: with who empty, where "Oslo" and what "Lunch", joining gives
  // "Oslo: Lunch". Without joining, the first text found blocks the later ones.
  for (std::string_view field : {FieldText(note.where), FieldText(note.what)}) {
    if (field.empty()) continue;
    if (flags & kLineJoinDetails) {
      if (!text.empty()) text += separator;
      text += field;
    } else if (text.empty()) {
      text = field;
    }
  }

  const auto cut = static_cast<std::size_t>(limit);
  if (text.size() > cut) {
    // Read before the resize removes this byte. A blank here means the cut falls at a word's end:
    // "call Bob now" at 8 keeps "call Bob", while at 7 it goes back to "call".
    const bool onBlank = text[cut] == ' ';
    text.resize(Utf8CutLength(text, cut));
    if ((flags & kLineCutAtBlank) && !onBlank) {
      const std::size_t blank = text.rfind(' ');
      // A single long word has no blank to go back to and keeps the plain cut.
      if (blank != std::string::npos) text.resize(blank);
    }
  }
  return text;
}

void AppendBounded(std::string* text, std::string_view piece, int n) {
  // Must precede the cast below, which would turn a negative n into a huge length and append the
  // whole piece.
  if (n <= 0) return;
  text->append(piece.substr(0, Utf8CutLength(piece, static_cast<std::size_t>(n))));
}

}  // namespace quince
