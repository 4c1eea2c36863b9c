// The note schema on the workgroup's server: its versions (migrations, applied in order,
// each once), and the users of the calendar, each a database role.
//
// Schema "quince": notes, items (groups and persons), contexts (one per user), settings,
// and migrations (the versions applied); from version 2 the sync state (sync_links,
// sync_items: pg_sync_state.h). Row-level policies let a user read their own
// notes, the workgroup's (owner 0) and those whose sharing mode opens them to the user, and
// write only their own; the view note_view shows every note, the others' private ones
// without their details. Each change of a table is announced on the channel
// "quince_change" with the table's name. The calendar's users are the members of one
// group role, named after the database ("<database>_users").
#pragma once

#include <cstdint>
#include <string>

#include "kex/store/pg_connection.h"
#include "timetext/client_context.h"

namespace quince::kex {

// The schema version this program reads and writes.
inline constexpr int kServerSchemaVersion = 2;

// Notes whose span is longer than this are "long" (the column long): they are found through
// their end, every other note through its start. A period's read of the short notes starts
// this long before the period, so the shorter it is, the fewer notes of the days before a
// month the server reads and passes over; notes of more than a day are few.
inline constexpr std::uint32_t kServerLongNoteSpan = 86400;

// The statement that subscribes a connection to the change notices.
inline constexpr const char* kListenForChanges = "LISTEN quince_change";

// Brings the schema up to this program's version: the missing migrations, in order, in one
// transaction. out: the version found before, and the one now. Returns a PgOutcome; a
// schema newer than this program's is refused.
int MigrateServerSchema(PgConnection& connection, int* before, int* after, std::string* error);

// The schema version present: 0 when there is none. A PgOutcome.
int ServerSchemaVersion(PgConnection& connection, int* version, std::string* error);

// Makes the database role a user of the calendar (the role is created, without a password,
// when missing; authentication is the server's) and its person with the display name, with
// the context given (its userId is set to the person's id). A user already enrolled is left
// as it is. out: the person's id, and whether it was enrolled now. One transaction.
int EnrolServerUser(PgConnection& connection, const std::string& role, const std::string& name,
                    ClientContext context, std::uint32_t* personId, bool* added,
                    std::string* error);

}  // namespace quince::kex
