// One sync of a linked collection.
//
// Layout: helpers (hashes, texts, transactions); the state of one run; the probe; the
// local scan; the server's changes (listing, fetching, applying); the notes' changes
// (changed, deleted, new); the rounds of a run.
#include "kex/sync/sync_run.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include "kex/export/calendar_export.h"
#include "kex/sync/server_object.h"
#include "timetext/utf8_text.h"

namespace quince::kex {

std::uint64_t NoteHash(const NoteRecord& note) {
  // Eight bytes a step (a record is 60 words), each word mixed in by multiplication: a sync
  // hashes every note it holds, and one byte that differs changes the result.
  static_assert(sizeof(NoteRecord) % 8 == 0);
  std::uint64_t hash = 14695981039346656037ull;
  const auto* bytes = reinterpret_cast<const unsigned char*>(&note);
  for (std::size_t i = 0; i < sizeof note; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes + i, sizeof word);
    hash = (hash ^ word) * 0x9E3779B97F4A7C15ull;
    hash ^= hash >> 29;
  }
  // Stored as a signed 64-bit column: keep clear of the sign so both stores agree.
  return hash & 0x7FFFFFFFFFFFFFFFull;
}

namespace {

// Objects asked for in one multiget, and written in one transaction.
constexpr std::size_t kBatch = 250;
// A run goes round again after it sent changes, so that the token it keeps covers them.
constexpr int kMostRounds = 3;

constexpr const char kConflictMark[] = "Conflict: ";

std::string NoteName(const NoteRecord& note) {
  std::string what(FieldText(note.what));
  if (what.empty()) what = std::string(FieldText(note.who));
  return "note " + std::to_string(note.noteId) + (what.empty() ? "" : " \"" + what + "\"");
}

// The copy of a note that lost a conflict: the text says so, cut between characters.
NoteRecord ConflictCopy(const NoteRecord& note) {
  NoteRecord copy = note;
  copy.noteId = 0;
  const bool named = note.what[0] != '\0' || note.who[0] == '\0';
  char* field = named ? copy.what : copy.who;
  const std::size_t size = named ? sizeof copy.what : sizeof copy.who;
  const std::string text = kConflictMark + std::string(FieldText(named ? note.what : note.who));
  const std::size_t length = Utf8CutLength(text, size - 1);
  std::memset(field, 0, size);
  std::memcpy(field, text.data(), length);
  return copy;
}

struct Probe {
  std::string tag;  // the collection tag, else its sync token: changes with every member
  std::string name;
  bool calendar = false;
  bool addressBook = false;
};

struct Listed {
  std::string path;
  std::string etag;
};

}  // namespace

// --- the state of one run

class CollectionRun {
 public:
  CollectionRun(NoteStore& store, SyncLink* link, const SyncSettings& settings, SyncReport* report)
      : store_(store), link_(*link), settings_(settings), report_(*report) {}

  int Run(std::string* why);

 private:
  int Fail(int code, const std::string& text) {
    problem_ = text;
    return code;
  }
  int DavFailure(int dav) {
    problem_ = dav_.Problem();
    return dav == kDavRefused ? kSyncRefused : dav == kDavGone ? kSyncGone : kSyncFailed;
  }
  int StoreFailure(const std::string& text) {
    store_.Rollback();
    return Fail(kSyncStore, text);
  }
  int Write(const std::function<int()>& body);

  // Touches nothing but the session and probe: it runs beside the local scan.
  int ProbeCollection(Probe* probe, std::string* problem);
  int LoadItems();
  int ScanNotes();
  bool ChangedHere(const SyncItem& item) const;
  bool DeletedHere(const SyncItem& item) const;
  bool LocalWork() const;

  int Pull(const Probe& probe);
  int ListAll(std::vector<Listed>* listed, std::string* token);
  int ApplyObjects(const std::vector<DavResource>& objects, const std::vector<std::string>& asked,
                   std::vector<std::string>* vanished);
  int ApplyObject(const std::string& path, const std::string& etag, const std::string& data);
  int ApplyRemoval(const std::string& path);

