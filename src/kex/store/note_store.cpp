// What both stores share: choosing and opening one, and the records of typed items.
#include "kex/store/note_store.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

#include "kex/store/pg_note_store.h"
#include "kex/store/sqlite_note_store.h"

namespace quince::kex {

int OpenNoteStore(const StoreLocation& where, OpenMode mode, const char* application,
                  std::unique_ptr<NoteStore>* out, std::string* error) {
  out->reset();
  if (where.server) {
    auto store = std::make_unique<PgNoteStore>();
    const int code = store->Open(where.path, application);
    if (code != kStoreOk) {
      *error = store->LastError();
      return code;
    }
    *out = std::move(store);
    return kStoreOk;
  }
  auto store = std::make_unique<SqliteNoteStore>();
  const int code = store->Open(where.path, mode);
  if (code != kStoreOk) {
    *error = store->LastError();
    return code;
  }
  *out = std::move(store);
  return kStoreOk;
}

// --- reads of both stores

int VisitEveryNote(NoteStore& store, const std::function<void(const NoteRecord&)>& visit) {
  // The store reads by period: notes without a time (at 0), the dated ones (long ones are
  // read only from a period inside the window), the repeating ones, to-do items and the
  // phone book, which lies past the window. Each note once.
  std::unordered_set<std::uint32_t> seen;
  auto once = [&](const NoteRecord& note) {
    if (seen.insert(note.noteId).second) visit(note);
    return true;
  };
  for (TimeValue first : {TimeValue{0}, EarliestTime})
    if (int code = store.VisitNotesOverlapping(first, UINT32_MAX, once); code != kStoreOk) return code;
  std::vector<NoteRecord> more;
  if (int code = store.RepeatingNotes(UINT32_MAX, &more); code != kStoreOk) return code;
  if (int code = store.ToDoItems(&more); code != kStoreOk) return code;
  if (int code = store.PhoneBook(&more); code != kStoreOk) return code;
  for (const NoteRecord& note : more) once(note);
  return kStoreOk;
}

// --- typed items

void AppendOverdueOnce(std::vector<NoteRecord> found, std::vector<NoteRecord>* out) {
  std::stable_sort(found.begin(), found.end(), [](const NoteRecord& a, const NoteRecord& b) {
    return a.startTime != b.startTime ? a.startTime < b.startTime : a.noteId < b.noteId;
  });
  found.erase(
      std::unique(found.begin(), found.end(),
                  [](const NoteRecord& a, const NoteRecord& b) { return a.noteId == b.noteId; }),
      found.end());
  out->insert(out->end(), found.begin(), found.end());
}

void InitItemRecord(std::uint16_t type, std::uint32_t id, const std::string& name,
                    std::uint8_t* record) {
  std::memset(record, 0, kNoteRecordSize);
  const std::uint16_t format = kNewItemFormat;
  std::memcpy(record + kItemFormatOffset, &format, sizeof format);
  std::memcpy(record + kItemIdOffset, &id, sizeof id);
  std::memcpy(record + kItemTypeOffset, &type, sizeof type);
  const std::size_t length =
      std::min<std::size_t>(name.size(), kNoteRecordSize - kItemTextOffset - 1);
  std::memcpy(record + kItemTextOffset, name.data(), length);
}

std::string ItemRecordName(const std::uint8_t* record) {
  std::size_t at = kItemTextOffset;
  if (IsExtendedItemRecord(record)) {
    std::uint16_t offset = 0;
    std::memcpy(&offset, record + kExtendedNameOffset, sizeof offset);
    at = kItemTextOffset + offset;
    if (at >= kNoteRecordSize) return {};
  }
  const char* text = reinterpret_cast<const char*>(record + at);
  return std::string(text, strnlen(text, kNoteRecordSize - at));
}

}  // namespace quince::kex
