// Messages: sending (the procedure runs at once, or on its own thread while the sender
// waits), posting (to the end of the window's queue, from any thread), taking the next
// message (messages sent from other threads, then posted ones, then repaints, then timers
// that are due), dispatching, modal loops and timers.
//
// Sections: send and post; taking a message; dispatch and loops; the platform's calls;
// timers; pumping for tests.
#include <algorithm>

#include "platform/pm/message_queue.h"

#include "platform/pm/pm_internal.h"
#include "platform/pm/test_driver.h"

namespace quince::pm {

namespace {

// Counts the window procedures now running on this thread, nested ones included. TakeMessage uses
// it to decide when destroyed windows may be freed.
thread_local int procedureDepth = 0;

os2::MRESULT CallProcedure(Window& window, os2::ULONG message, os2::MPARAM mp1,
                           os2::MPARAM mp2) {
  NoteDispatched(window, message);
  // Handle and procedure are copied first, so the call does not depend on the record staying
  // unchanged while the procedure runs.
  const os2::HWND handle = window.handle;
  const os2::PFNWP procedure = window.procedure;
  ++procedureDepth;
  const os2::MRESULT result = procedure != nullptr ? procedure(handle, message, mp1, mp2)
                                                   : os2::WinDefWindowProc(handle, message, mp1, mp2);
  --procedureDepth;
  return result;
}

// Runs one message that another thread sent and wakes its sender.
void RunSentMessage(MessageQueue& queue, SentMessage* sent) {
  os2::MRESULT result = 0;
  if (Window* window = Find(sent->window)) {
    result = CallProcedure(*window, sent->message, sent->mp1, sent->mp2);
  }
  std::lock_guard guard(queue.lock);
  sent->result = result;
  sent->done = true;
  sent->finished.notify_one();
}

// A window shows only if it and its ancestors up to the desktop have WS_VISIBLE: a visible button
// in a hidden dialog gets no repaint.
bool VisibleOnScreen(const Window& window) {
  for (const Window* at = &window; at != nullptr; at = Find(at->parent)) {
    if ((at->style & os2::WS_VISIBLE) == 0) return false;
    if (at->parent == os2::HWND_DESKTOP) break;
  }
  return true;
}

Window* FirstToRepaint(MessageQueue& queue) {
  PmState& state = State();
  std::lock_guard guard(state.lock);
  for (auto& [handle, window] : state.windows) {
    // A window being destroyed must be passed over: Dispatch drops its messages without clearing
    // `invalid`, so it would be chosen again and again.
    if (window->queue == &queue && window->invalid && window->paints && !window->destroying &&
        VisibleOnScreen(*window)) {
      return window.get();
    }
  }
  return nullptr;
}

// An empty value means no deadline, so it never wins over a real one; two empty values give an
// empty result.
std::optional<Clock::time_point> Earliest(std::optional<Clock::time_point> a,
                                          std::optional<Clock::time_point> b) {
  if (!a) return b;
  if (!b) return a;
  return std::min(*a, *b);
}

}  // namespace

int ProcedureDepth() { return procedureDepth; }

os2::MRESULT Send(Window& window, os2::ULONG message, os2::MPARAM mp1, os2::MPARAM mp2) {
  MessageQueue* queue = window.queue;
  if (queue == nullptr || queue->thread == std::this_thread::get_id()) {
    return CallProcedure(window, message, mp1, mp2);
  }
  SentMessage sent;
  sent.window = window.handle;
  sent.message = message;
  sent.mp1 = mp1;
  sent.mp2 = mp2;
  std::unique_lock lock(queue->lock);
  queue->sent.push_back(&sent);
  queue->arrived.notify_all();
  lock.unlock();
  Ops().wake(*queue);
  lock.lock();
  sent.finished.wait(lock, [&sent] { return sent.done; });
  return sent.result;
}

// Appends a message to a queue and wakes the thread that reads it.
static void PostToQueue(MessageQueue* queue, os2::HWND window, os2::ULONG message,
                        os2::MPARAM mp1, os2::MPARAM mp2) {
  os2::QMSG posted;
  posted.hwnd = window;
  posted.msg = message;
  posted.mp1 = mp1;
  posted.mp2 = mp2;
  {
    std::lock_guard guard(queue->lock);
    queue->posted.push_back(posted);
    queue->arrived.notify_all();
  }
  // Outside the block above for the same reason: the backend's wake may lock the queue itself.
  Ops().wake(*queue);
}

bool Post(Window& window, os2::ULONG message, os2::MPARAM mp1, os2::MPARAM mp2) {
  if (window.queue == nullptr) return false;
  PostToQueue(window.queue, window.handle, message, mp1, mp2);
  return true;
}

Take TakeMessage(MessageQueue& queue, os2::QMSG* message, bool wait, bool remove,
                 std::optional<Clock::time_point> giveUp) {
  // Destroyed windows are freed only when no procedure is running on this thread. In a modal loop
  // started from a procedure the depth is above 0, and callers further up the stack may still hold
  // references to such windows.
  if (procedureDepth == 0) FreeGraveyard();
  for (;;) {
    SentMessage* sent = nullptr;
    {
      std::lock_guard guard(queue.lock);
      if (!queue.sent.empty()) {
        sent = queue.sent.front();
        queue.sent.pop_front();
      } else if (!queue.posted.empty()) {
        *message = queue.posted.front();
        // Without `remove` the message stays in front, and the next call returns it again.
        if (remove) queue.posted.pop_front();
        return message->msg == os2::WM_QUIT ? Take::kQuit : Take::kMessage;
      }
    }
    if (sent != nullptr) {
      // Run after the queue's lock is released, because the procedure may send, post or start
      // timers. Then control goes back to the caller, whose condition for stopping may have
      // changed.
      RunSentMessage(queue, sent);
      return Take::kLookAgain;
    }
    // Repaints are not stored in the queue; WM_PAINT is made up from the window's `invalid` flag
    // and comes back until that flag is cleared, whatever `remove` says.
    if (Window* window = FirstToRepaint(queue)) {
      *message = os2::QMSG{};
      message->hwnd = window->handle;
      message->msg = os2::WM_PAINT;
      return Take::kMessage;
    }
    const Clock::time_point now = Clock::now();
    std::optional<Clock::time_point> nextTimer;
    {
      std::lock_guard guard(queue.lock);
      for (Timer& timer : queue.timers) {
        if (timer.due <= now) {
          *message = os2::QMSG{};
          message->hwnd = timer.window;
          message->msg = os2::WM_TIMER;
          message->mp1 = os2::MPFROMSHORT(static_cast<os2::USHORT>(timer.id));
          // The next time counts from now, not from the missed time, so late ticks do not pile up.
          // A 100 ms timer due at 1000 and taken at 1350 is next due at 1450, with one message
          // instead of four.
          if (remove) timer.due = now + std::chrono::milliseconds(timer.interval);
          return Take::kMessage;
        }
        nextTimer = Earliest(nextTimer, timer.due);
      }
    }
    // Placed before the script step, so a caller that does not wait never sets off a scripted
    // action.
    if (!wait) return Take::kNothing;
    // Tested only after the search above, so a message that is already there is delivered even
    // when the limit has passed.
    if (giveUp && now >= *giveUp) return Take::kNothing;
    // A script step may have ended what the caller waits for: it looks again.
    if (RunDialogScriptStep()) return Take::kLookAgain;
    // Sleeps until the nearest of the three times. With a timer due in 80 ms, a script step in 50
    // and a limit in 200, it wakes after 50; with none of them it waits for a message or a wake.
    Ops().wait(queue, Earliest(Earliest(nextTimer, NextScriptDeadline()), giveUp));
    // What the wait served (a desktop event) may have ended what the caller waits for.
    return Take::kLookAgain;
  }
}

os2::MRESULT Dispatch(const os2::QMSG& message) {
  Window* window = Find(message.hwnd);
  // Messages can outlive their window in the queue; those for a missing or dying window are
  // dropped here.
  if (window == nullptr || window->destroying) return 0;
  const os2::MRESULT result = CallProcedure(*window, message.msg, message.mp1, message.mp2);
  if (message.msg == os2::WM_PAINT) {
    // A procedure that did not paint has still been told; asking again would never end.
    if (Window* after = Find(message.hwnd)) after->invalid = false;
  }
  return result;
}

void RunModalLoop(const std::function<bool()>& done) {
  MessageQueue* queue = QueueOfThread();
  if (queue == nullptr) return;
  // Asked again after each message and each kLookAgain, so the loop ends as soon as a handler has
  // met the condition.
  while (!done()) {
    os2::QMSG message;
    const Take taken = TakeMessage(*queue, &message, true, true);
    if (taken == Take::kQuit) {
      // The program's own loop must still see the quit.
      std::lock_guard guard(queue->lock);
      // Goes to the end, so messages still queued are handled before the quit. The loop returns
      // here although `done` may be false.
      queue->posted.push_back(message);
      return;
    }
    if (taken == Take::kMessage) Dispatch(message);
  }
}

}  // namespace quince::pm

