// One sync of a linked collection with the notes: the server's changes come down, the
// notes' changes go up, and both hold the same objects afterwards.
//
// The server's changes arrive by sync-collection (RFC 6578) where it gives a sync token,
// else by the collection tag and the members' ETags; a collection whose token (or tag) is
// the one stored is not asked further. A note changed here goes up with If-Match on the
// ETag it was made from, a new note with If-None-Match: *, a deletion with If-Match.
//
// Nothing is lost: an object changed on both sides (412, or changed there while the note
// changed here) is taken from the server, and the note as it was here is kept as a copy
// whose text says it conflicted, which goes up as a new object. A note deleted here that
// the server changed comes back; a note changed here that the server deleted stays and
// goes up again.
//
// Every write of the database is one transaction: a batch of the server's objects with the
// items that record them, the token with the last of the changes it covers, each upload's
// item. Before a new note goes up its item is stored without an ETag, so that a sync
// killed between the upload and its record finds the object again instead of making a
// second one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kex/store/note_store.h"
#include "kex/sync/dav_session.h"

namespace quince::kex {

enum SyncCode : int {
  kSyncOk = 0,
  kSyncRefused = 1,  // 401/403: the account may not; nothing was changed
  kSyncGone = 2,     // the server cannot be reached, or went away during the sync
  kSyncFailed = 3,   // the server answered what cannot be used
  kSyncStore = 4,    // the database failed
};

struct SyncReport {
  int fromServer = 0;     // notes added from new objects
  int changedHere = 0;    // notes changed from changed objects
  int deletedHere = 0;    // notes deleted as their objects were
  int sent = 0;           // new objects sent
  int changedThere = 0;   // objects changed from changed notes
  int deletedThere = 0;   // objects deleted as their notes were
  std::vector<std::string> conflicts;  // one line each
  std::vector<std::string> skipped;    // objects no note can hold, one line each
  int requests = 0;
  int writes = 0;         // requests that may change what the server holds
  bool Nothing() const {
    return fromServer + changedHere + deletedHere + sent + changedThere + deletedThere == 0 &&
           conflicts.empty();
  }
};

struct SyncSettings {
  HttpSettings http;             // the CA file of the link (or --ca), trace, credentials
  bool takesNewNotes = false;    // this link is where new notes of its kind go
  TimeValue now = 0;
  std::uint32_t databaseStamp = 0;  // in the UIDs of notes that go up
};

// Syncs one link; updates link (token, tag) as stored. why says what failed.
int SyncCollection(NoteStore& store, SyncLink* link, const SyncSettings& settings,
                   SyncReport* report, std::string* why);

// FNV-1a over the whole record: what the sync compares to see a note changed here.
std::uint64_t NoteHash(const NoteRecord& note);

}  // namespace quince::kex
