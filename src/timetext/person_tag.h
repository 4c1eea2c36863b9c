// Person tags: the bracketed display name of a person in a summary line.
#pragma once

#include <cstdint>
#include <string>

namespace quince {

// The service's name of a typed item (type 5: a person), filled into name; returns 0 or an
// error code. The service client installs it once connected; until then the tags know
// only the names of the view list and of the person list.
using TypedItemNameLookup = int (*)(std::uint16_t type, std::uint32_t id, std::string* name);

// Installs (or, with null, removes) the service lookup.
void SetTypedItemNameLookup(TypedItemNameLookup lookup);

inline constexpr std::uint16_t kTypedItemPerson = 5;

// The tag of a person under the line flags: "[" + name + "]", the name's initials with
// flags2 0x0002, no brackets with 0x0010 or for a name that has its own; empty when the
// flags ask for no tag or no name is known.
std::string PersonTag(std::uint32_t personId, std::uint32_t user, std::uint16_t flags,
                      std::uint16_t flags2);

}  // namespace quince
