// Captured runs, the processes of a program file, and the waiting stand-in program.
#include "install/program_runs.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <system_error>
#include <thread>

#include "support/test_support.h"

// POSIX leaves this declaration to the program. It stands outside the namespace so that it names
// the C library's variable, which hands the test's current environment to the child.
extern char** environ;

namespace quince::testing {

namespace fs = std::filesystem;

// Reads first and waits for the exit status afterwards, because a program that fills the pipe
// would block and never exit. If the pipe or the start fails, the defaults come back: status -1
// and ended false.
CapturedRun RunCaptured(const fs::path& program, const std::vector<std::string>& args, int seconds) {
  CapturedRun run;
  int ends[2];
  // Close-on-exec keeps the original pipe ends out of the child. Only the copies made as 1 and 2
  // below survive there, as dup2 clears the flag.
  if (pipe2(ends, O_CLOEXEC) != 0) return run;
  // argv points into these strings, so words must be complete before the pointers are taken and
  // must not change until the spawn.
  std::vector<std::string> words{program.string()};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, ends[1], 1);
  posix_spawn_file_actions_adddup2(&actions, ends[1], 2);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent's own write end has to go, or read would never report the end of the output.
  close(ends[1]);
  if (spawned != 0) {
    close(ends[0]);
    return run;
  }
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(giveUp - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd wait{ends[0], POLLIN, 0};
    // A timeout or an interrupted poll goes round again, and the time left is worked out anew at
    // the top.
    if (poll(&wait, 1, static_cast<int>(left.count())) <= 0) continue;
    char buffer[4096];
    const ssize_t got = read(ends[0], buffer, sizeof buffer);
    if (got == 0) {
      run.ended = true;
      break;
    }
    if (got > 0) run.output.append(buffer, static_cast<std::size_t>(got));
  }
  close(ends[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
  }
  // A program ended by a signal has no exit code and gives -1.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

std::vector<pid_t> ProcessesOf(const fs::path& file) {
  std::vector<pid_t> found;
  std::error_code error;
  // The exe links in /proc hold resolved paths, so the wanted file is resolved too before
  // comparing.
  const fs::path wanted = fs::canonical(file, error);
  if (error) return found;
  for (fs::directory_iterator entry("/proc", error), end; !error && entry != end; entry.increment(error)) {
    const std::string name = entry->path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    // A separate error code: an exe link that can't be read skips that process, while an error in
    // the outer one would end the walk.
    std::error_code unreadable;
    const fs::path program = fs::read_symlink(entry->path() / "exe", unreadable);
    if (!unreadable && program == wanted) found.push_back(static_cast<pid_t>(std::stol(name)));
  }
  return found;
}

// The condition is tested before the clock, so even with 0 seconds it gets one look.
bool WaitUntil(const std::function<bool()>& done, int seconds) {
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() >= giveUp) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

WaitingProgram::WaitingProgram(const fs::path& file) : mark_(file.string() + ".mark") {
  // The script writes the mask to ".new" and renames it, so ".started" never appears half written.
  // $$ is the shell itself, not sed. 6000 tries of 0.05 seconds make the five minutes.
  WriteFileBytes(file, "#!/bin/sh\n"
                       "sed -n 's/^SigIgn:[[:space:]]*//p' /proc/$$/status > '" + mark_.string() + ".new'\n"
                       "mv '" + mark_.string() + ".new' '" + mark_.string() + ".started'\n"
                       "tries=0\n"
                       "while [ ! -e '" + mark_.string() + ".release' ] && [ $tries -lt 6000 ]; do\n"
                       "  sleep 0.05; tries=$((tries + 1))\n"
                       "done\n"
                       "exit 0\n");
  fs::permissions(file, fs::perms::owner_all, fs::perm_options::replace);
}

bool WaitingProgram::WaitUntilStarted(int seconds) const {
  return WaitUntil([this] { return Started(); }, seconds);
}

bool WaitingProgram::Started() const { return fs::exists(mark_.string() + ".started"); }

std::string WaitingProgram::IgnoredSignals() const {
  std::string mask = ReadFileBytes(mark_.string() + ".started");
  while (!mask.empty() && (mask.back() == '\n' || mask.back() == ' ')) mask.pop_back();
  return mask;
}

// Only the existence of the file counts, so it is left empty.
void WaitingProgram::Release() const { WriteFileBytes(mark_.string() + ".release", ""); }

}  // namespace quince::testing
