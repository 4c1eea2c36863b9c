// The typed item: a small named record of the service, such as a group or a person, in the
// 480-byte frame of a note record. A plain item holds its name at offset 20; an extended
// one holds a header there (marked by its bytes 20, 21 and 23) with the name further on.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/endian.h"

namespace quince {

inline constexpr std::uint16_t kItemGroup = 4;
inline constexpr std::uint16_t kItemPerson = 5;

// The longest names of groups and persons; longer ones are cut when a lookup returns them.
inline constexpr std::size_t kGroupNameLength = 32;
inline constexpr std::size_t kPersonNameLength = 20;

// The format number of a new item.
inline constexpr std::uint16_t kNewItemFormat = 84;

#pragma pack(push, 1)
struct TypedItem {
  std::uint16_t format;     // kNewItemFormat for a new item
  std::uint16_t reserved2;
  std::uint32_t id;
  std::uint16_t reserved8;
  std::uint16_t type;       // kItemGroup, kItemPerson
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

inline constexpr std::size_t kItemFormatOffset = offsetof(TypedItem, format);
inline constexpr std::size_t kItemIdOffset = offsetof(TypedItem, id);
inline constexpr std::size_t kItemTypeOffset = offsetof(TypedItem, type);
inline constexpr std::size_t kItemTextOffset = offsetof(TypedItem, text);

// The extended header starts at kItemTextOffset. Its fields, by their offsets in the item:
// the mark (bytes 20, 21 and 23), the offset of the name counted from byte 20 (u16 at 24),
// the option flags (u16 at 26), the length of the data behind byte 44 (u32 at 40) and a
// second flag word (u16 at 54).
inline constexpr std::size_t kExtendedMarkOffsets[3] = {20, 21, 23};
inline constexpr std::uint8_t kExtendedMark[3] = {0xFF, 0x00, 0xCB};
inline constexpr std::size_t kExtendedNameOffset = 24;    // u16, from kItemTextOffset
inline constexpr std::size_t kExtendedOptions = 26;       // u16
inline constexpr std::size_t kExtendedDataLength = 40;    // u32
inline constexpr std::size_t kExtendedDataStart = 44;
inline constexpr std::size_t kExtendedFlags2 = 54;        // u16

// Whether the 480 bytes of an item record carry the extended header.
inline bool IsExtendedItemRecord(const std::uint8_t* record) {
  for (int i = 0; i < 3; ++i)
    if (record[kExtendedMarkOffsets[i]] != kExtendedMark[i]) return false;
  return true;
}

}  // namespace quince
