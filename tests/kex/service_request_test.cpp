// The service's reading of a request from its message alone.
#include "kex/service/service_request.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

#include "protocol/buffer_layout.h"
#include "protocol/request_ids.h"
#include "protocol/roles.h"
#include "protocol/typed_item_record.h"

namespace quince::kex {
namespace {

// Checks how DecodeServiceRequest turns a message word and its buffer into a ServiceRequest, with
// no queue or running service involved. A table covers kind, role, id and the returned-buffer
// flag; the second test writes fields at their record offsets and expects a template or item only
// when a full record fits behind the header. BufferOf sets the exact size, on which several
// outcomes depend.
ServiceBuffer BufferOf(std::size_t size) { return ServiceBuffer(size); }

TEST(ServiceRequest, KindsRolesAndReturnedBuffers) {
  struct Case {
    std::uint32_t word;
    std::size_t buffer;
    ServiceRequestKind kind;
    std::uint8_t role;
    // True for each row with a non-empty buffer, even under the unknown id 200, and for
    // kRequestRelease with no buffer at all.
    bool returned;
  } cases[] = {
      {kHelloClient, 0, ServiceRequestKind::kHello, kRoleClient, false},
      // Only the low byte counts.
      {0x1200 | kHelloPrint, 0, ServiceRequestKind::kHello, kRolePrint, false},
      {kHelloAgent, 0, ServiceRequestKind::kHello, kRoleAgent, false},
      {kGoodbyeAgent, 0, ServiceRequestKind::kGoodbye, 0, false},
      {kRequestEnd, 0, ServiceRequestKind::kEnd, 0, false},
      {kRequestBuffer, 0, ServiceRequestKind::kBuffer, 0, false},
      {kRequestRelease, 0, ServiceRequestKind::kRelease, 0, true},
      {kRequestContext, 0, ServiceRequestKind::kContext, 0, false},
      {kRequestContext, 1000, ServiceRequestKind::kContext, 0, true},
      {kRequestSummary, 3, ServiceRequestKind::kSummary, 0, true},
      {kRequestItemById, 0, ServiceRequestKind::kItemById, 0, false},
      {200, 0, ServiceRequestKind::kInvalid, 0, false},
      {200, 12, ServiceRequestKind::kInvalid, 0, true},
  };
  // Counted from 1, so a failure with the 1000-byte context buffer reports row 9.
  int row = 0;
  for (const Case& c : cases) {
    ++row;
    const ServiceRequest request = DecodeServiceRequest(c.word, BufferOf(c.buffer));
    EXPECT_EQ(request.kind, c.kind) << "row " << row;
    EXPECT_EQ(request.role, c.role) << "row " << row;
    EXPECT_EQ(request.bufferReturned, c.returned) << "row " << row;
    // The id drops the high bytes too: 0x1200 | kHelloPrint must give the same id as kHelloPrint
    // alone.
    EXPECT_EQ(request.id, c.word & 0xFF) << "row " << row;
  }
}

TEST(ServiceRequest, TemplatesAndItemsOnlyFromWholeRecords) {
  // A summary buffer one byte short of a record: its sequence, but no template.
  ServiceBuffer shortSummary = BufferOf(kBufferHeaderSize + kRecordSize - 1);
  // The sequence lies in the header, so it stays readable when the record behind it is cut short.
  shortSummary.SetU32(kBufferSequence, 7);
  ServiceRequest summary = DecodeServiceRequest(kRequestSummary, shortSummary);
  EXPECT_EQ(summary.sequence, 7u);
  EXPECT_FALSE(summary.templ.has_value());
  ServiceBuffer whole = BufferOf(kBufferHeaderSize + kRecordSize);
  whole.SetU32(RecordOffset(0) + offsetof(NoteRecord, startTime), 1797444000);
  summary = DecodeServiceRequest(kRequestSummary, whole);
  // Stops the test here if there is no template, as the next line dereferences it.
  ASSERT_TRUE(summary.templ.has_value());
  EXPECT_EQ(summary.templ->startTime, 1797444000u);

  ServiceBuffer byName = BufferOf(kBufferHeaderSize + kRecordSize);
  byName.SetU32(RecordOffset(0) + kItemIdOffset, 3);
  byName.SetU16(RecordOffset(0) + kItemTypeOffset, kItemPerson);
  // Four bytes, so the terminating null is copied with the name.
  std::memcpy(byName.data() + RecordOffset(0) + kItemTextOffset, "Ann", 4);
  const ServiceRequest item = DecodeServiceRequest(kRequestItemByName, byName);
  EXPECT_TRUE(item.wholeItem);
  EXPECT_EQ(item.itemId, 3u);
  EXPECT_EQ(item.itemType, kItemPerson);
  EXPECT_EQ(item.itemName, "Ann");
  // A header with no record behind it holds no item.
  EXPECT_FALSE(DecodeServiceRequest(kRequestItemByName, BufferOf(kBufferHeaderSize)).wholeItem);
}

}  // namespace
}  // namespace quince::kex
