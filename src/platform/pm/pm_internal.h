// Inside the window system: the window records, the message queues, the state record and
// the table of calls each backend provides. Only the files of platform/pm include this.
//
// The records are the truth: a backend mirrors them on the screen (GTK) or not at all
// (headless), and reports what the user does through the User* calls below, which change
// the records and send the messages the window system sends.
//
// A backend's table names every call; one left out, or given as null, does not compile,
// so the window system never calls through a null pointer. What only tests and scripts
// need (acting as the user, drags from outside, pictures, scripted answers) is the test
// driver's, in test_driver.h.
#pragma once

#include <cstddef>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/pm/frame_window.h"
#include "platform/pm/gpi.h"
#include "platform/pm/message_box.h"
#include "platform/pm/message_queue.h"
#include "platform/pm/messages.h"
#include "platform/pm/pm_state.h"
#include "platform/pm/resources.h"
#include "platform/pm/windows.h"

namespace quince::pm {

using Clock = std::chrono::steady_clock;

enum class WindowKind {
  kPlain,        // a window of a program's own class
  kFrame,        // a standard frame or a dialog
  kMenu,         // the menu bar of a frame
  kText,         // a text static (label or output field)
  kGroupBox,
  kBitmap,
  kPushButton,
  kCheckBox,
  kRadioButton,
  kEntry,
  kDragSource,   // stands in for the source of a drag from outside
};

struct MenuItem {
  os2::USHORT id = 0;
  std::string text;
  os2::ULONG style = os2::MIS_TEXT;
  os2::ULONG attributes = 0;
  std::vector<MenuItem> items;
};

// The painted picture of a window (gpi.cpp).
struct Surface;
void DestroySurface(Surface* surface);
struct SurfaceDeleter {
  void operator()(Surface* surface) const { DestroySurface(surface); }
};

struct MessageQueue;

struct Window {
  os2::HWND handle = os2::NULLHANDLE;
  std::string className;
  os2::PFNWP procedure = nullptr;
  WindowKind kind = WindowKind::kPlain;
  os2::HWND parent = os2::NULLHANDLE;
  os2::HWND owner = os2::NULLHANDLE;
  os2::USHORT id = 0;
  os2::ULONG style = 0;
  std::string text;
  os2::LONG x = 0, y = 0, cx = 0, cy = 0;
  std::vector<unsigned char> words;
  MessageQueue* queue = nullptr;
  std::vector<os2::HWND> children;  // in creation order
  bool destroying = false;

  // Controls.
  os2::USHORT checkState = 0;
  os2::USHORT textLimit = 32;
  bool changed = false;
  bool readOnly = false;
  os2::ULONG bitmapId = 0;

  // Frames and dialogs.
  os2::HWND client = os2::NULLHANDLE;
  os2::HWND menu = os2::NULLHANDLE;
  os2::HACCEL accelTable = 0;
  os2::ULONG frameFlags = 0;  // FCF_ flags of a standard frame
  bool dialog = false;
  os2::ULONG dialogId = 0;
  bool modal = false;
  bool centred = false;  // where the window system put it, not the program
  bool dismissed = false;
  os2::ULONG result = 0;
  std::vector<MenuItem> menuItems;  // the menu window's bar

  // Painting.
  bool invalid = false;
  bool paints = false;  // gets WM_PAINT (program classes and plain windows)
  std::unique_ptr<Surface, SurfaceDeleter> surface;
  std::vector<DrawOp> drawLog;
  std::string font;
  std::optional<std::uint32_t> foreground;
  std::optional<std::uint32_t> background;
  os2::HPOINTER pointer = 0;

