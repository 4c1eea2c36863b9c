// The links of a note database to calendars and address books on servers, and what the
// last sync saw of each object there: kept beside the notes, in the same store, so that a
// sync writes the notes it changed and the state that covers them in one transaction.
//
// A link is one collection; its token (or, on a server without tokens, its collection tag)
// is the server's word for the state the stored items cover. An item ties one note to one
// object of a linked collection: its href, the ETag of the version the note was last made
// from or sent as, and a hash of the note as it was then, so that a later change of the
// note here is seen. A note belongs to one link at most.
//
// The file store makes its tables when a link is first made; the server's are part of its
// schema (kexbuild -net), each row its user's alone.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quince::kex {

struct SyncLink {
  std::int64_t id = 0;     // 0: not stored yet
  std::string url;         // the collection's URL, without an account
  int kind = 1;            // 1 calendar, 2 address book
  std::string name;        // its display name
  std::string ca;          // the authority file the link was made with ("" the system's)
  std::string token;       // the sync-token the items cover ("" none)
  std::string ctag;        // the collection tag the items cover ("" none)
  int position = 0;        // links in the order they were made: the first takes new notes
};

struct SyncItem {
  std::int64_t link = 0;
  std::uint32_t note = 0;
  std::string href;        // the object's path on the server, decoded
  std::string etag;        // "" while a first upload has not been answered
  std::uint64_t hash = 0;  // of the note as it was last synced
  std::string uid;         // the object's UID
  bool shared = false;     // the object made several notes (occurrences of one rule)
};

class SyncState {
 public:
  virtual ~SyncState() = default;

  // Every link, by position. A store without links gives none (and writes nothing).
  virtual int Links(std::vector<SyncLink>* out) = 0;
  // Stores a new link (id 0: it gets an id and the next position) or changes one.
  virtual int PutLink(SyncLink* link) = 0;
  // Removes a link and its items (the notes stay).
  virtual int RemoveLink(std::int64_t id) = 0;

  virtual int Items(std::int64_t link, std::vector<SyncItem>* out) = 0;
  // The notes of every link's items.
  virtual int LinkedNotes(std::vector<std::uint32_t>* out) = 0;
  // Stores the item of its note, replacing the one there was.
  virtual int PutItem(const SyncItem& item) = 0;
  virtual int RemoveItem(std::uint32_t note) = 0;

  const std::string& LastError() const { return error_; }

 protected:
  std::string error_;
};

}  // namespace quince::kex
