// The note database as the service and its tools see it: notes, typed items (groups and
// persons), the user's context and a few settings. Two stores keep it:
//
//   - a file of one machine (sqlite_note_store.h), NOTE.KEX, the single-user default;
//   - the server of a workgroup (pg_note_store.h), which many users on many machines share,
//     each seeing their own notes, those others share with them, and the rest of the
//     others' notes without their details.
//
// Callers see records, codes and texts; no database library shows through this header.
// Every read is ordered by start, then id, whichever store answers it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kex/store/sync_state.h"
#include "protocol/typed_item_record.h"
#include "timetext/client_context.h"
#include "timetext/note_record.h"

namespace quince::kex {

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
  kStoreError = 2,    // the database failed (or cannot be reached); the text says why
  kStoreRefused = 3,  // not a note database, one of a newer schema, or not allowed
  kStoreBusy = 4,     // another writer held the database too long
};

// What other programs changed since the store was last asked (PollChanges): bits.
enum StoreChange : unsigned {
  kChangedNothing = 0,
  kChangedNotes = 0x1,
  kChangedContext = 0x2,
  kChangedItems = 0x4,
  kChangedSettings = 0x8,
  kChangedEverything = 0xF,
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
  virtual ~NoteStore() = default;
  NoteStore(const NoteStore&) = delete;
  NoteStore& operator=(const NoteStore&) = delete;

  virtual void Close() = 0;
  virtual bool IsOpen() const = 0;
  const std::string& LastError() const { return error_; }

  // Transactions of a writer: every write of the tools is one.
  virtual int Begin() = 0;
  virtual int Commit() = 0;
  virtual void Rollback() = 0;

  // Notes. AddNote gives a note without an id a new one (the current time, or one above
  // the largest id) and reports it.
  virtual int AddNote(NoteRecord* note) = 0;
  virtual int ReplaceNote(const NoteRecord& note) = 0;
  virtual int DeleteNote(std::uint32_t id) = 0;
  virtual int GetNote(std::uint32_t id, NoteRecord* note) = 0;

  // Reads: every result is ordered by start, then id.
  // Non-repeating notes overlapping first..last (a note without an end at its start).
  int NotesOverlapping(TimeValue first, TimeValue last, std::vector<NoteRecord>* out) {
    return VisitNotesOverlapping(first, last, AppendingTo(out));
  }
  // The same notes handed to visit one by one as they are read; the read ends early when
  // visit returns false.
  virtual int VisitNotesOverlapping(TimeValue first, TimeValue last, const NoteVisitor& visit) = 0;
  // Repeating notes that start at or before last.
  virtual int RepeatingNotes(TimeValue last, std::vector<NoteRecord>* out) = 0;
  // Every to-do item: by start, items without a valid start last.
  virtual int ToDoItems(std::vector<NoteRecord>* out) = 0;
  // Uncompleted to-do items with a valid start at or before last, and notes whose alarm
  // lies in the window at or before last and is still set.
  virtual int OverdueNotes(TimeValue last, std::vector<NoteRecord>* out) = 0;
  // The phone book, in the order of its ids.
  virtual int PhoneBook(std::vector<NoteRecord>* out) = 0;
  // -1 when it cannot be counted.
  virtual std::int64_t NoteCount() = 0;

  // Typed items (groups, persons).
  virtual int AddItem(StoredItem* item) = 0;
  virtual int ItemById(std::uint32_t id, StoredItem* item) = 0;
  // The item of the type whose id is not below minId and whose name matches (without
  // regard to case; an empty name matches any), the smallest such id.
  virtual int ItemByName(std::uint16_t type, const std::string& name, std::uint32_t minId,
                         StoredItem* item) = 0;
  virtual int ItemsOfType(std::uint16_t type, std::vector<StoredItem>* out) = 0;

  // The context of the current user: the first record, and the second one if stored.
  virtual int GetContext(ClientContext* context, std::optional<ClientContext>* second) = 0;
  virtual int PutContext(const ClientContext& context) = 0;

  // Settings (a small key-value table).
  virtual std::int64_t Setting(const char* key, std::int64_t fallback) = 0;
  virtual int PutSetting(const char* key, std::int64_t value) = 0;

  // What other programs changed since the last call (StoreChange bits). The first call
  // after opening, and the first after a lost connection came back, report every table
  // the store can tell of.
  virtual unsigned PollChanges() = 0;

  // Sizes the store's own cache (KiB), for the service that reads much; a store that
  // keeps no cache of its own ignores it.
  virtual void SetCacheKiB(int kib) = 0;

  // The owner of a note added without one: nobody (0) in a file of one user; the user at
  // work on a workgroup's server, where every note is someone's.
  virtual std::uint32_t DefaultOwner() const = 0;

  // The links to calendars and address books on servers and what their last sync saw
  // (sync_state.h), written in this store's transactions; nullptr while it is closed.
  virtual SyncState* Sync() = 0;

 protected:
  NoteStore() = default;
  std::string error_;
};

// Where the notes are: a file, or the workgroup's server.
struct StoreLocation {
  bool server = false;
  // The file's host path; for the server a postgresql:// URI, or empty for the server
  // that libpq's environment names (PGHOST, PGPORT, PGDATABASE, PGUSER, PGSERVICE).
  std::string path;
};

// Opens the store at the location: a file as the mode says (the server's schema is
// kexbuild's to make, so mode does not apply to it); application is the program's name,
// which the server shows for the connection. On failure out stays empty and error says
// why, without any password.
int OpenNoteStore(const StoreLocation& where, OpenMode mode, const char* application,
                  std::unique_ptr<NoteStore>* out, std::string* error);

// Hands every note of the store to visit once (the stored records; a repeating note once).
// kStoreOk or the store's code.
int VisitEveryNote(NoteStore& store, const std::function<void(const NoteRecord&)>& visit);

// The overdue notes of the two queries (to-do items, notes with an alarm) appended to out
// in time order, each note once: a to-do item with an alarm comes from both.
void AppendOverdueOnce(std::vector<NoteRecord> found, std::vector<NoteRecord>* out);

// The record of a new typed item of the type with the name (format 84, plain name).
void InitItemRecord(std::uint16_t type, std::uint32_t id, const std::string& name,
                    std::uint8_t* record);

// The name of an item record: plain, or behind the extended header. Never past 480 bytes.
std::string ItemRecordName(const std::uint8_t* record);

}  // namespace quince::kex
