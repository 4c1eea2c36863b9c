// IdList operations on the owned block: size, checked intake of outside blocks, writing a
// list into a fixed room, copy and conversion, and the entry operations.
//
// Entries are read and written with memcpy: the block is a byte vector and the entries
// inside it are packed, so nothing here relies on their alignment.
#include "common/id_list.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace quince {
namespace {

// Keeps a list of ids as one packed byte block, a 4-byte header followed by equal-sized entries,
// and edits it in place. The kind byte in the header decides the entry size, so reads and writes
// of an entry depend on it. Outside blocks enter through IdListFromBlock, which checks the claimed
// count against the given size; after that, SetCount keeps block size and count in step. The
// search-based operations share FindIndex and so act on the first entry with an id. Indexes are
// not checked by the entry accessors, so callers must stay below count().
constexpr std::size_t kHeaderSize = sizeof(IdListHeader);
// The header stores the count in 16 bits; one more entry would wrap it to 0.
constexpr std::size_t kMaxEntries = std::numeric_limits<std::uint16_t>::max();

// Relies on the kinds being numbered from 0 without gaps, with kIdListNamedExtra the highest.
bool IsKnownKind(std::uint8_t kind) { return kind <= kIdListNamedExtra; }
bool IsNamedKind(std::uint8_t kind) { return kind == kIdListNamed || kind == kIdListNamedExtra; }

void PutName(IdListEntry* entry, const char* name) {
  // Zeroing all 36 bytes first ends the name, since at most 35 are copied, and leaves no old text
  // behind a shorter name in the stored block.
  std::memset(entry->name, 0, sizeof entry->name);
  if (name == nullptr) return;
  const std::size_t length = strnlen(name, sizeof entry->name - 1);
  std::memcpy(entry->name, name, length);
}

std::string NameOf(const IdListEntry& entry) {
  // The length is bounded by the field because a name in a block from outside may fill all 36
  // bytes without a terminating zero.
  return std::string(entry.name, strnlen(entry.name, sizeof entry.name));
}

// Index of the first entry with the id, or count when there is none.
std::size_t FindIndex(std::uint32_t id, const IdList& list) {
  const std::size_t count = list.count();
  for (std::size_t i = 0; i < count; ++i)
    if (list.IdAt(i) == id) return i;
  return count;
}

}  // namespace

// Three ids take 3 * 4 + 4 = 16 bytes and three named entries 3 * 46 + 4 = 142. Both named kinds
// use the same entry layout, so their sizes are equal.
std::size_t IdListSize(std::size_t count, std::uint8_t kind) {
  if (kind == kIdListIds) return count * sizeof(std::uint32_t) + kHeaderSize;
  if (IsNamedKind(kind)) return count * sizeof(IdListEntry) + kHeaderSize;
  return 0;
}

IdList::IdList(std::uint8_t kind) : block_(kHeaderSize, 0) {
  // A list of an unknown kind could not hold even its header; such lists are refused where
  // they enter (IdListFromBlock), and asking for one here gives a list of ids.
  block_[1] = IsKnownKind(kind) ? kind : kIdListIds;
}

std::uint16_t IdList::count() const {
  std::uint16_t count;
  std::memcpy(&count, block_.data() + offsetof(IdListHeader, count), sizeof count);
  return count;
}

std::size_t IdList::EntrySize() const {
  return kind() == kIdListIds ? sizeof(std::uint32_t) : sizeof(IdListEntry);
}

void IdList::SetCount(std::uint16_t count) {
  // Existing entries keep their bytes and added ones start as zeros. The vector may move its
  // storage here, so pointers taken from data() before a change of count must not be used
  // afterwards.
  block_.resize(IdListSize(count, kind()), 0);
  std::memcpy(block_.data() + offsetof(IdListHeader, count), &count, sizeof count);
}

std::uint32_t IdList::IdAt(std::size_t i) const {
  std::uint32_t id;
  // The id is the first field of both entry layouts, so only the stride differs: entry 2 starts at
  // byte 12 for ids only and at byte 96 for the named kinds.
  std::memcpy(&id, block_.data() + kHeaderSize + i * EntrySize(), sizeof id);
  return id;
}

IdListEntry IdList::EntryAt(std::size_t i) const {
  IdListEntry entry{};
  // A list of ids has no more than the id to give; the name stays empty and the extras zero.
  if (kind() == kIdListIds) entry.id = IdAt(i);
  else std::memcpy(&entry, block_.data() + kHeaderSize + i * sizeof entry, sizeof entry);
  return entry;
}

void IdList::PutId(std::size_t i, std::uint32_t id) {
  std::memcpy(block_.data() + kHeaderSize + i * EntrySize(), &id, sizeof id);
}

void IdList::PutEntry(std::size_t i, const IdListEntry& entry) {
  // Name and extras are dropped for a list of ids, which lets callers build a full entry whatever
  // the kind.
  if (kind() == kIdListIds) PutId(i, entry.id);
  else std::memcpy(block_.data() + kHeaderSize + i * sizeof entry, &entry, sizeof entry);
}

int IdListFromBlock(const void* data, std::size_t size, IdList* out) {
  if (data == nullptr || out == nullptr || size < kHeaderSize) return -1;
  IdListHeader header;
  std::memcpy(&header, data, sizeof header);
  if (!IsKnownKind(header.kind)) return -1;
  const std::size_t needed = IdListSize(header.count, header.kind);
  // A named block claiming 10 entries needs 464 bytes and is refused if fewer came. Bytes beyond
  // the needed ones are accepted but not taken over.
  if (needed > size) return -1;
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  out->block_.assign(bytes, bytes + needed);
  return 0;
}

