// Typed items: small named records of the service, such as groups (type 4) and persons
// (type 5), asked for one at a time to turn ids into names and back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/endian.h"

namespace quince {

inline constexpr std::uint16_t kItemGroup = 4;
inline constexpr std::uint16_t kItemPerson = 5;

#pragma pack(push, 1)
struct TypedItem {
  std::uint16_t format;     // 84 for a new item
  std::uint16_t reserved2;
  std::uint32_t id;
  std::uint16_t reserved8;
  std::uint16_t type;       // 4 group, 5 person
  std::uint32_t reserved12;
  std::uint32_t reserved16;
  char text[460];           // the name; or, extended, a header with the name further on
};
#pragma pack(pop)

static_assert(sizeof(TypedItem) == 480);
static_assert(offsetof(TypedItem, format) == 0);
static_assert(offsetof(TypedItem, id) == 4);
static_assert(offsetof(TypedItem, type) == 10);
static_assert(offsetof(TypedItem, text) == 20);

// A new item of type (id: now, as the service expects) with the name cut to fit.
TypedItem NewTypedItem(std::uint16_t type, std::uint32_t id, const std::string& name);

bool IsExtendedItem(const TypedItem& item);
std::size_t TypedItemLength(const TypedItem& item);
// The item's name: plain text, or the text at the extended header's offset.
std::string TypedItemText(const TypedItem& item);

// Requests 35 (by id) and 36 (by name): 0 or the failing code; found is 1 when the service
// had the item, which then replaces the caller's.
int GetTypedItem(std::uint32_t requestId, int* found, TypedItem* item);

// The item of type and name whose id is not below id. id becomes 0 when there is none.
int LookupTypedItem(std::uint16_t type, std::string* name, std::uint32_t* id,
                    std::uint16_t* options, std::uint16_t* flags2);

// The name of the item with id (of type, unless type is 0); empty when there is none.
std::string TypedItemName(std::uint16_t type, std::uint32_t id);

// Lets the note text ask the service for the names of persons it does not know.
void InstallTypedItemLookup();

}  // namespace quince
