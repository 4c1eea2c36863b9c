// What both stores share: choosing and opening one, and the records of typed items.
#include "kex/note_store.h"

#include <algorithm>
#include <cstring>

#include "kex/pg_note_store.h"
#include "kex/sqlite_note_store.h"

namespace quince::kex {

// Opens the store that a location names and handles the byte layout of typed item records. A
// server location leads to the PostgreSQL store, any other to SQLite, and only the latter uses
// mode. InitItemRecord and ItemRecordName share one layout, with the name at byte 20.
int OpenNoteStore(const StoreLocation& where, OpenMode mode, const char* application,
                  std::unique_ptr<NoteStore>* out, std::string* error) {
  // Cleared first, so after a failure the caller holds no store, only the code and the error text.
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

// --- typed items

void InitItemRecord(std::uint16_t type, std::uint32_t id, const std::string& name,
                    std::uint8_t* record) {
  std::memset(record, 0, kNoteRecordSize);
  const std::uint16_t format = 84;
  std::memcpy(record, &format, 2);
  std::memcpy(record + 4, &id, 4);
  std::memcpy(record + 10, &type, 2);
  // Leaves the last byte zero: in 480 bytes at most 459 are copied, filling 20 to 478.
  const std::size_t length = std::min<std::size_t>(name.size(), kNoteRecordSize - 21);
  std::memcpy(record + 20, name.data(), length);
}

std::string ItemRecordName(const std::uint8_t* record) {
  std::size_t at = 20;
  if (record[20] == 0xFF && record[21] == 0x00 && record[23] == 0xCB) {
    std::uint16_t offset = 0;
    std::memcpy(&offset, record + 24, 2);
    // The offset counts from byte 20, so 60 puts the name at 80.
    at = 20 + offset;
    if (at >= kNoteRecordSize) return {};
  }
  const char* text = reinterpret_cast<const char*>(record + at);
  // strnlen stops at the record's end when no terminator is found.
  return std::string(text, strnlen(text, kNoteRecordSize - at));
}

}  // namespace quince::kex
