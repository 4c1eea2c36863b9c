// The sync state in the SQLite note database.
//
// The tables are not part of the file's schema version: a file is a note database with or
// without them, and they are made with the first link, inside that link's transaction, so
// that programs that know nothing of links open the file as before.
#include "kex/store/sqlite_sync_state.h"

#include <sqlite3.h>

#include <array>

#include "kex/store/note_store.h"

namespace quince::kex {
namespace {

// The notes table of the database has no foreign key here; a row of sync_items ties a note to its
// link by number alone. With note as the primary key, a note belongs to one link at most. The
// index comes last because it needs sync_items to exist, and IF NOT EXISTS lets the whole list run
// again over tables that are already there.
constexpr const char* kTables[] = {
    "CREATE TABLE IF NOT EXISTS sync_links ("
    " id INTEGER PRIMARY KEY,"
    " url TEXT NOT NULL UNIQUE,"
    " kind INTEGER NOT NULL,"
    " name TEXT NOT NULL,"
    " ca TEXT NOT NULL,"
    " token TEXT NOT NULL,"
    " ctag TEXT NOT NULL,"
    " position INTEGER NOT NULL)",
    "CREATE TABLE IF NOT EXISTS sync_items ("
    " note INTEGER PRIMARY KEY,"
    " link INTEGER NOT NULL REFERENCES sync_links (id) ON DELETE CASCADE,"
    " href TEXT NOT NULL,"
    " etag TEXT NOT NULL,"
    " hash INTEGER NOT NULL,"
    " uid TEXT NOT NULL,"
    " shared INTEGER NOT NULL)",
    "CREATE INDEX IF NOT EXISTS sync_items_link ON sync_items (link, href)",
};

// Each value is an index into kSqlText and into statements_, so a new statement must take the same
// place in the enum and in the texts, before kSqlCount.
enum Sql : int {
  kHasTables,
  kLinks,
  kInsertLink,
  kUpdateLink,
  kRemoveItemsOfLink,
  kRemoveLink,
  kItems,
  kLinkedNotes,
  kPutItem,
  kRemoveItem,
  kSqlCount,
};

// Insert and update number their first six parameters alike, so PutLink can bind both the same
// way. A new link goes last: with positions 1 and 4 stored it gets 5, and the first link of all
// gets 1. The update leaves the position as it was.
constexpr std::array<const char*, kSqlCount> kSqlText = {
    "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'sync_items'",
    "SELECT id, url, kind, name, ca, token, ctag, position FROM sync_links ORDER BY position, id",
    "INSERT INTO sync_links (url, kind, name, ca, token, ctag, position)"
    " VALUES (?1, ?2, ?3, ?4, ?5, ?6, (SELECT coalesce(max(position), 0) + 1 FROM sync_links))",
    "UPDATE sync_links SET url = ?1, kind = ?2, name = ?3, ca = ?4, token = ?5, ctag = ?6"
    " WHERE id = ?7",
    "DELETE FROM sync_items WHERE link = ?1",
    "DELETE FROM sync_links WHERE id = ?1",
    "SELECT link, note, href, etag, hash, uid, shared FROM sync_items WHERE link = ?1"
    " ORDER BY href, note",
    "SELECT note FROM sync_items",
    "INSERT OR REPLACE INTO sync_items (note, link, href, etag, hash, uid, shared)"
    " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)",
    "DELETE FROM sync_items WHERE note = ?1",
};

struct StatementCloser {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};

// Resets a statement when its use ends, however it ends.
class Use {
 public:
  // Statements are kept and used again, so each use must end with a reset: one left in the middle
  // of its rows would hold its read open. Clearing the bindings drops the pointers that BindText
  // left in the statement.
  explicit Use(sqlite3_stmt* statement) : statement_(statement) {}
  ~Use() {
    if (statement_ != nullptr) {
      sqlite3_reset(statement_);
      sqlite3_clear_bindings(statement_);
    }
  }
  Use(const Use&) = delete;
  Use& operator=(const Use&) = delete;

 private:
  sqlite3_stmt* statement_;
};

// Copies the text, since SQLite's pointer is good only until the next step or reset. NULL becomes
// an empty string. Columns count from 0, parameters from 1.
std::string Column(sqlite3_stmt* statement, int column) {
  const unsigned char* text = sqlite3_column_text(statement, column);
  return text != nullptr ? reinterpret_cast<const char*>(text) : "";
}

// SQLITE_STATIC makes no copy: the string must stay alive and unchanged until the statement has
// been stepped and its Use has ended, so never pass a temporary.
void BindText(sqlite3_stmt* statement, int at, const std::string& text) {
  sqlite3_bind_text(statement, at, text.c_str(), static_cast<int>(text.size()), SQLITE_STATIC);
}

// Works on a connection it does not own. Reading and removing ask HasTables first and treat
// missing tables as an empty state, while PutLink and PutItem make the tables. After that each
// method borrows a prepared statement from Get, guards it with Use and steps it. No method opens a
// transaction, so grouping several changes is up to the caller.
class SqliteSyncState final : public SyncState {
 public:
  explicit SqliteSyncState(sqlite3* db) : db_(db) {}

