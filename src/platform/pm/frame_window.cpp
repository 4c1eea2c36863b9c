// Standard frame windows: a frame with its title, the menu bar and accelerator table of a
// resource, and the client window that fills it; the frame procedure hands the client
// what the user does to the frame (commands, menu openings, help, closing).
#include <algorithm>

#include "platform/pm/frame_window.h"
#include "platform/pm/menus.h"
#include "platform/pm/pm_internal.h"

namespace quince::pm {

namespace {

// Where a shell places a new frame, and how large it makes it.
constexpr os2::LONG kShellWidth = 800;
// Upper limits: WinCreateStdWindow takes the screen's size where that is smaller.
constexpr os2::LONG kShellHeight = 600;
// The menu bar's height on the headless backend, which lays nothing out.
constexpr os2::LONG kMenuBarHeight = 20;
// The help manager's messages.
constexpr os2::ULONG kHelpManagerFirst = 0x0220;
constexpr os2::ULONG kHelpManagerLast = 0x023F;

// Copies the template tree depth first, ending at entries without items of their own. The window
// gets its own items, so changing their attributes leaves the resource as it was.
std::vector<MenuItem> MenuItemsOf(const std::vector<os2::MenuItemTemplate>& templates) {
  std::vector<MenuItem> items;
  for (const os2::MenuItemTemplate& entry : templates) {
    MenuItem item;
    item.id = entry.id;
    item.text = entry.text;
    item.style = entry.style;
    item.attributes = entry.attributes;
    item.items = MenuItemsOf(entry.items);
    items.push_back(std::move(item));
  }
  return items;
}

}  // namespace

// Gives the client what the menu bar leaves free, on backends that do not lay out clients
// themselves. A frame of 800 by 600 with a menu gives a client of 800 by 580; a frame lower than
// the bar gives height 0, not a negative one.
void ResizeFrameClient(Window& frame) {
  if (Ops().sizesClients) return;
  Window* client = Find(frame.client);
  if (client == nullptr) return;
  const os2::LONG menuHeight = frame.menu != os2::NULLHANDLE ? kMenuBarHeight : 0;
  UserResized(*client, frame.cx, std::max<os2::LONG>(0, frame.cy - menuHeight));
}

void UserResized(Window& window, os2::LONG cx, os2::LONG cy) {
  // An unchanged size ends here, without WM_SIZE or a repaint, so a backend may report the same
  // size repeatedly.
  if (window.cx == cx && window.cy == cy) return;
  const os2::LONG oldCx = window.cx;
  const os2::LONG oldCy = window.cy;
  window.cx = cx;
  window.cy = cy;
  // The WM_SIZE handler may destroy the window; the handle outlives the reference and tells
  // afterwards whether the window is still there.
  const os2::HWND handle = window.handle;
  // The surface changes before the message goes out, so a handler that draws at once finds a
  // picture of the new size.
  ResizeSurface(window);
  Send(window, os2::WM_SIZE,
       os2::MPFROM2SHORT(static_cast<os2::USHORT>(oldCx), static_cast<os2::USHORT>(oldCy)),
       os2::MPFROM2SHORT(static_cast<os2::USHORT>(cx), static_cast<os2::USHORT>(cy)));
  if (Window* again = Find(handle)) {
    // This leads back into UserResized for the client, which gets its own WM_SIZE after the
    // frame's.
    if (again->kind == WindowKind::kFrame) ResizeFrameClient(*again);
    Invalidate(*again);
  }
}

void UserMoved(Window& window, os2::LONG x, os2::LONG y) {
  window.x = x;
  window.y = y;
}

void UserClose(Window& topLevel) {
  // Posted and not sent, so the program answers from its message queue and not inside the
  // backend's call.
  Post(topLevel, os2::WM_CLOSE, 0, 0);
}

os2::MRESULT FrameProcedure(os2::HWND handle, os2::ULONG message, os2::MPARAM mp1,
                            os2::MPARAM mp2) {
  Window* frame = Find(handle);
  if (frame == nullptr) return 0;
  switch (message) {
    case os2::WM_COMMAND:
    case os2::WM_INITMENU:
    case os2::WM_MENUEND:
    case os2::WM_HELP:
    case os2::WM_CONTROL:
    case os2::WM_CLOSE:
      // Until the client is recorded in the frame, which happens after its creation has returned,
      // these messages take the default path.
      if (Window* client = Find(frame->client)) return Send(*client, message, mp1, mp2);
      return os2::WinDefWindowProc(handle, message, mp1, mp2);
    case os2::WM_CHAR:
      // Keys that reach the frame end here and are not handed to the client.
      return 0;
    default:
      // The help manager's notices to a frame are the client's to answer.
      if (message >= kHelpManagerFirst && message <= kHelpManagerLast) {
        if (Window* client = Find(frame->client)) return Send(*client, message, mp1, mp2);
      }
      return os2::WinDefWindowProc(handle, message, mp1, mp2);
  }
}

}  // namespace quince::pm

