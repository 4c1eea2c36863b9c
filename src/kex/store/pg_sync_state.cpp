// The sync state on the workgroup's server.
#include "kex/store/pg_sync_state.h"

#include "kex/store/note_store.h"

namespace quince::kex {
namespace {

// The policies keep every row to its owner, who is the user at work when it is written.
constexpr PgStatement kLinks = {
    "sync_links", "SELECT id, url, kind, name, ca, token, ctag, position FROM quince.sync_links"
                  " WHERE owner = quince.my_person() ORDER BY position, id"};
// The aggregate has no GROUP BY, so it yields one row even when the user has no links yet: max is
// then NULL and the first link gets position 1. With positions 1, 2 and 5 present the next is 6. A
// url the user has already linked breaks UNIQUE (owner, url), and the insert fails.
constexpr PgStatement kInsertLink = {
    "sync_link_insert",
    "INSERT INTO quince.sync_links (owner, url, kind, name, ca, token, ctag, position)"
    " SELECT quince.my_person(), $1, $2, $3, $4, $5, $6, coalesce(max(position), 0) + 1"
    " FROM quince.sync_links WHERE owner = quince.my_person() RETURNING id"};
// The position is left out, so an edited link keeps its place in the list.
constexpr PgStatement kUpdateLink = {
    "sync_link_update",
    "UPDATE quince.sync_links SET url = $1, kind = $2, name = $3, ca = $4, token = $5,"
    " ctag = $6 WHERE id = $7 AND owner = quince.my_person()"};
constexpr PgStatement kRemoveItemsOfLink = {
    "sync_link_items_remove",
    "DELETE FROM quince.sync_items WHERE link = $1 AND owner = quince.my_person()"};
constexpr PgStatement kRemoveLink = {
    "sync_link_remove",
    "DELETE FROM quince.sync_links WHERE id = $1 AND owner = quince.my_person()"};
constexpr PgStatement kItems = {
    "sync_items", "SELECT link, note, href, etag, hash, uid, shared FROM quince.sync_items"
                  " WHERE link = $1 AND owner = quince.my_person() ORDER BY href, note"};
constexpr PgStatement kLinkedNotes = {
    "sync_linked_notes", "SELECT note FROM quince.sync_items WHERE owner = quince.my_person()"};
// The key is (owner, note), so a note has at most one row per user: putting note 12 under link 4
// while it is stored under link 3 moves that row instead of adding a second.
constexpr PgStatement kPutItem = {
    "sync_item_put",
    "INSERT INTO quince.sync_items (owner, note, link, href, etag, hash, uid, shared)"
    " VALUES (quince.my_person(), $1, $2, $3, $4, $5, $6, $7)"
    " ON CONFLICT (owner, note) DO UPDATE SET link = excluded.link, href = excluded.href,"
    " etag = excluded.etag, hash = excluded.hash, uid = excluded.uid, shared = excluded.shared"};
constexpr PgStatement kRemoveItem = {
    "sync_item_remove",
    "DELETE FROM quince.sync_items WHERE note = $1 AND owner = quince.my_person()"};

// Each operation goes through Run, which checks the connection and turns the server's outcome into
// a store code. The connection is borrowed and must outlive this object.
class PgSyncState final : public SyncState {
 public:
  PgSyncState(PgConnection& connection, std::function<bool()> ready)
      : connection_(connection), ready_(std::move(ready)) {}

  // Appends to out without clearing it; a failed read leaves it as it was. The column numbers
  // follow the select list of kLinks.
  int Links(std::vector<SyncLink>* out) override {
    PgRows rows;
    if (int code = Run(kLinks, {}, &rows); code != kStoreOk) return code;
    for (int row = 0; row < rows.Count(); ++row) {
      SyncLink& link = out->emplace_back();
      link.id = rows.Number(row, 0);
      link.url = std::string(rows.Bytes(row, 1));
      link.kind = static_cast<int>(rows.Number(row, 2));
      link.name = std::string(rows.Bytes(row, 3));
      link.ca = std::string(rows.Bytes(row, 4));
      link.token = std::string(rows.Bytes(row, 5));
      link.ctag = std::string(rows.Bytes(row, 6));
      link.position = static_cast<int>(rows.Number(row, 7));
    }
    return kStoreOk;
  }

