// What tests (and the benchmark) may ask of a viewer beyond the library's calls: the
// loads it was given, the page it shows, events injected as if the user had caused them,
// and, on the WebKit viewer, a script run in the page and a link clicked in it.
#pragma once

#include <string>
#include <vector>

#include "platform/pm/types.h"

namespace quince {

// The addresses given to WXViewLoad, in order.
std::vector<std::string> ViewerLoads(os2::HWND viewer);
// The OS/2 path of the page the viewer was last asked to show.
std::string ViewerPage(os2::HWND viewer);
// The viewer reports a click on a link to `target` (its owner gets WXVN_ANCHOR).
bool InjectLinkClick(os2::HWND viewer, const std::string& target);
// The viewer reports one of its other notifications (WXVN_TITLE with the title given,
// WXVN_LOADERROR, WXVN_RESOURCEERROR).
bool InjectNotification(os2::HWND viewer, os2::ULONG message, const std::string& title = {});

// The WebKit viewer only: runs a script in the page and gives its result as text; false
// when the viewer cannot run scripts, the script fails or the time limit passes.
bool EvaluateViewerScript(os2::HWND viewer, const std::string& script, std::string* result,
                          int timeLimitMilliseconds = 5000);
// The WebKit viewer only: clicks the page's link number `index` (from 0).
bool ClickViewerLink(os2::HWND viewer, int index);

}  // namespace quince