  void* native = nullptr;  // the backend's part
};

struct Timer {
  os2::HWND window = os2::NULLHANDLE;
  os2::ULONG id = 0;
  os2::ULONG interval = 0;
  Clock::time_point due;
};

struct SentMessage {
  os2::HWND window = os2::NULLHANDLE;
  os2::ULONG message = 0;
  os2::MPARAM mp1 = 0;
  os2::MPARAM mp2 = 0;
  os2::MRESULT result = 0;
  bool done = false;
  // The sender waits on its own condition with the target queue's lock: a condition
  // variable shared by sends to different queues would be waited on with two mutexes.
  std::condition_variable finished;
};

struct MessageQueue {
  os2::HMQ handle = 0;
  std::thread::id thread;
  std::mutex lock;
  std::condition_variable arrived;
  std::deque<os2::QMSG> posted;
  std::deque<SentMessage*> sent;
  std::vector<Timer> timers;
  bool woken = false;
};

struct WindowClass {
  std::string name;
  os2::PFNWP procedure = nullptr;
  os2::ULONG style = 0;
  os2::ULONG windowWords = 0;
  bool builtIn = false;
};

// One entry of a backend's table: a function that the backend must give. The table is
// built as a constant with every entry named; an entry left out has no default to take and
// a null one matches the deleted constructor, so either is a compile error. (A check of the
// pointer inside a constant evaluation would be neater, but with the sanitizers a
// function's address is no constant that can be compared.)
template <typename Signature>
class Entry;

template <typename Result, typename... Arguments>
class Entry<Result(Arguments...)> {
 public:
  using Function = Result (*)(Arguments...);
  constexpr Entry(Function function) : function_(function) {}
  Entry(std::nullptr_t) = delete;
  Result operator()(Arguments... arguments) const { return function_(std::forward<Arguments>(arguments)...); }

