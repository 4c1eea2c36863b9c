// A whole import file: its kind, its scan, and the reader of that kind.
#include <cctype>
#include <cstring>

#include "kex/import/note_import.h"

namespace quince::kex {
namespace {

// Only the text is lowercased, so tail must be given in lower case: "A.VCF" ends with ".vcf".
bool EndsWith(const std::string& text, const char* tail) {
  const std::size_t length = std::strlen(tail);
  // Keeps text.size() - length below from wrapping round.
  if (text.size() < length) return false;
  for (std::size_t i = 0; i < length; ++i)
    if (std::tolower(static_cast<unsigned char>(text[text.size() - length + i])) != tail[i])
      return false;
  return true;
}

}  // namespace

FileKind ImportKindOf(const std::string& path, const std::string& bytes) {
  if (EndsWith(path, ".vcf") || EndsWith(path, ".vcard")) return FileKind::kCard;
  if (EndsWith(path, ".ics") || EndsWith(path, ".vcs") || EndsWith(path, ".ical"))
    return FileKind::kCalendar;
  const std::size_t card = bytes.find("BEGIN:VCARD");
  const std::size_t calendar = bytes.find("BEGIN:VCALENDAR");
  // A marker not found is npos, the largest value, so it loses to one that is found; with neither,
  // npos < npos is false and the file counts as a calendar.
  return card < calendar ? FileKind::kCard : FileKind::kCalendar;
}

bool ReadImportFile(const std::string& bytes, FileKind kind, TimeValue now,
                    std::vector<NoteRecord>* notes, ImportReport* report, std::string* error,
                    std::vector<NoteNames>* names) {
  // A structural error does not stop here: it travels in file.error, which either reader returns
  // before its library parses anything.
  const ScannedFile file = ScanImportText(bytes, kind);
  return kind == FileKind::kCard ? ReadCardNotes(file, notes, report, error, names)
                                 : ReadCalendarNotes(file, now, notes, report, error, names);
}

}  // namespace quince::kex
