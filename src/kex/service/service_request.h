// One request that the service takes off its queue, read from the message alone: which
// request it is and what its buffer carries. Nothing here touches a queue, so a message
// can be read (and tried with any bytes) without one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "kex/store/note_store.h"
#include "platform/service_buffer.h"
#include "timetext/note_record.h"

namespace quince::kex {

enum class ServiceRequestKind {
  kHello,       // 55 (a viewer), 56, 57, 58, 68: a client of some role says hello
  kGoodbye,     // 5, 51, 52, 53, 69
  kEnd,         // 4: the service is to end
  kBuffer,      // 6: a buffer is wanted
  kRelease,     // 10: a buffer comes back
  kContext,     // 18
  kSummary,     // 27
  kItemById,    // 35
  kItemByName,  // 36
  kInvalid,     // any other id
};

struct ServiceRequest {
  ServiceRequestKind kind = ServiceRequestKind::kInvalid;
  std::uint8_t id = 0;          // the low byte of the request word
  std::uint8_t role = 0;        // of a hello: the role announced
  bool bufferReturned = false;  // the service has its buffer back by this message
  // A summary (27): the sequence number from the header and the template, when the
  // buffer holds a whole record.
  std::uint32_t sequence = 0;
  std::optional<NoteRecord> templ;
  // A typed item (35, 36), when the buffer holds a whole item record: the id (35) or the
  // type, name and smallest id (36).
  bool wholeItem = false;
  std::uint32_t itemId = 0;
  std::uint16_t itemType = 0;
  std::string itemName;
};

// Reads a request from its request word and the buffer that came with it (empty: none).
ServiceRequest DecodeServiceRequest(std::uint32_t requestWord, const quince::ServiceBuffer& buffer);

// The typed item a request 35 or 36 asks for: kStoreOk with the item, kStoreNotFound, or
// another store code.
int LookUpTypedItem(NoteStore& store, const ServiceRequest& request, StoredItem* item);

}  // namespace quince::kex
