// The layout of a service buffer: a 40-byte header, then 480-byte records.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/service_buffer.h"

namespace quince {

inline constexpr std::size_t kBufferSenderPid = 18;    // u16, stamped by the client
inline constexpr std::size_t kBufferSenderRole = 20;   // u16, stamped with the pid
inline constexpr std::size_t kBufferChunk = 26;        // u16: 1, 2, ... then 0 for the last
inline constexpr std::size_t kBufferSequence = 30;     // u32: summary request number
inline constexpr std::size_t kBufferRecordCount = 38;  // i16: records found
inline constexpr std::size_t kBufferHeaderSize = 40;
inline constexpr std::size_t kRecordSize = 480;

// The offset of record i (from 0).
constexpr std::size_t RecordOffset(std::size_t i) { return kBufferHeaderSize + i * kRecordSize; }

// How many whole records the buffer holds behind its header.
inline std::size_t RecordRoom(const ServiceBuffer& buffer) {
  return buffer.size() < kBufferHeaderSize ? 0 : (buffer.size() - kBufferHeaderSize) / kRecordSize;
}

// The record count, never more than the buffer holds (0 for a negative count).
inline std::size_t RecordCount(const ServiceBuffer& buffer) {
  auto count = static_cast<std::int16_t>(buffer.U16(kBufferRecordCount));
  if (count <= 0) return 0;
  std::size_t room = RecordRoom(buffer);
  return static_cast<std::size_t>(count) < room ? static_cast<std::size_t>(count) : room;
}

}  // namespace quince
