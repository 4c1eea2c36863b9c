// Drawing: a presentation space on a window, with the colours, mixes, lines, boxes,
// text and fonts of the window system, drawn with cairo. Coordinates count from the
// window's bottom-left corner upwards. Every window that paints keeps its picture in a
// surface of its own, so that a presentation space from WinGetPS may draw at any time
// (an inverted band, for instance) and the screen shows it at the next frame. The
// operations a window drew are recorded, and its painted surface can be read.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/pm/types.h"

namespace os2 {

// Colour indexes of the default colour table.
inline constexpr LONG CLR_DEFAULT = -3;
inline constexpr LONG CLR_WHITE = -2;
inline constexpr LONG CLR_BLACK = -1;
inline constexpr LONG CLR_BACKGROUND = 0;
inline constexpr LONG CLR_BLUE = 1;
inline constexpr LONG CLR_RED = 2;
inline constexpr LONG CLR_PINK = 3;
inline constexpr LONG CLR_GREEN = 4;
inline constexpr LONG CLR_CYAN = 5;
inline constexpr LONG CLR_YELLOW = 6;
inline constexpr LONG CLR_NEUTRAL = 7;
inline constexpr LONG CLR_DARKGRAY = 8;
inline constexpr LONG CLR_DARKBLUE = 9;
inline constexpr LONG CLR_DARKRED = 10;
inline constexpr LONG CLR_DARKPINK = 11;
inline constexpr LONG CLR_DARKGREEN = 12;
inline constexpr LONG CLR_DARKCYAN = 13;
inline constexpr LONG CLR_BROWN = 14;
inline constexpr LONG CLR_PALEGRAY = 15;

// System colours (WinQuerySysColor; usable wherever a colour index is).
inline constexpr LONG SYSCLR_WINDOW = -22;
inline constexpr LONG SYSCLR_WINDOWTEXT = -24;
inline constexpr LONG SYSCLR_WINDOWSTATICTEXT = -26;
inline constexpr LONG SYSCLR_DIALOGBACKGROUND = -31;

// GpiCreateLogColorTable: LCOLF_RGB makes colours 0xRRGGBB values.
inline constexpr ULONG LCOL_RESET = 0x0001;
inline constexpr LONG LCOLF_INDRGB = 1;
inline constexpr LONG LCOLF_RGB = 3;

// Foreground mixes.
inline constexpr LONG FM_DEFAULT = 0;
inline constexpr LONG FM_OR = 1;
inline constexpr LONG FM_OVERPAINT = 2;
inline constexpr LONG FM_XOR = 4;
inline constexpr LONG FM_LEAVEALONE = 5;
inline constexpr LONG FM_INVERT = 12;
// Background mixes (text cells).
inline constexpr LONG BM_DEFAULT = 0;
inline constexpr LONG BM_OVERPAINT = 2;
inline constexpr LONG BM_LEAVEALONE = 5;

// GpiBox control.
inline constexpr LONG DRO_FILL = 1;
inline constexpr LONG DRO_OUTLINE = 2;
inline constexpr LONG DRO_OUTLINEFILL = 3;

// GpiQueryTextBox points.
inline constexpr LONG TXTBOX_TOPLEFT = 0;
inline constexpr LONG TXTBOX_BOTTOMLEFT = 1;
inline constexpr LONG TXTBOX_TOPRIGHT = 2;
inline constexpr LONG TXTBOX_BOTTOMRIGHT = 3;
inline constexpr LONG TXTBOX_CONCAT = 4;
inline constexpr LONG TXTBOX_COUNT = 5;

// Presentation parameters.
inline constexpr ULONG PP_FOREGROUNDCOLOR = 1;
inline constexpr ULONG PP_BACKGROUNDCOLOR = 3;
inline constexpr ULONG PP_FONTNAMESIZE = 15;
inline constexpr ULONG QPF_NOINHERIT = 0x0001;

struct FONTMETRICS {
  char szFamilyname[32] = {};
  char szFacename[32] = {};
  LONG lMaxAscender = 0;
  LONG lMaxDescender = 0;
  LONG lMaxBaselineExt = 0;
  LONG lAveCharWidth = 0;
  LONG lMaxCharInc = 0;
  LONG lEmHeight = 0;
  LONG sNominalPointSize = 0;  // tenths of a point
};

// The presentation space for WM_PAINT: `update` receives the part to repaint.
HPS WinBeginPaint(HWND window, HPS presentationSpace, RECTL* update);
bool WinEndPaint(HPS presentationSpace);
// A presentation space for drawing outside WM_PAINT.
HPS WinGetPS(HWND window);
bool WinReleasePS(HPS presentationSpace);

bool GpiCreateLogColorTable(HPS presentationSpace, ULONG options, LONG format, LONG start,
                            LONG count, const LONG* table);
bool GpiSetColor(HPS presentationSpace, LONG color);
LONG GpiQueryColor(HPS presentationSpace);
bool GpiSetBackColor(HPS presentationSpace, LONG color);
bool GpiSetMix(HPS presentationSpace, LONG mix);
bool GpiSetBackMix(HPS presentationSpace, LONG mix);
bool GpiMove(HPS presentationSpace, const POINTL* point);
LONG GpiLine(HPS presentationSpace, const POINTL* point);
// A box from the current position to `corner`.
LONG GpiBox(HPS presentationSpace, LONG control, const POINTL* corner, LONG hRound, LONG vRound);
// Text with its baseline starting at the point (or the current position).
LONG GpiCharStringAt(HPS presentationSpace, const POINTL* point, LONG count, const char* text);
LONG GpiCharString(HPS presentationSpace, LONG count, const char* text);
bool GpiQueryFontMetrics(HPS presentationSpace, LONG size, FONTMETRICS* metrics);
bool GpiQueryTextBox(HPS presentationSpace, LONG count, const char* text, LONG points,
                     POINTL* box);

bool WinFillRect(HPS presentationSpace, const RECTL* rectangle, LONG color);
// Draws one line of text into the rectangle (several with DT_WORDBREAK); "~" underlines
// the next character with DT_MNEMONIC. Returns the characters drawn.
LONG WinDrawText(HPS presentationSpace, LONG count, const char* text, RECTL* rectangle,
                 LONG foreground, LONG background, ULONG flags);

// PP_FONTNAMESIZE is "points.face" ("10.System Proportional", "8.Helv"); colours are
// 0xRRGGBB.
bool WinSetPresParam(HWND window, ULONG id, ULONG size, const void* value);
ULONG WinQueryPresParam(HWND window, ULONG id, ULONG id2, ULONG* foundId, ULONG size,
                        void* value, ULONG options);
// The 0xRRGGBB value of a system colour.
LONG WinQuerySysColor(HWND desktop, LONG index, LONG reserved);

}  // namespace os2

