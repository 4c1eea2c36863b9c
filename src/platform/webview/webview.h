// The web viewer control: a window of class WXViewWC that shows HTML pages, and the calls
// a program makes on it, one function for each ordinal of the viewer library. Its owner
// hears of the viewer's events by four messages.
//
// Pages are files: an address is "file:///" followed by an OS/2 path (backslashes and
// drive letter as they are), found through the drive map without regard to case, and so
// are the icons and other files a page names. Nothing else is loaded: the viewer never
// reaches the network, and any other address is refused (WXVN_RESOURCEERROR).
//
// On the GTK desktop the viewer is a WebKitGTK view; on the headless backend it records
// the loads and reads each page's <TITLE>, and tests may inject its events
// (platform/webview/webview_probe.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/pm/types.h"

namespace os2 {

inline constexpr char WC_WXVIEW[] = "WXViewWC";

// Notifications to the owner.
// A link was clicked: mp1 the viewer, mp2 a WXVIEWEVENT.
inline constexpr ULONG WXVN_ANCHOR = 5097;
// The document's title is known (or changed): mp2 0.
inline constexpr ULONG WXVN_TITLE = 5100;
// The document could not be loaded.
inline constexpr ULONG WXVN_LOADERROR = 5103;
// A file the document names could not be loaded, or an address was refused.
inline constexpr ULONG WXVN_RESOURCEERROR = 5104;

#pragma pack(push, 1)
// What the viewer's creation takes as control data: 8, 6 and 0.
struct WXVIEWCTLDATA {
  USHORT first = 8;
  USHORT second = 6;
  ULONG reserved = 0;
};

// The record of a link click: where it happened, and a value that is not 0 when the
// click lies on a link.
struct WXVIEWEVENT {
  ULONG reserved0 = 0;
  USHORT x = 0;
  USHORT y = 0;
  ULONG reserved8 = 0;
  ULONG value = 0;
};

// An anchor found by WXViewFindAnchor; the program only hands it back.
struct WXVIEWANCHOR {
  ULONG index = 0;
  ULONG reserved[3] = {};
};

// The viewer's settings, passed whole to WXViewQuerySettings and WXViewSetSettings.
struct WXVIEWSETTINGS {
  unsigned char bytes[80] = {};
};
#pragma pack(pop)

static_assert(sizeof(WXVIEWCTLDATA) == 8);
static_assert(sizeof(WXVIEWEVENT) == 16);
static_assert(offsetof(WXVIEWEVENT, x) == 4);
static_assert(offsetof(WXVIEWEVENT, y) == 6);
static_assert(offsetof(WXVIEWEVENT, value) == 12);
static_assert(sizeof(WXVIEWANCHOR) == 16);
static_assert(sizeof(WXVIEWSETTINGS) == 80);

// Loading the library: registers the window class WXViewWC (true when it is there).
bool WXViewRegisterClass(HAB anchor);

// Ordinal 1: the viewer's API version.
USHORT WXViewQueryVersion();
// Ordinal 2: loads an address ("file:///" + an OS/2 path, or a link's target). 0 when
// the load started; a refused address gives WXVN_RESOURCEERROR and a non-zero result.
LONG WXViewLoad(HWND viewer, const char* address, ULONG flags, ULONG reserved);
// Ordinal 3: non-zero while a document is being loaded.
LONG WXViewIsLoading(HWND viewer);
// Ordinal 5: stops the load in progress.
void WXViewStopLoad(HWND viewer);
// Ordinal 9: the program has seen a load error.
LONG WXViewClearError(HWND viewer);
// Ordinal 11: the anchor of a link click at (x, y); -1 when there is none.
LONG WXViewFindAnchor(HWND viewer, USHORT x, USHORT y, WXVIEWANCHOR* anchor);
// Ordinal 12: copies the anchor's target (cut to size - 1) and returns its length.
LONG WXViewQueryAnchorTarget(HWND viewer, const WXVIEWANCHOR* anchor, char* buffer, LONG size);
// Ordinal 13: the length of the anchor's target.
LONG WXViewQueryAnchorTargetLength(HWND viewer, const WXVIEWANCHOR* anchor);
// Ordinal 16: copies the document title (cut to size - 1) and returns its length.
LONG WXViewQueryTitle(HWND viewer, char* buffer, LONG size);
// Ordinal 17: the length of the document title.
USHORT WXViewQueryTitleLength(HWND viewer);
// Ordinal 24: fills the settings block.
void WXViewQuerySettings(HWND viewer, WXVIEWSETTINGS* settings, ULONG size);
// Ordinal 25: applies the settings block.
void WXViewSetSettings(HWND viewer, const WXVIEWSETTINGS* settings, ULONG size);

}  // namespace os2
