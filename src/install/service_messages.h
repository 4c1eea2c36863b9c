// One-message talk with the KEX service without a connection: ending it before its files
// are replaced, a notification, and whether it runs at all.
#pragma once

#include <cstdint>

namespace quince {

// Asks the service of `role` (27 the network service, any other the local one) to end.
// `running`, when given, is 0 when no service was there. 0 or the platform's code.
int SendShutServer(std::uint8_t role, int* running = nullptr);

// Writes request `request` without data to the service of `role`.
int SendServerNotification(std::uint32_t request, std::uint8_t role, int* running = nullptr);

// 1 when the service's queue can be opened (or fails for another reason than not
// existing), 0 when it does not exist.
int IsServiceRunning(std::uint8_t role);

}  // namespace quince
