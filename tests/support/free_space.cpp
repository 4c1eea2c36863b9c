// The full disk of a test: the variables the free-space library reads, and the preload.
#include "support/free_space.h"

#include <cstdlib>
#include <string>

namespace quince::testing {

ScopedFreeSpace::ScopedFreeSpace(const std::filesystem::path& folder, std::uint64_t freeBytes) {
  env_.push_back(std::make_unique<ScopedEnv>("QUINCE_TEST_FREE_SPACE_AT", folder.string()));
  env_.push_back(std::make_unique<ScopedEnv>("QUINCE_TEST_FREE_BYTES", std::to_string(freeBytes)));
  std::string preload = QUINCE_FREE_SPACE_LIBRARY;
  if (const char* more = std::getenv("LD_PRELOAD"); more != nullptr && more[0] != '\0') preload += std::string(":") + more;
  env_.push_back(std::make_unique<ScopedEnv>("LD_PRELOAD", preload));
  // A program built with the address sanitizer wants its runtime first; a preloaded library
  // comes before it.
  std::string sanitizer = "verify_asan_link_order=0";
  if (const char* more = std::getenv("ASAN_OPTIONS"); more != nullptr && more[0] != '\0') sanitizer = std::string(more) + ":" + sanitizer;
  env_.push_back(std::make_unique<ScopedEnv>("ASAN_OPTIONS", sanitizer));
}

}  // namespace quince::testing
