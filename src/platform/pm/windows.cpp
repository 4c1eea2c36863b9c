// Window classes and windows: making and destroying them, subclassing, window words,
// text, visibility, enabled state, position, focus, repainting, and the default window
// procedure.
//
// Sections: classes; making windows; destroying; relations and words; text and state;
// position; focus and repainting; the default procedure.
#include <algorithm>
#include <cstring>

#include "platform/pm/gpi.h"
#include "platform/pm/pm_internal.h"
#include "platform/pm/test_driver.h"

namespace quince::pm {

namespace {

// Windows destroyed while procedures may still be running further up the stack: their
// records are freed only when no procedure runs. Each thread keeps the windows it destroyed
// and frees them when it is outside every procedure: another thread's procedures may still
// be running on windows of its own.
std::vector<std::unique_ptr<Window>>& Graveyard() {
  // Being thread-local, the list needs no lock, and a thread can free only the records that it
  // buried itself in WinDestroyWindow.
  thread_local std::vector<std::unique_ptr<Window>> graveyard;
  return graveyard;
}

// The list of children runs from bottom to top, so a new child starts on top of its siblings, as
// WinSetWindowPos also places one.
void AddChild(Window& parent, os2::HWND child) { parent.children.push_back(child); }

}  // namespace

// Builds the record and enters it in the table without sending a message; WinCreateWindow does the
// sending. An unknown class, a thread without a message queue or a dead parent gives null, and
// each is checked before a handle is used up, so a failure leaves nothing behind.
Window* CreateWindowRecord(os2::HWND parent, const std::string& className, const char* text,
                           os2::ULONG style, os2::LONG x, os2::LONG y, os2::LONG cx,
                           os2::LONG cy, os2::HWND owner, os2::ULONG id) {
  PmState& state = State();
  std::lock_guard guard(state.lock);
  auto found = state.classes.find(className);
  if (found == state.classes.end()) return nullptr;
  MessageQueue* queue = QueueOfThread();
  if (queue == nullptr) return nullptr;
  Window* parentRecord = nullptr;
  // Object windows (never shown) stand beside the top-level ones.
  if (parent != os2::HWND_DESKTOP && parent != os2::HWND_OBJECT && parent != os2::NULLHANDLE) {
    parentRecord = Find(parent);
    if (parentRecord == nullptr) return nullptr;
  }
  auto window = std::make_unique<Window>();
  window->handle = state.nextHandle++;
  window->className = className;
  // The procedure is copied from the class, so registering the class again later leaves existing
  // windows with the one they have, and WinSubclassWindow changes a single window.
  window->procedure = found->second.procedure;
  window->kind = found->second.builtIn ? KindOfControl(className, style) : WindowKind::kPlain;
  // Only windows of registered classes are painted through WM_PAINT; Invalidate and
  // WinUpdateWindow pass over the built-in ones.
  window->paints = !found->second.builtIn;
  // Desktop, object and null parents are all stored as HWND_DESKTOP, which is the value that ends
  // the walk in WinIsWindowVisible.
  window->parent = parentRecord != nullptr ? parent : os2::HWND_DESKTOP;
  window->owner = owner;
  // Ids keep their low 16 bits, so 65537 becomes 1; WinWindowFromID cuts its argument the same way
  // so that the two still match.
  window->id = static_cast<os2::USHORT>(id);
  window->style = style;
  window->text = text != nullptr ? text : "";
  window->x = x;
  window->y = y;
  window->cx = cx;
  window->cy = cy;
  // The class's own words are counted in bytes and start as zero; ReadWord and WriteWord check
  // their indexes against this size.
  window->words.assign(found->second.windowWords, 0);
  window->queue = queue;
  window->readOnly = (window->kind == WindowKind::kEntry && (style & os2::ES_READONLY) != 0);
  // A bitmap control names its picture in its text: "#12" gives bitmapId 12. A lone "#" has no
  // number after it and is left as plain text.
  if (window->kind == WindowKind::kBitmap && window->text.size() > 1 && window->text[0] == '#') {
    window->bitmapId = static_cast<os2::ULONG>(std::strtoul(window->text.c_str() + 1, nullptr, 10));
  }
  // Moving the unique_ptr into the table does not move the record itself, so this pointer stays
  // good after the emplace.
  Window* record = window.get();
  state.windows.emplace(record->handle, std::move(window));
  if (parentRecord != nullptr) AddChild(*parentRecord, record->handle);
  return record;
}

// Frees the records this thread has buried. Call it only when the thread is outside every window
// procedure, because callers further up the stack may still hold pointers to those records.
void FreeGraveyard() { Graveyard().clear(); }

}  // namespace quince::pm

