// The note database (NOTE.KEX): SQLite in WAL mode, one writer and many readers.
//
// The notes table is clustered by start time (a table without row ids whose key is start,
// id), so that the range of a summary is one sequential walk of the tree: a month of
// 10,000 notes reads as a few hundred neighbouring pages instead of 10,000 scattered rows.
// Every note keeps its whole 480-byte record beside the indexed columns, so fields the
// service does not interpret come back exactly as they were stored.
//
// SQLite stays inside this file's implementation; callers see records, codes and texts.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "protocol/typed_item_record.h"
#include "timetext/client_context.h"
#include "timetext/note_record.h"

namespace quince::kex {

// The schema this program writes and reads (PRAGMA user_version), and the application id
// that marks a file as a note database ("QKEX").
inline constexpr int kSchemaVersion = 1;
inline constexpr std::int32_t kApplicationId = 0x514B4558;

// Notes whose span is longer than this are "long": they are found through their end,
// every other note through its start.
inline constexpr std::uint32_t kLongNoteSpan = 7 * 86400;

// Typed item types, as the wire names them.
using quince::kItemGroup;
using quince::kItemPerson;

// A typed item: its id, type, name and the whole 480-byte record.
struct StoredItem {
  std::uint32_t id = 0;
  std::uint16_t type = 0;
  std::string name;
  std::uint8_t record[480] = {};
};

enum class OpenMode {
  kCreate,     // a missing file gets the schema
  kMustExist,  // a missing file is an error
};

// Codes of the store's operations.
enum StoreCode : int {
  kStoreOk = 0,
  kStoreNotFound = 1,
  kStoreError = 2,    // SQLite failed; the text says why
  kStoreRefused = 3,  // not a note database, or one of a newer schema
  kStoreBusy = 4,     // another writer held the database too long
};

// Takes the notes of a read one by one; false ends the read.
using NoteVisitor = std::function<bool(const NoteRecord&)>;

// A visitor that appends every note to out.
inline NoteVisitor AppendingTo(std::vector<NoteRecord>* out) {
  return [out](const NoteRecord& note) {
    out->push_back(note);
    return true;
  };
}

class NoteStore {
 public:
  NoteStore();
  ~NoteStore();
  NoteStore(const NoteStore&) = delete;
  NoteStore& operator=(const NoteStore&) = delete;

  // Opens (or creates) the database at the host path. On failure the text says why.
  int Open(const std::string& path, OpenMode mode);
  void Close();
  bool IsOpen() const;
  const std::string& LastError() const { return error_; }
  bool Created() const { return created_; }

  // Transactions of a writer: every write of the tools is one.
  int Begin();
  int Commit();
  void Rollback();

  // Notes. AddNote gives a note without an id a new one (the current time, or one above
  // the largest id) and reports it.
  int AddNote(NoteRecord* note);
  int ReplaceNote(const NoteRecord& note);
  int DeleteNote(std::uint32_t id);
  int GetNote(std::uint32_t id, NoteRecord* note);
  std::uint32_t NewNoteId();

  // Reads: every result is ordered by start, then id.
  // Non-repeating notes overlapping first..last (a note without an end at its start).
  int NotesOverlapping(TimeValue first, TimeValue last, std::vector<NoteRecord>* out);
  // The same notes handed to visit one by one as they are read; the read ends early when
  // visit returns false.
  int VisitNotesOverlapping(TimeValue first, TimeValue last, const NoteVisitor& visit);
  // Repeating notes that start at or before last.
  int RepeatingNotes(TimeValue last, std::vector<NoteRecord>* out);
  // Every to-do item: by start, items without a valid start last.
  int ToDoItems(std::vector<NoteRecord>* out);
  // Uncompleted to-do items with a valid start at or before last, and notes whose alarm
  // lies in the window at or before last and is still set.
  int OverdueNotes(TimeValue last, std::vector<NoteRecord>* out);
  // The phone book, in the order of its ids.
  int PhoneBook(std::vector<NoteRecord>* out);
  std::int64_t NoteCount();

  // Typed items (groups, persons).
  int AddItem(StoredItem* item);
  int ItemById(std::uint32_t id, StoredItem* item);
  // The item of the type whose id is not below minId and whose name matches (without
  // regard to case; an empty name matches any), the smallest such id.
  int ItemByName(std::uint16_t type, const std::string& name, std::uint32_t minId,
                 StoredItem* item);
  int ItemsOfType(std::uint16_t type, std::vector<StoredItem>* out);

  // The context of the current user: the first record, and the second one if stored.
  int GetContext(ClientContext* context, std::optional<ClientContext>* second);
  int PutContext(const ClientContext& context);

  // Settings (a small key-value table).
  std::int64_t Setting(const char* key, std::int64_t fallback);
  int PutSetting(const char* key, std::int64_t value);

  // Grows with every commit of another connection (PRAGMA data_version).
  std::int64_t DataVersion();

  // Sizes SQLite's page cache (KiB), for the service that reads much.
  void SetCacheKiB(int kib);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::string error_;
  bool created_ = false;
};

// The record of a new typed item of the type with the name (format 84, plain name).
void InitItemRecord(std::uint16_t type, std::uint32_t id, const std::string& name,
                    std::uint8_t* record);

// The name of an item record: plain, or behind the extended header. Never past 480 bytes.
std::string ItemRecordName(const std::uint8_t* record);

}  // namespace quince::kex
