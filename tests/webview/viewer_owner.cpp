// The owner of a viewer in the tests.
#include "webview/viewer_owner.h"

#include <algorithm>
#include <vector>

#include "platform/pm/frame_window.h"
#include "platform/pm/messages.h"
#include "platform/pm/resources.h"
#include "platform/pm/windows.h"

namespace quince::testing {

using namespace os2;

// Plays the part of a program's main window around a viewer. The window procedure answers each
// viewer notification and appends what it reads back to one shared record, which the tests inspect
// after pumping messages. MakeViewerOwner empties that record, registers both window classes and
// builds frame, client and viewer, so it runs before a test loads a page. Following a link ends in
// a new load, whose title comes back through the same procedure.
int ViewerEvents::count(ULONG message) const {
  return static_cast<int>(std::count(notifications.begin(), notifications.end(), message));
}

ViewerEvents& Events() {
  static ViewerEvents events;
  return events;
}

namespace {

constexpr ULONG kViewerId = 456;

MRESULT OwnerProcedure(HWND window, ULONG message, MPARAM mp1, MPARAM mp2) {
  switch (message) {
    case WXVN_ANCHOR: {
      Events().notifications.push_back(message);
      const HWND viewer = HWNDFROMMP(mp1);
      const auto* event = static_cast<const WXVIEWEVENT*>(PVOIDFROMMP(mp2));
      // The click is already recorded here, so an event with value 0, or one without an anchor at
      // its position, raises the count but adds no target.
      if (event->value == 0) return 0;
      WXVIEWANCHOR anchor;
      if (WXViewFindAnchor(viewer, event->x, event->y, &anchor) == -1) return 0;
      const LONG length = WXViewQueryAnchorTargetLength(viewer, &anchor);
      // The length leaves out the terminating zero, so the buffer and the size passed below are
      // both one larger.
      std::vector<char> target(static_cast<std::size_t>(length) + 1);
      WXViewQueryAnchorTarget(viewer, &anchor, target.data(), length + 1);
      Events().targets.emplace_back(target.data());
      WXViewLoad(viewer, target.data(), 1, 0);
      return 0;
    }
    case WXVN_TITLE: {
      Events().notifications.push_back(message);
      const HWND viewer = HWNDFROMMP(mp1);
      std::vector<char> title(WXViewQueryTitleLength(viewer) + 1u);
      WXViewQueryTitle(viewer, title.data(), static_cast<LONG>(title.size()));
      Events().titles.emplace_back(title.data());
      return 0;
    }
    case WXVN_LOADERROR:
      Events().notifications.push_back(message);
      WXViewClearError(HWNDFROMMP(mp1));
      return 0;
    case WXVN_RESOURCEERROR:
      Events().notifications.push_back(message);
      return 0;
    case WM_SIZE:
      // The viewer fills the client, as in the viewer program.
      if (const HWND viewer = WinWindowFromID(window, kViewerId); viewer != NULLHANDLE)
        WinSetWindowPos(viewer, NULLHANDLE, 0, 0, SHORT1FROMMP(mp2), SHORT2FROMMP(mp2), SWP_MOVE | SWP_SIZE);
      return 0;
    default:
      return WinDefWindowProc(window, message, mp1, mp2);
  }
}

}  // namespace

HWND MakeViewerOwner(HAB anchor, LONG cx, LONG cy, HWND* viewer) {
  // The record is static and outlives a test, so the events of the previous one are dropped here.
  Events() = ViewerEvents{};
  WXViewRegisterClass(anchor);
  WinRegisterClass(anchor, "ViewerOwner", OwnerProcedure, CS_SIZEREDRAW, 0);
  ULONG flags = FCF_TITLEBAR | FCF_SIZEBORDER;
  HWND client = NULLHANDLE;
  const HWND frame = WinCreateStdWindow(HWND_DESKTOP, 0, &flags, "ViewerOwner", "Viewer", 0, 0, 0, &client);
  WinSetWindowPos(frame, HWND_TOP, 20, 20, cx, cy, SWP_MOVE | SWP_SIZE);
  RECTL area;
  // Read after the frame has its size: the client is smaller than cx by cy by the title bar and
  // borders.
  WinQueryWindowRect(client, &area);
  const WXVIEWCTLDATA data;
  *viewer = WinCreateWindow(client, WC_WXVIEW, "", WS_VISIBLE, 0, 0, area.xRight, area.yTop, client, HWND_TOP,
                            kViewerId, &data, nullptr);
  return frame;
}

}  // namespace quince::testing
