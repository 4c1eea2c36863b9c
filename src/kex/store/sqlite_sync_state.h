// The sync state (sync_state.h) in the note database of one machine.
#pragma once

#include <memory>

#include "kex/store/sync_state.h"

struct sqlite3;

namespace quince::kex {

// The state of the open database; it lives no longer than the connection.
std::unique_ptr<SyncState> MakeSqliteSyncState(sqlite3* db);

}  // namespace quince::kex
