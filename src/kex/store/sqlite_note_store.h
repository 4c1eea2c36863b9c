// The note database of one machine (NOTE.KEX): a SQLite file in WAL mode, one writer and
// many readers.
//
// The notes table is clustered by start time (a table without row ids whose key is start,
// id), so that the range of a summary is one sequential walk of the tree: a month of
// 10,000 notes reads as a few hundred neighbouring pages instead of 10,000 scattered rows.
// Every note keeps its whole 480-byte record beside the indexed columns, so fields the
// service does not interpret come back exactly as they were stored.
//
// SQLite stays inside this store's implementation file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "kex/store/note_store.h"

namespace quince::kex {

// The schema this program writes and reads (PRAGMA user_version), and the application id
// that marks a file as a note database ("QKEX").
inline constexpr int kSchemaVersion = 1;
inline constexpr std::int32_t kApplicationId = 0x514B4558;

// Notes whose span is longer than this are "long": they are found through their end,
// every other note through its start.
inline constexpr std::uint32_t kLongNoteSpan = 7 * 86400;

class SqliteNoteStore final : public NoteStore {
 public:
  SqliteNoteStore();
  ~SqliteNoteStore() override;

  // Opens (or creates) the database at the host path. On failure the text says why.
  int Open(const std::string& path, OpenMode mode);
  // Whether the last Open laid out a new database.
  bool Created() const { return created_; }

  void Close() override;
  bool IsOpen() const override;

  int Begin() override;
  int Commit() override;
  void Rollback() override;

  int AddNote(NoteRecord* note) override;
  int ReplaceNote(const NoteRecord& note) override;
  int DeleteNote(std::uint32_t id) override;
  int GetNote(std::uint32_t id, NoteRecord* note) override;
  std::uint32_t NewNoteId();

  int VisitNotesOverlapping(TimeValue first, TimeValue last, const NoteVisitor& visit) override;
  int RepeatingNotes(TimeValue last, std::vector<NoteRecord>* out) override;
  int ToDoItems(std::vector<NoteRecord>* out) override;
  int OverdueNotes(TimeValue last, std::vector<NoteRecord>* out) override;
  int PhoneBook(std::vector<NoteRecord>* out) override;
  std::int64_t NoteCount() override;

  int AddItem(StoredItem* item) override;
  int ItemById(std::uint32_t id, StoredItem* item) override;
  int ItemByName(std::uint16_t type, const std::string& name, std::uint32_t minId,
                 StoredItem* item) override;
  int ItemsOfType(std::uint16_t type, std::vector<StoredItem>* out) override;

  int GetContext(ClientContext* context, std::optional<ClientContext>* second) override;
  int PutContext(const ClientContext& context) override;

  std::int64_t Setting(const char* key, std::int64_t fallback) override;
  int PutSetting(const char* key, std::int64_t value) override;

  // A file cannot say which table another program wrote, only that one did (PRAGMA
  // data_version): every change, and the first call, is reported as a change of every
  // table. The service compares the context and the items with what it sent, and tells
  // its clients of the notes (a sync, an import, kexnote add) when neither changed.
  unsigned PollChanges() override;

  void SetCacheKiB(int kib) override;
  std::uint32_t DefaultOwner() const override { return 0; }
  SyncState* Sync() override;

 private:
  struct Impl;

  int CheckFile(const std::string& path, OpenMode mode);
  int OpenFile(const std::string& path, OpenMode mode);
  int LayOutIfEmpty(const std::string& path);
  int CheckStamp(const std::string& path);
  int VisitHeldOverlapping(TimeValue first, TimeValue last, const NoteVisitor& visit);

  std::unique_ptr<Impl> impl_;
  std::unique_ptr<SyncState> sync_;
  bool created_ = false;
  std::int64_t dataVersion_ = -1;
};

}  // namespace quince::kex
