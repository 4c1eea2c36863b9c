// Notes and server objects, through the calendar and card files of export and import.
#include "kex/sync/server_object.h"

#include "kex/export/calendar_export.h"
#include "kex/import/note_import.h"

namespace quince::kex {
namespace {

// The UID's value as a text value of either format (RFC 5545, 3.3.11; RFC 6350, 3.4).
std::string EscapedUid(const std::string& uid) {
  std::string out;
  for (char c : uid) {
    if (c == '\\' || c == ',' || c == ';') out += '\\';
    if (c == '\n' || c == '\r') continue;
    out += c;
  }
  return out;
}

// A content line folded after 75 octets, as the export writes them.
std::string FoldedLine(const std::string& line) {
  std::string out;
  std::size_t at = 0;
  bool first = true;
  while (at < line.size() || first) {
    std::size_t take = std::min<std::size_t>(first ? 75 : 74, line.size() - at);
    // Never inside a UTF-8 character.
    while (take > 0 && at + take < line.size() &&
           (static_cast<unsigned char>(line[at + take]) & 0xC0) == 0x80)
      --take;
    if (!first) out += ' ';
    out.append(line, at, take);
    out += "\r\n";
    at += take;
    first = false;
  }
  return out;
}

// The text with its first UID line (the export's own UID) replaced by the one given.
std::string WithUid(std::string text, const std::string& uid) {
  const std::size_t start = text.find("\r\nUID:");
  if (start == std::string::npos) return text;
  std::size_t end = text.find("\r\n", start + 2);
  // Folded continuation lines belong to the UID line.
  while (end != std::string::npos && end + 2 < text.size() && text[end + 2] == ' ')
    end = text.find("\r\n", end + 2);
  if (end == std::string::npos) return text;
  text.replace(start + 2, end + 2 - (start + 2), FoldedLine("UID:" + EscapedUid(uid)));
  return text;
}

std::string UidOf(const ScannedFile& file) {
  for (const ContentLine& line : file.lines) {
    if (line.name != "UID") continue;
    std::string uid;
    for (std::size_t i = 0; i < line.value.size(); ++i) {
      if (line.value[i] == '\\' && i + 1 < line.value.size()) ++i;
      uid += line.value[i];
    }
    return uid;
  }
  return {};
}

}  // namespace

bool NoteFitsKind(const NoteRecord& note, CollectionKind kind) {
  return IsPhoneBookEntry(note) == (kind == CollectionKind::kAddressBook);
}

std::string ObjectOfNote(const NoteRecord& note, CollectionKind kind, const std::string& uid,
                         std::uint32_t user, TimeValue now) {
  CalendarExport options;
  options.user = user;
  options.now = now;
  // Every field, so that a note that comes back from the server is the note that went; on
  // the file of one user every note is the user's.
  options.wholeNotes = true;
  options.allDetails = user == 0;
  const std::vector<NoteRecord> one = {note};
  const std::string text = kind == CollectionKind::kCalendar ? CalendarFileText(one, options)
                                                             : CardFileText(one, options);
  return WithUid(text, uid);
}

bool NotesOfObject(const std::string& text, CollectionKind kind, TimeValue now,
                   std::vector<NoteRecord>* notes, std::string* uid, std::string* why) {
  notes->clear();
  const FileKind fileKind = kind == CollectionKind::kCalendar ? FileKind::kCalendar : FileKind::kCard;
  const ScannedFile scanned = ScanImportText(text, fileKind);
  *uid = UidOf(scanned);
  ImportReport report;
  if (!ReadImportFile(text, fileKind, now, notes, &report, why)) return false;
  if (notes->empty()) {
    *why = "it holds nothing a note can keep";
    return false;
  }
  // Ids are the sync's to give: a UID that names a note of some database names no note here.
  for (NoteRecord& note : *notes) {
    note.noteId = 0;
    note.reserved476 = 0;
  }
  return true;
}

}  // namespace quince::kex