  int Push(bool* sent);
  int PushChange(SyncItem item);
  int PushDeletion(SyncItem item);
  int PushNew(const NoteRecord& note);
  int SendObject(SyncItem* item, const NoteRecord& note, int* dav);
  int TakeServerVersion(const std::string& path, bool conflict);
  int EtagOf(const std::string& path, std::string* etag);

  std::vector<std::uint32_t> NotesOf(const std::string& path) const;
  void Remember(const SyncItem& item) {
    items_[item.note] = item;
    byPath_.emplace(item.href, item.note);
  }
  void Forget(std::uint32_t note) {
    auto found = items_.find(note);
    if (found == items_.end()) return;
    auto [first, last] = byPath_.equal_range(found->second.href);
    for (auto at = first; at != last; ++at)
      if (at->second == note) {
        byPath_.erase(at);
        break;
      }
    items_.erase(found);
  }

  NoteStore& store_;
  SyncState* state_ = nullptr;
  SyncLink& link_;
  const SyncSettings& settings_;
  SyncReport& report_;
  DavSession dav_;
  DavUrl url_;
  std::string collection_;
  CollectionKind kind_ = CollectionKind::kCalendar;
  std::string problem_;

  std::map<std::uint32_t, SyncItem> items_;                     // this link's, by note
  std::unordered_multimap<std::string, std::uint32_t> byPath_;  // this link's notes by object
  std::unordered_map<std::uint32_t, NoteRecord> notes_;         // the user's notes, by id
  std::unordered_set<std::uint32_t> linkedElsewhere_;
  std::unordered_map<std::uint32_t, std::uint32_t> unlinkedByTag_;  // UID tag of an unlinked note
};

int CollectionRun::Write(const std::function<int()>& body) {
  if (store_.Begin() != kStoreOk) return Fail(kSyncStore, store_.LastError());
  if (int code = body(); code != kStoreOk) {
    const std::string text =
        !state_->LastError().empty() ? state_->LastError() : store_.LastError();
    return StoreFailure(text.empty() ? "the database refused a write" : text);
  }
  if (store_.Commit() != kStoreOk) return StoreFailure(store_.LastError());
  return kSyncOk;
}

std::vector<std::uint32_t> CollectionRun::NotesOf(const std::string& path) const {
  std::vector<std::uint32_t> notes;
  auto [first, last] = byPath_.equal_range(path);
  for (auto at = first; at != last; ++at) notes.push_back(at->second);
  std::sort(notes.begin(), notes.end());
  return notes;
}

// --- the probe

int CollectionRun::ProbeCollection(Probe* probe, std::string* problem) {
  // The collection tag alone first: a server computes a sync token over every member,
  // which may cost it several times as much (Radicale), and the tag changes as often.
  for (const char* tag : {"cs:getctag", "d:sync-token"}) {
    Multistatus answer;
    const int dav = dav_.Properties(collection_, 0, {"d:resourcetype", "d:displayname", tag}, &answer);
    if (dav == kDavNotFound) {
      *problem = "there is no collection at " + link_.url + " any more (kexnote sync --unlink " +
                 link_.url + " forgets it)";
      return kSyncFailed;
    }
    if (dav != kDavOk) {
      *problem = dav_.Problem();
      return dav == kDavRefused ? kSyncRefused : dav == kDavGone ? kSyncGone : kSyncFailed;
    }
    for (const DavResource& resource : answer.resources) {
      if (CollectionPath(ResolveHref(url_, resource.href)) != collection_) continue;
      probe->tag = !resource.ctag.empty() ? resource.ctag : resource.syncToken;
      probe->name = resource.displayName;
      probe->calendar = resource.calendar;
      probe->addressBook = resource.addressBook;
    }
    if (!probe->tag.empty()) break;
  }
  const bool fits = kind_ == CollectionKind::kCalendar ? probe->calendar : probe->addressBook;
  if (!fits) {
    *problem = link_.url + " is no " +
               (kind_ == CollectionKind::kCalendar ? "calendar" : "address book") + " (any more)";
    return kSyncFailed;
  }
  return kSyncOk;
}

// --- the local scan

