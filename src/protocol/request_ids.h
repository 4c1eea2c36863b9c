// The ids of the messages between the service and its clients, and their priorities. A
// message's id is the low byte of its 32-bit request word; nothing else of the word is
// looked at.
#pragma once

#include <cstdint>

namespace quince {

using RequestId = std::uint8_t;

constexpr RequestId RequestIdOf(std::uint32_t requestWord) {
  return static_cast<RequestId>(requestWord & 0xFF);
}

// Requests to the service. Those without an answer noted are not answered.
inline constexpr RequestId kRequestEnd = 4;           // the installer: end the service
inline constexpr RequestId kRequestBuffer = 6;        // answered by 6 with a buffer
inline constexpr RequestId kRequestRelease = 10;      // a buffer given back
inline constexpr RequestId kRequestContext = 18;      // answered by 18 with the context
inline constexpr RequestId kRequestSummary = 27;      // summary parameters; delivered by 30, 31
inline constexpr RequestId kRequestItemById = 35;     // answered by 35 with the typed item
inline constexpr RequestId kRequestItemByName = 36;   // answered by 36 with the typed item

// Hello (after opening the service's queue) and goodbye (when closing) of each kind of
// client; every role without one of its own uses the client's.
inline constexpr RequestId kHelloClient = 55;
inline constexpr RequestId kHelloKeeper = 56;
inline constexpr RequestId kHelloPrint = 57;
inline constexpr RequestId kHelloReporter = 58;
inline constexpr RequestId kHelloAgent = 68;
inline constexpr RequestId kGoodbyeClient = 5;
inline constexpr RequestId kGoodbyeKeeper = 51;
inline constexpr RequestId kGoodbyePrint = 52;
inline constexpr RequestId kGoodbyeReporter = 53;
inline constexpr RequestId kGoodbyeAgent = 69;

// Messages from the service on a client's request queue.
inline constexpr RequestId kMessageEndNotice = 4;       // shutdown notices, without data
inline constexpr RequestId kMessageGoodbyeNotice = 5;
inline constexpr RequestId kMessageShutdown = 110;
inline constexpr RequestId kMessageContextChanged = 19;  // the context, as 18 answers it
inline constexpr RequestId kMessageSummaryFirst = 30;    // the first chunk of a delivery
inline constexpr RequestId kMessageSummaryMore = 31;     // a chunk to append
// A buffer for a step of a user interface that the viewer does not have.
inline constexpr RequestId kMessageInterfaceStep = 45;
inline constexpr RequestId kMessageInterfaceStepOther = 46;
// Answers may be awaited with a time limit again.
inline constexpr RequestId kMessageTimeoutsAllowed = 59;
inline constexpr RequestId kMessageTimeoutsAllowedAgain = 108;
inline constexpr RequestId kMessageWakeUp = 67;
inline constexpr RequestId kMessageIdList = 95;  // the person list

// Message priorities: messages that carry a buffer travel at 0, bare notices at 15.
inline constexpr std::uint32_t kPriorityData = 0;
inline constexpr std::uint32_t kPriorityNotice = 15;

}  // namespace quince
