// The viewer qweb on the GTK desktop against a warm service (run under a display in the
// folder of a prepared installation; bench/qweb-gui does both):
//   BM_StartToStartPage     from starting a process that runs qweb's start-up to the start
//                           page shown (loaded, its title in the frame); the process is this
//                           program again in its --first-page mode, and reports where the
//                           time went (counters: init, connect, viewer, page, in ms)
//   BM_MonthConfirmed/N     from Ctrl+M with OK pressed in the view dialog to the month page
//                           of N notes shown with its icons (QUINCE_BENCH_MONTH_100 and
//                           QUINCE_BENCH_MONTH_9999 name the months' start texts; the
//                           counter "generated" is the part until the page file was made
//                           and handed to the viewer, the rest is WebKit's)
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/pm/dialog_script.h"
#include "platform/pm/drive.h"
#include "platform/pm/message_queue.h"
#include "platform/pm/messages.h"
#include "platform/pm/windows.h"
#include "platform/webview/webview.h"
#include "platform/webview/webview_probe.h"
#include "viewer/command_line.h"
#include "viewer/main_window.h"
#include "viewer/page_session.h"
#include "viewer/viewer_startup.h"

extern char** environ;

namespace {

using namespace os2;
using namespace quince;
using Clock = std::chrono::steady_clock;

constexpr int kTimeLimit = 60000;

double Milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

std::size_t Loads() {
  const HWND viewer = CurrentPageSession().viewer;
  return viewer == NULLHANDLE ? 0 : ViewerLoads(viewer).size();
}

bool TitleShown() {
  char title[64] = {};
  WinQueryWindowText(CurrentMainWindow().frame, sizeof title, title);
  return std::strcmp(title, "QuinceWeb") != 0 && title[0] != '\0';
}

// --first-page: qweb's start-up up to the start page shown; prints the steady clock at
// that moment and the phases, then closes.
int FirstPage() {
  const Clock::time_point begun = Clock::now();
  const char* args[] = {"qweb"};
  bool done = false;
  StartViewer(ParseViewerCommandLine(1, args), &done);
  if (done) return 1;
  const Clock::time_point windows = Clock::now();
  PumpMessagesUntil([] { return CurrentMainWindow().connected || CurrentMainWindow().closeAccepted; }, kTimeLimit);
  const Clock::time_point connected = Clock::now();
  PumpMessagesUntil([] { return CurrentPageSession().viewer != NULLHANDLE; }, kTimeLimit);
  const Clock::time_point viewer = Clock::now();
  const bool shown = PumpMessagesUntil(
      [] { return Loads() > 0 && WXViewIsLoading(CurrentPageSession().viewer) == 0 && TitleShown(); }, kTimeLimit);
  const Clock::time_point page = Clock::now();
  std::printf("%lld %.3f %.3f %.3f %.3f\n",
              static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(page.time_since_epoch()).count()),
              Milliseconds(windows - begun), Milliseconds(connected - windows), Milliseconds(viewer - connected),
              Milliseconds(page - viewer));
  std::fflush(stdout);
  CloseWindow(CurrentMainWindow().frame);
  PumpMessagesUntil([] { return CurrentMainWindow().closeAccepted; }, kTimeLimit);
  FinishViewer();
  return shown ? 0 : 1;
}

std::string& SelfPath() {
  static std::string path;
  return path;
}

bool ViewerUp() {
  static bool up = [] {
    const char* args[] = {"qweb"};
    bool done = false;
    StartViewer(ParseViewerCommandLine(1, args), &done);
    if (done) return false;
    WinSetWindowPos(CurrentMainWindow().frame, HWND_TOP, 40, 40, 900, 700, SWP_MOVE | SWP_SIZE | SWP_SHOW);
    return PumpMessagesUntil([] { return Loads() > 0 && WXViewIsLoading(CurrentPageSession().viewer) == 0; },
                             kTimeLimit);
  }();
  return up;
}

