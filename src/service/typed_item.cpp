// Typed-item requests.
#include "service/typed_item.h"

#include <cstring>

#include "common/log_file.h"
#include "platform/clock.h"
#include "platform/os2_codes.h"
#include "protocol/buffer_layout.h"
#include "protocol/request_ids.h"
#include "service/connection.h"
#include "timetext/person_tag.h"

namespace quince {
namespace {

// Looks up typed items at the service, by name or by id, and reads their names and options out of
// the answer. NewTypedItem builds a record that serves as the query; GetTypedItem sends it in a
// service buffer, reads the response queue and overwrites the same record with the answer.
// LookupTypedItem and TypedItemName wrap this for callers and turn a failure into a zero id or an
// empty name. Items come in a plain and an extended layout, so text, length and options are read
// through helpers that first test which one it is.
std::uint16_t ItemU16(const TypedItem& item, std::size_t offset) {
  std::uint16_t value;
  std::memcpy(&value, reinterpret_cast<const std::uint8_t*>(&item) + offset, sizeof value);
  return value;
}

std::uint32_t ItemU32(const TypedItem& item, std::size_t offset) {
  std::uint32_t value;
  // Copied byte by byte because the offset need not be aligned for a 32-bit read. The caller must
  // keep the offset and four bytes inside the item.
  std::memcpy(&value, reinterpret_cast<const std::uint8_t*>(&item) + offset, sizeof value);
  return value;
}

// Group and person names have their own limits; any other type may fill the text field up to its
// terminator.
std::size_t NameCut(std::uint16_t type) {
  return type == kItemGroup    ? kGroupNameLength
         : type == kItemPerson ? kPersonNameLength
                               : sizeof(TypedItem::text) - 1;
}

}  // namespace

TypedItem NewTypedItem(std::uint16_t type, std::uint32_t id, const std::string& name) {
  TypedItem item;
  std::memset(&item, 0, sizeof item);
  item.format = kNewItemFormat;
  item.id = ClockNow();
  // An id of 0 is replaced by the clock value, so callers that want to send 0 set the id again
  // afterwards.
  if (id != 0) item.id = id;
  item.type = type;
  // Copies one byte less than the field holds; the zeroed record supplies the terminator, and a
  // longer name is cut.
  std::strncpy(item.text, name.c_str(), sizeof item.text - 1);
  return item;
}

bool IsExtendedItem(const TypedItem& item) {
  return IsExtendedItemRecord(reinterpret_cast<const std::uint8_t*>(&item));
}

// For an extended item the length comes from the record itself and can exceed sizeof(TypedItem). A
// plain text "Ann" gives kItemTextOffset + 4, terminator included.
std::size_t TypedItemLength(const TypedItem& item) {
  if (IsExtendedItem(item))
    return static_cast<std::size_t>(ItemU32(item, kExtendedDataLength)) + kExtendedDataStart;
  return strnlen(item.text, sizeof item.text) + kItemTextOffset + 1;
}

std::string TypedItemText(const TypedItem& item) {
  const char* base = reinterpret_cast<const char*>(&item);
  std::size_t at = kItemTextOffset;
  if (IsExtendedItem(item)) at = kItemTextOffset + ItemU16(item, kExtendedNameOffset);
  // The name offset comes from the record too. One that points past its end gives an empty text,
  // and strnlen stops at the end if no terminator is found.
  if (at >= sizeof item) return {};
  return std::string(base + at, strnlen(base + at, sizeof item - at));
}

// The item is the query going in and the answer coming out. If nothing is found, the result is 0
// with found at 0 and the item unchanged.
int GetTypedItem(std::uint32_t requestId, int* found, TypedItem* item) {
  *found = 0;
  ServiceBuffer buffer;
  int code = RequestServiceBuffer(kRequestBuffer, &buffer);
  if (code != os2::NO_ERROR) {
    LogLine("Buffer request error: %d\n", code);
    // A failed request may still have filled in a buffer, which has to go back.
    if (!buffer.empty()) ReleaseServiceBuffer(std::move(buffer));
    return code;
  }
  if (buffer.size() < RecordOffset(1)) {
    // Too small to carry an item: give it back and count the request as failed.
    ReleaseServiceBuffer(std::move(buffer));
    LogLine("Item request error: %d\n", -1);
    return -1;
  }
  std::memcpy(buffer.data() + RecordOffset(0), item, sizeof *item);
  code = ForwardToServer(requestId, std::move(buffer));
  if (code != os2::NO_ERROR) {
    LogLine("Item request error: %d\n", code);
    return code;
  }
  ServiceMessage answer;
  code = ReadResponseQueue(&answer);
  if (code != os2::NO_ERROR) {
    LogLine("Can't get service buffer: %d\n", code);
    return code;
  }
  if (RecordCount(answer.buffer) > 0) {
    *found = 1;
    std::memcpy(item, answer.buffer.data() + RecordOffset(0), sizeof *item);
    // An item that claims to be longer than the record was copied in part, so its last byte is
    // made a terminator.
    if (TypedItemLength(*item) > sizeof *item)
      reinterpret_cast<char*>(item)[sizeof *item - 1] = '\0';
  }
  // The code is 0 up to here, so the result is that of the release. If it fails, found and the
  // item are already set, but the callers here still treat the lookup as failed.
  code |= ReleaseServiceBuffer(std::move(answer.buffer));
  if (code != os2::NO_ERROR) LogLine("Buffer release error: %d\n", code);
  return code;
}

int LookupTypedItem(std::uint16_t type, std::string* name, std::uint32_t* id,
                    std::uint16_t* options, std::uint16_t* flags2) {
  TypedItem item = NewTypedItem(type, *id, *name);
  // Puts back the caller's id, since NewTypedItem turns 0 into the clock value.
  item.id = *id;
  int found = 0;
  if (GetTypedItem(kRequestItemByName, &found, &item) != os2::NO_ERROR || found == 0) {
    *id = 0;
    // The result is 0 even on failure; callers must look at the id. Name, options and flags2 keep
    // their old values in that case.
    return 0;
  }
  *id = item.id;
  *name = TypedItemText(item).substr(0, NameCut(type));
  // A plain item does not have these two fields, so they are reported as 0.
  const bool extended = IsExtendedItem(item);
  if (options != nullptr) *options = extended ? ItemU16(item, kExtendedOptions) : 0;
  if (flags2 != nullptr) *flags2 = extended ? ItemU16(item, kExtendedFlags2) : 0;
  return 0;
}

// Type 0 accepts an item of any type. An empty result covers a failed request, an unknown id, a
// different type and an item without text.
std::string TypedItemName(std::uint16_t type, std::uint32_t id) {
  TypedItem item = NewTypedItem(0, id, "");
  item.id = id;
  int found = 0;
  if (GetTypedItem(kRequestItemById, &found, &item) != os2::NO_ERROR || found == 0) return {};
  if (type != 0 && item.type != type) return {};
  return TypedItemText(item);
}

void InstallTypedItemLookup() {
  SetTypedItemNameLookup([](std::uint16_t type, std::uint32_t id, std::string* name) {
    *name = TypedItemName(type, id);
    // An empty name is reported as -1, so an item that exists but has no text counts as not found.
    return name->empty() ? -1 : 0;
  });
}

}  // namespace quince
