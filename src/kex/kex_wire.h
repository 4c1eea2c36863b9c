// The service's side of the wire: request ids, the service buffer header and the queue
// names of a client, as every program of the family uses them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace quince::kex {

// Request ids.
inline constexpr std::uint8_t kRequestEnd = 4;
inline constexpr std::uint8_t kRequestGoodbye = 5;
inline constexpr std::uint8_t kRequestBuffer = 6;
inline constexpr std::uint8_t kRequestRelease = 10;
inline constexpr std::uint8_t kRequestContext = 18;
inline constexpr std::uint8_t kMessageContextChanged = 19;
inline constexpr std::uint8_t kRequestSummary = 27;
inline constexpr std::uint8_t kMessageSummaryFirst = 30;
inline constexpr std::uint8_t kMessageSummaryMore = 31;
inline constexpr std::uint8_t kRequestItemById = 35;
inline constexpr std::uint8_t kRequestItemByName = 36;
inline constexpr std::uint8_t kHelloClient = 55;
inline constexpr std::uint8_t kMessageIdList = 95;
inline constexpr std::uint8_t kMessageShutdown = 110;

// Roles.
inline constexpr std::uint8_t kRoleService = 1;
inline constexpr std::uint8_t kRoleClient = 5;
inline constexpr std::uint8_t kRoleNetService = 27;

// Message priorities: buffers at 0, bare notices at 15.
inline constexpr std::uint32_t kPriorityData = 0;
inline constexpr std::uint32_t kPriorityNotice = 15;

// The buffer header.
inline constexpr std::size_t kBufferSenderPid = 18;
inline constexpr std::size_t kBufferSenderRole = 20;
inline constexpr std::size_t kBufferChunk = 26;
inline constexpr std::size_t kBufferSequence = 30;
inline constexpr std::size_t kBufferRecordCount = 38;
inline constexpr std::size_t kBufferHeaderSize = 40;
inline constexpr std::size_t kRecordSize = 480;

// A granted buffer holds the header and two records: 1000 bytes, what a context answer
// with its second record needs.
inline constexpr std::size_t kGrantedBufferSize = kBufferHeaderSize + 2 * kRecordSize;

// The second context record, when there is one, carries this at its offset 2.
inline constexpr std::uint16_t kSecondContextMark = 204;

// The person list of message 95 starts at this offset of the first record.
inline constexpr std::size_t kIdListRecordOffset = 44;

// The service's queue: "\QUEUES\VOVEVARE", with "\NET" for the network edition.
inline std::string ServiceQueueName(bool network) {
  return network ? "\\QUEUES\\VOVEVARE\\NET" : "\\QUEUES\\VOVEVARE";
}

// A client's request queue ("A" + pid) and response queue ("B" + pid). Every client of
// either edition has these per-process names.
inline std::string ClientRequestQueueName(int pid) { return "\\QUEUES\\A" + std::to_string(pid); }
inline std::string ClientResponseQueueName(int pid) { return "\\QUEUES\\B" + std::to_string(pid); }

}  // namespace quince::kex
