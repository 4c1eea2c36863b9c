// The window system's state record: starting it (and choosing the backend), the message
// queues of the threads, finding windows by handle, and the reset for tests.
//
// Sections: the state record; backend choice and WinInitialize; message queues; lookups;
// reset.
#include <cstdlib>
#include <cstring>

#include "platform/pm/pm_internal.h"
#include "platform/pm/pm_state.h"
#include "platform/pm/test_driver.h"

namespace quince::pm {

// ---- The state record ----------------------------------------------------------------

PmState& State() {
  static PmState state;
  return state;
}

const Backend& Ops() {
  PmState& state = State();
  return state.backend != nullptr ? *state.backend : HeadlessBackend();
}

// ---- Lookups -------------------------------------------------------------------------

Window* Find(os2::HWND handle) {
  PmState& state = State();
  std::lock_guard guard(state.lock);
  auto found = state.windows.find(handle);
  if (found == state.windows.end()) return nullptr;
  return found->second.get();
}

Window* FindChild(const Window& parent, os2::USHORT id) {
  for (os2::HWND child : parent.children) {
    Window* window = Find(child);
    if (window != nullptr && window->id == id) return window;
  }
  return nullptr;
}

Window* TopLevelOf(Window* window) {
  while (window != nullptr && window->parent != os2::HWND_DESKTOP &&
         window->parent != os2::NULLHANDLE) {
    Window* parent = Find(window->parent);
    if (parent == nullptr) break;
    window = parent;
  }
  return window;
}

Window* FrameOf(Window* window) {
  for (Window* at = window; at != nullptr; at = Find(at->parent)) {
    if (at->kind == WindowKind::kFrame) return at;
    if (at->parent == os2::HWND_DESKTOP) break;
  }
  return nullptr;
}

MessageQueue* QueueOfThread() {
  PmState& state = State();
  std::lock_guard guard(state.lock);
  const std::thread::id me = std::this_thread::get_id();
  for (auto& queue : state.queues) {
    if (queue->thread == me) return queue.get();
  }
  return nullptr;
}

MessageQueue* FindQueue(os2::HMQ handle) {
  PmState& state = State();
  std::lock_guard guard(state.lock);
  for (auto& queue : state.queues) {
    if (queue->handle == handle) return queue.get();
  }
  return nullptr;
}

// ---- Backend choice ------------------------------------------------------------------

namespace {

bool EnvironmentSet(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && value[0] != '\0';
}

// GTK when there is a display to show windows on, unless the caller asks for none.
const Backend* ChooseBackend() {
  const char* headless = std::getenv("QUINCE_HEADLESS");
  if (headless != nullptr && std::strcmp(headless, "1") == 0) return &HeadlessBackend();
  if (EnvironmentSet("DISPLAY") || EnvironmentSet("WAYLAND_DISPLAY")) return &GtkBackend();
  return &HeadlessBackend();
}

}  // namespace

}  // namespace quince::pm

namespace quince {

PmBackend ActivePmBackend() {
  const pm::PmState& state = pm::State();
  return state.backend != nullptr && state.initialized ? state.backend->kind : PmBackend::kNone;
}

bool WindowsCanBeUsed() {
  const char* headless = std::getenv("QUINCE_HEADLESS");
  return ActivePmBackend() == PmBackend::kGtk ||
         (ActivePmBackend() == PmBackend::kHeadless && headless != nullptr && std::strcmp(headless, "1") == 0);
}

}  // namespace quince