namespace os2 {

using namespace quince::pm;

HWND WinCreateStdWindow(HWND parent, ULONG frameStyle, ULONG* createFlags,
                        const char* clientClass, const char* title, ULONG clientStyle,
                        HMODULE module, ULONG resourceId, HWND* client) {
  // Cleared first, so that every failing return below leaves the caller with a null client.
  if (client != nullptr) *client = NULLHANDLE;
  const ULONG flags = createFlags != nullptr ? *createFlags : 0;
  const MenuTemplate* menuTemplate = nullptr;
  if ((flags & FCF_MENU) != 0) {
    // Menu and accelerators are looked up before any window exists, so a missing resource needs no
    // cleaning up.
    menuTemplate = quince::FindMenuResource(module, resourceId);
    if (menuTemplate == nullptr) return NULLHANDLE;
  }
  HACCEL accel = 0;
  if ((flags & FCF_ACCELTABLE) != 0) {
    accel = WinLoadAccelTable(1, module, resourceId);
    if (accel == 0) return NULLHANDLE;
  }
  const LONG cx = std::min(kShellWidth, Ops().screenWidth());
  const LONG cy = std::min(kShellHeight, Ops().screenHeight());
  // Centred on the screen: 1920 wide with a frame of 800 gives x = 560. Without the flag the frame
  // starts at the origin.
  const LONG x = (flags & FCF_SHELLPOSITION) != 0 ? (Ops().screenWidth() - cx) / 2 : 0;
  const LONG y = (flags & FCF_SHELLPOSITION) != 0 ? (Ops().screenHeight() - cy) / 2 : 0;
  // WS_VISIBLE is held back until the menu and client are in place, and WinShowWindow at the end
  // makes up for it.
  Window* frame = CreateWindowRecord(parent, WC_FRAME, title, frameStyle & ~WS_VISIBLE, x, y,
                                     cx, cy, NULLHANDLE, 0);
  if (frame == nullptr) return NULLHANDLE;
  frame->kind = WindowKind::kFrame;
  frame->accelTable = accel;
  const HWND frameHandle = frame->handle;
  frame->frameFlags = flags;
  if (menuTemplate != nullptr) {
    Window* menu = CreateWindowRecord(frameHandle, WC_MENU, "", WS_VISIBLE, 0, 0, cx, 0,
                                      frameHandle, FID_MENU);
    if (menu == nullptr) {
      WinDestroyWindow(frameHandle);
      return NULLHANDLE;
    }
    menu->kind = WindowKind::kMenu;
    menu->menuItems = MenuItemsOf(menuTemplate->items);
    frame->menu = menu->handle;
  }
  // The backend hears of the frame once its kind, flags and menu are set, and before its menu bar,
  // which belongs inside it.
  Ops().created(*frame);
  if (Window* menu = Find(frame->menu)) Ops().created(*menu);
  if (clientClass != nullptr) {
    const LONG menuHeight = menuTemplate != nullptr && !Ops().sizesClients ? kMenuBarHeight : 0;
    const HWND clientHandle =
        WinCreateWindow(frameHandle, clientClass, nullptr, clientStyle | WS_VISIBLE, 0, 0, cx,
                        std::max<LONG>(0, cy - menuHeight), frameHandle, HWND_TOP, FID_CLIENT,
                        nullptr, nullptr);
    // Creating the client runs program code that may destroy the frame, so the frame is looked up
    // again before its client field is written.
    Window* frameAgain = Find(frameHandle);
    if (clientHandle == NULLHANDLE || frameAgain == nullptr) {
      // A frame without the client that was asked for is not kept: destroying it makes the call
      // fail as a whole.
      WinDestroyWindow(frameHandle);
      return NULLHANDLE;
    }
    frameAgain->client = clientHandle;
    if (client != nullptr) *client = clientHandle;
  }
  if ((frameStyle & WS_VISIBLE) != 0) WinShowWindow(frameHandle, true);
  return frameHandle;
}

}  // namespace os2