int CollectionRun::LoadItems() {
  items_.clear();
  byPath_.clear();
  std::vector<SyncItem> items;
  if (state_->Items(link_.id, &items) != kStoreOk) return Fail(kSyncStore, state_->LastError());
  for (const SyncItem& item : items) Remember(item);
  return kSyncOk;
}

int CollectionRun::ScanNotes() {
  notes_.clear();
  linkedElsewhere_.clear();
  unlinkedByTag_.clear();
  std::vector<std::uint32_t> linked;
  if (state_->LinkedNotes(&linked) != kStoreOk) return Fail(kSyncStore, state_->LastError());
  for (std::uint32_t note : linked)
    if (!items_.count(note)) linkedElsewhere_.insert(note);
  // A file is one user's; on a workgroup's server only the user's own notes are theirs to
  // send.
  const std::uint32_t owner = store_.DefaultOwner();
  notes_.reserve(items_.size() + 64);
  const int code = VisitEveryNote(store_, [&](const NoteRecord& note) {
    if (owner != 0 && note.ownerId != owner) return;
    notes_[note.noteId] = note;
    if (!items_.count(note.noteId) && !linkedElsewhere_.count(note.noteId) &&
        NoteUidTag(note) != 0 && NoteFitsKind(note, kind_))
      unlinkedByTag_.emplace(NoteUidTag(note), note.noteId);
  });
  if (code != kStoreOk) return Fail(kSyncStore, store_.LastError());
  return kSyncOk;
}

bool CollectionRun::ChangedHere(const SyncItem& item) const {
  auto found = notes_.find(item.note);
  return !item.shared && found != notes_.end() && NoteHash(found->second) != item.hash;
}

bool CollectionRun::DeletedHere(const SyncItem& item) const {
  return !item.shared && !notes_.count(item.note);
}

bool CollectionRun::LocalWork() const {
  for (const auto& [note, item] : items_)
    if (item.etag.empty() || ChangedHere(item) || DeletedHere(item)) return true;
  if (!settings_.takesNewNotes) return false;
  for (const auto& [id, note] : notes_)
    if (!items_.count(id) && !linkedElsewhere_.count(id) && NoteFitsKind(note, kind_)) return true;
  return false;
}

// --- the server's changes

int CollectionRun::ListAll(std::vector<Listed>* listed, std::string* token) {
  Multistatus answer;
  // Every member by sync-collection from no token, which gives the token too; a server
  // without it is listed by PROPFIND.
  int dav = dav_.SyncCollection(collection_, "", &answer);
  if (dav == kDavOk) {
    *token = answer.syncToken;
  } else if (dav == kDavRefused || dav == kDavGone) {
    return DavFailure(dav);
  } else {
    answer = Multistatus{};
    dav = dav_.Properties(collection_, 1, {"d:getetag", "d:resourcetype"}, &answer);
    if (dav != kDavOk) return DavFailure(dav);
  }
  for (const DavResource& resource : answer.resources) {
    const std::string path = ResolveHref(url_, resource.href);
    if (path.empty() || resource.collection || CollectionPath(path) == collection_) continue;
    if (resource.status == 404 || resource.etag.empty()) continue;
    listed->push_back({path, resource.etag});
  }
  return kSyncOk;
}

