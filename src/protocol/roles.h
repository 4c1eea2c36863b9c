// Roles: the processes of the family, the hello and goodbye each sends, and the names of
// their queues and semaphores.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "protocol/request_ids.h"

namespace quince {

using Role = std::uint8_t;

inline constexpr Role kRoleService = 1;
inline constexpr Role kRoleKeeper = 2;
inline constexpr Role kRoleBuilder = 3;
inline constexpr Role kRoleReporter = 4;
inline constexpr Role kRoleClient = 5;  // the viewer connects as this
inline constexpr Role kRoleViewer = 9;
inline constexpr Role kRolePrint = 10;
inline constexpr Role kRoleAgent = 14;
inline constexpr Role kRolePodBuilder = 21;
inline constexpr Role kRoleNetService = 27;
inline constexpr Role kRoleNetKeeper = 28;
// Two more programs of the network edition, known only by their numbers.
inline constexpr Role kRoleNetOther1 = 31;
inline constexpr Role kRoleNetOther2 = 32;
inline constexpr Role kRoleNetAgent = 40;

// The role of the service a role talks to: the network service for the network edition's
// programs, else the service.
constexpr Role ServerRoleOf(Role role) {
  switch (role) {
    case kRoleNetKeeper:
    case kRoleNetOther1:
    case kRoleNetOther2:
    case kRoleNetAgent:
      return kRoleNetService;
    default:
      return kRoleService;
  }
}

// The roles with a hello and goodbye of their own; every other role greets as the client.
struct RoleGreeting {
  Role role;
  RequestId hello;
  RequestId goodbye;
};
inline constexpr RoleGreeting kRoleGreetings[] = {
    {kRoleKeeper, kHelloKeeper, kGoodbyeKeeper},   {kRoleNetKeeper, kHelloKeeper, kGoodbyeKeeper},
    {kRoleReporter, kHelloReporter, kGoodbyeReporter}, {kRolePrint, kHelloPrint, kGoodbyePrint},
    {kRoleAgent, kHelloAgent, kGoodbyeAgent},       {kRoleNetAgent, kHelloAgent, kGoodbyeAgent},
};

constexpr RequestId HelloIdOf(Role role) {
  for (const RoleGreeting& greeting : kRoleGreetings)
    if (greeting.role == role) return greeting.hello;
  return kHelloClient;
}

constexpr RequestId GoodbyeIdOf(Role role) {
  for (const RoleGreeting& greeting : kRoleGreetings)
    if (greeting.role == role) return greeting.goodbye;
  return kGoodbyeClient;
}

// The role a hello announces (of the network edition's twins, the local one); 0 for an id
// that is no hello.
constexpr Role RoleOfHello(RequestId id) {
  if (id == kHelloClient) return kRoleClient;
  for (const RoleGreeting& greeting : kRoleGreetings)
    if (greeting.hello == id) return greeting.role;
  return 0;
}

constexpr bool IsGoodbyeId(RequestId id) {
  if (id == kGoodbyeClient) return true;
  for (const RoleGreeting& greeting : kRoleGreetings)
    if (greeting.goodbye == id) return true;
  return false;
}

// Queue names. The fixed request queues of the family's programs; every other program
// has a request queue "A" + its process id and a response queue "B" + its process id.
// The network edition appends "\NET" to the names of its fixed queues.
enum class QueueKind { kRequest = 1, kResponse = 2 };

inline constexpr std::string_view kQueuePrefix = "\\QUEUES\\";
inline constexpr std::string_view kServiceQueue = "\\QUEUES\\VOVEVARE";
inline constexpr std::string_view kKeeperQueue = "\\QUEUES\\KEXKEEP";
inline constexpr std::string_view kReporterQueue = "\\QUEUES\\KEXREP";
inline constexpr std::string_view kPrintQueue = "\\QUEUES\\KEXPRINT";
inline constexpr std::string_view kAgentQueue = "\\QUEUES\\KEXAGENT";
inline constexpr std::string_view kNetworkSuffix = "\\NET";

// Semaphores are named "\SEM32" followed by a name: a queue's event semaphore by the
// queue's name. The service's start-up mutex keeps two clients from starting it at once.
inline constexpr std::string_view kSemaphorePrefix = "\\SEM32";
inline constexpr std::string_view kServiceStartupMutex = "\\SEM32\\VOVEVARE\\STARTUP";

inline std::string ClientRequestQueueName(int pid) {
  return std::string(kQueuePrefix) + "A" + std::to_string(pid);
}

inline std::string ClientResponseQueueName(int pid) {
  return std::string(kQueuePrefix) + "B" + std::to_string(pid);
}

// The service's queue, of the network edition or not.
inline std::string ServiceQueueName(bool network) {
  return std::string(kServiceQueue) + (network ? std::string(kNetworkSuffix) : std::string());
}

// The fixed request queue of a role, empty for a role that has none.
constexpr std::string_view FixedRequestQueue(Role role) {
  switch (role) {
    case kRoleService:
    case kRoleNetService:
      return kServiceQueue;
    case kRoleKeeper:
    case kRoleNetKeeper:
      return kKeeperQueue;
    case kRoleReporter:
      return kReporterQueue;
    case kRolePrint:
      return kPrintQueue;
    case kRoleAgent:
    case kRoleNetAgent:
      return kAgentQueue;
    default:
      return {};
  }
}

// "\QUEUES\VOVEVARE", "\QUEUES\A1234", "\QUEUES\B1234", ... with "\NET" where the network
// edition asks for it: both queues of the network service, the request queues of the
// network keeper and agent.
inline std::string MakeQueueName(QueueKind kind, Role role, int pid) {
  std::string name;
  if (kind == QueueKind::kRequest) {
    const std::string_view fixed = FixedRequestQueue(role);
    name = !fixed.empty() ? std::string(fixed) : ClientRequestQueueName(pid);
  } else {
    name = (role == kRoleService || role == kRoleNetService) ? std::string(kServiceQueue)
                                                             : ClientResponseQueueName(pid);
  }
  if (role == kRoleNetService ||
      (kind == QueueKind::kRequest && (role == kRoleNetKeeper || role == kRoleNetAgent)))
    name += kNetworkSuffix;
  return name;
}

// "\SEM32" followed by the queue name.
inline std::string SemaphoreName(std::string_view queueName) {
  return std::string(kSemaphorePrefix) + std::string(queueName);
}

}  // namespace quince
