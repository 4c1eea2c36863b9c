// The note database of one machine over SQLite's C API.
//
// Layout: the schema; statements (one prepared statement per query, made on first use and
// kept); open, in its steps, and the version check; notes; typed items; context,
// settings and changes.
#include "kex/store/sqlite_note_store.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "kex/store/held_dates.h"
#include "kex/store/repetition.h"
#include "kex/store/sqlite_sync_state.h"
#include "platform/clock.h"

namespace quince::kex {
namespace {

// Keeps notes, typed items, user contexts and settings in one SQLite file, storing records whole
// as blobs beside the columns that the queries filter and sort on. Open comes first: it checks the
// path, connects, lays out an empty file and checks the stamp, and closes again if a step fails.
// Later calls take a cached statement from Impl, guard it with StepScope, bind, step, and return a
// store code, mostly with the reason in error_. Notes go in through BindNote, which turns local
// times into held ones, and come out through VisitRecords, which turns them back. Lists and
// periods are then filtered or ordered again on local times where the two could differ.
constexpr const char* kSchema[] = {
    "CREATE TABLE notes ("
    " start INTEGER NOT NULL,"     // startTime, unsigned
    " id INTEGER NOT NULL,"        // noteId
    " end_time INTEGER NOT NULL,"  // endTime, or start for a note without an end
    " type INTEGER NOT NULL,"
    " status INTEGER NOT NULL,"
    " owner INTEGER NOT NULL,"
    " grp INTEGER NOT NULL,"
    " alarm INTEGER NOT NULL,"      // alarmTime, 0 none
    " repeating INTEGER NOT NULL,"  // 1: the record carries a repetition
    " long INTEGER NOT NULL,"       // 1: spans more than kLongNoteSpan
    " record BLOB NOT NULL,"        // the whole 480-byte NoteRecord
    " PRIMARY KEY (start, id)) WITHOUT ROWID",
    "CREATE UNIQUE INDEX notes_id ON notes (id)",
    "CREATE INDEX notes_type ON notes (type, start)",
    "CREATE INDEX notes_todo ON notes (status, start) WHERE type = 7",
    "CREATE INDEX notes_owner ON notes (owner, start)",
    "CREATE INDEX notes_group ON notes (grp, start) WHERE grp <> 0",
    "CREATE INDEX notes_repeating ON notes (start) WHERE repeating = 1",
    "CREATE INDEX notes_long ON notes (end_time) WHERE long = 1",
    "CREATE INDEX notes_alarm ON notes (alarm) WHERE alarm <> 0",
    "CREATE TABLE items ("
    " id INTEGER PRIMARY KEY,"
    " type INTEGER NOT NULL,"
    " name TEXT NOT NULL COLLATE NOCASE,"
    " record BLOB NOT NULL)",
    "CREATE INDEX items_type ON items (type, id)",
    "CREATE TABLE context ("
    " user_id INTEGER PRIMARY KEY,"
    " record BLOB NOT NULL,"
    " second BLOB)",
    "CREATE TABLE memos (id INTEGER PRIMARY KEY, text TEXT NOT NULL)",
    "CREATE TABLE settings (key TEXT PRIMARY KEY, value INTEGER NOT NULL)",
};

// The values index both kSqlText and the cache of prepared statements, so a query added here needs
// its text at the same place in kSqlText. A missing text would still compile: the later ones would
// move up by one and the last slot would be null. kSqlCount stays last because it sizes both
// arrays.
enum Sql : int {
  kInsertNote,
  kReplaceNote,
  kDeleteNote,
  kGetNote,
  kMaxNoteId,
  kShortRange,
  kLongRange,
  kRepeating,
  kToDo,
  kOverdueToDo,
  kOverdueAlarm,
  kPhoneBook,
  kNoteCount,
  kInsertItem,
  kItemById,
  kItemByName,
  kItemsOfType,
  kMaxItemId,
  kGetContext,
  kPutContext,
  kGetSetting,
  kPutSetting,
  kDataVersion,
  kBegin,
  kCommit,
  kRollback,
  kSqlCount,
};

// Insert and update number their parameters alike, with ?2 as the id, so that BindNote serves
// both. The long-note query names its index, which makes preparing it fail rather than scan the
// table if that index is gone. In the to-do query the NOT BETWEEN test gives 0 inside the range
// and 1 outside, so it drops no rows and only moves those outside to the end.
constexpr std::array<const char*, kSqlCount> kSqlText = {
    "INSERT INTO notes (start, id, end_time, type, status, owner, grp, alarm, repeating, long,"
    " record) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)",
    "UPDATE notes SET start = ?1, end_time = ?3, type = ?4, status = ?5, owner = ?6, grp = ?7,"
    " alarm = ?8, repeating = ?9, long = ?10, record = ?11 WHERE id = ?2",
    "DELETE FROM notes WHERE id = ?1",
    "SELECT record FROM notes WHERE id = ?1",
    "SELECT max(id) FROM notes",
    "SELECT record FROM notes WHERE start BETWEEN ?1 AND ?2 AND end_time >= ?3"
    " AND repeating = 0 ORDER BY start, id",
    "SELECT record FROM notes INDEXED BY notes_long WHERE long = 1 AND end_time >= ?1 AND start < "
    "?2"
    " AND start <= ?3 AND repeating = 0 ORDER BY start, id",
    "SELECT record FROM notes WHERE repeating = 1 AND start <= ?1 ORDER BY start, id",
    "SELECT record FROM notes WHERE type = 7"
    " ORDER BY (start NOT BETWEEN ?1 AND ?2), start, id",
    "SELECT record FROM notes WHERE type = 7 AND status NOT IN (9, 14)"
    " AND start BETWEEN ?1 AND ?2 ORDER BY start, id",
    "SELECT record FROM notes WHERE alarm <> 0 AND alarm BETWEEN ?1 AND ?2"
    " AND status IN (3, 5, 7) ORDER BY start, id",
    "SELECT record FROM notes WHERE type = 4 AND start = ?1 ORDER BY id",
    "SELECT count(*) FROM notes",
    "INSERT INTO items (id, type, name, record) VALUES (?1, ?2, ?3, ?4)",
    "SELECT id, type, name, record FROM items WHERE id = ?1",
    "SELECT id, type, name, record FROM items WHERE (?1 = 0 OR type = ?1) AND id >= ?2"
    " AND (?3 = '' OR name = ?3) ORDER BY id LIMIT 1",
    "SELECT id, type, name, record FROM items WHERE type = ?1 ORDER BY id",
    "SELECT max(id) FROM items",
    "SELECT record, second FROM context WHERE user_id ="
    " (SELECT coalesce((SELECT value FROM settings WHERE key = 'current_user'),"
    " (SELECT min(user_id) FROM context)))",
    "INSERT INTO context (user_id, record) VALUES (?1, ?2)"
    " ON CONFLICT (user_id) DO UPDATE SET record = excluded.record",
    "SELECT value FROM settings WHERE key = ?1",
    "INSERT INTO settings (key, value) VALUES (?1, ?2)"
    " ON CONFLICT (key) DO UPDATE SET value = excluded.value",
    "PRAGMA data_version",
    "BEGIN IMMEDIATE",
    "COMMIT",
    "ROLLBACK",
};

struct StatementCloser {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementCloser>;

// Resets a statement when the step loop is left, however it is left.
class StepScope {
 public:
  explicit StepScope(sqlite3_stmt* statement) : statement_(statement) {}
  ~StepScope() {
    if (statement_ != nullptr) {
      // A statement left in the middle of its rows would keep its read transaction open on the
      // file. Clearing the bindings also drops pointers bound with SQLITE_STATIC before the
      // caller's memory goes away. Callers copy the error message and column values before this
      // runs.
      sqlite3_reset(statement_);
      sqlite3_clear_bindings(statement_);
    }
  }
  StepScope(const StepScope&) = delete;
  StepScope& operator=(const StepScope&) = delete;

