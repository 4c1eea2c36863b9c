// The window layer on the GTK desktop (run under a display; bench/gui-page does):
//   BM_FrameFirstDrawn  from WinCreateStdWindow of a frame with menu bar and client to its
//                       first frame on the screen
//   BM_LoadMonthPage    from loading the page of QUINCE_BENCH_PAGE (an OS/2 path under
//                       QUINCE_HOME, such as a 9,999-row month from qwebgen) to the
//                       viewer's title notification with the load finished
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "platform/pm/frame_window.h"
#include "platform/pm/message_queue.h"
#include "platform/pm/messages.h"
#include "platform/pm/picture.h"
#include "platform/pm/pm_state.h"
#include "platform/pm/resources.h"
#include "platform/pm/windows.h"
#include "platform/webview/webview.h"

namespace {

using namespace os2;

// One limit for the frame's first drawing and for the page load; a timed wait that runs out ends
// in SkipWithError instead of hanging the run.
constexpr int kTimeLimit = 60000;

// The window procedure is a plain callback with no room for a benchmark's own data, so the count
// lives in a function static that BM_LoadMonthPage compares before and after a load.
int& TitlesSeen() {
  static int titles = 0;
  return titles;
}

MRESULT ClientProcedure(HWND window, ULONG message, MPARAM mp1, MPARAM mp2) {
  if (message == WXVN_TITLE) {
    ++TitlesSeen();
    return 0;
  }
  if (message == WM_SIZE) {
    // mp2 of WM_SIZE carries the new width and height. Child 456 is the viewer that
    // BM_LoadMonthPage creates, so it keeps filling the client when the frame changes size.
    WinSetWindowPos(WinWindowFromID(window, 456), NULLHANDLE, 0, 0, SHORT1FROMMP(mp2), SHORT2FROMMP(mp2),
                    SWP_MOVE | SWP_SIZE);
    return 0;
  }
  return WinDefWindowProc(window, message, mp1, mp2);
}

bool StartWindowSystem() {
  // The set-up runs once and its result is kept, a failure too. The queue must exist before any
  // window, and the menu and both classes before MakeFrame uses them. Other backends than GTK give
  // false, so the benchmarks are skipped there.
  static bool started = [] {
    setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", 0);
    const HAB anchor = WinInitialize(0);
    if (anchor == NULLHANDLE || WinCreateMsgQueue(anchor, 0) == NULLHANDLE) return false;
    RegisterMenu(0, 1, MenuTemplate{{SubMenu(100, "~File", {MenuEntry(501, "~Save\tF2"), MenuEntry(510, "E~xit\tF3")}),
                                     SubMenu(200, "~View", {MenuEntry(601, "Day...\tCtrl+D")})}});
    WinRegisterClass(anchor, "BenchClient", ClientProcedure, CS_SIZEREDRAW, 0);
    WXViewRegisterClass(anchor);
    return quince::ActivePmBackend() == quince::PmBackend::kGtk;
  }();
  return started;
}

HWND MakeFrame(HWND* client) {
  ULONG flags = FCF_TITLEBAR | FCF_SYSMENU | FCF_MENU | FCF_SIZEBORDER | FCF_MINMAX;
  const HWND frame = WinCreateStdWindow(HWND_DESKTOP, 0, &flags, "BenchClient", "QuinceWeb", 0, 0, 1, client);
  WinSetWindowPos(frame, HWND_TOP, 40, 40, 900, 700, SWP_MOVE | SWP_SIZE | SWP_SHOW);
  return frame;
}

void BM_FrameFirstDrawn(benchmark::State& state) {
  if (!StartWindowSystem()) {
    state.SkipWithError("needs the GTK desktop (a display)");
    return;
  }
  for (auto _ : state) {
    HWND client = NULLHANDLE;
    const HWND frame = MakeFrame(&client);
    if (!quince::WaitForWindowDrawn(frame, kTimeLimit)) state.SkipWithError("the frame was not drawn");
    // Taking the frame down is not part of the measurement. The messages it leaves are pumped
    // while the clock stands, so they do not fall into the next frame's time.
    state.PauseTiming();
    WinDestroyWindow(frame);
    quince::PumpMessages();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_FrameFirstDrawn)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

void BM_LoadMonthPage(benchmark::State& state) {
  const char* page = std::getenv("QUINCE_BENCH_PAGE");
  if (page == nullptr || !StartWindowSystem()) {
    state.SkipWithError("set QUINCE_BENCH_PAGE and run under a display (bench/gui-page does)");
    return;
  }
  HWND client = NULLHANDLE;
  const HWND frame = MakeFrame(&client);
  RECTL area;
  WinQueryWindowRect(client, &area);
  const WXVIEWCTLDATA data;
  const HWND viewer = WinCreateWindow(client, WC_WXVIEW, "", WS_VISIBLE, 0, 0, area.xRight, area.yTop, client,
                                      HWND_TOP, 456, &data, nullptr);
  // Gets the frame's first drawing out of the way, so that it is not counted in the first load.
  quince::WaitForWindowDrawn(frame, kTimeLimit);
  const std::string address = std::string("file:///") + page;
  for (auto _ : state) {
    // The count is taken before the load starts, so a title from an earlier page cannot end the
    // wait. With 2 titles seen so far, the wait ends once a third has come and the viewer no
    // longer reports loading.
    const int titles = TitlesSeen();
    WXViewLoad(viewer, address.c_str(), 1, 0);
    const bool loaded = quince::PumpMessagesUntil(
        [viewer, titles] { return TitlesSeen() > titles && WXViewIsLoading(viewer) == 0; }, kTimeLimit);
    if (!loaded) state.SkipWithError("the page did not load");
  }
  WinDestroyWindow(frame);
}
BENCHMARK(BM_LoadMonthPage)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
