// Runs of the installer as an administrator's shell makes them, and what a run leaves
// running: output read through a pipe to its end, the processes of a program file, and a
// stand-in for a program the installer starts that waits until the test lets it go.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace quince::testing {

// `out=$(program args 2>&1)`: the output is read until every writer has closed the pipe,
// at most `seconds`. `ended` is false when the pipe was still open then.
struct CapturedRun {
  int status = -1;
  std::string output;
  bool ended = false;
};
CapturedRun RunCaptured(const std::filesystem::path& program, const std::vector<std::string>& args, int seconds);

// The processes whose program is `file` (a file replaced since shows as deleted and is not
// counted).
std::vector<pid_t> ProcessesOf(const std::filesystem::path& file);

// Waits, at most `seconds`, until `done` holds.
bool WaitUntil(const std::function<bool()>& done, int seconds);

// A program that, when run, marks that it started (with the signals it found ignored) and
// then waits until the test releases it (or five minutes pass), then exits 0.
class WaitingProgram {
 public:
  // Writes the program to `file` (made executable).
  explicit WaitingProgram(const std::filesystem::path& file);
  bool WaitUntilStarted(int seconds) const;
  bool Started() const;
  // The signals it found ignored when it started, as /proc gives the mask (hexadecimal).
  std::string IgnoredSignals() const;
  void Release() const;

 private:
  std::filesystem::path mark_;
};

}  // namespace quince::testing
