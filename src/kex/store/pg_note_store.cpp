// The store of the network edition over the connection to the server.
//
// Layout: the statements; open, readiness and failures; transactions; notes; typed items;
// context and settings; changes.
#include "kex/store/pg_note_store.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "kex/store/held_dates.h"
#include "kex/store/pg_schema.h"
#include "kex/store/pg_sync_state.h"
#include "kex/store/repetition.h"
#include "platform/clock.h"

namespace quince::kex {
namespace {

// Every read of notes goes through note_view: the user's own and shared notes whole, the
// others' without their details.
constexpr PgStatement kInsertNote = {
    "note_insert",
    "INSERT INTO quince.notes (id, start, end_time, type, status, grp, alarm, repeating, long,"
    " record) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10)"};
// A note with an id of our choosing: another machine may have taken it a moment earlier.
constexpr PgStatement kInsertNewNote = {
    "note_insert_new",
    "INSERT INTO quince.notes (id, start, end_time, type, status, grp, alarm, repeating, long,"
    " record) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10) ON CONFLICT (id) DO NOTHING"};
// $1 is the clock's current time. The answer is only a proposal: the insert that follows decides
// whether the id was still free.
constexpr PgStatement kNextNoteId = {"note_next_id", "SELECT quince.next_note_id($1)"};
// Takes the same $1 to $10 as the inserts, so NoteValues serves all three; a change of column
// order has to be made in each of them.
constexpr PgStatement kReplaceNote = {
    "note_replace",
    "UPDATE quince.notes SET start = $2, end_time = $3, type = $4, status = $5, grp = $6,"
    " alarm = $7, repeating = $8, long = $9, record = $10 WHERE id = $1"};
// Matching no row is no error to the server; ChangeOwnNote then finds out why nothing was deleted.
constexpr PgStatement kDeleteNote = {"note_delete", "DELETE FROM quince.notes WHERE id = $1"};
constexpr PgStatement kGetNote = {"note_get", "SELECT record FROM quince.note_view WHERE id = $1"};
// Despite the name there is no test of the long column: every non-repeating note that starts at $1
// or later is read here, however long it is.
constexpr PgStatement kShortRange = {
    "note_short_range",
    "SELECT record FROM quince.note_view WHERE start BETWEEN $1 AND $2 AND end_time >= $3"
    " AND NOT repeating ORDER BY start, id"};
// $2 is the $1 of kShortRange. One statement takes starts below it, the other starts from it on,
// so no note is read twice.
constexpr PgStatement kLongRange = {
    "note_long_range",
    "SELECT record FROM quince.note_view WHERE long AND end_time >= $1 AND start < $2"
    " AND start <= $3 AND NOT repeating ORDER BY start, id"};
// There is no lower bound in time, because a note that started long ago may still recur in the
// period asked for.
constexpr PgStatement kRepeating = {
    "note_repeating",
    "SELECT record FROM quince.note_view WHERE repeating AND start <= $1 ORDER BY start, id"};
// PostgreSQL sorts false before true, so to-do items with a start within $1 to $2 come first and
// those outside it last.
constexpr PgStatement kToDo = {"note_todo",
                               "SELECT record FROM quince.note_view WHERE type = 7"
                               " ORDER BY (start NOT BETWEEN $1 AND $2), start, id"};
// Takes the same two values as kOverdueAlarm, which lets OverdueNotes run both in one loop.
constexpr PgStatement kOverdueToDo = {
    "note_overdue_todo",
    "SELECT record FROM quince.note_view WHERE type = 7 AND status NOT IN (9, 14)"
    " AND start BETWEEN $1 AND $2 ORDER BY start, id"};
// A note of type 7 with status 3 can match here and in kOverdueToDo, so the two results have to be
// merged without repeats.
constexpr PgStatement kOverdueAlarm = {
    "note_overdue_alarm",
    "SELECT record FROM quince.note_view WHERE alarm <> 0 AND alarm BETWEEN $1 AND $2"
    " AND status IN (3, 5, 7) ORDER BY start, id"};
constexpr PgStatement kPhoneBook = {
    "note_phone_book",
    "SELECT record FROM quince.note_view WHERE type = 4 AND start = $1 ORDER BY id"};
constexpr PgStatement kNoteCount = {"note_count", "SELECT count(*) FROM quince.note_view"};

// A taken id gives an affected count of 0 instead of an error. AddItem relies on that to try
// another id, and an error would also abort a transaction that is open.
constexpr PgStatement kInsertItem = {
    "item_insert",
    "INSERT INTO quince.items (id, type, name, record) VALUES ($1, $2, $3, $4)"
    " ON CONFLICT (id) DO NOTHING"};
// On an empty table max() is NULL, which PgRows::Number turns into 0.
constexpr PgStatement kMaxItemId = {"item_max_id", "SELECT max(id) FROM quince.items"};
constexpr PgStatement kItemById = {"item_by_id",
                                   "SELECT id, type, name, record FROM quince.items WHERE id = $1"};
// Type 0 matches every type and names compare without regard to case. The lowest id from $2 on
// wins, so a caller can walk through the matches by passing the last id found plus one.
constexpr PgStatement kItemByName = {
    "item_by_name",
    "SELECT id, type, name, record FROM quince.items WHERE ($1::integer = 0 OR type = $1)"
    " AND id >= $2 AND ($3::text = '' OR lower(name) = lower($3)) ORDER BY id LIMIT 1"};
constexpr PgStatement kItemsOfType = {
    "item_of_type", "SELECT id, type, name, record FROM quince.items WHERE type = $1 ORDER BY id"};

constexpr PgStatement kGetContext = {
    "context_get", "SELECT record, second FROM quince.contexts WHERE user_id = quince.my_person()"};
// An update sets only the record; the column named second, which GetContext reads as well, keeps
// its value.
constexpr PgStatement kPutContext = {
    "context_put",
    "INSERT INTO quince.contexts (user_id, record) VALUES ($1, $2)"
    " ON CONFLICT (user_id) DO UPDATE SET record = excluded.record"};
constexpr PgStatement kGetSetting = {"setting_get",
                                     "SELECT value FROM quince.settings WHERE key = $1"};
constexpr PgStatement kPutSetting = {"setting_put",
                                     "INSERT INTO quince.settings (key, value) VALUES ($1, $2)"
                                     " ON CONFLICT (key) DO UPDATE SET value = excluded.value"};
constexpr PgStatement kMyPerson = {"my_person", "SELECT quince.my_person()"};

// How often an id of our choosing is tried before the add gives up.
constexpr int kIdAttempts = 8;

// The columns of a note as the server holds it (HeldNote, held_dates.h: its dates apart
// from any zone). The values point into the record.
std::vector<PgValue> NoteValues(const NoteRecord& note) {
  // The end_time column gets this value, and the range statements compare against it, so it must
  // come from the held record and not from local times.
  const TimeValue end = HeldReach(note);
  // A repeating note is never flagged long: the range reads skip repeating notes, and kRepeating
  // fetches them without looking at the flag.
  const bool repeating = IsRepeatingNote(note);
  // The order here is the order of $1 to $10. The last value points at the caller's record without
  // copying it, so that record must live until the statement has run.
  return {PgValue::Number(note.noteId),
          PgValue::Number(note.startTime),
          PgValue::Number(end),
          PgValue::Number(note.noteType),
          PgValue::Number(note.status),
          PgValue::Number(note.groupId),
          PgValue::Number(note.alarmTime),
          PgValue::Flag(repeating),
          PgValue::Flag(!repeating && end - note.startTime > kServerLongNoteSpan),
          PgValue::Bytes(&note, sizeof note)};
}

// A record as the server holds it: always whole (the schema checks its length), else
// padded with zeros.
void CopyRecord(std::string_view bytes, void* record, std::size_t size) {
  // Clearing comes first so that the copy lands on zeros: 10 bytes read into a 16-byte record
  // leave bytes 10 to 15 zero. A longer value is cut to the record's size.
  if (bytes.size() < size) std::memset(record, 0, size);
  std::memcpy(record, bytes.data(), std::min(bytes.size(), size));
}

// A note of a row, its times made local.
void CopyNote(std::string_view bytes, NoteRecord* note) {
  CopyRecord(bytes, note, sizeof *note);
  // Must follow the copy, since it changes the times in place. Reads of notes pass through here,
  // so callers see local times and not the held ones.
  MakeLocal(note);
}

// The column numbers follow the select list id, type, name, record, which the three item reads
// share.
void ReadItemRow(const PgRows& rows, int row, StoredItem* item) {
  item->id = static_cast<std::uint32_t>(rows.Number(row, 0));
  item->type = static_cast<std::uint16_t>(rows.Number(row, 1));
  item->name = std::string(rows.Bytes(row, 2));
  CopyRecord(rows.Bytes(row, 3), item->record, sizeof item->record);
}

}  // namespace

// --- open, readiness and failures

PgNoteStore::PgNoteStore() = default;
PgNoteStore::~PgNoteStore() = default;

int PgNoteStore::Open(const std::string& uri, const char* application) {
  // Opening again starts from a clean state: no transaction and no LISTEN carried over from the
  // former connection.
  Close();
  if (connection_.Connect(uri, application) != kPgOk) {
    error_ = connection_.Error();
    return kStoreError;
  }
  int version = 0;
  std::string problem;
  // The version is checked before any other statement, because those rely on the tables and
  // functions of exactly this schema. The error text is put together before Close(), while the
  // connection can still say where it goes.
  if (int outcome = ServerSchemaVersion(connection_, &version, &problem); outcome != kPgOk) {
    // Only the calendar's users may look into its schema.
    error_ = outcome == kPgNotAllowed
                 ? NotAUser() + " (" + problem + ")"
                 : "cannot read the note schema of " + Describe() + ": " + problem;
    Close();
    return outcome == kPgNotAllowed ? kStoreRefused : kStoreError;
  }
  // If this program read version 3, a server at 0 would give kStoreNotFound, while 2 and 4 would
  // both give kStoreRefused, each with its own message.
  if (version != kServerSchemaVersion) {
    error_ = version == 0 ? "there is no note schema in " + Describe() + " (kexbuild -net makes it)"
             : version > kServerSchemaVersion
                 ? Describe() + " has note schema " + std::to_string(version) +
                       ", made by a newer program; this one reads " +
                       std::to_string(kServerSchemaVersion)
                 : Describe() + " has the older note schema " + std::to_string(version) +
                       " (kexbuild -net brings it up to date)";
    Close();
    return version == 0 ? kStoreNotFound : kStoreRefused;
  }
  PgRows rows;
  if (connection_.Run(kMyPerson, {}, &rows) != kPgOk) {
    error_ = connection_.Error();
    Close();
    return kStoreError;
  }
  // A SELECT of one function call returns one row, so row 0 is there; NULL in it means the role
  // belongs to no person of the calendar.
  if (rows.IsNull(0, 0)) {
    error_ = NotAUser();
    Close();
    return kStoreRefused;
  }
  person_ = static_cast<std::uint32_t>(rows.Number(0, 0));
  // Nothing has been read over this connection yet, so the first PollChanges reports everything as
  // changed.
  pending_ = kChangedEverything;
  return kStoreOk;
}

// Asks the connection for its role, so Open calls it before closing.
std::string PgNoteStore::NotAUser() const {
  const std::string role = connection_.User();
  return "the database role " + role + " is not a user of the calendar in " + Describe() +
         " (kexbuild -net --user " + role + " makes it one)";
}

// Both flags describe the server session, which ends here; the server rolls back a transaction
// still open and forgets the LISTEN. The sync object, if one was made, is kept.
void PgNoteStore::Close() {
  connection_.Close();
  inTransaction_ = false;
  listening_ = false;
}

bool PgNoteStore::IsOpen() const { return connection_.IsOpen(); }

// Made on the first call and owned by the store, so the pointer must not outlive it. It shares the
// store's connection and calls Ready(), so a reconnection it causes is noted here too.
SyncState* PgNoteStore::Sync() {
  if (!connection_.IsOpen()) return nullptr;
  if (!sync_) sync_ = MakePgSyncState(connection_, [this] { return Ready(); });
  return sync_.get();
}

// Whether the server can be asked now; a connection made again has missed every notice,
// so everything counts as changed.
bool PgNoteStore::Ready() {
  // Within a transaction a lost connection is not made again: the earlier statements are gone with
  // the old session, and the later ones would each commit alone on the new one.
  if (!connection_.Usable(!inTransaction_)) {
    error_ = connection_.Error();
    return false;
  }
  // Reconnected() tells only once, so all that depends on the new session is reset here: the
  // caches through pending_, the LISTEN through the flag.
  if (connection_.Reconnected()) {
    pending_ = kChangedEverything;
    listening_ = false;
  }
  return true;
}

// Turns a connection outcome into a store code. Call it before running another statement, as it
// takes the text of the connection's last failure. A missing table or schema falls under
// kStoreError.
int PgNoteStore::Failed(int outcome) {
  error_ = connection_.Error();
  if (outcome == kPgNotAllowed) error_ = "not allowed: " + error_;
  switch (outcome) {
    case kPgNotAllowed:
      return kStoreRefused;
    case kPgBusy:
      return kStoreBusy;
    default:
      return kStoreError;
  }
}

// --- transactions

int PgNoteStore::Begin() {
  if (!Ready()) return kStoreError;
  if (int outcome = connection_.RunFixed("BEGIN"); outcome != kPgOk) return Failed(outcome);
  // Set only once BEGIN has succeeded; from here on Ready() refuses to reconnect.
  inTransaction_ = true;
  return kStoreOk;
}

int PgNoteStore::Commit() {
  if (!Ready()) {
    // The transaction went with the connection, so the flag is cleared and the next call may
    // connect again.
    inTransaction_ = false;
    return kStoreError;
  }
  const int outcome = connection_.RunFixed("COMMIT");
  // Cleared whatever the outcome, or a failed commit would keep Ready() from ever reconnecting.
  inTransaction_ = false;
  return outcome == kPgOk ? kStoreOk : Failed(outcome);
}

void PgNoteStore::Rollback() {
  // Usable(false) avoids connecting again just to roll back: when the connection is lost, the
  // server drops the transaction by itself.
  if (inTransaction_ && connection_.Usable(false)) connection_.RunFixed("ROLLBACK");
  inTransaction_ = false;
}

// --- notes

int PgNoteStore::AddNote(NoteRecord* note) {
  if (!Ready()) return kStoreError;
  // The server gets this converted copy; in the caller's record nothing but the id is changed.
  NoteRecord held = HeldNote(*note);
  // An id given by the caller is kept, so a duplicate is a failure here and not a reason to try
  // another.
  if (note->noteId != 0) {
    const int outcome = connection_.Run(kInsertNote, NoteValues(held), nullptr);
    return outcome == kPgOk ? kStoreOk : Failed(outcome);
  }
  for (int attempt = 0; attempt < kIdAttempts; ++attempt) {
    PgRows rows;
    int outcome = connection_.Run(kNextNoteId, {PgValue::Number(ClockNow())}, &rows);
    if (outcome != kPgOk) return Failed(outcome);
    // Both records need the id: held is the one inserted, note tells the caller which id it got.
    note->noteId = held.noteId = static_cast<std::uint32_t>(rows.Number(0, 0));
    outcome = connection_.Run(kInsertNewNote, NoteValues(held), &rows);
    if (outcome != kPgOk) {
      // Back to 0, so that a later call with the same record counts as a new note again and does
      // not insist on an id that was never stored.
      note->noteId = 0;
      return Failed(outcome);
    }
    // If id 500 was proposed and another machine stored it first, the count is 0 and the loop asks
    // for a new proposal.
    if (rows.Affected() == 1) return kStoreOk;
  }
  note->noteId = 0;
  error_ = "no free note id after " + std::to_string(kIdAttempts) + " attempts";
  return kStoreBusy;
}

// An update or delete that the policies let through to no row: the note is another
// user's when the user can see it at all.
int PgNoteStore::ChangeOwnNote(const PgStatement& statement, const std::vector<PgValue>& values,
                               std::uint32_t id) {
  if (!Ready()) return kStoreError;
  PgRows rows;
  int outcome = connection_.Run(statement, values, &rows);
  if (outcome != kPgOk) return Failed(outcome);
  // Zero rows is a success for the server, whether the note is missing or a policy hid it from the
  // change; the read below tells the two apart.
  if (rows.Affected() > 0) return kStoreOk;
  outcome = connection_.Run(kGetNote, {PgValue::Number(id)}, &rows);
  if (outcome != kPgOk) return Failed(outcome);
  if (rows.Count() == 0) return kStoreNotFound;
  error_ = "note " + std::to_string(id) + " is another user's: only its owner may change it";
  return kStoreRefused;
}

int PgNoteStore::ReplaceNote(const NoteRecord& note) {
  // A named local, because the values only point at it; it stays alive until ChangeOwnNote has
  // returned.
  const NoteRecord held = HeldNote(note);
  return ChangeOwnNote(kReplaceNote, NoteValues(held), note.noteId);
}

int PgNoteStore::DeleteNote(std::uint32_t id) {
  return ChangeOwnNote(kDeleteNote, {PgValue::Number(id)}, id);
}

// Runs a statement whose first column is a note record and appends the rows to out, keeping what
// is there. Callers that filter or sort the result therefore read into a vector of their own
// first.
int PgNoteStore::Records(const PgStatement& statement, const std::vector<PgValue>& values,
                         std::vector<NoteRecord>* out) {
  if (!Ready()) return kStoreError;
  PgRows rows;
  const int outcome = connection_.Run(statement, values, &rows);
  if (outcome != kPgOk) return Failed(outcome);
  for (int row = 0; row < rows.Count(); ++row) CopyNote(rows.Bytes(row, 0), &out->emplace_back());
  return kStoreOk;
}

int PgNoteStore::GetNote(std::uint32_t id, NoteRecord* note) {
  std::vector<NoteRecord> found;
  if (int code = Records(kGetNote, {PgValue::Number(id)}, &found); code != kStoreOk) return code;
  // The caller's note is left as it was unless a row was found.
  if (found.empty()) return kStoreNotFound;
  *note = found.front();
  return kStoreOk;
}

int PgNoteStore::VisitNotesOverlapping(TimeValue first, TimeValue last, const NoteVisitor& visit) {
  if (last < first) return kStoreOk;
  // Notes arrive in the order of their held starts, which need not be the order of their local
  // ones. This object stands between the read and the visitor to deal with that.
  LocalPeriodOrder order(first, last, visit);
  const int code = VisitHeldOverlapping(
      first, last, [&order](const NoteRecord& note) { return order.Take(note); });
  // Also reached when the read was stopped early, as that returns kStoreOk too; after a failure it
  // is left out.
  if (code == kStoreOk) order.Finish();
  return code;
}

// The notes whose held times overlap first..last, in the order of their held starts.
int PgNoteStore::VisitHeldOverlapping(TimeValue first, TimeValue last, const NoteVisitor& visit) {
  if (!Ready()) return kStoreError;
  // Computed in 64 bits so that it can go below zero. With a span of 1000 and first at 400 it is
  // -600: the long read is skipped and the short one starts at 0.
  const std::int64_t reach = static_cast<std::int64_t>(first) - kServerLongNoteSpan;
  // The long notes all start before every short one's earliest possible start, so they
  // come first. A visitor that stops during them sees no short note either.
  bool going = true;
  // One record serves all rows, so a visitor must copy what it wants to keep.
  NoteRecord note;
  auto take = [&](std::string_view bytes) {
    CopyNote(bytes, &note);
    // The result goes to Stream, which cancels the rest on false, and stays in going, so that the
    // second read is not begun after a stop.
    return going = visit(note);
  };
  if (reach > 0) {
    const int outcome = connection_.Stream(
        kLongRange, {PgValue::Number(first), PgValue::Number(reach), PgValue::Number(last)}, take);
    if (outcome != kPgOk) return Failed(outcome);
    if (!going) return kStoreOk;
  }
  // With a span of 1000 and first at 5000, reach is 4000. A note from 3500 to 6000 is long and
  // came from the first read; one from 4200 to 6000 is long too but is read here. One from 3900 to
  // 4900 is in neither, rightly, as it ends before first.
  const int outcome = connection_.Stream(kShortRange,
                                         {PgValue::Number(std::max<std::int64_t>(reach, 0)),
                                          PgValue::Number(last), PgValue::Number(first)},
                                         take);
  return outcome == kPgOk ? kStoreOk : Failed(outcome);
}

int PgNoteStore::RepeatingNotes(TimeValue last, std::vector<NoteRecord>* out) {
  std::vector<NoteRecord> found;
  if (int code = Records(kRepeating, {PgValue::Number(last)}, &found); code != kStoreOk)
    return code;
  // The server compared held starts; this checks again now that the times are local.
  KeepStartingBy(last, &found);
  out->insert(out->end(), found.begin(), found.end());
  return kStoreOk;
}

int PgNoteStore::ToDoItems(std::vector<NoteRecord>* out) {
  std::vector<NoteRecord> found;
  if (int code = Records(kToDo, {PgValue::Number(EarliestTime), PgValue::Number(LatestTime)},
                         &found);
      code != kStoreOk)
    return code;
  // The server's order rests on held starts, so the notes are sorted again by their local ones
  // before they are appended.
  SortToDoOrder(&found);
  out->insert(out->end(), found.begin(), found.end());
  return kStoreOk;
}

int PgNoteStore::OverdueNotes(TimeValue last, std::vector<NoteRecord>* out) {
  std::vector<NoteRecord> found;
  // The window is only a first selection on held times: it begins kHeldDateSpread early so that
  // notes whose local time differs are not missed, and KeepOverdue then decides. If either read
  // fails, out is left untouched.
  for (const PgStatement* statement : {&kOverdueToDo, &kOverdueAlarm}) {
    const int code = Records(*statement,
                             {PgValue::Number(EarliestTime - kHeldDateSpread),
                              PgValue::Number(std::min(last, LatestTime))},
                             &found);
    if (code != kStoreOk) return code;
  }
  KeepOverdue(last, &found);
  // A to-do item that is overdue by its start and by its alarm was read twice and is added once.
  AppendOverdueOnce(std::move(found), out);
  return kStoreOk;
}

int PgNoteStore::PhoneBook(std::vector<NoteRecord>* out) {
  return Records(kPhoneBook, {PgValue::Number(PhoneBookTime)}, out);
}

std::int64_t PgNoteStore::NoteCount() {
  // Failure is -1, so that it can be told from an empty calendar, which counts 0.
  if (!Ready()) return -1;
  PgRows rows;
  if (connection_.Run(kNoteCount, {}, &rows) != kPgOk) return -1;
  return rows.Number(0, 0);
}

// --- typed items

int PgNoteStore::AddItem(StoredItem* item) {
  if (!Ready()) return kStoreError;
  // Taken before the loop, because the loop fills in item->id and a second attempt would otherwise
  // take it for the caller's own.
  const bool chosen = item->id == 0;
  for (int attempt = 0; attempt < kIdAttempts; ++attempt) {
    PgRows rows;
    if (chosen) {
      if (int outcome = connection_.Run(kMaxItemId, {}, &rows); outcome != kPgOk)
        return Failed(outcome);
      const std::int64_t top = rows.Number(0, 0);
      std::uint32_t id = ClockNow();
      // With the clock at 1000, a highest id of 900 gives 1000 and one of 1500 gives 1501. At
      // UINT32_MAX there is no next id, so the clock's value is tried as it is.
      if (top >= id && top < UINT32_MAX) id = static_cast<std::uint32_t>(top + 1);
      item->id = id;
    }
    // The record carries the id and type the table does.
    std::memcpy(item->record + 4, &item->id, 4);
    // Inside the loop, since each attempt may carry another id and the bytes sent must agree with
    // the columns.
    std::memcpy(item->record + 10, &item->type, 2);
    const std::vector<PgValue> values = {PgValue::Number(item->id), PgValue::Number(item->type),
                                         PgValue::Text(item->name),
                                         PgValue::Bytes(item->record, sizeof item->record)};
    if (int outcome = connection_.Run(kInsertItem, values, &rows); outcome != kPgOk)
      return Failed(outcome);
    if (rows.Affected() == 1) return kStoreOk;
    // An id the caller gave cannot be changed, so another attempt would only meet the same row.
    if (!chosen) {
      error_ = "an item with the id " + std::to_string(item->id) + " exists already";
      return kStoreError;
    }
  }
  error_ = "no free item id after " + std::to_string(kIdAttempts) + " attempts";
  return kStoreBusy;
}

int PgNoteStore::ItemById(std::uint32_t id, StoredItem* item) {
  if (!Ready()) return kStoreError;
  PgRows rows;
  if (int outcome = connection_.Run(kItemById, {PgValue::Number(id)}, &rows); outcome != kPgOk)
    return Failed(outcome);
  if (rows.Count() == 0) return kStoreNotFound;
  ReadItemRow(rows, 0, item);
  return kStoreOk;
}

int PgNoteStore::ItemByName(std::uint16_t type, const std::string& name, std::uint32_t minId,
                            StoredItem* item) {
  if (!Ready()) return kStoreError;
  PgRows rows;
  const int outcome = connection_.Run(
      kItemByName, {PgValue::Number(type), PgValue::Number(minId), PgValue::Text(name)}, &rows);
  if (outcome != kPgOk) return Failed(outcome);
  if (rows.Count() == 0) return kStoreNotFound;
  ReadItemRow(rows, 0, item);
  return kStoreOk;
}

int PgNoteStore::ItemsOfType(std::uint16_t type, std::vector<StoredItem>* out) {
  if (!Ready()) return kStoreError;
  PgRows rows;
  if (int outcome = connection_.Run(kItemsOfType, {PgValue::Number(type)}, &rows); outcome != kPgOk)
    return Failed(outcome);
  // Appends in the order of ids, after whatever out holds already.
  for (int row = 0; row < rows.Count(); ++row) ReadItemRow(rows, row, &out->emplace_back());
  return kStoreOk;
}

// --- context and settings

int PgNoteStore::GetContext(ClientContext* context, std::optional<ClientContext>* second) {
  if (!Ready()) return kStoreError;
  PgRows rows;
  if (int outcome = connection_.Run(kGetContext, {}, &rows); outcome != kPgOk)
    return Failed(outcome);
  if (rows.Count() == 0) return kStoreNotFound;
  CopyRecord(rows.Bytes(0, 0), context, sizeof *context);
  if (second != nullptr) {
    // Emptied first, so that a value from an earlier call does not pass for a second record that
    // the server does not have.
    second->reset();
    const std::string_view more = rows.Bytes(0, 1);
    // Anything shorter than a whole ClientContext counts as no second record; it is not padded as
    // the first one would be.
    if (more.size() >= sizeof(ClientContext)) {
      ClientContext record;
      CopyRecord(more, &record, sizeof record);
      *second = record;
    }
  }
  return kStoreOk;
}

int PgNoteStore::PutContext(const ClientContext& context) {
  if (!Ready()) return kStoreError;
  // The row is chosen by the userId inside the record, whereas GetContext lets the server work out
  // the person.
  const int outcome = connection_.Run(
      kPutContext, {PgValue::Number(context.userId), PgValue::Bytes(&context, sizeof context)},
      nullptr);
  return outcome == kPgOk ? kStoreOk : Failed(outcome);
}

std::int64_t PgNoteStore::Setting(const char* key, std::int64_t fallback) {
  if (!Ready()) return fallback;
  PgRows rows;
  // A failed read and a key that was never stored look the same to the caller: both give the
  // fallback.
  if (connection_.Run(kGetSetting, {PgValue::Text(key)}, &rows) != kPgOk || rows.Count() == 0)
    return fallback;
  return rows.Number(0, 0);
}

int PgNoteStore::PutSetting(const char* key, std::int64_t value) {
  if (!Ready()) return kStoreError;
  const int outcome =
      connection_.Run(kPutSetting, {PgValue::Text(key), PgValue::Number(value)}, nullptr);
  return outcome == kPgOk ? kStoreOk : Failed(outcome);
}

// --- changes

unsigned PgNoteStore::PollChanges() {
  if (Ready()) {
    // Sent on the first poll and again after a reconnection; if it fails, the next poll tries
    // again. It comes before pending_ is handed out, so a caller that then reloads everything is
    // already listening and has no gap between the two.
    if (!listening_) listening_ = connection_.RunFixed(kListenForChanges) == kPgOk;
    // The payload is a table's name. Repeated notices fold into one bit: two for notes and one for
    // items give kChangedNotes and kChangedItems together. An unknown name counts as a change of
    // everything.
    for (const std::string& table : connection_.TakeNotices()) {
      if (table == "notes")
        pending_ |= kChangedNotes;
      else if (table == "contexts")
        pending_ |= kChangedContext;
      else if (table == "items")
        pending_ |= kChangedItems;
      else if (table == "settings")
        pending_ |= kChangedSettings;
      else
        pending_ |= kChangedEverything;
    }
  }
  // Runs even when the server cannot be reached, so changes already noted are still reported;
  // clearing them afterwards means each is reported once.
  const unsigned changed = pending_;
  pending_ = kChangedNothing;
  return changed;
}

}  // namespace quince::kex
