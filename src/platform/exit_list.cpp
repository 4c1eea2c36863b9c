// The exit list, run from atexit and from a watcher thread that a signal wakes, or at the
// safe points of a program that asked for no watcher.
//
// The signal handler only writes the signal number into a pipe (or, without a watcher,
// notes it); the routines themselves may take locks and allocate, which a handler must
// not. A process made by fork() has no watcher until it adds a routine of its own, and
// until then a signal ends it plainly.
#include "platform/exit_list.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/os2_codes.h"

namespace quince {
namespace {

struct ExitEntry {
  std::uint32_t order;
  os2::ExitRoutine routine;
};

struct ExitListState {
  std::mutex lock;
  std::vector<ExitEntry> entries;
  bool ran = false;
  bool atexitInstalled = false;
};

// Never destroyed: the list must outlive every static object, since it runs at exit.
ExitListState& State() {
  static ExitListState* state = new ExitListState;
  return *state;
}

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

std::atomic<int> watcherPipe{-1};    // write end, for the handler
std::atomic<pid_t> watcherOwner{0};  // the process whose watcher reads the pipe (or notes)
std::atomic<bool> atSafePoints{false};
std::atomic<int> pendingSignal{0};  // noted by the handler when there is no watcher

void EndBySignal(int signal) {
  struct sigaction plain {};
  plain.sa_handler = SIG_DFL;
  sigemptyset(&plain.sa_mask);
  sigaction(signal, &plain, nullptr);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
  kill(getpid(), signal);
  // Should the signal not end the process after all, end it anyway.
  _exit(128 + signal);
}

void OnSignal(int signal) {
  const int saved = errno;
  if (atSafePoints.load() && watcherOwner.load() == getpid()) {
    int none = 0;
    if (pendingSignal.compare_exchange_strong(none, signal)) {
      errno = saved;
      return;
    }
    EndBySignal(signal);  // a second signal: the program did not get to the first
  }
  const int pipe = watcherPipe.load();
  if (pipe >= 0 && watcherOwner.load() == getpid()) {
    const unsigned char number = static_cast<unsigned char>(signal);
    if (write(pipe, &number, 1) == 1) {
      errno = saved;
      return;
    }
  }
  EndBySignal(signal);
}

void WatchSignals(int readEnd) {
  pthread_setname_np(pthread_self(), "signal watch");
  unsigned char number = 0;
  for (;;) {
    const ssize_t got = read(readEnd, &number, 1);
    if (got == 1) break;
    if (got < 0 && errno == EINTR) continue;
    return;
  }
  RunExitList(os2::TC_KILLPROCESS);
  EndBySignal(number);
}

void RunAtExit() {
  const int signal = pendingSignal.load();
  RunExitList(signal != 0 ? os2::TC_KILLPROCESS : os2::TC_EXIT);
  if (signal != 0) EndBySignal(signal);
}

// Installs the handlers (where the program left the default) and the watcher of this
// process. Called with the state's lock held.
void InstallHooks(ExitListState& state) {
  if (!state.atexitInstalled) {
    std::atexit(RunAtExit);
    state.atexitInstalled = true;
  }
  if (watcherOwner.load() == getpid()) return;
  if (!atSafePoints.load()) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) return;
    std::thread(WatchSignals, ends[0]).detach();
    watcherPipe = ends[1];
  }
  watcherOwner = getpid();
  for (int signal : kSignals) {
    struct sigaction current {};
    sigaction(signal, nullptr, &current);
    if (current.sa_handler != SIG_DFL && current.sa_handler != OnSignal) continue;
    struct sigaction handler {};
    handler.sa_handler = OnSignal;
    sigemptyset(&handler.sa_mask);
    handler.sa_flags = SA_RESTART;
    sigaction(signal, &handler, nullptr);
  }
}

}  // namespace

void RunExitList(std::uint32_t reason) {
  std::vector<ExitEntry> entries;
  {
    ExitListState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    if (state.ran) return;
    state.ran = true;
    entries.swap(state.entries);
  }
  std::stable_sort(entries.begin(), entries.end(),
                   [](const ExitEntry& a, const ExitEntry& b) { return a.order < b.order; });
  for (const ExitEntry& entry : entries) entry.routine(reason);
}

void SetSignalWatch(SignalWatch watch) {
  ExitListState& state = State();
  std::lock_guard<std::mutex> guard(state.lock);
  if (watcherOwner.load() == getpid()) return;  // the hooks are in already
  atSafePoints = watch == SignalWatch::kAtSafePoints;
}

bool SignalPending() { return pendingSignal.load() != 0; }

void EndIfSignalled() {
  const int signal = pendingSignal.load();
  if (signal == 0) return;
  {
    // Called from a routine (a goodbye that waits, say) while the list runs: the list
    // goes on to its end, and whoever runs it ends the process.
    ExitListState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    if (state.ran) return;
  }
  RunExitList(os2::TC_KILLPROCESS);
  EndBySignal(signal);
}

void ResetExitList() {
  ExitListState& state = State();
  std::lock_guard<std::mutex> guard(state.lock);
  state.entries.clear();
  state.ran = false;
}

}  // namespace quince

namespace os2 {

int DosExitList(std::uint32_t function, ExitRoutine routine) {
  using quince::ExitEntry;
  quince::ExitListState& state = quince::State();
  const std::uint32_t action = function & 0xFF;
  if (action == EXLST_EXIT) return NO_ERROR;  // routines run one after another anyway
  if (routine == nullptr) return ERROR_INVALID_PARAMETER;
  std::lock_guard<std::mutex> guard(state.lock);
  auto found = std::find_if(state.entries.begin(), state.entries.end(),
                            [routine](const ExitEntry& e) { return e.routine == routine; });
  switch (action) {
    case EXLST_ADD:
      if (state.ran) return ERROR_INVALID_FUNCTION;
      quince::InstallHooks(state);
      if (found == state.entries.end())
        state.entries.push_back(ExitEntry{(function >> 8) & 0xFF, routine});
      return NO_ERROR;
    case EXLST_REMOVE:
      if (found == state.entries.end()) return ERROR_INVALID_PARAMETER;
      state.entries.erase(found);
      return NO_ERROR;
    default:
      return ERROR_INVALID_PARAMETER;
  }
}

}  // namespace os2
