// Calendar and card files of notes: UIDs, the notes' stamps, and the files as a whole (the
// components are calendar_component.cpp's, the cards card_component.cpp's).
//
// Layout: UIDs; stamps; the files.
#include "kex/export/calendar_export.h"

#include <cstdio>
#include <set>

namespace quince::kex {
namespace {

constexpr const char kUidDomain[] = "@quinceweb";

}  // namespace

// ---- UIDs ----------------------------------------------------------------------------------

std::string NoteUid(std::uint32_t noteId, std::uint32_t database) {
  char stamp[16] = "";
  if (database != 0) std::snprintf(stamp, sizeof stamp, "-%08x", database);
  return "note-" + std::to_string(noteId) + stamp + kUidDomain;
}

bool ReadNoteUid(std::string_view uid, std::uint32_t* noteId, std::uint32_t* database) {
  constexpr std::string_view kLead = "note-";
  const std::string_view domain = kUidDomain;
  // note-ID-SSSSSSSS@quinceweb: the id in decimal, the stamp in 8 hexadecimal digits.
  if (uid.size() < kLead.size() + 1 + 9 + domain.size() || uid.substr(0, kLead.size()) != kLead ||
      uid.substr(uid.size() - domain.size()) != domain)
    return false;
  const std::string_view body = uid.substr(kLead.size(), uid.size() - kLead.size() - domain.size());
  const std::size_t dash = body.find('-');
  if (dash == std::string_view::npos || dash == 0 || dash > 10 || body.size() - dash - 1 != 8)
    return false;
  std::uint64_t id = 0;
  for (char c : body.substr(0, dash)) {
    if (c < '0' || c > '9') return false;
    id = id * 10 + static_cast<std::uint64_t>(c - '0');
  }
  std::uint32_t stamp = 0;
  for (char c : body.substr(dash + 1)) {
    const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    if (digit < 0) return false;
    stamp = stamp * 16 + static_cast<std::uint32_t>(digit);
  }
  if (id == 0 || id > 0xFFFFFFFFull || stamp == 0) return false;
  *noteId = static_cast<std::uint32_t>(id);
  *database = stamp;
  return true;
}

std::uint32_t UidTag(std::string_view uid) {
  // FNV-1a: stable from build to build and machine to machine, as a stored tag must be.
  std::uint32_t hash = 2166136261u;
  for (char c : uid) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 16777619u;
  }
  return hash == 0 ? 1 : hash;
}

std::uint32_t NoteUidTag(const NoteRecord& note) { return note.reserved472; }

void SetNoteUid(NoteRecord* note, std::string_view uid) {
  if (uid.empty()) return;
  note->reserved472 = UidTag(uid);
  std::uint32_t id = 0, database = 0;
  if (ReadNoteUid(uid, &id, &database)) {
    note->noteId = id;
    note->reserved476 = database;
  }
}

void SettleNoteUid(NoteRecord* note, std::uint32_t database) {
  if (database == 0 || note->reserved476 != database) note->noteId = 0;
  note->reserved476 = 0;
}

// ---- stamps --------------------------------------------------------------------------------

TimeValue NoteChangeTime(const NoteRecord& note) { return note.reserved42; }
void SetNoteChangeTime(NoteRecord* note, TimeValue t) { note->reserved42 = t; }

TimeValue NoteStamp(const NoteRecord& note, TimeValue now) {
  const TimeValue changed = NoteChangeTime(note);
  if (InTimeWindow(changed) && changed <= now) return changed;
  // A note's id was the time it was made, unless a bulk of notes took the ids after it.
  if (changed == 0 && InTimeWindow(note.noteId) && note.noteId <= now) return note.noteId;
  return now;
}

// ---- the files -----------------------------------------------------------------------------

std::string CalendarFileText(const std::vector<NoteRecord>& notes, const CalendarExport& options) {
  std::string out =
      "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//QuinceWeb//Calendar 1.0//EN\r\n";
  std::set<std::uint32_t> written;
  for (const NoteRecord& note : notes) {
    // A repeating note stands once, with its rule; the list may hold many occurrences.
    if (note.noteId != 0 && HasRepeatRule(note) && !written.insert(note.noteId).second) continue;
    out += NoteComponentText(note, options);
  }
  out += "END:VCALENDAR\r\n";
  return out;
}

std::string CardFileText(const std::vector<NoteRecord>& notes, const CalendarExport& options) {
  std::string out;
  for (const NoteRecord& note : notes) out += NoteCardText(note, options);
  return out;
}

}  // namespace quince::kex