 private:
  Function function_;
};

// The calls a backend provides to mirror the records. Every call but wake() runs on the
// window's thread.
struct Backend {
  PmBackend kind;
  // Whether the backend sizes a frame's client itself (and reports it by UserResized).
  bool sizesClients;
  Entry<bool()> start;
  // Any thread: something was posted to the queue.
  Entry<void(MessageQueue& queue)> wake;
  // Nothing to do on the queue: wait until something may have arrived or the deadline.
  Entry<void(MessageQueue& queue, std::optional<Clock::time_point> deadline)> wait;
  Entry<void(Window& window)> created;
  Entry<void(Window& window)> destroyed;
  // The dialog's controls are made. A backend that lays a dialog out itself gives the
  // record the size the dialog came to.
  Entry<void(Window& dialog)> dialogReady;
  Entry<void(Window& window)> textChanged;
  Entry<void(Window& window)> visibilityChanged;
  Entry<void(Window& window)> enabledChanged;
  Entry<void(Window& window)> placementChanged;
  Entry<void(Window& window)> checkChanged;
  Entry<void(Window& window)> focusChanged;
  // The window needs its WM_PAINT (invalidated), or its surface changed (drawn).
  Entry<void(Window& window)> invalidated;
  Entry<void(Window& window)> surfaceChanged;
  Entry<void(Window& menu, const MenuItem& item)> menuItemChanged;
  Entry<void(Window& window)> pointerChanged;
  Entry<os2::ULONG(MessageBoxRecord& box)> messageBox;
  Entry<bool(Window* owner, os2::FILEDLG& dialog)> fileDialog;
  Entry<void(os2::ULONG frequency, os2::ULONG duration)> beep;
  Entry<os2::LONG()> screenWidth;
  Entry<os2::LONG()> screenHeight;
};

const Backend& HeadlessBackend();
const Backend& GtkBackend();

// The process's window system.
struct PmState {
  std::recursive_mutex lock;  // the tables below (other threads post)
  const Backend* backend = nullptr;
  bool initialized = false;
  std::map<os2::HWND, std::unique_ptr<Window>> windows;
  os2::HWND nextHandle = 0x10000;
  std::map<std::string, WindowClass> classes;
  std::vector<std::unique_ptr<MessageQueue>> queues;
  os2::HMQ nextQueue = 0x100;
  os2::HWND focus = os2::NULLHANDLE;
  os2::HWND active = os2::NULLHANDLE;
  std::map<os2::HACCEL, os2::AccelTableTemplate> accelTables;
  os2::HACCEL nextAccel = 0x200;
};

PmState& State();
const Backend& Ops();

// Window records. Find returns null for a handle that is not a live window.
Window* Find(os2::HWND handle);
Window* FindChild(const Window& parent, os2::USHORT id);
Window* TopLevelOf(Window* window);
// The frame or dialog whose keys and commands concern the window.
Window* FrameOf(Window* window);
MessageQueue* QueueOfThread();
MessageQueue* FindQueue(os2::HMQ handle);

// Message traffic.
os2::MRESULT Send(Window& window, os2::ULONG message, os2::MPARAM mp1, os2::MPARAM mp2);
bool Post(Window& window, os2::ULONG message, os2::MPARAM mp1, os2::MPARAM mp2);
// Takes the next message of the thread's queue; with `wait` it waits for one (running
// dialog scripts while idle) until `giveUp`. kNothing when nothing came in time,
// kLookAgain after a script step or a wait (the caller looks again at what it waits
// for, and calls again).
enum class Take { kMessage, kNothing, kQuit, kLookAgain };
Take TakeMessage(MessageQueue& queue, os2::QMSG* message, bool wait, bool remove,
                 std::optional<Clock::time_point> giveUp = std::nullopt);
os2::MRESULT Dispatch(const os2::QMSG& message);
// Frees the records of the windows this thread destroyed, once it runs no window procedure.
void FreeGraveyard();
int ProcedureDepth();
// Runs the loop of a modal window until `done` holds.
void RunModalLoop(const std::function<bool()>& done);

// Built-in window procedures and the steps of window making.
os2::MRESULT FrameProcedure(os2::HWND window, os2::ULONG message, os2::MPARAM mp1,
                            os2::MPARAM mp2);
void RegisterBuiltInClasses();
Window* CreateWindowRecord(os2::HWND parent, const std::string& className, const char* text,
                           os2::ULONG style, os2::LONG x, os2::LONG y, os2::LONG cx,
                           os2::LONG cy, os2::HWND owner, os2::ULONG id);
WindowKind KindOfControl(const std::string& className, os2::ULONG style);
void SetTextOf(Window& window, std::string text, bool notify);
void SetCheckOf(Window& window, os2::USHORT state);
void SetFocusTo(Window* window, bool fromUser);
void Invalidate(Window& window);
void ResizeFrameClient(Window& frame);
// A dialog's position, moved as far as needed to lie inside the screen (where it fits).
void KeepInsideScreen(Window& dialog);

// User actions reported by a backend (or done by a program through drive.h).
// TranslateKey applies the accelerators of the frame or dialog and F1; UserKey also sends
// the rest to the focus window as WM_CHAR.
bool TranslateKey(Window* target, os2::USHORT flags, os2::USHORT key);
bool UserKey(Window* target, os2::USHORT flags, os2::USHORT key);
void UserClicked(Window& control);
void UserEdited(Window& entry, const std::string& text);
void UserFocused(Window& control);
void UserMenuOpening(Window& frame, os2::USHORT submenuId);
bool UserMenuCommand(Window& frame, os2::USHORT id);
void UserClose(Window& topLevel);
void UserResized(Window& window, os2::LONG cx, os2::LONG cy);
void UserMoved(Window& window, os2::LONG x, os2::LONG y);

// The help stand-in's answer to WM_HELP reaching the default procedure.
bool AskHelpHook(os2::HWND window, os2::USHORT id);

// Menus (menus.cpp).
MenuItem* FindMenuItem(std::vector<MenuItem>& items, os2::USHORT id);
// The bar item whose pull-down holds `id` (null when none does).
MenuItem* BarItemHolding(Window& menu, os2::USHORT id);

// Painting (gpi.cpp).
void PaintSurfaceTo(Window& window, void* cairoContext);
void ResizeSurface(Window& window);

// Drags (drag.cpp): forgets the string handles, drag information and stand-in sources.
void ResetDrags();

}  // namespace quince::pm
