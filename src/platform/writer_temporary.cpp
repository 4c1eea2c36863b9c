// Temporaries of whole-file writers: making one, and removing those of writers that are gone.
#include "platform/writer_temporary.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <system_error>

namespace quince {
namespace {

namespace fs = std::filesystem;

// Builds temporary names from the target, a kind, the process id and a counter, and later reads
// the process id back out of such names to decide which files to delete. Both functions must
// therefore agree on the name format.
constexpr int kAttempts = 100;

}  // namespace

// The counter is shared by all threads and targets of the process, so names differ within it.
int CreateWriterTemporary(const fs::path& target, const char* kind, unsigned mode, std::string* temporary) {
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    *temporary = target.string() + "." + kind + std::to_string(getpid()) + "-" + std::to_string(counter++);
    // O_EXCL makes an existing file an error instead of opening it; only that error leads to
    // another try.
    const int fd = open(temporary->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(mode));
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

void RemoveStaleTemporaries(const fs::path& target, const char* kind) {
  const std::string prefix = target.filename().string() + "." + kind;
  std::error_code error;
  for (fs::directory_iterator entry(target.parent_path().empty() ? "." : target.parent_path(), error), end;
       !error && entry != end; entry.increment(error)) {
    const std::string name = entry->path().filename().string();
    if (name.compare(0, prefix.size(), prefix) != 0) continue;
    const std::string rest = name.substr(prefix.size());
    const std::size_t dash = rest.find('-');
    // For "a.txt.tmp123-0" with kind "tmp" the rest is "123-0", which passes; "-0", "123-" and
    // "12x-0" are skipped.
    if (dash == 0 || dash == std::string::npos || dash + 1 == rest.size() ||
        rest.find_first_not_of("0123456789-") != std::string::npos)
      continue;
    // strtol stops at the dash, so "123-0" gives 123.
    const long pid = std::strtol(rest.c_str(), nullptr, 10);
    if (pid <= 0 || pid == getpid()) continue;
    // A temporary of a live writer is that writer's business.
    if (kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) unlink(entry->path().c_str());
  }
}

}  // namespace quince
