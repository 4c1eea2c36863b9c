// Reading the service's requests from their messages.
#include "kex/service_request.h"

#include <cstring>

#include "kex/kex_wire.h"

namespace quince::kex {
namespace {

// The role a hello id announces, 0 for ids that are no hello.
std::uint8_t RoleOfHello(std::uint8_t id) {
  // DecodeServiceRequest takes 0 as "no hello" and reads on, so a role returned for a hello id
  // must not be 0.
  switch (id) {
    case kHelloClient:
      return kRoleClient;
    case 56:
      return 2;
    case 57:
      return 10;
    case 58:
      return 4;
    case 68:
      return 14;
    default:
      return 0;
  }
}

bool IsGoodbye(std::uint8_t id) {
  return id == kRequestGoodbye || id == 51 || id == 52 || id == 53 || id == 69;
}

// Only the length counts: an empty or short buffer fails, a longer one passes. Reads of the record
// rely on this.
bool HoldsRecord(const quince::ServiceBuffer& buffer) {
  return buffer.size() >= kBufferHeaderSize + kRecordSize;
}

}  // namespace

ServiceRequest DecodeServiceRequest(std::uint32_t requestWord,
                                    const quince::ServiceBuffer& buffer) {
  ServiceRequest request;
  // The upper 24 bits play no part: 0x0123 gives 0x23, which is 35, an item by id.
  request.id = static_cast<std::uint8_t>(requestWord & 0xFF);
  if (const std::uint8_t role = RoleOfHello(request.id); role != 0) {
    request.kind = ServiceRequestKind::kHello;
    request.role = role;
    return request;
  }
  if (IsGoodbye(request.id)) {
    request.kind = ServiceRequestKind::kGoodbye;
    return request;
  }
  switch (request.id) {
    case kRequestEnd:
      request.kind = ServiceRequestKind::kEnd;
      break;
    case kRequestBuffer:
      request.kind = ServiceRequestKind::kBuffer;
      break;
    case kRequestRelease:
      request.kind = ServiceRequestKind::kRelease;
      request.bufferReturned = true;
      break;
    case kRequestContext:
      request.kind = ServiceRequestKind::kContext;
      // Unlike a release, a context request may come without a buffer, so only one that came
      // counts as returned.
      request.bufferReturned = !buffer.empty();
      break;
    case kRequestSummary:
      // The template's buffer is the service's again, whatever it holds.
      request.kind = ServiceRequestKind::kSummary;
      request.bufferReturned = true;
      request.sequence = buffer.U32(kBufferSequence);
      // Without a whole record templ stays empty while kind and sequence are set, so test templ
      // before use.
      if (HoldsRecord(buffer)) {
        NoteRecord templ;
        // The check covers kRecordSize bytes, so NoteRecord must not be larger, or the copy would
        // run past them.
        std::memcpy(&templ, buffer.data() + kBufferHeaderSize, sizeof templ);
        request.templ = templ;
      }
      break;
    case kRequestItemById:
    case kRequestItemByName:
      request.kind = request.id == kRequestItemById ? ServiceRequestKind::kItemById
                                                    : ServiceRequestKind::kItemByName;
      request.wholeItem = HoldsRecord(buffer);
      if (request.wholeItem) {
        // Offsets count from the record, behind the header. For 36 this id is the search's lower
        // bound.
        request.itemId = buffer.U32(kBufferHeaderSize + 4);
        request.itemType = buffer.U16(kBufferHeaderSize + 10);
        if (request.kind == ServiceRequestKind::kItemByName)
          request.itemName = ItemRecordName(buffer.data() + kBufferHeaderSize);
      }
      break;
    default:
      request.kind = ServiceRequestKind::kInvalid;
      request.bufferReturned = !buffer.empty();
      break;
  }
  return request;
}

// The bound is inclusive: after item 7, a search by name goes on with 8, as 7 would find the same
// item again.
int LookUpTypedItem(NoteStore& store, const ServiceRequest& request, StoredItem* item) {
  if (!request.wholeItem) return kStoreNotFound;
  if (request.kind == ServiceRequestKind::kItemById) return store.ItemById(request.itemId, item);
  if (request.kind == ServiceRequestKind::kItemByName)
    return store.ItemByName(request.itemType, request.itemName, request.itemId, item);
  return kStoreNotFound;
}

}  // namespace quince::kex
