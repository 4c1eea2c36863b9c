// A full disk for a test: the folder (a drive's host directory, say) and everything below it
// report the given free bytes, to this test process (when it links the free-space library)
// and to the programs it starts (which get the library preloaded).
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "support/test_support.h"

namespace quince::testing {

class ScopedFreeSpace {
 public:
  ScopedFreeSpace(const std::filesystem::path& folder, std::uint64_t freeBytes);
  ScopedFreeSpace(const ScopedFreeSpace&) = delete;
  ScopedFreeSpace& operator=(const ScopedFreeSpace&) = delete;

 private:
  std::vector<std::unique_ptr<ScopedEnv>> env_;
};

}  // namespace quince::testing
