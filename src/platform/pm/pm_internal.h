// Inside the window system: the window records, the message queues, the state record and
// the table of calls each backend provides. Only the files of platform/pm include this.
//
// The records are the truth: a backend mirrors them on the screen (GTK) or not at all
// (headless), and reports what the user does through the User* calls below, which change
// the records and send the messages the window system sends.
#pragma once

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
#include <vector>

#include "platform/pm/pm_drag.h"
#include "platform/pm/pm_drive.h"
#include "platform/pm/pm_picture.h"
#include "platform/pm/pm_resources.h"
#include "platform/pm/pm_window.h"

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
  bool dismissed = false;
  os2::ULONG result = 0;
  std::vector<MenuItem> menuItems;  // the menu window's bar

  // A dialog's script (empty when it has none), and the messages its procedure was given
  // that no WaitForStep has taken yet.
  bool scripted = false;
  std::deque<DialogStep> script;
  std::map<os2::ULONG, int> unclaimed;
  os2::ULONG waitingFor = 0;
  Clock::time_point waitDeadline;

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

// The calls a backend provides. Every call but wake() runs on the window's thread.
struct Backend {
  PmBackend kind = PmBackend::kNone;
  // Whether the backend sizes a frame's client itself (and reports it by UserResized).
  bool sizesClients = false;
  bool (*start)() = nullptr;
  // Any thread: something was posted to the queue.
  void (*wake)(MessageQueue& queue) = nullptr;
  // Nothing to do on the queue: wait until something may have arrived or the deadline.
  void (*wait)(MessageQueue& queue, std::optional<Clock::time_point> deadline) = nullptr;
  void (*created)(Window& window) = nullptr;
  void (*destroyed)(Window& window) = nullptr;
  void (*dialogReady)(Window& dialog) = nullptr;
  void (*textChanged)(Window& window) = nullptr;
  void (*visibilityChanged)(Window& window) = nullptr;
  void (*enabledChanged)(Window& window) = nullptr;
  void (*placementChanged)(Window& window) = nullptr;
  void (*checkChanged)(Window& window) = nullptr;
  void (*focusChanged)(Window& window) = nullptr;
  // The window needs its WM_PAINT (invalidated), or its surface changed (drawn).
  void (*invalidated)(Window& window) = nullptr;
  void (*surfaceChanged)(Window& window) = nullptr;
  void (*menuItemChanged)(Window& menu, const MenuItem& item) = nullptr;
  void (*pointerChanged)(Window& window) = nullptr;
  os2::ULONG (*messageBox)(MessageBoxRecord& box) = nullptr;
  bool (*fileDialog)(Window* owner, os2::FILEDLG& dialog) = nullptr;
  void (*beep)(os2::ULONG frequency, os2::ULONG duration) = nullptr;
  bool (*capture)(Window& topLevel, const std::string& pngPath) = nullptr;
  bool (*captureScreen)(const std::string& pngPath) = nullptr;
  bool (*drawn)(Window& topLevel, int timeLimitMilliseconds) = nullptr;
  // User actions done by a program; the headless backend does them on the records.
  void (*simulateClick)(Window& control) = nullptr;
  void (*simulateType)(Window& entry, const std::string& text) = nullptr;
  void (*simulateFocus)(Window& control) = nullptr;
  void (*simulateOpenMenu)(Window& frame, os2::USHORT submenuId) = nullptr;
  void (*simulateMenuItem)(Window& frame, os2::USHORT id) = nullptr;
  void (*simulateClose)(Window& topLevel) = nullptr;
  bool (*offerDrag)(Window& window, const ExternalDragItem& item) = nullptr;
  bool (*dragWithMouse)(Window& from, os2::LONG fromX, os2::LONG fromY, Window& to, os2::LONG toX,
                        os2::LONG toY) = nullptr;
  os2::LONG (*screenWidth)() = nullptr;
  os2::LONG (*screenHeight)() = nullptr;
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
  std::map<os2::ULONG, std::deque<std::vector<DialogStep>>> scripts;
  std::vector<DialogRecord> dialogLog;
  std::deque<os2::ULONG> messageBoxAnswers;
  MessageBoxResponder messageBoxResponder;
  std::vector<MessageBoxRecord> messageBoxLog;
  std::deque<std::optional<std::string>> fileDialogAnswers;
  std::vector<FileDialogRecord> fileDialogLog;
  std::vector<BeepRecord> beepLog;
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

// User actions reported by a backend (or done by a program through pm_drive.h).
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

// Dialog scripts (dialog_script.cpp): runs one step of an open dialog's script when one
// is due; true when it did something.
bool RunDialogScriptStep();
std::optional<Clock::time_point> NextScriptDeadline();
void NoteDispatched(Window& window, os2::ULONG message);

// Painting (gpi.cpp).
void PaintSurfaceTo(Window& window, void* cairoContext);
void ResizeSurface(Window& window);

// The answer a script gives to a message box (queued answers, then the responder); none
// when nothing is scripted. A Help answer sends WM_HELP to the owner and asks again.
std::optional<os2::ULONG> ScriptedMessageBoxAnswer(const MessageBoxRecord& box);
std::optional<std::optional<std::string>> ScriptedFileDialogAnswer();

// Records of the headless backend and drags.
void ResetDrags();

}  // namespace quince::pm