  int Links(std::vector<SyncLink>* out) override {
    // HasTables answers false both for missing tables and for a failed query; only the second
    // leaves a text in error_. Without tables there are no links, which is a success with nothing
    // appended.
    if (!HasTables()) return error_.empty() ? kStoreOk : kStoreError;
    sqlite3_stmt* statement = Get(kLinks);
    if (statement == nullptr) return Failed();
    Use use(statement);
    for (;;) {
      const int rc = sqlite3_step(statement);
      if (rc == SQLITE_DONE) return kStoreOk;
      if (rc != SQLITE_ROW) return Failed();
      // Rows are appended to what the caller already has in the vector, and those read before a
      // failure stay there.
      SyncLink& link = out->emplace_back();
      link.id = sqlite3_column_int64(statement, 0);
      link.url = Column(statement, 1);
      link.kind = sqlite3_column_int(statement, 2);
      link.name = Column(statement, 3);
      link.ca = Column(statement, 4);
      link.token = Column(statement, 5);
      link.ctag = Column(statement, 6);
      link.position = sqlite3_column_int(statement, 7);
    }
  }

  // An id of 0 means a new link, whose id is written back on success. The url is unique, so a
  // second link with the same url fails with kStoreError.
  int PutLink(SyncLink* link) override {
    if (int code = MakeTables(); code != kStoreOk) return code;
    sqlite3_stmt* statement = Get(link->id == 0 ? kInsertLink : kUpdateLink);
    if (statement == nullptr) return Failed();
    Use use(statement);
    BindText(statement, 1, link->url);
    sqlite3_bind_int(statement, 2, link->kind);
    BindText(statement, 3, link->name);
    BindText(statement, 4, link->ca);
    BindText(statement, 5, link->token);
    BindText(statement, 6, link->ctag);
    // Only the update has a seventh parameter.
    if (link->id != 0) sqlite3_bind_int64(statement, 7, link->id);
    if (sqlite3_step(statement) != SQLITE_DONE) return Failed();
    if (link->id == 0) link->id = sqlite3_last_insert_rowid(db_);
    return kStoreOk;
  }

  int RemoveLink(std::int64_t id) override {
    if (!HasTables()) return error_.empty() ? kStoreNotFound : kStoreError;
    // The items are deleted explicitly because SQLite follows ON DELETE CASCADE only on
    // connections with foreign keys switched on. The link must go last, since sqlite3_changes
    // below reports the latest delete alone: for a link with three items it gives 1, for an
    // unknown id 0.
    for (Sql which : {kRemoveItemsOfLink, kRemoveLink}) {
      sqlite3_stmt* statement = Get(which);
      if (statement == nullptr) return Failed();
      Use use(statement);
      sqlite3_bind_int64(statement, 1, id);
      if (sqlite3_step(statement) != SQLITE_DONE) return Failed();
    }
    return sqlite3_changes(db_) > 0 ? kStoreOk : kStoreNotFound;
  }

  int Items(std::int64_t link, std::vector<SyncItem>* out) override {
    if (!HasTables()) return error_.empty() ? kStoreOk : kStoreError;
    sqlite3_stmt* statement = Get(kItems);
    if (statement == nullptr) return Failed();
    Use use(statement);
    sqlite3_bind_int64(statement, 1, link);
    for (;;) {
      const int rc = sqlite3_step(statement);
      if (rc == SQLITE_DONE) return kStoreOk;
      if (rc != SQLITE_ROW) return Failed();
      SyncItem& item = out->emplace_back();
      item.link = sqlite3_column_int64(statement, 0);
      item.note = static_cast<std::uint32_t>(sqlite3_column_int64(statement, 1));
      item.href = Column(statement, 2);
      item.etag = Column(statement, 3);
      // SQLite integers are signed, so PutItem stores the hash's bits as an int64 and this cast
      // restores them: a hash with all 64 bits set is stored as -1.
      item.hash = static_cast<std::uint64_t>(sqlite3_column_int64(statement, 4));
      item.uid = Column(statement, 5);
      item.shared = sqlite3_column_int(statement, 6) != 0;
    }
  }

