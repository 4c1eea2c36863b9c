// Handing memory the program has freed back to the system. The C library keeps what a
// long-running program frees for its next allocations, and a heap whose every part was in
// use once at a peak stays that large for good, though most of it is free: a service that
// answers bursts of large deliveries would grow by every burst's leftovers.
#pragma once

#include <cstddef>

namespace quince {

// The bytes the C library holds free for the process now.
std::size_t FreeHeapBytes();

// Gives the system back the free memory of the heap, keeping `keep` bytes at its top for
// the next allocations.
void ReturnFreeMemory(std::size_t keep);

}  // namespace quince
