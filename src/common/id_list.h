// IdList: the compact list of person or group ids (optionally with a name and two extra
// values per id) that saved views, the service's person list and the forms pass around.
// The list lives in one block laid out exactly as it is stored in profiles and sent by the
// service; the operations below work on that block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/endian.h"

namespace quince {

// Kinds of list.
inline constexpr std::uint8_t kIdListIds = 0;        // ids only
inline constexpr std::uint8_t kIdListNamed = 1;      // ids with names
inline constexpr std::uint8_t kIdListNamedExtra = 2;  // ids with names and two extra values

inline constexpr std::size_t kIdListNameSize = 36;  // at most 35 characters

#pragma pack(push, 1)
struct IdListHeader {
  std::uint8_t zero;
  std::uint8_t kind;
  std::uint16_t count;
};

struct IdListEntry {
  std::uint32_t id;
  char name[kIdListNameSize];
  std::uint16_t value16;  // kind 2 only
  std::uint32_t value32;  // kind 2 only
};
#pragma pack(pop)

static_assert(sizeof(IdListHeader) == 4);
static_assert(offsetof(IdListHeader, kind) == 1);
static_assert(offsetof(IdListHeader, count) == 2);
static_assert(sizeof(IdListEntry) == 46);
static_assert(offsetof(IdListEntry, id) == 0);
static_assert(offsetof(IdListEntry, name) == 4);
static_assert(offsetof(IdListEntry, value16) == 40);
static_assert(offsetof(IdListEntry, value32) == 42);

// Bytes of a list of count entries of kind: count * 4 + 4 for ids only, count * 46 + 4 for
// the named kinds, 0 for any other kind.
std::size_t IdListSize(std::size_t count, std::uint8_t kind);

// An owned list block. It always holds exactly IdListSize(count, kind) bytes and grows as
// entries are added.
class IdList {
 public:
  IdList() : IdList(kIdListIds) {}
  explicit IdList(std::uint8_t kind);

  std::uint8_t kind() const { return block_[1]; }
  std::uint16_t count() const;

  // The block as it is stored and sent.
  const std::uint8_t* data() const { return block_.data(); }
  std::size_t size() const { return block_.size(); }

  // Entry i (0 <= i < count): the id, and for the named kinds the whole entry.
  std::uint32_t IdAt(std::size_t i) const;
  IdListEntry EntryAt(std::size_t i) const;

  // Bytes of one entry: 4 for ids only, 46 for the named kinds.
  std::size_t EntrySize() const;

 private:
  friend int IdListFromBlock(const void* data, std::size_t size, IdList* out);
  friend void IdListCopy(IdList* destination, const IdList* source);
  friend void IdListConvert(IdList* destination, const IdList* source);
  friend void IdListClear(IdList* list);
  friend int IdListAdd(std::uint32_t id, const char* name, IdList* list);
  friend int IdListReplace(std::uint32_t oldId, std::uint32_t newId, const char* name,
                           IdList* list);
  friend int IdListRemove(std::uint32_t id, IdList* list);

  void SetCount(std::uint16_t count);
  void PutId(std::size_t i, std::uint32_t id);
  void PutEntry(std::size_t i, const IdListEntry& entry);

  std::vector<std::uint8_t> block_;
};

// Takes a list block that came from outside (a profile, the service). The block is checked
// before anything is read from it: it must hold a header of kind 0, 1 or 2 and every entry
// its count claims. Returns 0, or -1 (and leaves out unchanged) for a block that does not.
int IdListFromBlock(const void* data, std::size_t size, IdList* out);

// Writes the list as a block into room bytes at destination: the header and as many whole
// entries as fit, the count saying how many that is; the rest of the room is zeroed.
// Returns the number of entries written, or -1 when not even the header fits.
int IdListWriteBlock(const IdList& list, void* destination, std::size_t room);

// The destination becomes a copy of the source; a null source clears it.
void IdListCopy(IdList* destination, const IdList* source);

// The destination keeps its kind and receives the source's entries: the id always, the name
// when both are named kinds, the extras when both are kind 2 (else empty and zero). A null
// source counts as an empty one.
void IdListConvert(IdList* destination, const IdList* source);

// Kind 0, no entries.
void IdListClear(IdList* list);

// 1 when an entry has the id; 0 otherwise or for a null list.
int IdListContains(std::uint32_t id, const IdList* list);

// Appends an entry (name cut to 35 characters; none gives the empty name; extras 0).
// 0 done; -1 for a null list or a full one (65535 entries).
int IdListAdd(std::uint32_t id, const char* name, IdList* list);

// The first entry with oldId gets newId, and the name when one is given (named kinds).
// 0 done; -1 when there is no such entry or no list.
int IdListReplace(std::uint32_t oldId, std::uint32_t newId, const char* name, IdList* list);

// The name of the entry with the id; none when absent, for a null list or for ids only.
std::optional<std::string> IdListName(std::uint32_t id, const IdList* list);

// The fields of the entry with the id (extras 0 for kind 1). Returns 1 when found; 0 with
// an empty name and zeros when absent. Any out pointer may be null.
int IdListFind(std::uint32_t id, const IdList* list, std::string* name,
               std::uint32_t* value32, std::uint16_t* value16);

// Removes the entry with the id: the last entry moves into its place. 0 done; -1 when
// absent or no list.
int IdListRemove(std::uint32_t id, IdList* list);

}  // namespace quince