namespace os2 {

using namespace quince::pm;

// ---- The platform's calls ------------------------------------------------------------

bool WinGetMsg(HAB /*anchor*/, QMSG* message, HWND /*filter*/, ULONG /*first*/,
               ULONG /*last*/) {
  MessageQueue* queue = QueueOfThread();
  if (queue == nullptr || message == nullptr) return false;
  // kLookAgain means only that something was served, so the search goes on. The filter arguments
  // have no effect.
  for (;;) {
    const Take taken = TakeMessage(*queue, message, true, true);
    if (taken == Take::kMessage) return true;
    if (taken == Take::kQuit) return false;
  }
}

bool WinPeekMsg(HAB /*anchor*/, QMSG* message, HWND /*filter*/, ULONG /*first*/,
                ULONG /*last*/, ULONG options) {
  MessageQueue* queue = QueueOfThread();
  if (queue == nullptr || message == nullptr) return false;
  const Take taken = TakeMessage(*queue, message, false, (options & PM_REMOVE) != 0);
  // Unlike WinGetMsg, a quit counts as a message found; the caller recognises it by WM_QUIT.
  return taken == Take::kMessage || taken == Take::kQuit;
}

MRESULT WinDispatchMsg(HAB /*anchor*/, const QMSG* message) {
  return message != nullptr ? Dispatch(*message) : 0;
}

bool WinPostMsg(HWND window, ULONG message, MPARAM mp1, MPARAM mp2) {
  if (window == NULLHANDLE) {
    MessageQueue* queue = QueueOfThread();
    return queue != nullptr && WinPostQueueMsg(queue->handle, message, mp1, mp2);
  }
  // The state's lock is held to the end: the window's thread may otherwise destroy its
  // queue between the look-up and the wake.
  PmState& state = State();
  std::lock_guard guard(state.lock);
  Window* record = Find(window);
  if (record == nullptr || record->destroying || record->queue == nullptr) return false;
  PostToQueue(record->queue, record->handle, message, mp1, mp2);
  return true;
}

bool WinPostQueueMsg(HMQ handle, ULONG message, MPARAM mp1, MPARAM mp2) {
  std::lock_guard guard(State().lock);  // as in WinPostMsg
  MessageQueue* queue = FindQueue(handle);
  if (queue == nullptr) return false;
  PostToQueue(queue, NULLHANDLE, message, mp1, mp2);
  return true;
}

MRESULT WinSendMsg(HWND window, ULONG message, MPARAM mp1, MPARAM mp2) {
  Window* record = Find(window);
  if (record == nullptr) return 0;
  return Send(*record, message, mp1, mp2);
}

// ---- Timers --------------------------------------------------------------------------

ULONG WinStartTimer(HAB /*anchor*/, HWND window, ULONG id, ULONG milliseconds) {
  Window* record = Find(window);
  // An id of 0 is refused because 0 is the value that reports failure.
  if (record == nullptr || record->queue == nullptr || id == 0) return 0;
  MessageQueue& queue = *record->queue;
  std::lock_guard guard(queue.lock);
  const Clock::time_point due = Clock::now() + std::chrono::milliseconds(milliseconds);
  for (Timer& timer : queue.timers) {
    // Starting a timer that already runs restarts it with the new interval instead of adding a
    // second one.
    if (timer.window == window && timer.id == id) {
      timer.interval = milliseconds;
      timer.due = due;
      return id;
    }
  }
  queue.timers.push_back(Timer{window, id, milliseconds, due});
  return id;
}

bool WinStopTimer(HAB /*anchor*/, HWND window, ULONG id) {
  Window* record = Find(window);
  if (record == nullptr || record->queue == nullptr) return false;
  MessageQueue& queue = *record->queue;
  std::lock_guard guard(queue.lock);
  // Ticks are created only when TakeMessage finds a timer due, so no WM_TIMER of it is left
  // waiting in the queue after this.
  const auto removed = std::erase_if(queue.timers, [window, id](const Timer& timer) {
    return timer.window == window && timer.id == id;
  });
  return removed > 0;
}

}  // namespace os2