 private:
  sqlite3_stmt* statement_;
};

}  // namespace

// The connection together with the statements prepared on it, which must not outlive it.
struct SqliteNoteStore::Impl {
  sqlite3* db = nullptr;
  std::array<Statement, kSqlCount> statements;

  ~Impl() { CloseDb(); }

  // Statements are finalized before the connection is closed, because sqlite3_close_v2 keeps a
  // connection alive in the background while any statement remains. A second call does nothing,
  // since the slots are empty and db is null by then.
  void CloseDb() {
    for (auto& statement : statements) statement.reset();
    if (db != nullptr) sqlite3_close_v2(db);
    db = nullptr;
  }

  // Prepares the query on first use and returns the same statement afterwards; a null result means
  // preparing failed, and the next call tries again. Since there is one statement per query, a
  // visitor must not start the query whose rows it is being handed: the inner use would reset the
  // outer one.
  sqlite3_stmt* Get(Sql which) {
    if (!statements[which]) {
      sqlite3_stmt* made = nullptr;
      if (sqlite3_prepare_v3(db, kSqlText[which], -1, SQLITE_PREPARE_PERSISTENT, &made, nullptr) !=
          SQLITE_OK)
        return nullptr;
      statements[which].reset(made);
    }
    return statements[which].get();
  }