namespace quince {

// One drawing operation, in the window's coordinates (y upwards).
struct DrawOp {
  enum class Kind { kFill, kLine, kBox, kText };
  Kind kind = Kind::kFill;
  os2::RECTL area;           // fill, box; a line from (xLeft, yBottom) to (xRight, yTop)
  std::uint32_t rgb = 0;     // the colour as 0xRRGGBB
  bool invert = false;       // drawn with FM_INVERT
  bool filled = false;       // a box's inside
  std::string text;          // text drawn at (area.xLeft, area.yBottom), its baseline
  std::string font;          // "10.System Proportional"
};

// The operations drawn on the window since it was made or the log was cleared.
const std::vector<DrawOp>& DrawLog(os2::HWND window);
void ClearDrawLog(os2::HWND window);

// Writes the window's painted surface (everything its WM_PAINT and presentation spaces
// drew) as a PNG file. False when the window has never painted or the file cannot be
// written.
bool SaveWindowPicture(os2::HWND window, const std::string& pngPath);

// The colour (0xRRGGBB) of one pixel of the window's painted surface, in the window's
// coordinates (y upwards); nothing when the window has not painted or the point lies
// outside.
std::optional<std::uint32_t> PictureColorAt(os2::HWND window, os2::LONG x, os2::LONG y);

}  // namespace quince