namespace quince {

// ---- Pumping for tests ---------------------------------------------------------------

int PumpMessages() {
  pm::MessageQueue* queue = pm::QueueOfThread();
  if (queue == nullptr) return 0;
  int count = 0;
  for (;;) {
    os2::QMSG message;
    const pm::Take taken = pm::TakeMessage(*queue, &message, false, true);
    // Counts only dispatched messages; those sent from other threads are run inside TakeMessage
    // and do not add to the count.
    if (taken == pm::Take::kNothing) return count;
    if (taken == pm::Take::kLookAgain) continue;
    if (taken == pm::Take::kQuit) {
      std::lock_guard guard(queue->lock);
      // Put back in front, so the next loop on this thread meets the quit before other posted
      // messages.
      queue->posted.push_front(message);
      return count;
    }
    pm::Dispatch(message);
    ++count;
  }
}

bool PumpMessagesUntil(const std::function<bool()>& done, int timeLimitMilliseconds) {
  pm::MessageQueue* queue = pm::QueueOfThread();
  const auto giveUp = pm::Clock::now() + std::chrono::milliseconds(timeLimitMilliseconds);
  // The condition is tested first, so one that already holds gives true even with no queue or a
  // limit of 0.
  while (!done()) {
    if (queue == nullptr || pm::Clock::now() >= giveUp) return false;
    os2::QMSG message;
    // The limit is passed on, so a wait with no messages ends in time for the check above to
    // return false.
    const pm::Take taken = pm::TakeMessage(*queue, &message, true, true, giveUp);
    if (taken == pm::Take::kQuit) {
      std::lock_guard guard(queue->lock);
      queue->posted.push_front(message);
      return done();
    }
    if (taken == pm::Take::kMessage) pm::Dispatch(message);
  }
  return true;
}

}  // namespace quince
