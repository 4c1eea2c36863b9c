// Typed items: small named records of the service, such as groups (type 4) and persons
// (type 5), asked for one at a time to turn ids into names and back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "protocol/typed_item_record.h"

namespace quince {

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
