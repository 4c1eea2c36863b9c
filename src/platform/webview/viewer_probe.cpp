// What tests may ask of a viewer beyond the library's calls.
#include "platform/webview/viewer_state.h"
#include "platform/webview/webview_probe.h"

namespace quince {

using webview::ViewerOf;
using webview::ViewerState;

// Reads a viewer window's record and plays events into it through the same notify calls a backend
// uses; a window that is no viewer gives empty results or false.
std::vector<std::string> ViewerLoads(os2::HWND viewer) {
  ViewerState* state = ViewerOf(viewer);
  return state != nullptr ? state->loads : std::vector<std::string>{};
}

std::string ViewerPage(os2::HWND viewer) {
  ViewerState* state = ViewerOf(viewer);
  return state != nullptr ? state->page : std::string();
}

bool InjectLinkClick(os2::HWND viewer, const std::string& target) {
  ViewerState* state = ViewerOf(viewer);
  if (state == nullptr) return false;
  webview::NotifyLinkClicked(*state, target, 10, 20);
  return true;
}

bool InjectNotification(os2::HWND viewer, os2::ULONG message, const std::string& title) {
  ViewerState* state = ViewerOf(viewer);
  if (state == nullptr) return false;
  // A title takes its own path because NotifyTitle also keeps it in the state; for other messages
  // the title argument is ignored.
  if (message == os2::WXVN_TITLE) {
    webview::NotifyTitle(*state, title);
  } else {
    webview::NotifyOwner(*state, message, 0);
  }
  return true;
}

bool EvaluateViewerScript(os2::HWND viewer, const std::string& script, std::string* result,
                          int timeLimitMilliseconds) {
  ViewerState* state = ViewerOf(viewer);
  return state != nullptr && state->backend->evaluate(*state, script, result, timeLimitMilliseconds);
}

// True only when the script ran and found the link: an index past the last link answers 'none',
// and the recording backend, which runs no scripts, gives false.
bool ClickViewerLink(os2::HWND viewer, int index) {
  std::string result;
  return EvaluateViewerScript(viewer,
                              "(function(){var l=document.links[" + std::to_string(index) +
                                  "];if(!l)return 'none';l.click();return 'clicked';})()",
                              &result) &&
         result == "clicked";
}

}  // namespace quince