  // SQLite keeps only the state of the latest call on the connection, so this has to be read
  // before another call is made on it.
  std::string Message() const { return db != nullptr ? sqlite3_errmsg(db) : "no database"; }
};

SqliteNoteStore::SqliteNoteStore() : impl_(std::make_unique<Impl>()) {}
SqliteNoteStore::~SqliteNoteStore() = default;

bool SqliteNoteStore::IsOpen() const { return impl_->db != nullptr; }

void SqliteNoteStore::Close() {
  // The sync state works on the same connection, so it goes before the connection is closed.
  sync_.reset();
  impl_->CloseDb();
}

// Made on first request and owned by the store. The pointer is good until Close, which Open also
// calls at its start, so it must be asked for again after reopening.
SyncState* SqliteNoteStore::Sync() {
  if (impl_->db == nullptr) return nullptr;
  if (!sync_) sync_ = MakeSqliteSyncState(impl_->db);
  return sync_.get();
}

namespace {

// Runs one or more statements separated by semicolons. The error text is written only on failure,
// which lets LayOutIfEmpty run several steps and use an empty text as the sign that all went well
// so far.
int ExecText(sqlite3* db, const char* sql, std::string* error) {
  char* message = nullptr;
  int rc = sqlite3_exec(db, sql, nullptr, nullptr, &message);
  if (rc != SQLITE_OK) {
    *error = message != nullptr ? message : sqlite3_errstr(rc);
    // sqlite3_exec allocates the message with SQLite's own allocator, so it is released with
    // sqlite3_free, which accepts null.
    sqlite3_free(message);
  }
  return rc;
}

// One integer from a statement without parameters; nothing when it fails.
std::optional<std::int64_t> QueryInteger(sqlite3* db, const char* sql, int* rc) {
  sqlite3_stmt* statement = nullptr;
  *rc = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
  if (*rc != SQLITE_OK) return std::nullopt;
  // Taking ownership before the step finalizes the statement on each way out, including the one
  // below that reads the column first.
  Statement owned(statement);
  *rc = sqlite3_step(statement);
  // A statement that yields no row counts as a failure too, and then rc holds SQLITE_DONE rather
  // than an error code.
  if (*rc != SQLITE_ROW) return std::nullopt;
  *rc = SQLITE_OK;
  return sqlite3_column_int64(statement, 0);
}

}  // namespace

// Opening, in its steps: the file as the mode allows; the connection; a new file's
// schema; the stamp that says it is a note database of this schema; the journal.
int SqliteNoteStore::Open(const std::string& path, OpenMode mode) {
  Close();
  created_ = false;
  // Stands for no version seen yet, so the first PollChanges after opening reports
  // kChangedEverything.
  dataVersion_ = -1;
  int code = CheckFile(path, mode);
  if (code == kStoreOk) code = OpenFile(path, mode);
  if (code == kStoreOk) code = LayOutIfEmpty(path);
  if (code == kStoreOk) code = CheckStamp(path);
  if (code != kStoreOk) {
    // A refused file has a working connection at this point; closing it makes IsOpen false. Close
    // leaves error_ alone, so the reason survives.
    Close();
    return code;
  }
  std::string problem;
  // This waits until the stamp has been accepted, so that another program's database is not
  // switched to WAL. The results are ignored because the store also works in another journal mode.
  // WAL mode stays with the file, while synchronous belongs to the connection and is set at each
  // opening. With NORMAL a power failure may lose the latest commits but does not damage a WAL
  // database.
  ExecText(impl_->db, "PRAGMA journal_mode = WAL", &problem);
  ExecText(impl_->db, "PRAGMA synchronous = NORMAL", &problem);
  return kStoreOk;
}

// A missing file is an error unless it is to be made; a folder never is a database.
int SqliteNoteStore::CheckFile(const std::string& path, OpenMode mode) {
  struct stat info;
  const bool existed = stat(path.c_str(), &info) == 0;
  if (!existed && mode == OpenMode::kMustExist) {
    error_ = "no note database at " + path + " (kexbuild makes one)";
    return kStoreNotFound;
  }
  if (existed && S_ISDIR(info.st_mode)) {
    error_ = path + " is a directory, not a note database";
    return kStoreRefused;
  }
  return kStoreOk;
}

int SqliteNoteStore::OpenFile(const std::string& path, OpenMode mode) {
  // With NOMUTEX SQLite does not guard the connection itself, so two threads must not use the
  // store at the same time.
  int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
  // Without this flag SQLite refuses to make a file, which also covers one that disappears after
  // CheckFile has seen it.
  if (mode == OpenMode::kCreate) flags |= SQLITE_OPEN_CREATE;
  // SQLite usually hands back a connection even when opening fails. Message reads the reason from
  // it, and the Close in Open releases it.
  if (sqlite3_open_v2(path.c_str(), &impl_->db, flags, nullptr) != SQLITE_OK) {
    error_ = "cannot open " + path + ": " + impl_->Message();
    return kStoreError;
  }
  // A lock held by another connection is waited for up to 5000 milliseconds before a call gives up
  // with SQLITE_BUSY.
  sqlite3_busy_timeout(impl_->db, 5000);
  // Extended codes put detail above the low byte, so comparisons with a primary code must mask
  // with 0xFF. SQLITE_BUSY_SNAPSHOT, for example, is 517, and 517 & 0xFF is 5, SQLITE_BUSY.
  sqlite3_extended_result_codes(impl_->db, 1);
  return kStoreOk;
}

// An empty file is ours to lay out. The schema goes in as one transaction, so a second
// program that creates at the same moment finds either nothing or all of it.
int SqliteNoteStore::LayOutIfEmpty(const std::string& path) {
  int rc = SQLITE_OK;
  // Opening does not yet read the file, so this first query is where a file of another format
  // shows itself as SQLITE_NOTADB. That is a refusal; other failures, such as a lock or a read
  // error, are reported as kStoreError.
  auto applicationId = QueryInteger(impl_->db, "PRAGMA application_id", &rc);
  if (!applicationId) {
    error_ = path + " is not a note database (" + impl_->Message() + ")";
    return (rc & 0xFF) == SQLITE_NOTADB ? kStoreRefused : kStoreError;
  }
  auto version = QueryInteger(impl_->db, "PRAGMA user_version", &rc);
  auto tables = QueryInteger(impl_->db, "SELECT count(*) FROM sqlite_master", &rc);
  if (!version || !tables) {
    error_ = "cannot read " + path + ": " + impl_->Message();
    return kStoreError;
  }
  // All three must be zero for the file to count as empty. Another program's database with tables
  // but no application id has a count above zero, is left untouched here, and is then turned away
  // by CheckStamp.
  if (*applicationId != 0 || *version != 0 || *tables != 0) return kStoreOk;
  std::string problem;
  // The journal mode has to be set first, because SQLite cannot switch to WAL inside a
  // transaction.
  if (ExecText(impl_->db, "PRAGMA journal_mode = WAL", &problem) != SQLITE_OK ||
      ExecText(impl_->db, "BEGIN IMMEDIATE", &problem) != SQLITE_OK) {
    error_ = "cannot create " + path + ": " + problem;
    return kStoreError;
  }
  // Counted again under the write lock, since another program may have laid out the file after the
  // first count. In that case nothing is made, created_ stays false, and the commit below ends a
  // transaction without changes.
  auto again = QueryInteger(impl_->db, "SELECT count(*) FROM sqlite_master", &rc);
  if (again && *again == 0) {
    for (const char* sql : kSchema) {
      if (ExecText(impl_->db, sql, &problem) != SQLITE_OK) break;
    }
    // Both numbers live in the database header and are written inside the transaction, so a
    // rollback takes them back along with the tables.
    const std::string stamp = "PRAGMA application_id = " + std::to_string(kApplicationId) +
                              "; PRAGMA user_version = " + std::to_string(kSchemaVersion);
    if (problem.empty()) ExecText(impl_->db, stamp.c_str(), &problem);
    if (problem.empty()) {
      ExecText(impl_->db, "INSERT INTO settings VALUES ('max_delivery', 9999)", &problem);
    }
    if (!problem.empty()) {
      // A rollback that works leaves the problem text as it was, so the message still gives the
      // step that failed first.
      ExecText(impl_->db, "ROLLBACK", &problem);
      error_ = "cannot create " + path + ": " + problem;
      return kStoreError;
    }
    created_ = true;
  }
  // There is no rollback on this path: Open closes the connection after a failure, and that undoes
  // a transaction still open.
  if (ExecText(impl_->db, "COMMIT", &problem) != SQLITE_OK) {
    error_ = "cannot create " + path + ": " + problem;
    return kStoreError;
  }
  return kStoreOk;
}

// The file must carry our application id and the schema this program reads.
int SqliteNoteStore::CheckStamp(const std::string& path) {
  int rc = SQLITE_OK;
  auto applicationId = QueryInteger(impl_->db, "PRAGMA application_id", &rc);
  auto version = QueryInteger(impl_->db, "PRAGMA user_version", &rc);
  // The application id is tested before the schema number, because the number in another program's
  // file says nothing about this schema.
  if (!applicationId || *applicationId != kApplicationId) {
    error_ = path + " is not a Quince note database (another program's SQLite file)";
    return kStoreRefused;
  }
  if (!version || *version != kSchemaVersion) {
    error_ = path + " has note database schema " + std::to_string(version.value_or(-1)) +
             "; this program reads schema " + std::to_string(kSchemaVersion) +
             (version.value_or(0) > kSchemaVersion ? " (it was made by a newer program)" : "");
    return kStoreRefused;
  }
  return kStoreOk;
}

void SqliteNoteStore::SetCacheKiB(int kib) {
  if (impl_->db == nullptr) return;
  // A negative cache_size is a size in KiB, a positive one a number of pages: 2000 becomes -2000,
  // about 2000 KiB. The setting belongs to the connection, so it has to be made again after each
  // Open.
  const std::string sql = "PRAGMA cache_size = -" + std::to_string(kib);
  std::string problem;
  ExecText(impl_->db, sql.c_str(), &problem);
}

// --- transactions

int SqliteNoteStore::Begin() {
  // BEGIN IMMEDIATE takes the write lock at once. A conflict with another writer therefore shows
  // here as kStoreBusy, after the busy timeout, and not halfway through the caller's changes.
  sqlite3_stmt* statement = impl_->Get(kBegin);
  // The comma first stores the message and then yields kStoreError as the result; the same form is
  // used throughout the methods below.
  if (statement == nullptr) return error_ = impl_->Message(), kStoreError;
  StepScope scope(statement);
  int rc = sqlite3_step(statement);
  if (rc != SQLITE_DONE) {
    error_ = impl_->Message();
    return (rc & 0xFF) == SQLITE_BUSY ? kStoreBusy : kStoreError;
  }
  return kStoreOk;
}

int SqliteNoteStore::Commit() {
  sqlite3_stmt* statement = impl_->Get(kCommit);
  if (statement == nullptr) return error_ = impl_->Message(), kStoreError;
  StepScope scope(statement);
  // A commit that fails can leave the transaction open, and Rollback is then what ends it.
  if (sqlite3_step(statement) != SQLITE_DONE) {
    error_ = impl_->Message();
    return kStoreError;
  }
  return kStoreOk;
}

void SqliteNoteStore::Rollback() {
  // Autocommit is on when no transaction is open. This makes Rollback harmless after a successful
  // Commit, or when SQLite has already rolled back by itself after an error.
  if (impl_->db == nullptr || sqlite3_get_autocommit(impl_->db)) return;
  sqlite3_stmt* statement = impl_->Get(kRollback);
  if (statement == nullptr) return;
  StepScope scope(statement);
  sqlite3_step(statement);
}

// --- notes

namespace {

// Binds a note as the file holds it (held_dates.h): its dates apart from any zone.
void BindNote(sqlite3_stmt* statement, const NoteRecord& local) {
  // The columns and the blob are both taken from this one converted copy, so the times the queries
  // compare agree with those in the record.
  const NoteRecord note = HeldNote(local);
  const TimeValue end = HeldReach(note);
  const bool repeating = IsRepeatingNote(note);
  sqlite3_bind_int64(statement, 1, note.startTime);
  sqlite3_bind_int64(statement, 2, note.noteId);
  sqlite3_bind_int64(statement, 3, end);
  sqlite3_bind_int(statement, 4, note.noteType);
  sqlite3_bind_int(statement, 5, note.status);
  sqlite3_bind_int64(statement, 6, note.ownerId);
  sqlite3_bind_int64(statement, 7, note.groupId);
  sqlite3_bind_int64(statement, 8, note.alarmTime);
  sqlite3_bind_int(statement, 9, repeating ? 1 : 0);
  // The strict comparison matches the split in VisitHeldOverlapping. If kLongNoteSpan were 100 and
  // a period began at 1000, the short query would start at 900. A note from 900 to 1000 spans
  // exactly 100, is not long, and is still found there; one from 899 to 1000 is long and falls to
  // the other query. Repeating notes are left out because RepeatingNotes fetches them whatever
  // their span.
  sqlite3_bind_int(statement, 10, !repeating && end - note.startTime > kLongNoteSpan ? 1 : 0);
  // SQLITE_TRANSIENT makes SQLite copy the bytes now, since the converted note is gone when this
  // function returns, before the caller steps the statement.
  sqlite3_bind_blob(statement, 11, &note, sizeof note, SQLITE_TRANSIENT);
}

// Hands the record column (column 0) of every row to visit, its times made local, until
// visit returns false.
int VisitRecords(sqlite3_stmt* statement, const NoteVisitor& visit) {
  // One buffer serves all the rows, so a visitor that wants to keep a note must copy it.
  NoteRecord note;
  for (;;) {
    int rc = sqlite3_step(statement);
    if (rc == SQLITE_DONE) return kStoreOk;
    if (rc != SQLITE_ROW) return kStoreError;
    const void* bytes = sqlite3_column_blob(statement, 0);
    const int size = sqlite3_column_bytes(statement, 0);
    // A short blob would otherwise leave the previous row's bytes in the tail. With a 480-byte
    // record, a blob of 400 bytes gives 400 bytes of data and 80 zeros; a longer blob is cut to
    // the record's size.
    if (bytes == nullptr || size < static_cast<int>(sizeof note))
      std::memset(&note, 0, sizeof note);
    if (bytes != nullptr) std::memcpy(&note, bytes, std::min<std::size_t>(size, sizeof note));
    MakeLocal(&note);
    // Stopping early gives the same code as reaching the end, so a caller that must tell them
    // apart has to note the visitor's answer itself.
    if (!visit(note)) return kStoreOk;
  }
}

// Appends the record column (column 0) of every row.
int CollectRecords(sqlite3_stmt* statement, std::vector<NoteRecord>* out) {
  return VisitRecords(statement, AppendingTo(out));
}

}  // namespace

std::uint32_t SqliteNoteStore::NewNoteId() {
  // Ids start from the clock and move past the largest stored one when the clock is not ahead.
  // With the clock at 1000, a largest id of 900 gives 1000, and one of 1005 gives 1006. If the
  // query cannot run, the clock's value is used alone.
  std::uint32_t id = ClockNow();
  sqlite3_stmt* statement = impl_->Get(kMaxNoteId);
  if (statement != nullptr) {
    StepScope scope(statement);
    // max() over an empty table still returns one row, holding NULL, hence the test of the column
    // type.
    if (sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_type(statement, 0) != SQLITE_NULL) {
      const std::int64_t largest = sqlite3_column_int64(statement, 0);
      // UINT32_MAX is excluded because adding one would not fit in 32 bits; the clock's value then
      // stands.
      if (largest >= id && largest < UINT32_MAX) id = static_cast<std::uint32_t>(largest + 1);
    }
  }
  // Zero is kept out because AddNote takes it to mean that no id has been given.
  return id == 0 ? 1 : id;
}

int SqliteNoteStore::AddNote(NoteRecord* note) {
  // The chosen id is written into the caller's record and stays there even if the insert fails. An
  // id that is already stored breaks the unique index and comes back as kStoreError.
  if (note->noteId == 0) note->noteId = NewNoteId();
  sqlite3_stmt* statement = impl_->Get(kInsertNote);
  if (statement == nullptr) return error_ = impl_->Message(), kStoreError;
  StepScope scope(statement);
  BindNote(statement, *note);
  if (sqlite3_step(statement) != SQLITE_DONE) {
    error_ = impl_->Message();
    return kStoreError;
  }
  return kStoreOk;
}

int SqliteNoteStore::ReplaceNote(const NoteRecord& note) {
  sqlite3_stmt* statement = impl_->Get(kReplaceNote);
  if (statement == nullptr) return error_ = impl_->Message(), kStoreError;
  StepScope scope(statement);
  BindNote(statement, note);
  if (sqlite3_step(statement) != SQLITE_DONE) {
    error_ = impl_->Message();
    return kStoreError;
  }
  // An update that matches no row still finishes with SQLITE_DONE, so only the count of changed
  // rows shows that the id was unknown.
  return sqlite3_changes(impl_->db) > 0 ? kStoreOk : kStoreNotFound;
}

int SqliteNoteStore::DeleteNote(std::uint32_t id) {
  sqlite3_stmt* statement = impl_->Get(kDeleteNote);
  if (statement == nullptr) return error_ = impl_->Message(), kStoreError;
  StepScope scope(statement);
  sqlite3_bind_int64(statement, 1, id);
  if (sqlite3_step(statement) != SQLITE_DONE) {
    error_ = impl_->Message();
    return kStoreError;
  }
  return sqlite3_changes(impl_->db) > 0 ? kStoreOk : kStoreNotFound;
}

int SqliteNoteStore::GetNote(std::uint32_t id, NoteRecord* note) {
  sqlite3_stmt* statement = impl_->Get(kGetNote);
  if (statement == nullptr) return error_ = impl_->Message(), kStoreError;
  StepScope scope(statement);
  sqlite3_bind_int64(statement, 1, id);
  // Reading into a list first leaves the caller's note unchanged when the id is unknown or the
  // query fails.
  std::vector<NoteRecord> found;
  if (CollectRecords(statement, &found) != kStoreOk) return error_ = impl_->Message(), kStoreError;
  if (found.empty()) return kStoreNotFound;
  *note = found.front();
  return kStoreOk;
}

int SqliteNoteStore::VisitNotesOverlapping(TimeValue first, TimeValue last,
                                           const NoteVisitor& visit) {
  if (last < first) return kStoreOk;
  LocalPeriodOrder order(first, last, visit);
  const int code = VisitHeldOverlapping(
      first, last, [&order](const NoteRecord& note) { return order.Take(note); });
  // Reached also when Take has ended the scan by returning false, since that counts as kStoreOk;
  // only a failed query skips it.
  if (code == kStoreOk) order.Finish();
  return code;
}

// The notes whose held times overlap first..last, in the order of their held starts.
int SqliteNoteStore::VisitHeldOverlapping(TimeValue first, TimeValue last,
                                          const NoteVisitor& visit) {
  // Computed in 64 bits so that a period near time zero gives a negative reach instead of wrapping
  // round to a huge one.
  const std::int64_t reach = static_cast<std::int64_t>(first) - kLongNoteSpan;
  // The long notes all start before every short one's earliest possible start, so they
  // come first. A visitor that stops during them sees no short note either.
  bool going = true;
  // Passes the visitor's answer on and remembers it, as VisitRecords does not report an early
  // stop.
  const NoteVisitor watch = [&](const NoteRecord& note) { return going = visit(note); };
  // Starts are unsigned, so with a reach of zero or less no note can start before it, and the
  // short query, beginning at 0, covers them all. Otherwise the long query takes starts below
  // reach and the short one those from reach on, so no note is visited twice. Long notes starting
  // at or after reach come from the second query.
  if (reach > 0) {
    sqlite3_stmt* statement = impl_->Get(kLongRange);
    if (statement == nullptr) return error_ = impl_->Message(), kStoreError;
    StepScope scope(statement);
    sqlite3_bind_int64(statement, 1, first);
    sqlite3_bind_int64(statement, 2, reach);
    sqlite3_bind_int64(statement, 3, last);
    if (VisitRecords(statement, watch) != kStoreOk) return error_ = impl_->Message(), kStoreError;
    if (!going) return kStoreOk;
  }
  sqlite3_stmt* statement = impl_->Get(kShortRange);
  if (statement == nullptr) return error_ = impl_->Message(), kStoreError;
  StepScope scope(statement);
  sqlite3_bind_int64(statement, 1, std::max<std::int64_t>(reach, 0));
  sqlite3_bind_int64(statement, 2, last);
  sqlite3_bind_int64(statement, 3, first);
  if (VisitRecords(statement, watch) != kStoreOk) return error_ = impl_->Message(), kStoreError;
  return kStoreOk;
}

int SqliteNoteStore::RepeatingNotes(TimeValue last, std::vector<NoteRecord>* out) {
  sqlite3_stmt* statement = impl_->Get(kRepeating);
  if (statement == nullptr) return error_ = impl_->Message(), kStoreError;
  StepScope scope(statement);
  sqlite3_bind_int64(statement, 1, last);
  // A list of its own keeps KeepStartingBy away from notes that out already held, and leaves out
  // unchanged if the query fails. The rows are the stored first occurrences, not expanded ones.
  std::vector<NoteRecord> found;
  if (CollectRecords(statement, &found) != kStoreOk) return error_ = impl_->Message(), kStoreError;
  KeepStartingBy(last, &found);
  out->insert(out->end(), found.begin(), found.end());
  return kStoreOk;
}

int SqliteNoteStore::ToDoItems(std::vector<NoteRecord>* out) {
  sqlite3_stmt* statement = impl_->Get(kToDo);
  if (statement == nullptr) return error_ = impl_->Message(), kStoreError;
  StepScope scope(statement);
  sqlite3_bind_int64(statement, 1, EarliestTime);
  sqlite3_bind_int64(statement, 2, LatestTime);
  std::vector<NoteRecord> found;
  if (CollectRecords(statement, &found) != kStoreOk) return error_ = impl_->Message(), kStoreError;
  // The query ordered the rows by their held starts; they are ordered again here because their
  // times have been made local since.
  SortToDoOrder(&found);
  out->insert(out->end(), found.begin(), found.end());
  return kStoreOk;
}

int SqliteNoteStore::OverdueNotes(TimeValue last, std::vector<NoteRecord>* out) {
  std::vector<NoteRecord> found;
  // A to-do with status 3, 5 or 7 and an alarm in the range can come from both queries, so the
  // rows are gathered in one list before AppendOverdueOnce gets them.
  for (Sql which : {kOverdueToDo, kOverdueAlarm}) {
    sqlite3_stmt* statement = impl_->Get(which);
    if (statement == nullptr) return error_ = impl_->Message(), kStoreError;
    StepScope scope(statement);
    // The columns hold held times, which can differ from local ones, so the lower bound is widened
    // by kHeldDateSpread. KeepOverdue then works on the rows after their times were made local.
    sqlite3_bind_int64(statement, 1, EarliestTime - kHeldDateSpread);
    sqlite3_bind_int64(statement, 2, std::min(last, LatestTime));
    if (CollectRecords(statement, &found) != kStoreOk)
      return error_ = impl_->Message(), kStoreError;
  }
  KeepOverdue(last, &found);
  AppendOverdueOnce(std::move(found), out);
  return kStoreOk;
}

int SqliteNoteStore::PhoneBook(std::vector<NoteRecord>* out) {
  sqlite3_stmt* statement = impl_->Get(kPhoneBook);
  if (statement == nullptr) return error_ = impl_->Message(), kStoreError;
  StepScope scope(statement);
  sqlite3_bind_int64(statement, 1, PhoneBookTime);
  // Rows go straight into out, so after a failure it may already hold some of them.
  if (CollectRecords(statement, out) != kStoreOk) return error_ = impl_->Message(), kStoreError;
  return kStoreOk;
}

std::int64_t SqliteNoteStore::NoteCount() {
  sqlite3_stmt* statement = impl_->Get(kNoteCount);
  // -1 marks a failure, which keeps it apart from an empty table's 0.
  if (statement == nullptr) return -1;
  StepScope scope(statement);
  if (sqlite3_step(statement) != SQLITE_ROW) return -1;
  return sqlite3_column_int64(statement, 0);
}

// --- typed items

namespace {

// Relies on the column order id, type, name, record, which the three item queries share. Text and
// blob are copied because SQLite's pointers are good only until the next step or reset; a short
// blob is filled up with zeros.
void ReadItemRow(sqlite3_stmt* statement, StoredItem* item) {
  item->id = static_cast<std::uint32_t>(sqlite3_column_int64(statement, 0));
  item->type = static_cast<std::uint16_t>(sqlite3_column_int(statement, 1));
  const unsigned char* name = sqlite3_column_text(statement, 2);
  item->name = name != nullptr ? reinterpret_cast<const char*>(name) : "";
  std::memset(item->record, 0, sizeof item->record);
  const void* bytes = sqlite3_column_blob(statement, 3);
  const int size = sqlite3_column_bytes(statement, 3);
  if (bytes != nullptr)
    std::memcpy(item->record, bytes, std::min<std::size_t>(size, sizeof item->record));
}

}  // namespace

int SqliteNoteStore::AddItem(StoredItem* item) {
  // The id follows the same clock-or-largest rule as NewNoteId, but here a query that cannot be
  // prepared is an error rather than a reason to trust the clock alone.
  if (item->id == 0) {
    std::uint32_t id = ClockNow();
    sqlite3_stmt* largest = impl_->Get(kMaxItemId);
    if (largest == nullptr) return error_ = impl_->Message(), kStoreError;
    StepScope scope(largest);
    if (sqlite3_step(largest) == SQLITE_ROW && sqlite3_column_type(largest, 0) != SQLITE_NULL) {
      const std::int64_t top = sqlite3_column_int64(largest, 0);
      if (top >= id && top < UINT32_MAX) id = static_cast<std::uint32_t>(top + 1);
    }
    item->id = id;
  }
  // The record carries the id and type the table does.
  std::memcpy(item->record + 4, &item->id, 4);
  // Both copies must come after the id is settled and before the insert runs, or the blob would
  // disagree with the columns beside it.
  std::memcpy(item->record + 10, &item->type, 2);
  sqlite3_stmt* statement = impl_->Get(kInsertItem);
  if (statement == nullptr) return error_ = impl_->Message(), kStoreError;
  StepScope scope(statement);
  sqlite3_bind_int64(statement, 1, item->id);
  sqlite3_bind_int(statement, 2, item->type);
  // SQLITE_STATIC avoids a copy: the item outlives the step, and StepScope drops the binding on
  // return. The length of -1 makes SQLite read the name up to its first zero byte.
  sqlite3_bind_text(statement, 3, item->name.c_str(), -1, SQLITE_STATIC);
  sqlite3_bind_blob(statement, 4, item->record, sizeof item->record, SQLITE_STATIC);
  if (sqlite3_step(statement) != SQLITE_DONE) {
    error_ = impl_->Message();
    return kStoreError;
  }
  return kStoreOk;
}

int SqliteNoteStore::ItemById(std::uint32_t id, StoredItem* item) {
  sqlite3_stmt* statement = impl_->Get(kItemById);
  if (statement == nullptr) return error_ = impl_->Message(), kStoreError;
  StepScope scope(statement);
  sqlite3_bind_int64(statement, 1, id);
  int rc = sqlite3_step(statement);
  if (rc == SQLITE_DONE) return kStoreNotFound;
  if (rc != SQLITE_ROW) return error_ = impl_->Message(), kStoreError;
  ReadItemRow(statement, item);
  return kStoreOk;
}

int SqliteNoteStore::ItemByName(std::uint16_t type, const std::string& name, std::uint32_t minId,
                                StoredItem* item) {
  sqlite3_stmt* statement = impl_->Get(kItemByName);
  if (statement == nullptr) return error_ = impl_->Message(), kStoreError;
  StepScope scope(statement);
  // Type 0 matches all types, and the name column ignores ASCII case. The match with the lowest id
  // from minId on is returned, so a caller can walk through equal names: with ids 5 and 9, a minId
  // of 0 gives 5, 6 gives 9, and 10 gives kStoreNotFound.
  sqlite3_bind_int(statement, 1, type);
  sqlite3_bind_int64(statement, 2, minId);
  sqlite3_bind_text(statement, 3, name.c_str(), -1, SQLITE_STATIC);
  int rc = sqlite3_step(statement);
  if (rc == SQLITE_DONE) return kStoreNotFound;
  if (rc != SQLITE_ROW) return error_ = impl_->Message(), kStoreError;
  ReadItemRow(statement, item);
  return kStoreOk;
}

int SqliteNoteStore::ItemsOfType(std::uint16_t type, std::vector<StoredItem>* out) {
  sqlite3_stmt* statement = impl_->Get(kItemsOfType);
  if (statement == nullptr) return error_ = impl_->Message(), kStoreError;
  StepScope scope(statement);
  sqlite3_bind_int(statement, 1, type);
  for (;;) {
    int rc = sqlite3_step(statement);
    if (rc == SQLITE_DONE) return kStoreOk;
    if (rc != SQLITE_ROW) return error_ = impl_->Message(), kStoreError;
    // The row is read directly into the new last element, so items read before a failure remain in
    // out.
    ReadItemRow(statement, &out->emplace_back());
  }
}

// --- context and settings

int SqliteNoteStore::GetContext(ClientContext* context, std::optional<ClientContext>* second) {
  sqlite3_stmt* statement = impl_->Get(kGetContext);
  if (statement == nullptr) return error_ = impl_->Message(), kStoreError;
  StepScope scope(statement);
  // The query takes the user named by the current_user setting, or the lowest user id when there
  // is no such setting. A setting that names a user without a context finds no row; it does not
  // fall back to the lowest.
  int rc = sqlite3_step(statement);
  if (rc == SQLITE_DONE) return kStoreNotFound;
  if (rc != SQLITE_ROW) return error_ = impl_->Message(), kStoreError;
  std::memset(context, 0, sizeof *context);
  const void* bytes = sqlite3_column_blob(statement, 0);
  if (bytes != nullptr)
    std::memcpy(context, bytes,
                std::min<std::size_t>(sqlite3_column_bytes(statement, 0), sizeof *context));
  if (second != nullptr) {
    // Cleared first, so that a value from an earlier call does not pass for this user's second
    // record.
    second->reset();
    const void* more = sqlite3_column_blob(statement, 1);
    // Unlike the first record, a short second one is left out and not filled up with zeros.
    if (more != nullptr && sqlite3_column_bytes(statement, 1) >= 480) {
      ClientContext record;
      std::memcpy(&record, more, sizeof record);
      *second = record;
    }
  }
  return kStoreOk;
}

int SqliteNoteStore::PutContext(const ClientContext& context) {
  sqlite3_stmt* statement = impl_->Get(kPutContext);
  if (statement == nullptr) return error_ = impl_->Message(), kStoreError;
  StepScope scope(statement);
  // For a known user only the record is replaced and the second one stays; a new user starts
  // without a second. The current_user setting is not touched, so GetContext may go on returning
  // another user's context.
  sqlite3_bind_int64(statement, 1, context.userId);
  sqlite3_bind_blob(statement, 2, &context, sizeof context, SQLITE_STATIC);
  if (sqlite3_step(statement) != SQLITE_DONE) return error_ = impl_->Message(), kStoreError;
  return kStoreOk;
}

std::int64_t SqliteNoteStore::Setting(const char* key, std::int64_t fallback) {
  sqlite3_stmt* statement = impl_->Get(kGetSetting);
  if (statement == nullptr) return fallback;
  StepScope scope(statement);
  sqlite3_bind_text(statement, 1, key, -1, SQLITE_STATIC);
  // The fallback covers a missing key and a failed query alike, so the caller cannot tell them
  // apart.
  if (sqlite3_step(statement) != SQLITE_ROW) return fallback;
  return sqlite3_column_int64(statement, 0);
}

int SqliteNoteStore::PutSetting(const char* key, std::int64_t value) {
  sqlite3_stmt* statement = impl_->Get(kPutSetting);
  if (statement == nullptr) return error_ = impl_->Message(), kStoreError;
  StepScope scope(statement);
  sqlite3_bind_text(statement, 1, key, -1, SQLITE_STATIC);
  sqlite3_bind_int64(statement, 2, value);
  if (sqlite3_step(statement) != SQLITE_DONE) return error_ = impl_->Message(), kStoreError;
  return kStoreOk;
}

unsigned SqliteNoteStore::PollChanges() {
  // The data version changes when another connection commits, not through this connection's own
  // writes, so the store's own changes are not reported here.
  sqlite3_stmt* statement = impl_->Get(kDataVersion);
  if (statement == nullptr) return kChangedNothing;
  StepScope scope(statement);
  if (sqlite3_step(statement) != SQLITE_ROW) return kChangedNothing;
  const std::int64_t version = sqlite3_column_int64(statement, 0);
  // Only a difference matters, not its size. From -1, readings of 2, 2 and 3 give everything,
  // nothing, everything. The number does not tell which table changed, hence the broad answer. A
  // failed reading leaves dataVersion_ as it was, so a later poll still notices the change.
  if (version == dataVersion_) return kChangedNothing;
  dataVersion_ = version;
  return kChangedEverything;
}

}  // namespace quince::kex
