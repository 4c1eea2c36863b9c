// Roles: the processes of the family, and the names of their queues and semaphores.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quince {

using Role = std::uint8_t;

inline constexpr Role kRoleService = 1;
inline constexpr Role kRoleKeeper = 2;
inline constexpr Role kRoleBuilder = 3;
inline constexpr Role kRoleReporter = 4;
inline constexpr Role kRoleClient = 5;
inline constexpr Role kRoleViewer = 9;
inline constexpr Role kRolePrint = 10;
inline constexpr Role kRoleAgent = 14;
inline constexpr Role kRolePodBuilder = 21;
inline constexpr Role kRoleNetService = 27;
inline constexpr Role kRoleNetKeeper = 28;
inline constexpr Role kRoleNetAgent = 40;

enum class QueueKind { kRequest = 1, kResponse = 2 };

// "\QUEUES\VOVEVARE", "\QUEUES\A1234", "\QUEUES\B1234", ... with "\NET" where the network
// edition asks for it.
std::string MakeQueueName(QueueKind kind, Role role, int pid);

// "\SEM32" followed by the queue name.
std::string SemaphoreName(std::string_view queueName);

// The role of the service a role talks to: the network service for 28, 31, 32 and 40.
Role ServerRoleOf(Role role);

// The hello and goodbye request ids a role sends.
std::uint32_t HelloIdOf(Role role);
std::uint32_t GoodbyeIdOf(Role role);

}  // namespace quince
