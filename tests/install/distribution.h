// A distribution made by scripts/package once for the tests of a program run, in a
// folder of its own; cases that write into a distribution copy it first.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace quince::testing {

// The distribution (made on first use); `split` for DISK1 and DISK2.
const std::filesystem::path& PackagedDistribution(bool split = false);

// A copy of a distribution folder in `into`, returned.
std::filesystem::path CopyDistribution(const std::filesystem::path& from, const std::filesystem::path& into);

// The OS/2 form of a host path: Z: and backslashes.
std::string Os2PathOf(const std::filesystem::path& host);

}  // namespace quince::testing
