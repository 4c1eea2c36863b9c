// The notes of a workgroup on its server (PostgreSQL): the store of the network edition.
//
// The user is the database role the connection logs in as; the server's row policies decide
// what it reads and writes (see pg_schema.h), so this store reads every note through the
// view that shows others' private notes without their details, and a write the policies
// refuse comes back as kStoreRefused. Changes of other machines arrive as notices
// (LISTEN), which PollChanges turns into StoreChange bits.
//
// A lost server makes every operation fail with kStoreError and a text that says so; the
// connection is made again, at growing intervals, by the next operation or PollChanges
// once the server is back, but never inside a transaction: a transaction whose connection
// was lost fails to its end, and its writes are not stored.
#pragma once

#include <memory>
#include <string>

#include "kex/store/note_store.h"
#include "kex/store/pg_connection.h"

namespace quince::kex {

class PgNoteStore final : public NoteStore {
 public:
  PgNoteStore();
  ~PgNoteStore() override;

  // Connects to the server (the URI, or libpq's environment), checks the schema and that
  // the role is a user of the calendar. application names the program to the server.
  int Open(const std::string& uri, const char* application = "quince");

  void Close() override;
  bool IsOpen() const override;

  int Begin() override;
  int Commit() override;
  void Rollback() override;

  int AddNote(NoteRecord* note) override;
  int ReplaceNote(const NoteRecord& note) override;
  int DeleteNote(std::uint32_t id) override;
  int GetNote(std::uint32_t id, NoteRecord* note) override;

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

  unsigned PollChanges() override;
  void SetCacheKiB(int) override {}
  // The person of the role at work.
  std::uint32_t DefaultOwner() const override { return person_; }
  SyncState* Sync() override;

  // Where the store is, for messages (no password).
  std::string Describe() const { return connection_.Describe(); }

 private:
  bool Ready();
  int Failed(int outcome);
  std::string NotAUser() const;
  int VisitHeldOverlapping(TimeValue first, TimeValue last, const NoteVisitor& visit);
  int Records(const PgStatement& statement, const std::vector<PgValue>& values,
              std::vector<NoteRecord>* out);
  int ChangeOwnNote(const PgStatement& statement, const std::vector<PgValue>& values,
                    std::uint32_t id);

  PgConnection connection_;
  std::unique_ptr<SyncState> sync_;
  std::uint32_t person_ = 0;
  bool inTransaction_ = false;
  bool listening_ = false;
  unsigned pending_ = kChangedNothing;
};

}  // namespace quince::kex
