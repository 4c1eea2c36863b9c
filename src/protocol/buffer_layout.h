// The layout of a service buffer: a 40-byte header, then 480-byte records (note records,
// context records, typed items). All fields little-endian.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/endian.h"
#include "platform/service_buffer.h"

namespace quince {

#pragma pack(push, 1)
struct ServiceBufferHeader {
  std::uint8_t reserved0[18];  // left as the service wrote it
  std::uint16_t senderPid;     // stamped by whoever writes the buffer
  std::uint16_t senderRole;    // stamped with the pid
  std::uint8_t reserved22[4];
  std::uint16_t chunk;         // of a summary delivery: 1, 2, ... then 0 for the last
  std::uint8_t reserved28[2];
  std::uint32_t sequence;      // the summary request's number
  std::uint8_t reserved34[4];
  std::int16_t recordCount;    // in an answer, the records found (0: none)
};
#pragma pack(pop)

static_assert(sizeof(ServiceBufferHeader) == 40);
static_assert(offsetof(ServiceBufferHeader, senderPid) == 18);
static_assert(offsetof(ServiceBufferHeader, senderRole) == 20);
static_assert(offsetof(ServiceBufferHeader, chunk) == 26);
static_assert(offsetof(ServiceBufferHeader, sequence) == 30);
static_assert(offsetof(ServiceBufferHeader, recordCount) == 38);

inline constexpr std::size_t kBufferSenderPid = offsetof(ServiceBufferHeader, senderPid);
inline constexpr std::size_t kBufferSenderRole = offsetof(ServiceBufferHeader, senderRole);
inline constexpr std::size_t kBufferChunk = offsetof(ServiceBufferHeader, chunk);
inline constexpr std::size_t kBufferSequence = offsetof(ServiceBufferHeader, sequence);
inline constexpr std::size_t kBufferRecordCount = offsetof(ServiceBufferHeader, recordCount);
inline constexpr std::size_t kBufferHeaderSize = sizeof(ServiceBufferHeader);
inline constexpr std::size_t kRecordSize = 480;

// The offset of record i (from 0).
constexpr std::size_t RecordOffset(std::size_t i) { return kBufferHeaderSize + i * kRecordSize; }

// A context answer (18, 19) may carry a second context record; it is there when the buffer
// holds two records and the second carries this mark at its offset 2.
inline constexpr std::size_t kSecondContextMarkOffset = 2;
inline constexpr std::uint16_t kSecondContextMark = 204;

// The person list of message 95 starts at this offset of the first record.
inline constexpr std::size_t kIdListRecordOffset = 44;

// A delivery's last chunk whose record count is this says that the service could not read
// the notes (its store failed, a database server went away): no list, and not an empty
// one. A reader that does not know it takes it as a count of 0.
inline constexpr std::int16_t kDeliveryFailed = -1;

// Whether a chunk of a delivery says that the service could not read the notes.
inline bool DeliveryFailed(const ServiceBuffer& buffer) {
  return buffer.size() >= kBufferHeaderSize &&
         static_cast<std::int16_t>(buffer.U16(kBufferRecordCount)) == kDeliveryFailed;
}

// How many whole records the buffer holds behind its header.
inline std::size_t RecordRoom(const ServiceBuffer& buffer) {
  return buffer.size() < kBufferHeaderSize ? 0 : (buffer.size() - kBufferHeaderSize) / kRecordSize;
}

// Whether the buffer holds at least one whole record.
inline bool HoldsRecord(const ServiceBuffer& buffer) { return buffer.size() >= RecordOffset(1); }

// The record count, never more than the buffer holds (0 for a negative count).
inline std::size_t RecordCount(const ServiceBuffer& buffer) {
  auto count = static_cast<std::int16_t>(buffer.U16(kBufferRecordCount));
  if (count <= 0) return 0;
  std::size_t room = RecordRoom(buffer);
  return static_cast<std::size_t>(count) < room ? static_cast<std::size_t>(count) : room;
}

}  // namespace quince