int IdListWriteBlock(const IdList& list, void* destination, std::size_t room) {
  if (destination == nullptr || room < kHeaderSize) return -1;
  // With 100 bytes of room and a named list, (100 - 4) / 46 gives 2 entries; they use 96 bytes and
  // the last 4 are zeroed.
  const std::size_t fits = (room - kHeaderSize) / list.EntrySize();
  const auto count = static_cast<std::uint16_t>(std::min<std::size_t>(list.count(), fits));
  const std::size_t used = IdListSize(count, list.kind());
  auto* bytes = static_cast<std::uint8_t*>(destination);
  std::memcpy(bytes, list.data(), used);
  // The copied header still carries the list's full count, so it is overwritten with the number
  // that fitted.
  std::memcpy(bytes + offsetof(IdListHeader, count), &count, sizeof count);
  std::memset(bytes + used, 0, room - used);
  return count;
}

void IdListCopy(IdList* destination, const IdList* source) {
  if (destination == nullptr) return;
  if (source == nullptr) {
    IdListClear(destination);
    return;
  }
  // The kind comes along with the block, unlike in IdListConvert, where the destination keeps its
  // own.
  destination->block_ = source->block_;
}

void IdListConvert(IdList* destination, const IdList* source) {
  if (destination == nullptr) return;
  const std::uint16_t count = source != nullptr ? source->count() : 0;
  if (source == destination) return;  // same kind, same entries: nothing changes
  const bool names = source != nullptr && IsNamedKind(source->kind()) &&
                     IsNamedKind(destination->kind());
  const bool extras = names && source->kind() == kIdListNamedExtra &&
                      destination->kind() == kIdListNamedExtra;
  // The block must have its final size before the loop, because PutEntry writes in place and does
  // not grow it.
  destination->SetCount(count);
  for (std::size_t i = 0; i < count; ++i) {
    const IdListEntry from = source->EntryAt(i);
    // Starting from a zeroed entry means whatever is not carried over is stored as zeros,
    // including over the destination's old entries.
    IdListEntry entry{};
    entry.id = from.id;
    if (names) std::memcpy(entry.name, from.name, sizeof entry.name);
    if (extras) {
      entry.value16 = from.value16;
      entry.value32 = from.value32;
    }
    destination->PutEntry(i, entry);
  }
}

void IdListClear(IdList* list) {
  if (list == nullptr) return;
  // A cleared named list becomes a list of ids, so names added afterwards are not kept.
  list->block_.assign(kHeaderSize, 0);
}

int IdListContains(std::uint32_t id, const IdList* list) {
  if (list == nullptr || !IsKnownKind(list->kind())) return 0;
  return FindIndex(id, *list) < list->count() ? 1 : 0;
}

int IdListAdd(std::uint32_t id, const char* name, IdList* list) {
  if (list == nullptr || list->count() >= kMaxEntries) return -1;
  const std::uint16_t index = list->count();
  // Room is made before the entry is written. Ids already present are not looked for, so
  // duplicates can arise.
  list->SetCount(static_cast<std::uint16_t>(index + 1));
  IdListEntry entry{};
  entry.id = id;
  PutName(&entry, name);
  list->PutEntry(index, entry);
  return 0;
}

int IdListReplace(std::uint32_t oldId, std::uint32_t newId, const char* name, IdList* list) {
  if (list == nullptr) return -1;
  const std::size_t index = FindIndex(oldId, *list);
  if (index >= list->count()) return -1;
  // Starting from the stored entry keeps the extras, and the name too when none is given.
  IdListEntry entry = list->EntryAt(index);
  entry.id = newId;
  if (name != nullptr) PutName(&entry, name);
  list->PutEntry(index, entry);
  return 0;
}

std::optional<std::string> IdListName(std::uint32_t id, const IdList* list) {
  if (list == nullptr || !IsNamedKind(list->kind())) return std::nullopt;
  const std::size_t index = FindIndex(id, *list);
  if (index >= list->count()) return std::nullopt;
  return NameOf(list->EntryAt(index));
}

int IdListFind(std::uint32_t id, const IdList* list, std::string* name,
               std::uint32_t* value32, std::uint16_t* value16) {
  // The outputs are reset before any test, so the early returns also leave defined values.
  if (name != nullptr) name->clear();
  if (value32 != nullptr) *value32 = 0;
  if (value16 != nullptr) *value16 = 0;
  if (list == nullptr) return 0;
  const std::size_t index = FindIndex(id, *list);
  if (index >= list->count()) return 0;
  const IdListEntry entry = list->EntryAt(index);
  if (name != nullptr && IsNamedKind(list->kind())) *name = NameOf(entry);
  // Entries of kind 1 have room for the extras as well, but whatever bytes lie there are not
  // reported.
  if (list->kind() == kIdListNamedExtra) {
    if (value32 != nullptr) *value32 = entry.value32;
    if (value16 != nullptr) *value16 = entry.value16;
  }
  return 1;
}

int IdListRemove(std::uint32_t id, IdList* list) {
  if (list == nullptr) return -1;
  const std::size_t index = FindIndex(id, *list);
  const std::uint16_t count = list->count();
  if (index >= count) return -1;
  const std::size_t last = count - 1u;
  // The last entry must be moved before the block shrinks and cuts it off. Removing 5 from 5, 7, 9
  // leaves 9, 7, so the order of entries is not kept.
  if (index != last) list->PutEntry(index, list->EntryAt(last));
  list->SetCount(static_cast<std::uint16_t>(last));
  return 0;
}

}  // namespace quince