  int LinkedNotes(std::vector<std::uint32_t>* out) override {
    if (!HasTables()) return error_.empty() ? kStoreOk : kStoreError;
    sqlite3_stmt* statement = Get(kLinkedNotes);
    if (statement == nullptr) return Failed();
    Use use(statement);
    for (;;) {
      const int rc = sqlite3_step(statement);
      if (rc == SQLITE_DONE) return kStoreOk;
      if (rc != SQLITE_ROW) return Failed();
      out->push_back(static_cast<std::uint32_t>(sqlite3_column_int64(statement, 0)));
    }
  }

  // Replaces whatever row the note had, even under another link: putting note 7 under link 2 takes
  // it away from link 1.
  int PutItem(const SyncItem& item) override {
    if (int code = MakeTables(); code != kStoreOk) return code;
    sqlite3_stmt* statement = Get(kPutItem);
    if (statement == nullptr) return Failed();
    Use use(statement);
    sqlite3_bind_int64(statement, 1, item.note);
    sqlite3_bind_int64(statement, 2, item.link);
    BindText(statement, 3, item.href);
    BindText(statement, 4, item.etag);
    sqlite3_bind_int64(statement, 5, static_cast<std::int64_t>(item.hash));
    BindText(statement, 6, item.uid);
    sqlite3_bind_int(statement, 7, item.shared ? 1 : 0);
    return sqlite3_step(statement) == SQLITE_DONE ? kStoreOk : Failed();
  }

  int RemoveItem(std::uint32_t note) override {
    if (!HasTables()) return error_.empty() ? kStoreNotFound : kStoreError;
    sqlite3_stmt* statement = Get(kRemoveItem);
    if (statement == nullptr) return Failed();
    Use use(statement);
    sqlite3_bind_int64(statement, 1, note);
    if (sqlite3_step(statement) != SQLITE_DONE) return Failed();
    return sqlite3_changes(db_) > 0 ? kStoreOk : kStoreNotFound;
  }

 private:
  // Prepares a statement on first use and keeps it; a failed prepare is not kept, so the next call
  // tries again. The tables must exist by then, or preparing fails. The caller borrows the pointer
  // and must not finalize it.
  sqlite3_stmt* Get(Sql which) {
    if (!statements_[which]) {
      sqlite3_stmt* made = nullptr;
      if (sqlite3_prepare_v3(db_, kSqlText[which], -1, SQLITE_PREPARE_PERSISTENT, &made,
                             nullptr) != SQLITE_OK)
        return nullptr;
      statements_[which].reset(made);
    }
    return statements_[which].get();
  }

  // Call this before anything else uses the connection, because a later SQLite call may replace
  // the message.
  int Failed() {
    error_ = sqlite3_errmsg(db_);
    return kStoreError;
  }

  // Whether the tables exist; error_ is set when that cannot be told.
  bool HasTables() {
    // Callers read an empty error_ as "no tables", so a text left by an earlier failure must not
    // survive to this point.
    error_.clear();
    if (made_) return true;
    // Asked before the tables exist, the answer is not kept: another program may make them.
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db_, kSqlText[kHasTables], -1, &statement, nullptr) != SQLITE_OK) {
      error_ = sqlite3_errmsg(db_);
      return false;
    }
    std::unique_ptr<sqlite3_stmt, StatementCloser> owned(statement);
    if (sqlite3_step(statement) != SQLITE_ROW) {
      error_ = sqlite3_errmsg(db_);
      return false;
    }
    made_ = sqlite3_column_int(statement, 0) > 0;
    return made_;
  }

  int MakeTables() {
    if (HasTables()) return kStoreOk;
    for (const char* sql : kTables) {
      char* message = nullptr;
      if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        // The message belongs to SQLite's allocator: it is copied first, then released with
        // sqlite3_free, which accepts null.
        error_ = message != nullptr ? message : "cannot make the sync tables";
        sqlite3_free(message);
        return kStoreError;
      }
    }
    // Inside a transaction that may yet be rolled back: asked again next time.
    made_ = sqlite3_get_autocommit(db_) != 0;
    return kStoreOk;
  }

  sqlite3* db_;
  // Finalized when this object goes, which has to happen before the connection closes:
  // sqlite3_close refuses while prepared statements remain.
  std::array<std::unique_ptr<sqlite3_stmt, StatementCloser>, kSqlCount> statements_;
  bool made_ = false;
};

}  // namespace

// Does not touch the database yet; the tables are first looked for when a method is called.
std::unique_ptr<SyncState> MakeSqliteSyncState(sqlite3* db) {
  return std::make_unique<SqliteSyncState>(db);
}

}  // namespace quince::kex