// One month through the menu's key and the dialog's OK, until the page and its icons are in.
// generated: how long until the page file was made and handed to the viewer.
bool ShowMonth(const std::string& start, double* generated = nullptr) {
  const std::size_t before = Loads();
  const Clock::time_point pressed = Clock::now();
  Clock::time_point handed{};
  QueueDialogScript(1100, {TypeStep(301, start), ClickStep(DID_OK)});
  PressKey(CurrentMainWindow().frame, KC_CHAR | KC_CTRL, 'm');
  const bool shown = PumpMessagesUntil(
      [before, &handed] {
        const HWND viewer = CurrentPageSession().viewer;
        if (Loads() <= before) return false;
        if (handed == Clock::time_point{}) handed = Clock::now();
        if (WXViewIsLoading(viewer) != 0) return false;
        std::string result;
        return EvaluateViewerScript(viewer,
                                    "(function(){var i=Array.from(document.images);return i.length>0&&"
                                    "i.every(function(x){return x.complete&&x.naturalWidth>0})?'yes':'no';})()",
                                    &result, 5000) &&
               result == "yes";
      },
      kTimeLimit);
  if (generated != nullptr) *generated += Milliseconds(handed - pressed);
  return shown;
}

void BM_MonthConfirmed(benchmark::State& state) {
  const std::string variable = "QUINCE_BENCH_MONTH_" + std::to_string(state.range(0));
  const char* start = std::getenv(variable.c_str());
  if (start == nullptr || !ViewerUp()) {
    state.SkipWithError("run in a prepared installation under a display (bench/qweb-gui does)");
    return;
  }
  if (!ShowMonth(start)) {  // the service warm, the page's icons in WebKit's cache
    state.SkipWithError("the month page did not come");
    return;
  }
  double generated = 0;
  for (auto _ : state) {
    if (!ShowMonth(start, &generated)) state.SkipWithError("the month page did not come");
  }
  state.counters["generated"] = generated / static_cast<double>(state.iterations());
}
BENCHMARK(BM_MonthConfirmed)->Arg(100)->Arg(9999)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// After the month, whose viewer lives in this process: the starts are other processes.
void BM_StartToStartPage(benchmark::State& state) {
  double phases[4] = {};
  for (auto _ : state) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
      state.SkipWithError("no pipe");
      return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    char* argv[] = {SelfPath().data(), const_cast<char*>("--first-page"), nullptr};
    pid_t child = 0;
    const Clock::time_point start = Clock::now();
    const int spawned = posix_spawn(&child, SelfPath().c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    std::string out;
    char buffer[256];
    ssize_t got = 0;
    while ((got = read(pipeEnds[0], buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<std::size_t>(got));
    close(pipeEnds[0]);
    int status = 0;
    if (spawned == 0) waitpid(child, &status, 0);
    long long shownAt = 0;
    double p[4] = {};
    if (spawned != 0 || std::sscanf(out.c_str(), "%lld %lf %lf %lf %lf", &shownAt, &p[0], &p[1], &p[2], &p[3]) != 5) {
      state.SkipWithError("the start page was not shown");
      return;
    }
    state.SetIterationTime(Milliseconds(std::chrono::nanoseconds(shownAt) - start.time_since_epoch()) / 1000.0);
    for (int k = 0; k < 4; ++k) phases[k] += p[k];
  }
  const char* names[] = {"init", "connect", "viewer", "page"};
  for (int k = 0; k < 4; ++k) state.counters[names[k]] = phases[k] / static_cast<double>(state.iterations());
}
BENCHMARK(BM_StartToStartPage)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
  SelfPath() = "/proc/self/exe";
  char self[4096] = {};
  if (const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1); n > 0) SelfPath() = self;
  if (argc == 2 && std::strcmp(argv[1], "--first-page") == 0) return FirstPage();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // The viewer of the month benchmarks ends as it would.
  if (CurrentMainWindow().frame != NULLHANDLE) {
    CurrentPageSession().pageUnsaved = false;
    CloseWindow(CurrentMainWindow().frame);
    PumpMessagesUntil([] { return CurrentMainWindow().closeAccepted; }, kTimeLimit);
    FinishViewer();
  }
  return 0;
}
