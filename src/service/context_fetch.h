// Fetching the client context from the service, and taking a new one it sends.
#pragma once

#include "platform/service_buffer.h"

namespace quince {

// Asks the service for the context (request 18) and stores it. 0 or the failing code.
int FetchContext();

// Stores the context a buffer carries: its first record, and the second one when the
// buffer is at least 1000 bytes long and that record is marked 204. Returns whether the
// second slot was filled.
bool StoreContextFromBuffer(const ServiceBuffer& buffer);

}  // namespace quince
