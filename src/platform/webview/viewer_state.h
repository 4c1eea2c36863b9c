// Inside the viewer control: the state of one viewer window and the table of calls each
// viewer backend provides. Only the files of platform/webview include this.
#pragma once

#include <string>
#include <vector>

#include "platform/webview/webview.h"

namespace quince::webview {

struct ViewerState;

struct ViewerBackend {
  void (*create)(ViewerState& viewer) = nullptr;
  void (*destroy)(ViewerState& viewer) = nullptr;
  // `address` is the viewer's own form of a page to show (a scheme address of the drive
  // map's files, see viewer_address.h).
  void (*load)(ViewerState& viewer, const std::string& address) = nullptr;
  void (*stop)(ViewerState& viewer) = nullptr;
  bool (*loading)(ViewerState& viewer) = nullptr;
  void (*resize)(ViewerState& viewer) = nullptr;
  // Runs a script in the page (tests); false where the backend cannot.
  bool (*evaluate)(ViewerState& viewer, const std::string& script, std::string* result,
                   int timeLimitMilliseconds) = nullptr;
};

const ViewerBackend& RecordingBackend();
const ViewerBackend& WebKitBackend();

struct ViewerState {
  os2::HWND window = os2::NULLHANDLE;  // the WXViewWC window
  os2::HWND client = os2::NULLHANDLE;  // its FID_CLIENT child, where drops arrive
  os2::HWND owner = os2::NULLHANDLE;   // hears the notifications
  os2::LONG cx = 0;
  os2::LONG cy = 0;
  const ViewerBackend* backend = nullptr;
  std::string title;
  std::vector<std::string> anchors;    // link targets, by WXVIEWANCHOR::index
  os2::WXVIEWEVENT event;              // the last link click, for its notification
  os2::WXVIEWSETTINGS settings;
  bool errorSeen = true;
  std::vector<std::string> loads;      // every address given to WXViewLoad
  std::string page;                    // the OS/2 path of the page shown last
  void* native = nullptr;              // the backend's part
};

// The state of a viewer window (null for any other window).
ViewerState* ViewerOf(os2::HWND window);

// Tells the owner, as the viewer does: posted, so that the owner may call the viewer
// again from its handling.
void NotifyOwner(ViewerState& viewer, os2::ULONG message, os2::MPARAM mp2);
// A link was clicked: the target is kept as an anchor and the owner gets WXVN_ANCHOR.
void NotifyLinkClicked(ViewerState& viewer, const std::string& target, os2::USHORT x, os2::USHORT y);
// The title changed: kept, and the owner gets WXVN_TITLE.
void NotifyTitle(ViewerState& viewer, const std::string& title);

}  // namespace quince::webview