int CollectionRun::Pull(const Probe& probe) {
  std::vector<Listed> changed;
  std::vector<std::string> removed;
  std::string token;
  bool incremental = false;
  if (!link_.token.empty()) {
    Multistatus answer;
    const int dav = dav_.SyncCollection(collection_, link_.token, &answer);
    if (dav == kDavOk) {
      incremental = true;
      token = answer.syncToken;
      for (const DavResource& resource : answer.resources) {
        const std::string path = ResolveHref(url_, resource.href);
        if (path.empty() || resource.collection || CollectionPath(path) == collection_) continue;
        if (resource.status == 404 || resource.status == 410) {
          if (byPath_.count(path)) removed.push_back(path);
        } else if (!resource.etag.empty()) {
          changed.push_back({path, resource.etag});
        }
      }
    } else if (dav == kDavRefused || dav == kDavGone) {
      return DavFailure(dav);
    }
  }
  if (!incremental) {
    std::vector<Listed> listed;
    if (int code = ListAll(&listed, &token); code != kSyncOk) return code;
    std::set<std::string> present;
    for (const Listed& entry : listed) present.insert(entry.path);
    for (const auto& [path, note] : byPath_)
      if (!present.count(path) && !items_.at(note).etag.empty() &&
          (removed.empty() || removed.back() != path))
        removed.push_back(path);
    changed = std::move(listed);
  }

  // What the server lists as the version the items record is no change. An upload that
  // was not answered (no ETag recorded) and is listed now has arrived: its ETag is taken.
  std::vector<std::string> fetch;
  std::vector<SyncItem> arrived;
  for (const Listed& entry : changed) {
    const std::vector<std::uint32_t> notes = NotesOf(entry.path);
    bool same = !notes.empty();
    for (std::uint32_t note : notes) {
      const SyncItem& item = items_.at(note);
      if (item.etag.empty() && !ChangedHere(item)) {
        SyncItem taken = item;
        taken.etag = entry.etag;
        arrived.push_back(taken);
      } else if (item.etag != entry.etag) {
        same = false;
      }
    }
    if (!same) fetch.push_back(entry.path);
  }
  if (!arrived.empty()) {
    const int code = Write([&] {
      for (const SyncItem& item : arrived)
        if (int stored = state_->PutItem(item); stored != kStoreOk) return stored;
      return static_cast<int>(kStoreOk);
    });
    if (code != kSyncOk) return code;
    for (const SyncItem& item : arrived) items_[item.note].etag = item.etag;
  }

  for (std::size_t at = 0; at < fetch.size(); at += kBatch) {
    const std::vector<std::string> batch(fetch.begin() + at,
                                         fetch.begin() + std::min(fetch.size(), at + kBatch));
    Multistatus answer;
    const int dav = dav_.Multiget(collection_, kind_, batch, &answer);
    if (dav != kDavOk) return DavFailure(dav);
    std::vector<std::string> vanished;
    if (int code = ApplyObjects(answer.resources, batch, &vanished); code != kSyncOk) return code;
    for (const std::string& path : vanished)
      if (byPath_.count(path)) removed.push_back(path);
  }

  // The removals, and the token or tag that covers every change of this pull.
  std::sort(removed.begin(), removed.end());
  removed.erase(std::unique(removed.begin(), removed.end()), removed.end());
  SyncLink updated = link_;
  updated.token = token;
  updated.ctag = probe.tag;
  if (!probe.name.empty()) updated.name = probe.name;
  std::vector<std::uint32_t> before;
  for (const auto& [note, item] : items_) before.push_back(note);
  const int code = Write([&] {
    for (const std::string& path : removed)
      if (int stored = ApplyRemoval(path); stored != kStoreOk) return stored;
    return state_->PutLink(&updated);
  });
  if (code != kSyncOk) {
    // The run's picture of the items may be ahead of the database: read it again.
    LoadItems();
    return code;
  }
  link_ = updated;
  return kSyncOk;
}

int CollectionRun::ApplyObjects(const std::vector<DavResource>& objects,
                                const std::vector<std::string>& asked,
                                std::vector<std::string>* vanished) {
  std::set<std::string> answered;
  const int code = Write([&] {
    for (const DavResource& resource : objects) {
      const std::string path = ResolveHref(url_, resource.href);
      if (path.empty()) continue;
      answered.insert(path);
      if (resource.status == 404 || !resource.hasData) {
        vanished->push_back(path);
        continue;
      }
      if (int stored = ApplyObject(path, resource.etag, resource.data); stored != kStoreOk)
        return stored;
    }
    return static_cast<int>(kStoreOk);
  });
  if (code != kSyncOk) {
    LoadItems();
    ScanNotes();
    return code;
  }
  for (const std::string& path : asked)
    if (!answered.count(path)) vanished->push_back(path);
  return kSyncOk;
}

