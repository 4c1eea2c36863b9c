// Swapping two folders in one step: a reader of either name sees the one folder or the
// other, never neither (a published site replaced by its new version).
#pragma once

#include <filesystem>

namespace quince {

// Exchanges the entries at a and b, both of which exist, on one file system. 0, or the
// platform's code (a file system that cannot exchange gives 50, not supported).
int ExchangePaths(const std::filesystem::path& a, const std::filesystem::path& b);

}  // namespace quince
