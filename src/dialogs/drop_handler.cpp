// The drop handler: a window procedure put in front of the handled window's own, which
// answers the direct-manipulation messages and hands everything else on.
//
// Sections: state; drag over and drop; the deferred drop; rendering; the procedure.
#include "dialogs/drop_handler.h"

#include <cstring>
#include <map>
#include <string>

#include "common/directory_ops.h"
#include "common/log_file.h"
#include "platform/drive_path.h"
#include "platform/pm/drag.h"
#include "platform/pm/message_box.h"
#include "platform/pm/message_queue.h"
#include "platform/pm/messages.h"
#include "platform/pm/pm_state.h"
#include "platform/pm/windows.h"

namespace quince {

namespace {

// Answers drag messages for subclassed windows and tells a notification window what was dropped.
// DragOver accepts or refuses the item; Drop only posts a deferred message, and TakeDrop later
// reports a time value, takes the path of an existing file or asks the source through Render to
// write one. For a rendered item that is not a pod, RenderComplete sends the notice. All of this
// shares one process-wide state: the map of handled windows and a single drop path buffer, whose
// address is what the file notice carries.
constexpr char kRenderMechanism[] = "<DRM_OS2FILE,DRF_QUINCEVIEW>";
constexpr char kRenderFile[] = "QUINCE.DAT";
constexpr char kPodType[] = "Quince Pod Data";
constexpr const char* kAcceptedTypes[] = {"Quince View", "Quince Time", "Quince Date",
                                          "Quince Time and Date", kPodType};
constexpr os2::ULONG kRetryTimer = 5330;
constexpr std::size_t kDropPathSize = 260;
// Marks an item without an id of its own; TakeDrop takes any other id on a non-pod item as a time
// or date.
constexpr os2::ULONG kNoItemId = 0xFFFFFFFF;

// ---- State ---------------------------------------------------------------------------

struct HandledWindow {
  // The procedure the window had before subclassing; messages are passed on to it.
  os2::PFNWP previous = nullptr;
  os2::HWND notify = os2::NULLHANDLE;
};

struct DropState {
  std::map<os2::HWND, HandledWindow> windows;
  // A fixed buffer in static storage, so its address stays valid while a posted message is under
  // way. The next drop overwrites it.
  char dropPath[kDropPathSize] = {};
  int retryMilliseconds = kRenderRetryMilliseconds;
};

DropState& State() {
  static DropState state;
  return state;
}

void SetDropPath(const std::string& path) {
  std::strncpy(State().dropPath, path.c_str(), kDropPathSize - 1);
  // strncpy writes no terminator when the path fills the space, so paths are cut at 259 characters
  // and ended here.
  State().dropPath[kDropPathSize - 1] = '\0';
}

std::string StringOf(os2::HSTR handle) {
  // Zero-filled, so a query that writes nothing yields an empty string.
  char text[kDropPathSize] = {};
  os2::DrgQueryStrName(handle, sizeof(text), text);
  return text;
}

bool HasAcceptedType(const os2::DRAGITEM* item) {
  for (const char* type : kAcceptedTypes) {
    if (os2::DrgVerifyTrueType(item, type)) return true;
  }
  return false;
}

// ---- Drag over and drop --------------------------------------------------------------

os2::MRESULT DragOver(os2::DRAGINFO* info) {
  if (!os2::DrgAccessDraginfo(info)) return os2::MRFROM2SHORT(os2::DOR_NODROP, os2::DO_UNKNOWN);
  const os2::DRAGITEM* item = os2::DrgQueryDragitemPtr(info, 0);
  bool accepted = false;
  if (item != nullptr) {
    LogLine(StringOf(item->hstrType).c_str(), 0);
    LogLine(StringOf(item->hstrRMF).c_str(), 0);
    LogLine(StringOf(item->hstrContainerName).c_str(), 0);
    LogLine(StringOf(item->hstrSourceName).c_str(), 0);
    LogLine(StringOf(item->hstrTargetName).c_str(), 0);
    LogLineUnsigned("ulItemID", item->ulItemID);
    LogLine("usOperation", info->usOperation);
    LogLine("fsControl", item->fsControl);
    LogLine("fsSupportedOps", item->fsSupportedOps);
    accepted = HasAcceptedType(item);
  }
  os2::DrgFreeDraginfo(info);
  return accepted ? os2::MRFROM2SHORT(os2::DOR_DROP, os2::DO_COPY)
                  : os2::MRFROM2SHORT(os2::DOR_NODROP, os2::DO_UNKNOWN);
}

// Leaves the drag information allocated once the message is posted, because TakeDrop reads it
// later and frees it; only the path without an item frees it here.
void Drop(os2::HWND window, os2::DRAGINFO* info) {
  if (!os2::DrgAccessDraginfo(info)) return;
  os2::DRAGITEM* item = os2::DrgQueryDragitemPtr(info, 0);
  if (item == nullptr) {
    os2::DrgFreeDraginfo(info);
    return;
  }
  // Posting lets DM_DROP return first, so the slow rendering does not run while the source still
  // waits for the drop to finish.
  os2::WinPostMsg(window, kDeferredDropMessage, os2::MPFROMP(info), os2::MPFROMHWND(info->hwndSource));
  // A source with this flag wants to be told about the transfer before it gets DM_RENDER.
  if ((item->fsControl & os2::DC_PREPARE) != 0) {
    os2::DRAGTRANSFER* transfer = os2::DrgAllocDragtransfer(1);
    transfer->hwndClient = window;
    transfer->pditem = item;
    transfer->hstrSelectedRMF = os2::DrgAddStrHandle(kRenderMechanism);
    transfer->hstrRenderToName = os2::DrgAddStrHandle(kRenderFile);
    transfer->usOperation = os2::DO_COPY;
    os2::DrgSendTransferMsg(item->hwndItem, os2::DM_RENDERPREPARE, os2::MPFROMP(transfer), 0);
    // This record serves only the prepare message, so it is released at once, unlike the one in
    // Render.
    os2::DrgDeleteStrHandle(transfer->hstrSelectedRMF);
    os2::DrgDeleteStrHandle(transfer->hstrRenderToName);
    os2::DrgFreeDragtransfer(transfer);
  }
}

// ---- Rendering -----------------------------------------------------------------------

// Waits for the retry timer while the thread's other messages go on. False when the
// program is quitting.
bool WaitBeforeRetry(os2::HWND window) {
  const os2::HAB anchor = os2::WinQueryAnchorBlock(window);
  os2::WinStartTimer(anchor, window, kRetryTimer, static_cast<os2::ULONG>(State().retryMilliseconds));
  os2::QMSG message;
  bool waited = false;
  // WinGetMsg returns false on WM_QUIT, which this inner loop thereby consumes; it is posted again
  // below so that the program's main loop ends too.
  while (os2::WinGetMsg(anchor, &message, os2::NULLHANDLE, 0, 0)) {
    if (message.hwnd == window && message.msg == os2::WM_TIMER && os2::SHORT1FROMMP(message.mp1) == kRetryTimer) {
      waited = true;
      break;
    }
    os2::WinDispatchMsg(anchor, &message);
  }
  os2::WinStopTimer(anchor, window, kRetryTimer);
  if (!waited) os2::WinPostMsg(os2::NULLHANDLE, os2::WM_QUIT, 0, 0);
  return waited;
}

// Asks the item's source to render it into the drop path; false when it would not.
bool Render(os2::HWND window, os2::DRAGINFO* info, os2::DRAGITEM* item) {
  os2::DRAGTRANSFER* transfer = os2::DrgAllocDragtransfer(1);
  transfer->hwndClient = window;
  transfer->pditem = item;
  transfer->hstrSelectedRMF = os2::DrgAddStrHandle(kRenderMechanism);
  transfer->hstrRenderToName = os2::DrgAddStrHandle(State().dropPath);
  transfer->ulTargetInfo = 0;
  transfer->usOperation = info->usOperation;
  for (int attempt = 0; attempt < kRenderTries; ++attempt) {
    // Cleared before each attempt, so that a retry flag from an earlier reply cannot be mistaken
    // for a new one.
    transfer->fsReply = 0;
    if (os2::DrgSendTransferMsg(item->hwndItem, os2::DM_RENDER, os2::MPFROMP(transfer), 0) != 0) {
      // The source reports DM_RENDERCOMPLETE with the record, which is released then.
      return true;
    }
    // Another attempt is made only if the source asked for one and the program is not quitting
    // during the wait.
    if ((transfer->fsReply & os2::DMFL_RENDERRETRY) == 0 || !WaitBeforeRetry(window)) break;
  }
  os2::DrgDeleteStrHandle(transfer->hstrSelectedRMF);
  os2::DrgDeleteStrHandle(transfer->hstrRenderToName);
  os2::DrgFreeDragtransfer(transfer);
  return false;
}

// ---- The deferred drop ---------------------------------------------------------------

void TakeDrop(os2::HWND window, os2::DRAGINFO* info, const HandledWindow& handled) {
  os2::DRAGITEM* item = os2::DrgQueryDragitemPtr(info, 0);
  State().dropPath[0] = '\0';
  if (item == nullptr) {
    os2::DrgFreeDraginfo(info);
    return;
  }
  // A time or date is its item id, whatever else the item names.
  if (item->ulItemID != kNoItemId && !os2::DrgVerifyTrueType(item, kPodType)) {
    os2::WinPostMsg(handled.notify, kDroppedTimeMessage, os2::MPFROMLONG(static_cast<os2::LONG>(item->ulItemID)), 0);
    os2::DrgFreeDraginfo(info);
    return;
  }
  bool failed = false;
  bool existingFile = false;
  if (item->hstrSourceName != 0) {
    std::string container = StringOf(item->hstrContainerName);
    if (!container.empty() && container.back() == '\\') container.pop_back();
    const std::string source = StringOf(item->hstrSourceName);
    SetDropPath(container + (source.empty() || source.front() != '\\' ? "\\" : "") + source);
    existingFile = true;
  } else {
    const os2::ULONG count = os2::DrgQueryDragitemCount(info);
    for (os2::ULONG index = 0; index < count && !failed; ++index) {
      os2::DRAGITEM* dragged = os2::DrgQueryDragitemPtr(info, index);
      char directory[kPathBufferSize] = {};
      CurrentDirectory(directory, sizeof(directory));
      SetDropPath(JoinDrivePath(directory, kRenderFile));
      char target[kDropPathSize] = {};
      if (dragged == nullptr || os2::DrgQueryStrName(dragged->hstrTargetName, sizeof(target), target) == 0) {
        failed = true;
        break;
      }
      if (!Render(window, info, dragged)) failed = true;
    }
  }
  // A pod is read at once; so is a file that exists already, which no source will
  // report as rendered. A rendered note waits for DM_RENDERCOMPLETE.
  if (!failed && (os2::DrgVerifyTrueType(item, kPodType) || existingFile)) {
    os2::WinPostMsg(handled.notify, kDroppedFileMessage, os2::MPFROMP(State().dropPath), 0);
  }
  os2::DrgFreeDraginfo(info);
}

// The counterpart of a Render that returned true: it sends the notice and then releases the record
// and strings kept for the source.
void RenderComplete(const HandledWindow& handled, os2::DRAGTRANSFER* transfer) {
  LogLine("Render Complete", 0);
  os2::WinPostMsg(handled.notify, kDroppedFileMessage, os2::MPFROMP(State().dropPath), 0);
  if (transfer != nullptr) {
    os2::DrgDeleteStrHandle(transfer->hstrSelectedRMF);
    os2::DrgDeleteStrHandle(transfer->hstrRenderToName);
    os2::DrgFreeDragtransfer(transfer);
  }
}

// ---- The procedure -------------------------------------------------------------------

os2::MRESULT DropHandlerProcedure(os2::HWND window, os2::ULONG message, os2::MPARAM mp1, os2::MPARAM mp2) {
  auto found = State().windows.find(window);
  // Reached for messages that arrive before AttachDropHandler has stored the record or after
  // WM_DESTROY has removed it, when no previous procedure is known.
  if (found == State().windows.end()) return os2::WinDefWindowProc(window, message, mp1, mp2);
  // A copy, because WM_DESTROY erases the map entry and TakeDrop may dispatch other messages while
  // it waits, yet the previous procedure is still needed at the end.
  const HandledWindow handled = found->second;
  switch (message) {
    case os2::DM_DRAGOVER:
      // The answer must reach the source as it is, so the previous procedure does not see this
      // message.
      return DragOver(static_cast<os2::DRAGINFO*>(os2::PVOIDFROMMP(mp1)));
    case os2::DM_DROP:
      Drop(window, static_cast<os2::DRAGINFO*>(os2::PVOIDFROMMP(mp1)));
      break;
    case kDeferredDropMessage:
      TakeDrop(window, static_cast<os2::DRAGINFO*>(os2::PVOIDFROMMP(mp1)), handled);
      break;
    case os2::DM_RENDERCOMPLETE:
      RenderComplete(handled, static_cast<os2::DRAGTRANSFER*>(os2::PVOIDFROMMP(mp1)));
      return 0;
    case os2::DM_PRINTOBJECT:
    case os2::DM_RENDERFILE:
    case os2::DM_FILERENDERED:
    case os2::DM_EMPHASIZETARGET:
    case os2::DM_RENDERPREPARE:
    case os2::DM_RENDER:
    case os2::DM_ENDCONVERSATION:
    case os2::DM_DROPHELP:
      // Transfer messages not handled here sound a 1000 Hz tone for one second and still go to the
      // previous procedure.
      os2::DosBeep(1000, 1000);
      break;
    case os2::WM_DESTROY:
      State().windows.erase(window);
      break;
    default:
      break;
  }
  return handled.previous(window, message, mp1, mp2);
}

}  // namespace

int AttachDropHandler(os2::HWND window, os2::HWND notificationWindow) {
  // A window handled already only takes the new notification window.
  if (auto found = State().windows.find(window); found != State().windows.end()) {
    // Subclassing a second time would record DropHandlerProcedure as its own predecessor, and
    // passing a message on would then never end.
    found->second.notify = notificationWindow;
    return 0;
  }
  const os2::PFNWP previous = os2::WinSubclassWindow(window, DropHandlerProcedure);
  if (previous == nullptr) {
    LogLine("Can't subclass button!\n", 0);
    return -1;
  }
  State().windows[window] = HandledWindow{previous, notificationWindow};
  return 0;
}

// Points into the shared buffer, so a caller that needs the path beyond the next drop must copy
// it.
const char* DropPath() { return State().dropPath; }

void SetRenderRetryDelay(int milliseconds) { State().retryMilliseconds = milliseconds; }

// Only the records are dropped: a window still alive keeps the handler procedure, which then sends
// its messages to WinDefWindowProc.
void ResetDropHandlers() {
  State().windows.clear();
  State().dropPath[0] = '\0';
  State().retryMilliseconds = kRenderRetryMilliseconds;
}

}  // namespace quince