// Inside a transaction: the object's notes replace (or become) the notes of its items.
int CollectionRun::ApplyObject(const std::string& path, const std::string& etag,
                               const std::string& data) {
  std::vector<NoteRecord> made;
  std::string uid, why;
  if (!NotesOfObject(data, kind_, settings_.now, &made, &uid, &why)) {
    report_.skipped.push_back(url_.At(path) + ": " + why);
    return kStoreOk;
  }
  const std::uint32_t owner = store_.DefaultOwner();
  for (NoteRecord& note : made) note.ownerId = owner;
  std::vector<std::uint32_t> existing = NotesOf(path);
  bool fresh = existing.empty();
  if (fresh) {
    // A note here that came from this object before (an import of it, an earlier link) is
    // that object's, not a second copy of it.
    std::uint32_t id = 0, database = 0;
    if (ReadNoteUid(uid, &id, &database) && database == settings_.databaseStamp && notes_.count(id) &&
        !linkedElsewhere_.count(id))
      existing = {id};
    else if (auto found = unlinkedByTag_.find(UidTag(uid)); !uid.empty() && found != unlinkedByTag_.end())
      existing = {found->second};
    if (!existing.empty()) unlinkedByTag_.erase(UidTag(uid));
  } else {
    for (std::uint32_t note : existing) {
      const SyncItem& item = items_.at(note);
      if (ChangedHere(item)) {
        NoteRecord copy = ConflictCopy(notes_.at(note));
        if (store_.AddNote(&copy) != kStoreOk) return kStoreError;
        notes_[copy.noteId] = copy;
        report_.conflicts.push_back(NoteName(notes_.at(note)) +
                                    " was changed here and on the server: the server's version "
                                    "is taken, this one kept as note " +
                                    std::to_string(copy.noteId));
      } else if (DeletedHere(item)) {
        report_.conflicts.push_back("note " + std::to_string(note) +
                                    " was deleted here and changed on the server: the server's "
                                    "version is back");
      }
    }
  }
  // The notes keep their ids where the object still makes as many; else they are made anew.
  const bool sameCount = existing.size() == made.size();
  if (!sameCount) {
    for (std::uint32_t note : existing) {
      if (notes_.count(note) && store_.DeleteNote(note) == kStoreError) return kStoreError;
      notes_.erase(note);
      if (items_.count(note) && state_->RemoveItem(note) == kStoreError) return kStoreError;
      Forget(note);
    }
  }
  for (std::size_t i = 0; i < made.size(); ++i) {
    NoteRecord& note = made[i];
    int stored = kStoreOk;
    if (sameCount) {
      note.noteId = existing[i];
      stored = notes_.count(note.noteId) ? store_.ReplaceNote(note) : store_.AddNote(&note);
    } else {
      stored = store_.AddNote(&note);
    }
    if (stored != kStoreOk) return stored;
    notes_[note.noteId] = note;
    SyncItem item;
    item.link = link_.id;
    item.note = note.noteId;
    item.href = path;
    item.etag = etag;
    item.hash = NoteHash(note);
    item.uid = uid;
    item.shared = made.size() > 1;
    if (int put = state_->PutItem(item); put != kStoreOk) return put;
    Forget(note.noteId);
    Remember(item);
  }
  if (fresh) ++report_.fromServer;
  else ++report_.changedHere;
  return kStoreOk;
}

// Inside a transaction: an object the server no longer has.
int CollectionRun::ApplyRemoval(const std::string& path) {
  for (std::uint32_t note : NotesOf(path)) {
    const SyncItem item = items_.at(note);
    if (ChangedHere(item)) {
      report_.conflicts.push_back(NoteName(notes_.at(note)) +
                                  " was changed here and deleted on the server: it is kept and "
                                  "sent again");
    } else if (!DeletedHere(item)) {
      if (store_.DeleteNote(note) == kStoreError) return kStoreError;
      notes_.erase(note);
      ++report_.deletedHere;
    }
    if (state_->RemoveItem(note) == kStoreError) return kStoreError;
    Forget(note);
  }
  return kStoreOk;
}

// --- the notes' changes

