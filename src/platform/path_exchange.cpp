// The exchange is the kernel's renameat2 with RENAME_EXCHANGE.
#include "platform/path_exchange.h"

#include <fcntl.h>
#include <stdio.h>

#include <cerrno>

#include "platform/host_error.h"

namespace quince {

int ExchangePaths(const std::filesystem::path& a, const std::filesystem::path& b) {
  if (renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0) return 0;
  if (errno == EINVAL || errno == ENOSYS) return 50;  // ERROR_NOT_SUPPORTED
  return os2::Os2CodeFromErrno(errno, &a);
}

}  // namespace quince