namespace os2 {

using namespace quince::pm;

// ---- Classes -------------------------------------------------------------------------

bool WinRegisterClass(HAB anchor, const char* className, PFNWP procedure, ULONG classStyle,
                      ULONG windowWords) {
  if (anchor == NULLHANDLE || className == nullptr || className[0] == '\0') return false;
  PmState& state = State();
  std::lock_guard guard(state.lock);
  auto found = state.classes.find(className);
  if (found != state.classes.end()) {
    // A null procedure for a known name merely confirms that the class exists and changes nothing,
    // whether the class is built in or not.
    if (procedure == nullptr) return true;
    if (found->second.builtIn) return false;
  }
  // Makes a new entry or overwrites the registered one of that name. Style and word count are
  // replaced along with the procedure, but windows already made keep their own copies of the
  // procedure and words.
  WindowClass& entry = state.classes[className];
  entry.name = className;
  entry.procedure = procedure;
  entry.style = classStyle;
  entry.windowWords = windowWords;
  return true;
}

// ---- Making windows ------------------------------------------------------------------

HWND WinCreateWindow(HWND parent, const char* className, const char* text, ULONG style,
                     LONG x, LONG y, LONG cx, LONG cy, HWND owner, HWND /*insertBehind*/,
                     ULONG id, const void* controlData, const void* presParams) {
  if (className == nullptr) return NULLHANDLE;
  Window* window = CreateWindowRecord(parent, className, text, style, x, y, cx, cy, owner, id);
  if (window == nullptr) return NULLHANDLE;
  // The handle is kept apart from the record because any Send below may run code that destroys the
  // window; after each one the record is looked up again by handle.
  const HWND handle = window->handle;
  Ops().created(*window);
  // This structure lives on the stack, so a procedure must copy what it needs before it returns
  // from WM_CREATE. Text and parent are passed as the caller gave them: a null text stays null
  // here, while the record holds an empty string.
  CREATESTRUCT create;
  create.presParams = presParams;
  create.controlData = controlData;
  create.id = static_cast<USHORT>(id);
  create.owner = owner;
  create.cx = cx;
  create.cy = cy;
  create.x = x;
  create.y = y;
  create.style = style;
  create.text = text;
  create.className = className;
  create.parent = parent;
  // A procedure that answers WM_CREATE with a non-zero value refuses to be made.
  if (Send(*window, WM_CREATE, MPFROMP(controlData), MPFROMP(&create)) != 0) {
    // Refusal goes through the ordinary destruction, so the procedure also gets WM_DESTROY for a
    // window whose creation it turned down.
    WinDestroyWindow(handle);
    return NULLHANDLE;
  }
  window = Find(handle);
  if (window == nullptr) return NULLHANDLE;
  // The first WM_SIZE reports growth from 0 by 0. A window of 300 by 200 gets mp2 = 300 + 200 *
  // 65536 = 13107500; one created with no size at all gets no message.
  if (cx != 0 || cy != 0) {
    Send(*window, WM_SIZE, MPFROM2SHORT(0, 0),
         MPFROM2SHORT(static_cast<USHORT>(cx), static_cast<USHORT>(cy)));
  }
  if (Window* again = Find(handle); again != nullptr && (again->style & WS_VISIBLE) != 0) {
    Invalidate(*again);
  }
  return handle;
}

// ---- Destroying ----------------------------------------------------------------------

bool WinDestroyWindow(HWND handle) {
  Window* window = Find(handle);
  if (window == nullptr || window->destroying) return false;
  // The flag is set before WM_DESTROY goes out, so a procedure that calls WinDestroyWindow on the
  // same window again gets false instead of an endless recursion.
  window->destroying = true;
  window->dismissed = true;
  Send(*window, WM_DESTROY, 0, 0);
  window = Find(handle);
  if (window == nullptr) return true;
  // Each child takes itself off its parent's list as it goes, so the loop walks a copy. Children
  // go while the parent's record is still in the table.
  const std::vector<HWND> children = window->children;
  for (HWND child : children) WinDestroyWindow(child);
  // Timers are dropped under the queue's own lock, which is released at the end of this block,
  // before the state lock is taken below.
  if (window->queue != nullptr) {
    std::lock_guard guard(window->queue->lock);
    std::erase_if(window->queue->timers, [handle](const Timer& timer) { return timer.window == handle; });
  }
  Ops().destroyed(*window);
  if (window->dialog) ForgetDialogScript(handle);
  PmState& state = State();
  std::lock_guard guard(state.lock);
  if (Window* parent = Find(window->parent)) std::erase(parent->children, handle);
  // Focus and activation are cleared, not handed on to another window.
  if (state.focus == handle) state.focus = NULLHANDLE;
  if (state.active == handle) state.active = NULLHANDLE;
  auto found = state.windows.find(handle);
  if (found != state.windows.end()) {
    // The record leaves the table at once, so its handle is no longer found, but its memory waits
    // in the graveyard: procedures and functions up the stack may still be using a pointer to it.
    Graveyard().push_back(std::move(found->second));
    state.windows.erase(found);
  }
  return true;
}

PFNWP WinSubclassWindow(HWND handle, PFNWP procedure) {
  Window* window = Find(handle);
  if (window == nullptr || procedure == nullptr) return nullptr;
  // The previous procedure is returned so that the new one can pass on the messages it does not
  // handle itself.
  PFNWP previous = window->procedure;
  window->procedure = procedure;
  // A window without a procedure of its own behaves as the default one.
  return previous != nullptr ? previous : WinDefWindowProc;
}

bool WinIsWindow(HAB /*anchor*/, HWND handle) {
  Window* window = Find(handle);
  // A window in the middle of WM_DESTROY still has its record, yet it already counts as gone here.
  return window != nullptr && !window->destroying;
}

// ---- Relations and words -------------------------------------------------------------

HWND WinQueryWindow(HWND handle, LONG relation) {
  Window* window = Find(handle);
  if (window == nullptr) return NULLHANDLE;
  switch (relation) {
    case QW_PARENT:
      return window->parent;
    case QW_OWNER:
      return window->owner;
    case QW_FRAMEOWNER: {
      // This is the owner of the frame found for the window, which may differ from the window's
      // own owner returned by QW_OWNER.
      Window* frame = FrameOf(window);
      return frame != nullptr ? frame->owner : NULLHANDLE;
    }
    default:
      return NULLHANDLE;
  }
}

HWND WinWindowFromID(HWND parent, ULONG id) {
  Window* window = Find(parent);
  if (window == nullptr) return NULLHANDLE;
  Window* child = FindChild(*window, static_cast<USHORT>(id));
  return child != nullptr ? child->handle : NULLHANDLE;
}

bool WinQueryClassName(HWND handle, LONG size, char* buffer) {
  Window* window = Find(handle);
  if (window == nullptr || buffer == nullptr || size <= 0) return false;
  // One byte is held back for the terminator: with size 4, "Button" is returned as "But". A
  // shortened name still counts as success.
  const std::size_t length = std::min<std::size_t>(window->className.size(), size - 1);
  std::memcpy(buffer, window->className.data(), length);
  buffer[length] = '\0';
  return true;
}

namespace {

// Copies one value out of the class's own words. The index is a byte offset and the whole value
// must fit: with 8 bytes of words, a 32-bit read at 4 works and one at 5 fails. memcpy allows
// offsets that are not aligned. On failure the target is left untouched.
template <typename Value>
bool ReadWord(HWND handle, LONG index, Value* value) {
  Window* window = Find(handle);
  if (window == nullptr || index < 0 ||
      static_cast<std::size_t>(index) + sizeof(Value) > window->words.size()) {
    return false;
  }
  std::memcpy(value, window->words.data() + index, sizeof(Value));
  return true;
}

// The counterpart of ReadWord with the same bounds; a value that would not fit entirely is refused
// and no byte is written.
template <typename Value>
bool WriteWord(HWND handle, LONG index, Value value) {
  Window* window = Find(handle);
  if (window == nullptr || index < 0 ||
      static_cast<std::size_t>(index) + sizeof(Value) > window->words.size()) {
    return false;
  }
  std::memcpy(window->words.data() + index, &value, sizeof(Value));
  return true;
}

}  // namespace

USHORT WinQueryWindowUShort(HWND handle, LONG index) {
  // The id lives in the record and not among the class's words, so it is answered before ReadWord,
  // which refuses negative indexes.
  if (index == QWS_ID) {
    Window* window = Find(handle);
    return window != nullptr ? window->id : 0;
  }
  USHORT value = 0;
  // Zero can mean a stored zero, a bad index or a dead window; the caller cannot tell them apart.
  return ReadWord(handle, index, &value) ? value : 0;
}

bool WinSetWindowUShort(HWND handle, LONG index, USHORT value) {
  if (index == QWS_ID) {
    Window* window = Find(handle);
    if (window == nullptr) return false;
    window->id = value;
    return true;
  }
  return WriteWord(handle, index, value);
}

ULONG WinQueryWindowULong(HWND handle, LONG index) {
  if (index == QWL_STYLE) {
    Window* window = Find(handle);
    return window != nullptr ? window->style : 0;
  }
  ULONG value = 0;
  return ReadWord(handle, index, &value) ? value : 0;
}

bool WinSetWindowULong(HWND handle, LONG index, ULONG value) {
  if (index == QWL_STYLE) {
    Window* window = Find(handle);
    if (window == nullptr) return false;
    // Only the stored bits change. Unlike WinShowWindow and WinEnableWindow, this sends no message
    // and reports nothing to Ops.
    window->style = value;
    return true;
  }
  return WriteWord(handle, index, value);
}

// Needs room for a whole pointer: where pointers take 8 bytes, a class registered with 4 bytes of
// words gets null from here and false from WinSetWindowPtr.
void* WinQueryWindowPtr(HWND handle, LONG index) {
  void* value = nullptr;
  return ReadWord(handle, index, &value) ? value : nullptr;
}

bool WinSetWindowPtr(HWND handle, LONG index, void* value) {
  return WriteWord(handle, index, value);
}

// ---- Text and state ------------------------------------------------------------------

LONG WinQueryWindowText(HWND handle, LONG size, char* buffer) {
  Window* window = Find(handle);
  // The buffer is emptied before the window is checked, so the caller has a valid string even when
  // the handle is dead.
  if (buffer != nullptr && size > 0) buffer[0] = '\0';
  if (window == nullptr || buffer == nullptr || size <= 0) return 0;
  const std::size_t length = std::min<std::size_t>(window->text.size(), size - 1);
  std::memcpy(buffer, window->text.data(), length);
  buffer[length] = '\0';
  return static_cast<LONG>(length);
}

LONG WinQueryWindowTextLength(HWND handle) {
  Window* window = Find(handle);
  return window != nullptr ? static_cast<LONG>(window->text.size()) : 0;
}

bool WinSetWindowText(HWND handle, const char* text) {
  Window* window = Find(handle);
  if (window == nullptr) return false;
  SetTextOf(*window, text != nullptr ? text : "", true);
  return true;
}

bool WinShowWindow(HWND handle, bool show) {
  Window* window = Find(handle);
  if (window == nullptr) return false;
  const bool visible = (window->style & WS_VISIBLE) != 0;
  // Asking for the state the window already has succeeds without WM_SHOW or a repaint.
  if (visible == show) return true;
  if (show) {
    window->style |= WS_VISIBLE;
    // Showing makes only top-level frames active; children and other top-level windows leave the
    // active window as it was.
    if (window->parent == HWND_DESKTOP && window->kind == WindowKind::kFrame) {
      State().active = handle;
    }
  } else {
    window->style &= ~WS_VISIBLE;
  }
  Ops().visibilityChanged(*window);
  Send(*window, WM_SHOW, show ? 1 : 0, 0);
  if (show) {
    // WM_SHOW may have destroyed the window, hence the new lookup. Repainting reaches the direct
    // children but not their children.
    if (Window* again = Find(handle)) {
      Invalidate(*again);
      for (HWND child : again->children) {
        if (Window* record = Find(child)) Invalidate(*record);
      }
    }
  }
  return true;
}

bool WinIsWindowVisible(HWND handle) {
  // A window counts as visible only if it and each ancestor up to the desktop have WS_VISIBLE, so
  // a visible control in a hidden frame gives false. A dead handle or a broken chain gives false
  // too.
  for (Window* window = Find(handle); window != nullptr; window = Find(window->parent)) {
    if ((window->style & WS_VISIBLE) == 0) return false;
    if (window->parent == HWND_DESKTOP) return true;
  }
  return false;
}

bool WinEnableWindow(HWND handle, bool enable) {
  Window* window = Find(handle);
  if (window == nullptr) return false;
  const bool enabled = (window->style & WS_DISABLED) == 0;
  if (enabled == enable) return true;
  if (enable) {
    window->style &= ~WS_DISABLED;
  } else {
    window->style |= WS_DISABLED;
  }
  Ops().enabledChanged(*window);
  Send(*window, WM_ENABLE, enable ? 1 : 0, 0);
  return true;
}

bool WinIsWindowEnabled(HWND handle) {
  // Unlike visibility, this looks at the window's own flag alone and does not ask its ancestors.
  Window* window = Find(handle);
  return window != nullptr && (window->style & WS_DISABLED) == 0;
}

// ---- Position ------------------------------------------------------------------------

bool WinQueryWindowPos(HWND handle, SWP* position) {
  Window* window = Find(handle);
  if (window == nullptr || position == nullptr) return false;
  position->fl = 0;
  position->x = window->x;
  position->y = window->y;
  position->cx = window->cx;
  position->cy = window->cy;
  return true;
}

bool WinSetWindowPos(HWND handle, HWND insertBehind, LONG x, LONG y, LONG cx, LONG cy,
                     ULONG flags) {
  Window* window = Find(handle);
  if (window == nullptr) return false;
  // The old size is saved before anything changes because WM_SIZE carries it in mp1.
  const LONG oldCx = window->cx;
  const LONG oldCy = window->cy;
  bool placed = false;
  // An explicit move ends centring even when the coordinates are the ones the window already has.
  if ((flags & SWP_MOVE) != 0) window->centred = false;
  if ((flags & SWP_MOVE) != 0 && (window->x != x || window->y != y)) {
    window->x = x;
    window->y = y;
    placed = true;
  }
  // Giving the current size again does not count as sizing, so it causes no WM_SIZE and no
  // repaint.
  const bool sized = (flags & SWP_SIZE) != 0 && (cx != oldCx || cy != oldCy);
  if (sized) {
    window->cx = cx;
    window->cy = cy;
    placed = true;
  }
  // A dialog put where it would not be seen (off the screen, blocking its owner all the same)
  // is kept inside the screen.
  if (placed && window->dialog) KeepInsideScreen(*window);
  if ((flags & SWP_ZORDER) != 0) {
    if (Window* parent = Find(window->parent)) {
      // Taking the handle out first keeps it in the list once. The front of the list is the
      // bottom; any value other than HWND_BOTTOM, a sibling's handle included, puts the window on
      // top.
      std::erase(parent->children, handle);
      if (insertBehind == HWND_BOTTOM) {
        parent->children.insert(parent->children.begin(), handle);
      } else {
        parent->children.push_back(handle);
      }
    }
  }
  // Reported after KeepInsideScreen, so that Ops sees the position finally settled on.
  if (placed) Ops().placementChanged(*window);
  if (sized) {
    // The surface gets its new size before the procedure hears of the change through WM_SIZE.
    ResizeSurface(*window);
    Send(*window, WM_SIZE, MPFROM2SHORT(static_cast<USHORT>(oldCx), static_cast<USHORT>(oldCy)),
         MPFROM2SHORT(static_cast<USHORT>(cx), static_cast<USHORT>(cy)));
    if (Window* again = Find(handle)) {
      if (again->kind == WindowKind::kFrame) ResizeFrameClient(*again);
      Invalidate(*again);
    }
  }
  // Showing comes after placing, so the window appears where it belongs. With both flags set,
  // hiding comes last and wins.
  if ((flags & SWP_SHOW) != 0) WinShowWindow(handle, true);
  if ((flags & SWP_HIDE) != 0) WinShowWindow(handle, false);
  if ((flags & SWP_ACTIVATE) != 0) State().active = handle;
  return true;
}

// The rectangle is in the window's own coordinates, so a window of 300 by 200 gives 0, 0, 300, 200
// wherever it stands.
bool WinQueryWindowRect(HWND handle, RECTL* rectangle) {
  Window* window = Find(handle);
  if (window == nullptr || rectangle == nullptr) return false;
  *rectangle = RECTL{0, 0, window->cx, window->cy};
  return true;
}

LONG WinQuerySysValue(HWND /*desktop*/, LONG index) {
  switch (index) {
    case SV_CXSCREEN:
      return Ops().screenWidth();
    case SV_CYSCREEN:
      return Ops().screenHeight();
    default:
      return 0;
  }
}

// ---- Focus and repainting ------------------------------------------------------------

bool WinSetFocus(HWND /*desktop*/, HWND handle) {
  Window* window = Find(handle);
  if (window == nullptr) return false;
  SetFocusTo(window, false);
  return true;
}

HWND WinQueryFocus(HWND /*desktop*/) {
  const HWND focus = State().focus;
  // The stored handle is looked up before it is handed out, so one without a record is reported as
  // no focus.
  return Find(focus) != nullptr ? focus : NULLHANDLE;
}

HWND WinQueryActiveWindow(HWND /*desktop*/) {
  const HWND active = State().active;
  return Find(active) != nullptr ? active : NULLHANDLE;
}

bool WinInvalidateRect(HWND handle, const RECTL* /*rectangle*/, bool includeChildren) {
  Window* window = Find(handle);
  if (window == nullptr) return false;
  // The whole window is marked, whatever rectangle the caller passes.
  Invalidate(*window);
  if (includeChildren) {
    for (HWND child : window->children) {
      if (Window* record = Find(child)) Invalidate(*record);
    }
  }
  return true;
}

bool WinUpdateWindow(HWND handle) {
  Window* window = Find(handle);
  if (window == nullptr) return false;
  // Paints at once inside this call instead of waiting for the queue to run dry. The mark is
  // cleared afterwards through a new lookup, since the procedure may have destroyed the window.
  if (window->invalid && window->paints) {
    Send(*window, WM_PAINT, 0, 0);
    if (Window* again = Find(handle)) again->invalid = false;
  }
  return true;
}

HPOINTER WinQuerySysPointer(HWND /*desktop*/, LONG id, bool /*copy*/) {
  // A system pointer's handle is simply its id, so SPTR_WAIT gives 3; 0 remains free to mean that
  // none was set.
  return static_cast<HPOINTER>(id);
}

bool WinSetPointer(HWND /*desktop*/, HPOINTER pointer) {
  // The pointer is kept by the window active at this moment, so each window has its own; without
  // an active window the call fails.
  Window* active = Find(State().active);
  if (active == nullptr) return false;
  active->pointer = pointer;
  Ops().pointerChanged(*active);
  return true;
}

HPOINTER WinQueryPointer(HWND /*desktop*/) {
  const Window* active = Find(State().active);
  return active != nullptr && active->pointer != 0 ? active->pointer : static_cast<HPOINTER>(SPTR_ARROW);
}

// ---- The default procedure -----------------------------------------------------------

MRESULT WinDefWindowProc(HWND handle, ULONG message, MPARAM mp1, MPARAM mp2) {
  Window* window = Find(handle);
  if (window == nullptr) return 0;
  switch (message) {
    case WM_CLOSE:
      // Closing a program's window ends its message loop.
      WinPostMsg(NULLHANDLE, WM_QUIT, 0, 0);
      return 0;
    case WM_PAINT: {
      // Opens and closes a paint without drawing anything in between.
      HPS space = WinBeginPaint(handle, NULLHANDLE, nullptr);
      WinEndPaint(space);
      return 0;
    }
    case WM_HELP:
      // A window bound to a help instance has the help stand-in answer.
      if (AskHelpHook(handle, SHORT1FROMMP(mp1))) return 0;
      [[fallthrough]];
    // The owner's procedure may itself end up here, so an unused key climbs from owner to owner
    // until one handles it or a window has no owner, which gives 0.
    case WM_CHAR:
      // Keys and help requests that a window does not use go to its owner.
      if (Window* owner = Find(window->owner)) return Send(*owner, message, mp1, mp2);
      return 0;
    default:
      return 0;
  }
}

}  // namespace os2

namespace quince::pm {

// Only marks the window and tells Ops; the drawing itself happens later through WM_PAINT. Marking
// a window twice before it is painted leaves a single mark.
void Invalidate(Window& window) {
  if (!window.paints) return;
  window.invalid = true;
  Ops().invalidated(window);
}

}  // namespace quince::pm