int CollectionRun::EtagOf(const std::string& path, std::string* etag) {
  Multistatus answer;
  const int dav = dav_.Properties(path, 0, {"d:getetag"}, &answer);
  if (dav != kDavOk) return DavFailure(dav);
  for (const DavResource& resource : answer.resources)
    if (!resource.etag.empty()) *etag = resource.etag;
  return kSyncOk;
}

// Sends the note as the item's object: over the recorded version, or as a new object. On
// success the item records what the server holds now.
int CollectionRun::SendObject(SyncItem* item, const NoteRecord& note, int* dav) {
  const std::string text = ObjectOfNote(note, kind_, item->uid, store_.DefaultOwner(), settings_.now);
  std::string etag;
  *dav = dav_.Put(item->href, kind_, text, item->etag, &etag);
  if (*dav != kDavOk) return kSyncOk;
  if (etag.empty())
    if (int code = EtagOf(item->href, &etag); code != kSyncOk) return code;
  item->etag = etag;
  item->hash = NoteHash(note);
  const SyncItem stored = *item;
  if (int code = Write([&] { return state_->PutItem(stored); }); code != kSyncOk) return code;
  Forget(stored.note);
  Remember(stored);
  return kSyncOk;
}

// The server's version of an object, fetched and taken over the notes here (in conflict:
// the note as it is here is kept as a copy).
int CollectionRun::TakeServerVersion(const std::string& path, bool conflict) {
  std::string body, etag;
  int dav = dav_.Get(path, &body, &etag);
  if (dav == kDavNotFound) return Write([&] { return ApplyRemoval(path); });
  if (dav != kDavOk) return DavFailure(dav);
  if (etag.empty())
    if (int code = EtagOf(path, &etag); code != kSyncOk) return code;
  (void)conflict;
  return Write([&] { return ApplyObject(path, etag, body); });
}

int CollectionRun::PushChange(SyncItem item) {
  const NoteRecord note = notes_.at(item.note);
  const bool fresh = item.etag.empty();
  int dav = kDavOk;
  if (int code = SendObject(&item, note, &dav); code != kSyncOk) return code;
  if (dav == kDavOk) {
    ++(fresh ? report_.sent : report_.changedThere);
    return kSyncOk;
  }
  if (dav == kDavPrecondition) {
    // New: the object is there already (an upload whose answer was lost): the server's
    // version is the note's. Changed: the server changed it too.
    if (fresh) {
      std::string body, etag;
      const int got = dav_.Get(item.href, &body, &etag);
      if (got != kDavOk) return DavFailure(got);
      if (etag.empty())
        if (int code = EtagOf(item.href, &etag); code != kSyncOk) return code;
      item.etag = etag;
      const SyncItem stored = item;
      if (int code = Write([&] { return state_->PutItem(stored); }); code != kSyncOk) return code;
      Forget(stored.note);
      Remember(stored);
      ++report_.sent;
      return kSyncOk;
    }
    return TakeServerVersion(item.href, true);
  }
  if (dav == kDavNotFound) {
    // Gone from the server since it was listed: the note stays and goes up as new.
    report_.conflicts.push_back(NoteName(note) +
                                " was changed here and deleted on the server: it is kept and "
                                "sent again");
    if (int code = Write([&] { return state_->RemoveItem(item.note); }); code != kSyncOk)
      return code;
    Forget(item.note);
    return kSyncOk;
  }
  return DavFailure(dav);
}

int CollectionRun::PushDeletion(SyncItem item) {
  const int dav = dav_.Delete(item.href, item.etag);
  if (dav == kDavPrecondition) return TakeServerVersion(item.href, true);
  if (dav != kDavOk && dav != kDavNotFound) return DavFailure(dav);
  if (dav == kDavOk) ++report_.deletedThere;
  if (int code = Write([&] { return state_->RemoveItem(item.note); }); code != kSyncOk) return code;
  Forget(item.note);
  return kSyncOk;
}