  // An id of 0 means a new link, since the server's sequence starts at 1. Inserting fills in the
  // id but not the position, which the caller sees only on the next call of Links.
  int PutLink(SyncLink* link) override {
    std::vector<PgValue> values = {PgValue::Text(link->url),   PgValue::Number(link->kind),
                                   PgValue::Text(link->name),  PgValue::Text(link->ca),
                                   PgValue::Text(link->token), PgValue::Text(link->ctag)};
    PgRows rows;
    if (link->id == 0) {
      if (int code = Run(kInsertLink, values, &rows); code != kStoreOk) return code;
      link->id = rows.Number(0, 0);
      return kStoreOk;
    }
    // The id becomes $7, after the six values that both statements share.
    values.push_back(PgValue::Number(link->id));
    if (int code = Run(kUpdateLink, values, &rows); code != kStoreOk) return code;
    // An update that matches no row still succeeds on the server, so the count tells a missing
    // link, or another user's, from a stored one.
    return rows.Affected() > 0 ? kStoreOk : kStoreNotFound;
  }

  int RemoveLink(std::int64_t id) override {
    PgRows rows;
    if (int code = Run(kRemoveItemsOfLink, {PgValue::Number(id)}, &rows); code != kStoreOk)
      return code;
    // The result comes from this second count, so a link that had no items is still reported as
    // removed.
    if (int code = Run(kRemoveLink, {PgValue::Number(id)}, &rows); code != kStoreOk) return code;
    return rows.Affected() > 0 ? kStoreOk : kStoreNotFound;
  }

  int Items(std::int64_t link, std::vector<SyncItem>* out) override {
    PgRows rows;
    if (int code = Run(kItems, {PgValue::Number(link)}, &rows); code != kStoreOk) return code;
    for (int row = 0; row < rows.Count(); ++row) {
      SyncItem& item = out->emplace_back();
      item.link = rows.Number(row, 0);
      item.note = static_cast<std::uint32_t>(rows.Number(row, 1));
      item.href = std::string(rows.Bytes(row, 2));
      item.etag = std::string(rows.Bytes(row, 3));
      // The column is a signed bigint; the casts here and in PutItem keep all 64 bits, so a hash
      // with every bit set is stored as -1 and read back unchanged.
      item.hash = static_cast<std::uint64_t>(rows.Number(row, 4));
      item.uid = std::string(rows.Bytes(row, 5));
      item.shared = rows.Number(row, 6) != 0;
    }
    return kStoreOk;
  }

  // Covers all the user's links at once, in no particular order.
  int LinkedNotes(std::vector<std::uint32_t>* out) override {
    PgRows rows;
    if (int code = Run(kLinkedNotes, {}, &rows); code != kStoreOk) return code;
    for (int row = 0; row < rows.Count(); ++row)
      out->push_back(static_cast<std::uint32_t>(rows.Number(row, 0)));
    return kStoreOk;
  }

  int PutItem(const SyncItem& item) override {
    PgRows rows;
    return Run(kPutItem,
               {PgValue::Number(item.note), PgValue::Number(item.link), PgValue::Text(item.href),
                PgValue::Text(item.etag), PgValue::Number(static_cast<std::int64_t>(item.hash)),
                PgValue::Text(item.uid), PgValue::Number(item.shared ? 1 : 0)},
               &rows);
  }

  int RemoveItem(std::uint32_t note) override {
    PgRows rows;
    if (int code = Run(kRemoveItem, {PgValue::Number(note)}, &rows); code != kStoreOk) return code;
    return rows.Affected() > 0 ? kStoreOk : kStoreNotFound;
  }

 private:
  // When ready_ returns false nothing is sent, and the connection's own error text is kept.
  int Run(const PgStatement& statement, const std::vector<PgValue>& values, PgRows* rows) {
    if (!ready_()) {
      error_ = connection_.Error();
      return kStoreError;
    }
    const int outcome = connection_.Run(statement, values, rows);
    if (outcome == kPgOk) return kStoreOk;
    error_ = connection_.Error();
    // A server still at schema version 1 lacks these tables. The text is replaced, but the code
    // returned is still kStoreError.
    if (outcome == kPgUndefined)
      error_ = "the note schema on the server has no sync tables (kexbuild -net brings it up to date)";
    return outcome == kPgNotAllowed ? kStoreRefused : outcome == kPgBusy ? kStoreBusy : kStoreError;
  }

  PgConnection& connection_;
  std::function<bool()> ready_;
};

}  // namespace

std::unique_ptr<SyncState> MakePgSyncState(PgConnection& connection, std::function<bool()> ready) {
  return std::make_unique<PgSyncState>(connection, std::move(ready));
}

}  // namespace quince::kex
