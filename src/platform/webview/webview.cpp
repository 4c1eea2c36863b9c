// The viewer control: its window class (the viewer window holds a client child, id
// FID_CLIENT, where drops arrive, and the backend's view fills it), the calls of the
// library by ordinal, and the notifications to the owner.
//
// Sections: viewer states; notifications; the window procedure; the calls by ordinal.
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>

#include "platform/pm/message_queue.h"
#include "platform/pm/messages.h"
#include "platform/pm/pm_state.h"
#include "platform/pm/resources.h"
#include "platform/pm/windows.h"
#include "platform/webview/viewer_address.h"
#include "platform/webview/viewer_state.h"

namespace quince::webview {

namespace {

// Keeps one heap-allocated state per viewer window, in a map keyed by window handle, and connects
// three parties through it: the window procedure, the chosen backend and the library calls.
// WM_CREATE builds the state and its client child, WM_SIZE passes on the new size and WM_DESTROY
// frees it. The library calls look the state up by handle and give a failure value or do nothing
// when there is none. Events go the other way: the notify functions record a click or title in the
// state, post a message to the owner, and the owner then queries the details.
constexpr char kClientClass[] = "WXViewClient";
constexpr os2::USHORT kVersion = 120;

// Owns the states. An entry's address stays the same until WM_DESTROY erases it, so raw pointers
// from ViewerOf hold no longer than that.
std::map<os2::HWND, std::unique_ptr<ViewerState>>& Viewers() {
  static std::map<os2::HWND, std::unique_ptr<ViewerState>> viewers;
  return viewers;
}

// The WebKit view on the GTK desktop, the recording one anywhere else.
const ViewerBackend& ChooseBackend() {
  return ActivePmBackend() == PmBackend::kGtk ? WebKitBackend() : RecordingBackend();
}

}  // namespace

ViewerState* ViewerOf(os2::HWND window) {
  auto found = Viewers().find(window);
  return found != Viewers().end() ? found->second.get() : nullptr;
}

// ---- Notifications -------------------------------------------------------------------

void NotifyOwner(ViewerState& viewer, os2::ULONG message, os2::MPARAM mp2) {
  // Posted, not sent: this returns before the owner has handled the message, so whatever mp2
  // points to must outlive this call.
  os2::WinPostMsg(viewer.owner, message, os2::MPFROMHWND(viewer.window), mp2);
}

// The event record lives in the viewer because the owner reads it later through mp2. The next
// click overwrites it, while the targets pile up in anchors: the first click gives value 1, the
// second value 2.
void NotifyLinkClicked(ViewerState& viewer, const std::string& target, os2::USHORT x, os2::USHORT y) {
  viewer.anchors.push_back(target);
  viewer.event = os2::WXVIEWEVENT{};
  viewer.event.x = x;
  viewer.event.y = y;
  // The value says which anchor was hit (counted from 1, so that it is never 0).
  viewer.event.value = static_cast<os2::ULONG>(viewer.anchors.size());
  NotifyOwner(viewer, os2::WXVN_ANCHOR, os2::MPFROMP(&viewer.event));
}

// The message carries no text, so the title is stored first for the owner to fetch with
// WXViewQueryTitle.
void NotifyTitle(ViewerState& viewer, const std::string& title) {
  viewer.title = title;
  NotifyOwner(viewer, os2::WXVN_TITLE, 0);
}

namespace {

// ---- The window procedure ------------------------------------------------------------

os2::MRESULT ClientProcedure(os2::HWND window, os2::ULONG message, os2::MPARAM mp1, os2::MPARAM mp2) {
  return os2::WinDefWindowProc(window, message, mp1, mp2);
}

os2::MRESULT ViewerProcedure(os2::HWND window, os2::ULONG message, os2::MPARAM mp1, os2::MPARAM mp2) {
  switch (message) {
    case os2::WM_CREATE: {
      const auto* create = static_cast<const os2::CREATESTRUCT*>(os2::PVOIDFROMMP(mp2));
      auto viewer = std::make_unique<ViewerState>();
      viewer->window = window;
      viewer->owner = create->owner;
      viewer->cx = create->cx;
      viewer->cy = create->cy;
      viewer->backend = &ChooseBackend();
      viewer->client = os2::WinCreateWindow(window, kClientClass, "", os2::WS_VISIBLE, 0, 0, create->cx,
                                            create->cy, window, os2::HWND_TOP, os2::FID_CLIENT, nullptr, nullptr);
      // A non-zero result refuses the creation. The state is not in the map yet, so the unique_ptr
      // frees it here.
      if (viewer->client == os2::NULLHANDLE) return 1;
      // The reference is taken before the move empties the unique_ptr; the object itself does not
      // move.
      ViewerState& state = *viewer;
      // Registered before the backend's create runs, so that a lookup by handle already succeeds
      // during it.
      Viewers()[window] = std::move(viewer);
      state.backend->create(state);
      return 0;
    }
    case os2::WM_SIZE:
      // Without an entry, as while WM_CREATE is still making the client, there is nothing to
      // resize.
      if (ViewerState* viewer = ViewerOf(window)) {
        viewer->cx = os2::SHORT1FROMMP(mp2);
        viewer->cy = os2::SHORT2FROMMP(mp2);
        // The client is resized before the backend is told, so the backend finds both the window
        // and cx, cy up to date.
        os2::WinSetWindowPos(viewer->client, os2::NULLHANDLE, 0, 0, viewer->cx, viewer->cy, os2::SWP_MOVE | os2::SWP_SIZE);
        viewer->backend->resize(*viewer);
      }
      return 0;
    case os2::WM_DESTROY:
      if (ViewerState* viewer = ViewerOf(window)) {
        // The backend goes first, because erasing the entry frees the state it works on.
        viewer->backend->destroy(*viewer);
        Viewers().erase(window);
      }
      return 0;
    default:
      return os2::WinDefWindowProc(window, message, mp1, mp2);
  }
}

}  // namespace

}  // namespace quince::webview