int CollectionRun::PushNew(const NoteRecord& note) {
  SyncItem item;
  item.link = link_.id;
  item.note = note.noteId;
  item.uid = NoteUid(note.noteId, settings_.databaseStamp);
  char stamp[16] = "";
  if (settings_.databaseStamp != 0) std::snprintf(stamp, sizeof stamp, "-%08x", settings_.databaseStamp);
  const std::string base = collection_ + "quince-" + std::to_string(note.noteId) + stamp;
  const char* extension = kind_ == CollectionKind::kCalendar ? ".ics" : ".vcf";
  item.href = base + extension;
  for (int n = 2; byPath_.count(item.href); ++n)
    item.href = base + "-" + std::to_string(n) + extension;
  item.hash = NoteHash(note);
  // Recorded before it goes, so that a run killed before the answer finds it next time.
  const SyncItem pending = item;
  if (int code = Write([&] { return state_->PutItem(pending); }); code != kSyncOk) return code;
  Remember(pending);
  return PushChange(pending);
}

int CollectionRun::Push(bool* sent) {
  *sent = false;
  std::vector<SyncItem> changed, deleted;
  for (const auto& [note, item] : items_) {
    if (DeletedHere(item)) deleted.push_back(item);
    else if (item.etag.empty() || ChangedHere(item)) changed.push_back(item);
  }
  for (const SyncItem& item : deleted) {
    if (int code = PushDeletion(item); code != kSyncOk) return code;
    *sent = true;
  }
  for (const SyncItem& item : changed) {
    if (!items_.count(item.note)) continue;
    if (int code = PushChange(items_.at(item.note)); code != kSyncOk) return code;
    *sent = true;
  }
  if (!settings_.takesNewNotes) return kSyncOk;
  std::vector<NoteRecord> fresh;
  for (const auto& [id, note] : notes_)
    if (!items_.count(id) && !linkedElsewhere_.count(id) && NoteFitsKind(note, kind_))
      fresh.push_back(note);
  std::sort(fresh.begin(), fresh.end(),
            [](const NoteRecord& a, const NoteRecord& b) { return a.noteId < b.noteId; });
  for (const NoteRecord& note : fresh) {
    if (int code = PushNew(note); code != kSyncOk) return code;
    *sent = true;
  }
  return kSyncOk;
}

// --- the rounds of a run

int CollectionRun::Run(std::string* why) {
  state_ = store_.Sync();
  if (state_ == nullptr) {
    *why = "the database is not open";
    return kSyncStore;
  }
  std::string problem;
  if (!ParseDavUrl(link_.url, &url_, &problem)) {
    *why = link_.url + ": " + problem;
    return kSyncFailed;
  }
  collection_ = CollectionPath(url_.path);
  kind_ = link_.kind == 2 ? CollectionKind::kAddressBook : CollectionKind::kCalendar;
  if (!dav_.Open(url_, settings_.http, &problem)) {
    *why = problem;
    return kSyncFailed;
  }
  int code = kSyncOk;
  for (int round = 0; code == kSyncOk && round < kMostRounds; ++round) {
    // The server is asked while the notes are read: a sync with nothing to do takes the
    // longer of the two, not both.
    Probe probe;
    std::string probeProblem;
    int probed = kSyncOk;
    std::thread asking([&] { probed = ProbeCollection(&probe, &probeProblem); });
    if (round == 0) code = LoadItems();
    if (code == kSyncOk) code = ScanNotes();
    asking.join();
    if (probed != kSyncOk) {
      code = probed;
      problem_ = probeProblem;
    }
    if (code != kSyncOk) break;
    const bool remoteChanged = probe.tag.empty() || probe.tag != link_.ctag;
    if (!remoteChanged && !LocalWork()) break;
    if (remoteChanged && (code = Pull(probe)) != kSyncOk) break;
    bool sent = false;
    if ((code = Push(&sent)) != kSyncOk) break;
    if (!sent) break;
  }
  report_.requests = dav_.Requests();
  report_.writes = dav_.Writes();
  if (code != kSyncOk) *why = problem_;
  return code;
}

int SyncCollection(NoteStore& store, SyncLink* link, const SyncSettings& settings,
                   SyncReport* report, std::string* why) {
  CollectionRun run(store, link, settings, report);
  return run.Run(why);
}

}  // namespace quince::kex
