// The note schema on the server and the enrolment of its users.
//
// Layout: the migrations (the statements of each version); applying them; enrolling.
//
// Offsets into the 480-byte records (quince.u32_at): a note's noteId 4, startTime 16,
// ownerId 54, handledBy 466, shareState 470 and its details (who, what, where, comment,
// commentMore, memoId) 64..427; a context's userId 404.
#include "kex/store/pg_schema.h"

#include <cstring>
#include <iterator>
#include <random>

#include "kex/store/note_store.h"

namespace quince::kex {
namespace {

// Version 1: the tables, their indexes, the view, the policies and the notices.
constexpr const char* kVersion1[] = {
    // A little-endian 32-bit field of a record, as the generated columns read it.
    "CREATE FUNCTION quince.u32_at(record bytea, at integer) RETURNS bigint"
    " LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$"
    " SELECT get_byte(record, at)::bigint | (get_byte(record, at + 1)::bigint << 8)"
    " | (get_byte(record, at + 2)::bigint << 16) | (get_byte(record, at + 3)::bigint << 24) $$",
    // The group role of the calendar's users: one per database, so that the users of two
    // calendars on one server stay apart.
    "CREATE FUNCTION quince.user_group() RETURNS name LANGUAGE sql STABLE AS $$"
    " SELECT (left(current_database(), 57) || '_users')::name $$",

    "CREATE TABLE quince.items ("
    " id bigint PRIMARY KEY,"
    " type integer NOT NULL,"
    " name text NOT NULL,"
    " record bytea NOT NULL CHECK (octet_length(record) = 480),"
    " role_name name UNIQUE CHECK (role_name IS NULL OR type = 5))",
    "CREATE INDEX items_type ON quince.items (type, id)",
    // The person of the database role at work; NULL for a role that is no user.
    "CREATE FUNCTION quince.my_person() RETURNS bigint LANGUAGE sql STABLE AS $$"
    " SELECT id FROM quince.items WHERE role_name = current_user $$",

    // The indexed columns beside the whole record. Owner and sharing are read out of the
    // record by the server itself, so the policies hold whatever a client writes.
    "CREATE TABLE quince.notes ("
    " id bigint PRIMARY KEY,"
    " start bigint NOT NULL,"
    " end_time bigint NOT NULL,"  // the end, or the start for a note without one
    " type integer NOT NULL,"
    " status integer NOT NULL,"
    " grp bigint NOT NULL,"
    " alarm bigint NOT NULL,"
    " repeating boolean NOT NULL,"  // the record carries a repetition
    " long boolean NOT NULL,"       // spans more than a day (kServerLongNoteSpan)
    " record bytea NOT NULL CHECK (octet_length(record) = 480),"
    " owner bigint GENERATED ALWAYS AS (quince.u32_at(record, 54)) STORED,"
    " handled_by bigint GENERATED ALWAYS AS (quince.u32_at(record, 466)) STORED,"
    " share_mode integer GENERATED ALWAYS AS (get_byte(record, 470) & 15) STORED,"
    " CHECK (id = quince.u32_at(record, 4) AND start = quince.u32_at(record, 16)))",
    // A period's notes are one range of this index, which holds all that a summary reads:
    // the month of a user is read from neighbouring pages in the order it is sent, as from
    // the file's clustered table, instead of from 10,000 scattered rows sorted afterwards.
    "CREATE INDEX notes_start ON quince.notes (start, id)"
    " INCLUDE (end_time, owner, share_mode, handled_by, record) WHERE NOT repeating",
    "CREATE INDEX notes_type ON quince.notes (type, start)",
    "CREATE INDEX notes_todo ON quince.notes (status, start) WHERE type = 7",
    "CREATE INDEX notes_repeating ON quince.notes (start) WHERE repeating",
    "CREATE INDEX notes_long ON quince.notes (end_time) WHERE long",
    "CREATE INDEX notes_alarm ON quince.notes (alarm) WHERE alarm <> 0",

    // A note without its details: who, what, where, the comment and the memo cleared.
    "CREATE FUNCTION quince.without_details(record bytea) RETURNS bytea"
    " LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$"
    " SELECT overlay(record PLACING decode(repeat('00', 364), 'hex') FROM 65 FOR 364) $$",
    // Every note as a user may see it: whole where the sharing mode allows, else without
    // its details, which a summary shows as "(No details available.)". The user's person is
    // looked up once per read (each sub-select is computed once). The view is merged into
    // the reads, so that they keep the order of the index; it lets nothing through that is
    // not redacted already, so merging hides nothing less.
    "CREATE VIEW quince.note_view AS"
    " SELECT n.id, n.start, n.end_time, n.type, n.status, n.grp, n.alarm, n.repeating, n.long,"
    " n.owner,"
    " CASE WHEN n.owner = 0 OR n.owner = (SELECT quince.my_person()) OR n.share_mode = 1"
    " OR (n.share_mode = 3 AND n.handled_by = (SELECT quince.my_person()))"
    " THEN n.record ELSE quince.without_details(n.record) END AS record"
    " FROM quince.notes AS n WHERE (SELECT quince.my_person()) IS NOT NULL",
    // A new note id above every note's, also those the user cannot read.
    "CREATE FUNCTION quince.next_note_id(least_id bigint) RETURNS bigint"
    " LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$"
    " SELECT greatest(least_id, coalesce(max(id), 0) + 1) FROM quince.notes $$",
    "REVOKE ALL ON FUNCTION quince.next_note_id(bigint) FROM PUBLIC",

    "CREATE TABLE quince.contexts ("
    " user_id bigint PRIMARY KEY,"
    " record bytea NOT NULL CHECK (octet_length(record) = 480),"
    " second bytea,"
    " CHECK (user_id = quince.u32_at(record, 404)))",
    "CREATE TABLE quince.settings (key text PRIMARY KEY, value bigint NOT NULL)",
    "INSERT INTO quince.settings VALUES ('max_delivery', 9999)",

    // Every change is announced with the table's name once its transaction commits.
    "CREATE FUNCTION quince.announce_change() RETURNS trigger LANGUAGE plpgsql AS $$"
    " BEGIN PERFORM pg_notify('quince_change', TG_TABLE_NAME); RETURN NULL; END $$",
    "CREATE TRIGGER notes_announce AFTER INSERT OR UPDATE OR DELETE OR TRUNCATE ON quince.notes"
    " FOR EACH STATEMENT EXECUTE FUNCTION quince.announce_change()",
    "CREATE TRIGGER items_announce AFTER INSERT OR UPDATE OR DELETE OR TRUNCATE ON quince.items"
    " FOR EACH STATEMENT EXECUTE FUNCTION quince.announce_change()",
    "CREATE TRIGGER contexts_announce AFTER INSERT OR UPDATE OR DELETE OR TRUNCATE"
    " ON quince.contexts FOR EACH STATEMENT EXECUTE FUNCTION quince.announce_change()",
    "CREATE TRIGGER settings_announce AFTER INSERT OR UPDATE OR DELETE OR TRUNCATE"
    " ON quince.settings FOR EACH STATEMENT EXECUTE FUNCTION quince.announce_change()",

    // The policies. A note: read where its details are the user's to see, written only by
    // its owner (and never given to another). Items: every user reads them, and adds groups;
    // persons are enrolled by the administrator. A context: its user's alone.
    "ALTER TABLE quince.notes ENABLE ROW LEVEL SECURITY",
    "CREATE POLICY notes_read ON quince.notes FOR SELECT USING ("
    " (SELECT quince.my_person()) IS NOT NULL AND (owner = 0 OR owner = (SELECT quince.my_person())"
    " OR share_mode = 1 OR (share_mode = 3 AND handled_by = (SELECT quince.my_person()))))",
    "CREATE POLICY notes_add ON quince.notes FOR INSERT"
    " WITH CHECK (owner = (SELECT quince.my_person()))",
    "CREATE POLICY notes_change ON quince.notes FOR UPDATE"
    " USING (owner = (SELECT quince.my_person())) WITH CHECK (owner = (SELECT quince.my_person()))",
    "CREATE POLICY notes_remove ON quince.notes FOR DELETE"
    " USING (owner = (SELECT quince.my_person()))",
    "ALTER TABLE quince.items ENABLE ROW LEVEL SECURITY",
    "CREATE POLICY items_read ON quince.items FOR SELECT USING (true)",
    "CREATE POLICY items_add_group ON quince.items FOR INSERT"
    " WITH CHECK (type = 4 AND role_name IS NULL)",
    "ALTER TABLE quince.contexts ENABLE ROW LEVEL SECURITY",
    "CREATE POLICY contexts_own ON quince.contexts USING (user_id = (SELECT quince.my_person()))"
    " WITH CHECK (user_id = (SELECT quince.my_person()))",

    // Makes a role a user: created when missing (without a password: the server
    // authenticates), and a member of the users' group. A role that passes the policies by
    // its own rights is said.
    "CREATE FUNCTION quince.admit_role(role_name text) RETURNS void LANGUAGE plpgsql AS $$"
    " BEGIN"
    " IF NOT EXISTS (SELECT FROM pg_catalog.pg_roles WHERE rolname = role_name) THEN"
    " EXECUTE format('CREATE ROLE %I LOGIN', role_name);"
    " END IF;"
    " EXECUTE format('GRANT %I TO %I', quince.user_group(), role_name);"
    " IF EXISTS (SELECT FROM pg_catalog.pg_roles WHERE rolname = role_name"
    " AND (rolsuper OR rolbypassrls)) THEN"
    " RAISE WARNING 'role % bypasses row-level security: the sharing rules do not hold for it',"
    " role_name;"
    " END IF;"
    " END $$",
    "REVOKE ALL ON FUNCTION quince.admit_role(text) FROM PUBLIC",

    "DO $$ DECLARE users name := quince.user_group(); BEGIN"
    " IF NOT EXISTS (SELECT FROM pg_catalog.pg_roles WHERE rolname = users) THEN"
    " EXECUTE format('CREATE ROLE %I NOLOGIN', users);"
    " END IF;"
    " EXECUTE format('GRANT USAGE ON SCHEMA quince TO %I', users);"
    " EXECUTE format('GRANT SELECT, INSERT, UPDATE, DELETE ON quince.notes TO %I', users);"
    " EXECUTE format('GRANT SELECT ON quince.note_view, quince.settings, quince.migrations"
    " TO %I', users);"
    " EXECUTE format('GRANT SELECT, INSERT ON quince.items TO %I', users);"
    " EXECUTE format('GRANT SELECT, INSERT, UPDATE ON quince.contexts TO %I', users);"
    " EXECUTE format('GRANT EXECUTE ON FUNCTION quince.next_note_id(bigint) TO %I', users);"
    " END $$",
};

// Version 2: the links of each user's notes to calendars and address books on CalDAV and
// CardDAV servers, and what the last sync saw of each object; every row its user's alone.
constexpr const char* kVersion2[] = {
    "CREATE TABLE quince.sync_links ("
    " id bigserial PRIMARY KEY,"
    " owner bigint NOT NULL,"
    " url text NOT NULL,"
    " kind integer NOT NULL,"
    " name text NOT NULL,"
    " ca text NOT NULL,"
    " token text NOT NULL,"
    " ctag text NOT NULL,"
    " position integer NOT NULL,"
    " UNIQUE (owner, url))",
    "CREATE TABLE quince.sync_items ("
    " owner bigint NOT NULL,"
    " note bigint NOT NULL,"
    " link bigint NOT NULL REFERENCES quince.sync_links (id) ON DELETE CASCADE,"
    " href text NOT NULL,"
    " etag text NOT NULL,"
    " hash bigint NOT NULL,"
    " uid text NOT NULL,"
    " shared integer NOT NULL,"
    " PRIMARY KEY (owner, note))",
    "CREATE INDEX sync_items_link ON quince.sync_items (link, href)",
    "ALTER TABLE quince.sync_links ENABLE ROW LEVEL SECURITY",
    "CREATE POLICY sync_links_own ON quince.sync_links USING (owner = (SELECT quince.my_person()))"
    " WITH CHECK (owner = (SELECT quince.my_person()))",
    "ALTER TABLE quince.sync_items ENABLE ROW LEVEL SECURITY",
    // An item belongs to a link of its owner's.
    "CREATE POLICY sync_items_own ON quince.sync_items USING (owner = (SELECT quince.my_person()))"
    " WITH CHECK (owner = (SELECT quince.my_person()) AND EXISTS (SELECT FROM quince.sync_links AS l"
    " WHERE l.id = link AND l.owner = (SELECT quince.my_person())))",
    "DO $$ DECLARE users name := quince.user_group(); BEGIN"
    " EXECUTE format('GRANT SELECT, INSERT, UPDATE, DELETE ON quince.sync_links, quince.sync_items"
    " TO %I', users);"
    " EXECUTE format('GRANT USAGE ON SEQUENCE quince.sync_links_id_seq TO %I', users);"
    " END $$",
};

struct Migration {
  int version;
  const char* const* statements;
  std::size_t count;
};

constexpr Migration kMigrations[] = {
    {1, kVersion1, std::size(kVersion1)},
    {2, kVersion2, std::size(kVersion2)},
};
static_assert(std::size(kMigrations) == kServerSchemaVersion);

// Two programs that build at once take turns.
constexpr PgStatement kLockSchema = {"schema_lock", "SELECT pg_advisory_xact_lock(5845107)"};
constexpr PgStatement kReadVersion = {"schema_version",
                                      "SELECT coalesce(max(version), 0) FROM quince.migrations"};
constexpr PgStatement kRecordVersion = {"schema_record",
                                        "INSERT INTO quince.migrations (version) VALUES ($1)"};

// The stamp that names the calendar in the UIDs of its exported notes (the setting
// calendar_stamp, which a calendar export of the file makes for itself): the users may not
// write settings, so the schema's maker makes it.
constexpr PgStatement kMakeStamp = {
    "schema_stamp",
    "INSERT INTO quince.settings (key, value) VALUES ('calendar_stamp', $1)"
    " ON CONFLICT (key) DO NOTHING"};

constexpr PgStatement kAdmitRole = {"enrol_admit", "SELECT quince.admit_role($1)"};
constexpr PgStatement kFindUser = {"enrol_find",
                                   "SELECT id FROM quince.items WHERE role_name = $1"};
constexpr PgStatement kNextPerson = {"enrol_next",
                                     "SELECT coalesce(max(id), 0) + 1 FROM quince.items"};
constexpr PgStatement kAddPerson = {
    "enrol_person",
    "INSERT INTO quince.items (id, type, name, record, role_name) VALUES ($1, 5, $2, $3, $4)"};
constexpr PgStatement kAddContext = {
    "enrol_context", "INSERT INTO quince.contexts (user_id, record) VALUES ($1, $2)"};

// Ends a transaction that failed: the error is kept, the outcome returned.
int Abandon(PgConnection& connection, int outcome, std::string* error) {
  *error = connection.Error();
  connection.RunFixed("ROLLBACK");
  return outcome;
}

}  // namespace

int ServerSchemaVersion(PgConnection& connection, int* version, std::string* error) {
  *version = 0;
  PgRows rows;
  const int outcome = connection.Run(kReadVersion, {}, &rows);
  if (outcome == kPgUndefined) return kPgOk;
  if (outcome != kPgOk) {
    *error = connection.Error();
    return outcome;
  }
  *version = static_cast<int>(rows.Number(0, 0));
  return kPgOk;
}

int MigrateServerSchema(PgConnection& connection, int* before, int* after, std::string* error) {
  *before = *after = 0;
  if (int outcome = connection.RunFixed("BEGIN"); outcome != kPgOk) {
    *error = connection.Error();
    return outcome;
  }
  if (int outcome = connection.Run(kLockSchema, {}, nullptr); outcome != kPgOk)
    return Abandon(connection, outcome, error);
  for (const char* sql :
       {"CREATE SCHEMA IF NOT EXISTS quince",
        "CREATE TABLE IF NOT EXISTS quince.migrations ("
        " version integer PRIMARY KEY, applied timestamptz NOT NULL DEFAULT now())"}) {
    if (int outcome = connection.RunFixed(sql); outcome != kPgOk)
      return Abandon(connection, outcome, error);
  }
  PgRows rows;
  if (int outcome = connection.Run(kReadVersion, {}, &rows); outcome != kPgOk)
    return Abandon(connection, outcome, error);
  *before = *after = static_cast<int>(rows.Number(0, 0));
  if (*before > kServerSchemaVersion) {
    connection.RunFixed("ROLLBACK");
    *error = "the note schema on the server is version " + std::to_string(*before) +
             ", made by a newer program; this one knows version " +
             std::to_string(kServerSchemaVersion);
    return kPgNotAllowed;
  }
  for (const Migration& migration : kMigrations) {
    if (migration.version <= *before) continue;
    for (std::size_t i = 0; i < migration.count; ++i)
      if (int outcome = connection.RunFixed(migration.statements[i]); outcome != kPgOk)
        return Abandon(connection, outcome, error);
    if (int outcome = connection.Run(kRecordVersion, {PgValue::Number(migration.version)}, nullptr);
        outcome != kPgOk)
      return Abandon(connection, outcome, error);
    *after = migration.version;
  }
  std::random_device random;
  std::uint32_t stamp = 0;
  while (stamp == 0) stamp = random();
  if (int outcome = connection.Run(kMakeStamp, {PgValue::Number(stamp)}, nullptr); outcome != kPgOk)
    return Abandon(connection, outcome, error);
  if (int outcome = connection.RunFixed("COMMIT"); outcome != kPgOk) {
    *error = connection.Error();
    *after = *before;
    return outcome;
  }
  return kPgOk;
}

int EnrolServerUser(PgConnection& connection, const std::string& role, const std::string& name,
                    ClientContext context, std::uint32_t* personId, bool* added,
                    std::string* error) {
  *personId = 0;
  *added = false;
  if (int outcome = connection.RunFixed("BEGIN"); outcome != kPgOk) {
    *error = connection.Error();
    return outcome;
  }
  PgRows rows;
  if (int outcome = connection.Run(kLockSchema, {}, nullptr); outcome != kPgOk)
    return Abandon(connection, outcome, error);
  if (int outcome = connection.Run(kAdmitRole, {PgValue::Text(role)}, nullptr); outcome != kPgOk)
    return Abandon(connection, outcome, error);
  if (int outcome = connection.Run(kFindUser, {PgValue::Text(role)}, &rows); outcome != kPgOk)
    return Abandon(connection, outcome, error);
  if (rows.Count() > 0) {
    *personId = static_cast<std::uint32_t>(rows.Number(0, 0));
  } else {
    if (int outcome = connection.Run(kNextPerson, {}, &rows); outcome != kPgOk)
      return Abandon(connection, outcome, error);
    *personId = static_cast<std::uint32_t>(rows.Number(0, 0));
    std::uint8_t record[480];
    InitItemRecord(kItemPerson, *personId, name, record);
    context.userId = *personId;
    const std::vector<PgValue> person = {PgValue::Number(*personId), PgValue::Text(name),
                                         PgValue::Bytes(record, sizeof record),
                                         PgValue::Text(role)};
    if (int outcome = connection.Run(kAddPerson, person, nullptr); outcome != kPgOk)
      return Abandon(connection, outcome, error);
    const std::vector<PgValue> own = {PgValue::Number(*personId),
                                      PgValue::Bytes(&context, sizeof context)};
    if (int outcome = connection.Run(kAddContext, own, nullptr); outcome != kPgOk)
      return Abandon(connection, outcome, error);
    *added = true;
  }
  if (int outcome = connection.RunFixed("COMMIT"); outcome != kPgOk) {
    *error = connection.Error();
    *added = false;
    return outcome;
  }
  return kPgOk;
}

}  // namespace quince::kex