namespace os2 {

using namespace quince::webview;

// Both classes are needed before a viewer can be made, since its WM_CREATE creates a window of the
// client class.
bool WXViewRegisterClass(HAB anchor) {
  return WinRegisterClass(anchor, WC_WXVIEW, ViewerProcedure, CS_SIZEREDRAW | CS_CLIPCHILDREN, 0) &&
         WinRegisterClass(anchor, kClientClass, ClientProcedure, 0, 0);
}

// ---- The calls by ordinal ------------------------------------------------------------

USHORT WXViewQueryVersion() { return kVersion; }

LONG WXViewLoad(HWND window, const char* address, ULONG /*flags*/, ULONG /*reserved*/) {
  ViewerState* viewer = ViewerOf(window);
  if (viewer == nullptr || address == nullptr) return -1;
  // Recorded before the address is checked, so refused addresses are in the list too.
  viewer->loads.emplace_back(address);
  // A link to a place in a page keeps its fragment apart from the file.
  std::string file = address;
  std::string fragment;
  if (const std::size_t hash = file.find('#'); hash != std::string::npos) {
    fragment = file.substr(hash);
    file.erase(hash);
  }
  std::string target;
  // Only the drive map's files are shown; any other address is refused.
  if (!IsFileAddress(file) || ViewerAddressOfOs2Path(Os2PathOfFileAddress(file), &target) != 0) {
    // A refusal is reported twice, by this message and by the result; page and errorSeen keep
    // their earlier values.
    NotifyOwner(*viewer, WXVN_RESOURCEERROR, 0);
    return -1;
  }
  viewer->errorSeen = false;
  viewer->page = Os2PathOfFileAddress(file);
  viewer->backend->load(*viewer, target + fragment);
  return 0;
}

LONG WXViewIsLoading(HWND window) {
  ViewerState* viewer = ViewerOf(window);
  return viewer != nullptr && viewer->backend->loading(*viewer) ? 1 : 0;
}

void WXViewStopLoad(HWND window) {
  if (ViewerState* viewer = ViewerOf(window)) viewer->backend->stop(*viewer);
}

LONG WXViewClearError(HWND window) {
  ViewerState* viewer = ViewerOf(window);
  if (viewer == nullptr) return -1;
  viewer->errorSeen = true;
  return 0;
}

// Does no hit test on the page: it succeeds only for the exact coordinates of the latest reported
// click. Value 3 gives index 2, and since index 0 is a valid result, failure is -1.
LONG WXViewFindAnchor(HWND window, USHORT x, USHORT y, WXVIEWANCHOR* anchor) {
  ViewerState* viewer = ViewerOf(window);
  if (viewer == nullptr || anchor == nullptr || viewer->anchors.empty()) return -1;
  // The anchor of the click that was reported there.
  if (viewer->event.x != x || viewer->event.y != y || viewer->event.value == 0) return -1;
  *anchor = WXVIEWANCHOR{};
  anchor->index = viewer->event.value - 1;
  return static_cast<LONG>(anchor->index);
}

LONG WXViewQueryAnchorTargetLength(HWND window, const WXVIEWANCHOR* anchor) {
  ViewerState* viewer = ViewerOf(window);
  if (viewer == nullptr || anchor == nullptr || anchor->index >= viewer->anchors.size()) return 0;
  return static_cast<LONG>(viewer->anchors[anchor->index].size());
}

LONG WXViewQueryAnchorTarget(HWND window, const WXVIEWANCHOR* anchor, char* buffer, LONG size) {
  // Done before the checks, so a caller with a usable buffer gets an empty string even on failure.
  if (buffer != nullptr && size > 0) buffer[0] = '\0';
  ViewerState* viewer = ViewerOf(window);
  if (viewer == nullptr || anchor == nullptr || buffer == nullptr || size <= 0 ||
      anchor->index >= viewer->anchors.size()) {
    return 0;
  }
  const std::string& target = viewer->anchors[anchor->index];
  // One byte is kept for the terminator: with size 5, an 8-character target gives 4 characters and
  // the result 4, not 8.
  const std::size_t length = std::min<std::size_t>(target.size(), static_cast<std::size_t>(size - 1));
  std::memcpy(buffer, target.data(), length);
  buffer[length] = '\0';
  return static_cast<LONG>(length);
}

LONG WXViewQueryTitle(HWND window, char* buffer, LONG size) {
  if (buffer != nullptr && size > 0) buffer[0] = '\0';
  ViewerState* viewer = ViewerOf(window);
  if (viewer == nullptr || buffer == nullptr || size <= 0) return 0;
  const std::size_t length = std::min<std::size_t>(viewer->title.size(), static_cast<std::size_t>(size - 1));
  std::memcpy(buffer, viewer->title.data(), length);
  buffer[length] = '\0';
  return static_cast<LONG>(length);
}

USHORT WXViewQueryTitleLength(HWND window) {
  ViewerState* viewer = ViewerOf(window);
  // Capped because a plain cast would wrap: a title of 65536 bytes would come out as length 0.
  return viewer != nullptr ? static_cast<USHORT>(std::min<std::size_t>(viewer->title.size(), 0xFFFF)) : 0;
}

void WXViewQuerySettings(HWND window, WXVIEWSETTINGS* settings, ULONG size) {
  ViewerState* viewer = ViewerOf(window);
  if (viewer == nullptr || settings == nullptr) return;
  // The smaller size wins, so neither block is overrun; bytes of a larger caller's block past the
  // structure stay untouched.
  std::memcpy(settings, &viewer->settings, std::min<std::size_t>(size, sizeof(WXVIEWSETTINGS)));
}

void WXViewSetSettings(HWND window, const WXVIEWSETTINGS* settings, ULONG size) {
  ViewerState* viewer = ViewerOf(window);
  if (viewer == nullptr || settings == nullptr) return;
  // A shorter block replaces only the leading bytes: with size 16, the other 64 keep their values.
  std::memcpy(&viewer->settings, settings, std::min<std::size_t>(size, sizeof(WXVIEWSETTINGS)));
}

}  // namespace os2
