// Messages and timers on the headless backend: messages posted from other threads arrive
// in the order each thread posted them, a message sent from another thread runs on the
// window's own thread, timers repeat until stopped and never pile up, WM_QUIT ends the
// loop, and a destroyed window gets nothing more.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "pm/pm_fixture.h"
#include "platform/pm/message_queue.h"
#include "platform/pm/messages.h"
#include "platform/pm/pm_state.h"
#include "platform/pm/windows.h"

namespace quince {
namespace {

using namespace os2;

constexpr ULONG kCounted = WM_USER + 1;
constexpr ULONG kAskThread = WM_USER + 2;
constexpr ULONG kWhichPump = WM_USER + 3;

// The number of the thread that pumps a window's queue (0 for the test's own thread).
thread_local ULONG pumpNumber = 0;

struct Received {
  std::vector<std::pair<ULONG, ULONG>> posted;  // sender, sequence
  std::vector<ULONG> timers;
  std::thread::id askedOn;
};

Received& Log() {
  static Received log;
  return log;
}

MRESULT CountingProcedure(HWND window, ULONG message, MPARAM mp1, MPARAM mp2) {
  switch (message) {
    case kCounted:
      Log().posted.emplace_back(LONGFROMMP(mp1), LONGFROMMP(mp2));
      return 0;
    case kAskThread:
      Log().askedOn = std::this_thread::get_id();
      return 42;
    case kWhichPump:
      return MRFROMLONG(LONGFROMMP(mp1) * 4 + pumpNumber);
    case WM_TIMER:
      Log().timers.push_back(SHORT1FROMMP(mp1));
      return 0;
    default:
      return WinDefWindowProc(window, message, mp1, mp2);
  }
}

class QueueTest : public testing::HeadlessPmTest {
 protected:
  void SetUp() override {
    HeadlessPmTest::SetUp();
    Log() = Received{};
    ASSERT_TRUE(WinRegisterClass(anchor_, "Counting", CountingProcedure, 0, 0));
    window_ = WinCreateWindow(HWND_DESKTOP, "Counting", "", 0, 0, 0, 0, 0, NULLHANDLE, HWND_TOP,
                              1, nullptr, nullptr);
    ASSERT_NE(window_, NULLHANDLE);
  }
  HWND window_ = NULLHANDLE;
};

TEST_F(QueueTest, PostsFromOtherThreadsArriveInTheirOrder) {
  constexpr ULONG kThreads = 3;
  constexpr ULONG kEach = 500;
  std::vector<std::thread> posters;
  for (ULONG sender = 0; sender < kThreads; ++sender) {
    posters.emplace_back([this, sender] {
      for (ULONG i = 0; i < kEach; ++i) WinPostMsg(window_, kCounted, MPFROMLONG(sender), MPFROMLONG(i));
    });
  }
  EXPECT_TRUE(PumpMessagesUntil([] { return Log().posted.size() == kThreads * kEach; }, 10000));
  for (std::thread& poster : posters) poster.join();
  std::vector<ULONG> next(kThreads, 0);
  for (const auto& [sender, sequence] : Log().posted) {
    ASSERT_EQ(sequence, next[sender]) << "sender " << sender;
    ++next[sender];
  }
}

TEST_F(QueueTest, SendFromAnotherThreadRunsOnTheWindowsThread) {
  std::atomic<MRESULT> result{0};
  std::thread sender([this, &result] { result = WinSendMsg(window_, kAskThread, 0, 0); });
  // The procedure runs here, while this thread pumps.
  EXPECT_TRUE(PumpMessagesUntil([] { return Log().askedOn != std::thread::id(); }, 10000));
  sender.join();
  EXPECT_EQ(result.load(), 42u);
  EXPECT_EQ(Log().askedOn, std::this_thread::get_id());
}

// Two threads each send to a window of another thread, both at once: every send waits for
// its own answer and gets it from the procedure running on that window's thread.
TEST_F(QueueTest, SendsFromTwoThreadsToTwoOthersAtOnce) {
  constexpr ULONG kPumps = 2;
  constexpr LONG kEach = 2000;
  std::atomic<HWND> windows[kPumps + 1] = {};
  std::vector<std::thread> pumps;
  for (ULONG number = 1; number <= kPumps; ++number) {
    pumps.emplace_back([this, number, &windows] {
      pumpNumber = number;
      const HMQ queue = WinCreateMsgQueue(anchor_, 0);
      const HWND window = WinCreateWindow(HWND_DESKTOP, "Counting", "", 0, 0, 0, 0, 0,
                                          NULLHANDLE, HWND_TOP, number, nullptr, nullptr);
      windows[number] = window;
      QMSG message;
      while (WinGetMsg(anchor_, &message, NULLHANDLE, 0, 0)) WinDispatchMsg(anchor_, &message);
      WinDestroyWindow(window);
      WinDestroyMsgQueue(queue);
    });
  }
  for (ULONG number = 1; number <= kPumps; ++number) {
    while (windows[number].load() == NULLHANDLE) std::this_thread::yield();
  }
  std::atomic<int> wrong{0};
  std::vector<std::thread> senders;
  for (ULONG number = 1; number <= kPumps; ++number) {
    senders.emplace_back([&windows, &wrong, number] {
      for (LONG i = 0; i < kEach; ++i) {
        const MRESULT answer = WinSendMsg(windows[number], kWhichPump, MPFROMLONG(i), 0);
        if (answer != static_cast<MRESULT>(i * 4 + static_cast<LONG>(number))) ++wrong;
      }
    });
  }
  for (std::thread& sender : senders) sender.join();
  for (ULONG number = 1; number <= kPumps; ++number) WinPostMsg(windows[number], WM_QUIT, 0, 0);
  for (std::thread& pump : pumps) pump.join();
  EXPECT_EQ(wrong.load(), 0);
}

TEST_F(QueueTest, TimersRepeatUntilStopped) {
  ASSERT_EQ(WinStartTimer(anchor_, window_, 207, 5), 207u);
  ASSERT_EQ(WinStartTimer(anchor_, window_, 32667, 1), 32667u);
  const auto count = [](ULONG id) {
    return std::count(Log().timers.begin(), Log().timers.end(), id);
  };
  EXPECT_TRUE(PumpMessagesUntil([&count] { return count(207) >= 3; }, 10000));
  EXPECT_TRUE(WinStopTimer(anchor_, window_, 207));
  const auto stoppedAt = count(207);
  // The other timer goes on; the stopped one sends nothing more.
  const auto other = count(32667);
  EXPECT_TRUE(PumpMessagesUntil([&count, other] { return count(32667) >= other + 10; }, 10000));
  EXPECT_EQ(count(207), stoppedAt);
  EXPECT_FALSE(WinStopTimer(anchor_, window_, 207));
}

TEST_F(QueueTest, TimerMessagesDoNotPileUp) {
  ASSERT_EQ(WinStartTimer(anchor_, window_, 5, 1), 5u);
  // However long the thread was busy, one WM_TIMER waits at a time.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(PumpMessages(), 1);
  EXPECT_EQ(Log().timers.size(), 1u);
}

TEST_F(QueueTest, QuitEndsTheLoopAndDestroyedWindowsGetNothing) {
  WinPostMsg(window_, kCounted, 0, 0);
  WinDestroyWindow(window_);
  EXPECT_FALSE(WinPostMsg(window_, kCounted, 0, 1));
  WinPostMsg(NULLHANDLE, WM_QUIT, 0, 0);
  QMSG message;
  while (WinGetMsg(anchor_, &message, NULLHANDLE, 0, 0)) WinDispatchMsg(anchor_, &message);
  EXPECT_EQ(message.msg, WM_QUIT);
  EXPECT_TRUE(Log().posted.empty());
}

}  // namespace
}  // namespace quince
