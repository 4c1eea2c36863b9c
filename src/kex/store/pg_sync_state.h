// The sync state (sync_state.h) on the workgroup's server: every user's links and items
// are their own (row policies), in the tables of schema version 2 (pg_schema.h).
#pragma once

#include <functional>
#include <memory>

#include "kex/store/pg_connection.h"
#include "kex/store/sync_state.h"

namespace quince::kex {

// The state over the store's connection; ready says whether the server can be asked now
// (the store's own check, which makes a lost connection again outside a transaction).
std::unique_ptr<SyncState> MakePgSyncState(PgConnection& connection, std::function<bool()> ready);

}  // namespace quince::kex
