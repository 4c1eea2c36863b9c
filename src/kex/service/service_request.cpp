// Reading the service's requests from their messages.
#include "kex/service/service_request.h"

#include <cstring>

#include "protocol/buffer_layout.h"
#include "protocol/request_ids.h"
#include "protocol/roles.h"
#include "protocol/typed_item_record.h"

namespace quince::kex {

// Classifies a request by its id and copies the template out of the buffer, because Dispatch frees
// a summary's buffer before AnswerSummary uses the template.
ServiceRequest DecodeServiceRequest(std::uint32_t requestWord,
                                    const quince::ServiceBuffer& buffer) {
  ServiceRequest request;
  request.id = RequestIdOf(requestWord);
  // Role 0 means the id is no hello. Hello and goodbye return before the switch and leave
  // bufferReturned untouched.
  if (const Role role = RoleOfHello(request.id); role != 0) {
    request.kind = ServiceRequestKind::kHello;
    request.role = role;
    return request;
  }
  if (IsGoodbyeId(request.id)) {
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
      // Counts only a buffer that really came along; a release counts as one even when empty.
      request.bufferReturned = !buffer.empty();
      break;
    case kRequestSummary:
      // The template's buffer is the service's again, whatever it holds.
      request.kind = ServiceRequestKind::kSummary;
      request.bufferReturned = true;
      // Read even when no record follows: without a template, AnswerSummary still sends one empty
      // last chunk carrying this number.
      request.sequence = buffer.U32(kBufferSequence);
      if (HoldsRecord(buffer)) {
        NoteRecord templ;
        std::memcpy(&templ, buffer.data() + RecordOffset(0), sizeof templ);
        request.templ = templ;
      }
      break;
    case kRequestItemById:
    case kRequestItemByName:
      request.kind = request.id == kRequestItemById ? ServiceRequestKind::kItemById
                                                    : ServiceRequestKind::kItemByName;
      // bufferReturned is not set here, since Dispatch moves this buffer into AnswerTypedItem,
      // which sends it back as the answer when the item is whole.
      request.wholeItem = HoldsRecord(buffer);
      if (request.wholeItem) {
        request.itemId = buffer.U32(RecordOffset(0) + kItemIdOffset);
        request.itemType = buffer.U16(RecordOffset(0) + kItemTypeOffset);
        if (request.kind == ServiceRequestKind::kItemByName)
          request.itemName = ItemRecordName(buffer.data() + RecordOffset(0));
      }
      break;
    default:
      request.kind = ServiceRequestKind::kInvalid;
      // Dispatch logs an unknown id and sends no answer, but its buffer still enters the returned
      // count.
      request.bufferReturned = !buffer.empty();
      break;
  }
  return request;
}

// A request without a whole item, or of another kind, gives kStoreNotFound without asking the
// store and leaves item untouched.
int LookUpTypedItem(NoteStore& store, const ServiceRequest& request, StoredItem* item) {
  if (!request.wholeItem) return kStoreNotFound;
  if (request.kind == ServiceRequestKind::kItemById) return store.ItemById(request.itemId, item);
  if (request.kind == ServiceRequestKind::kItemByName)
    return store.ItemByName(request.itemType, request.itemName, request.itemId, item);
  return kStoreNotFound;
}

}  // namespace quince::kex
