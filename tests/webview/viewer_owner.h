// The owner of a viewer in the tests: it takes the viewer's notifications as the main
// window does (a link click is followed by finding the anchor, reading its target and
// loading it; a title is read back) and records them.
#pragma once

#include <string>
#include <vector>

#include "platform/webview/webview.h"

namespace quince::testing {

struct ViewerEvents {
  std::vector<os2::ULONG> notifications;
  std::vector<std::string> titles;   // read at each WXVN_TITLE
  std::vector<std::string> targets;  // loaded after each WXVN_ANCHOR
  int count(os2::ULONG message) const;
};

ViewerEvents& Events();

// Registers the owner's class and the viewer's; makes a frame of cx by cy whose client
// owns a viewer that fills it. Returns the frame.
os2::HWND MakeViewerOwner(os2::HAB anchor, os2::LONG cx, os2::LONG cy, os2::HWND* viewer);

}  // namespace quince::testing