namespace os2 {

using namespace quince::pm;

// ---- WinInitialize -------------------------------------------------------------------

HAB WinInitialize(ULONG /*options*/) {
  PmState& state = State();
  std::lock_guard guard(state.lock);
  if (!state.initialized) {
    // The backend is chosen once per process: GTK cannot be started twice.
    if (state.backend == nullptr) state.backend = ChooseBackend();
    if (!state.backend->start()) return NULLHANDLE;
    RegisterBuiltInClasses();
    state.initialized = true;
  }
  return 1;
}

bool WinTerminate(HAB /*anchor*/) {
  quince::ResetPm();
  return true;
}

HAB WinQueryAnchorBlock(HWND window) { return Find(window) != nullptr ? 1 : NULLHANDLE; }

// ---- Message queues ------------------------------------------------------------------

HMQ WinCreateMsgQueue(HAB anchor, LONG /*size*/) {
  if (anchor == NULLHANDLE) return NULLHANDLE;
  PmState& state = State();
  std::lock_guard guard(state.lock);
  if (MessageQueue* existing = QueueOfThread()) return existing->handle;
  auto queue = std::make_unique<MessageQueue>();
  queue->handle = state.nextQueue++;
  queue->thread = std::this_thread::get_id();
  state.queues.push_back(std::move(queue));
  return state.queues.back()->handle;
}

bool WinDestroyMsgQueue(HMQ handle) {
  PmState& state = State();
  std::vector<HWND> owned;
  {
    std::lock_guard guard(state.lock);
    MessageQueue* queue = FindQueue(handle);
    if (queue == nullptr) return false;
    for (auto& [window, record] : state.windows) {
      if (record->queue == queue && record->parent == HWND_DESKTOP) owned.push_back(window);
    }
  }
  for (HWND window : owned) WinDestroyWindow(window);
  std::lock_guard guard(state.lock);
  std::erase_if(state.queues, [handle](const auto& queue) { return queue->handle == handle; });
  return true;
}

}  // namespace os2

namespace quince {

// ---- Reset ---------------------------------------------------------------------------

void ResetPm() {
  pm::PmState& state = pm::State();
  std::vector<os2::HWND> topLevel;
  {
    std::lock_guard guard(state.lock);
    for (auto& [handle, window] : state.windows) {
      if (window->parent == os2::HWND_DESKTOP || window->parent == os2::NULLHANDLE) {
        topLevel.push_back(handle);
      }
    }
  }
  for (os2::HWND window : topLevel) os2::WinDestroyWindow(window);
  std::lock_guard guard(state.lock);
  state.windows.clear();
  state.queues.clear();
  state.classes.clear();
  state.accelTables.clear();
  state.focus = os2::NULLHANDLE;
  state.active = os2::NULLHANDLE;
  state.initialized = false;
  pm::ResetScripts();
  pm::ResetDrags();
  ResetResources();
}

}  // namespace quince

#if defined(__SANITIZE_ADDRESS__)
// A program with windows loads the desktop's libraries, which keep caches for the life of
// the process (fonts, the script engine, the bus) and never free them. The leak checker of
// a sanitizer build is told to pass over what those libraries hold, so that it reports ours.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n"
         "leak:libjavascriptcoregtk\n"
         "leak:libglib-2.0.so\n"
         "leak:libdbus-1.so\n";
}
#endif

#if defined(__SANITIZE_THREAD__)
// The desktop's libraries are not built for the thread checker: their own threads (the font
// cache, GLib's workers, the web engine's) look like races on memory they hand each other
// through their own locks. The checker passes over what happens inside them, and reports
// what our code does.
extern "C" const char* __tsan_default_suppressions() {
  return "called_from_lib:libfontconfig.so\n"
         "called_from_lib:libglib-2.0.so\n"
         "called_from_lib:libgobject-2.0.so\n"
         "called_from_lib:libgio-2.0.so\n"
         "called_from_lib:libgdk-3.so\n"
         "called_from_lib:libgtk-3.so\n"
         "called_from_lib:libatk-bridge-2.0.so\n"
         "called_from_lib:libatspi.so\n"
         "called_from_lib:libdbus-1.so\n"
         "called_from_lib:libcairo.so\n"
         "called_from_lib:libpango-1.0.so\n"
         "called_from_lib:libpangocairo-1.0.so\n"
         "called_from_lib:libpangoft2-1.0.so\n"
         "called_from_lib:libharfbuzz.so\n"
         "called_from_lib:libwebkit2gtk-4.1.so\n"
         "called_from_lib:libjavascriptcoregtk-4.1.so\n"
         "race:libfontconfig.so\n"
         "race:libglib-2.0.so\n"
         "race:libgobject-2.0.so\n"
         "race:libgio-2.0.so\n"
         "race:libgtk-3.so\n"
         "race:libgdk-3.so\n"
         "race:libcairo.so\n"
         "race:libpango\n"
         "race:libwebkit2gtk-4.1.so\n"
         "race:libjavascriptcoregtk-4.1.so\n"
         "mutex:libpangocairo-1.0.so\n"
         "mutex:libcairo.so\n"
         "mutex:libgdk_pixbuf-2.0.so\n"
         // The display's lock is taken by the toolkit around calls that come back into the
         // window layer, and by the window layer's calls into the toolkit, all on the
         // window thread: an order the checker cannot tell from one across threads.
         "deadlock:libX11.so\n";
}
#endif
