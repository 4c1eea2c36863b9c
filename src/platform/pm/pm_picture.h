// What windows drew: the drawing operations recorded per window, and pictures of windows
// as PNG files (the painted surface of one window, or the whole top-level window as the
// screen shows it).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/pm/pm_types.h"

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

// Writes a picture of the top-level window that holds `window` as a PNG file: on the GTK
// desktop the real pixels (title bar, menu, controls and all), on the headless backend
// the painted surface of the window itself.
bool CaptureWindow(os2::HWND window, const std::string& pngPath);

// Waits until the top-level window that holds `window` has been drawn on the screen as
// it is now (the GTK desktop; at once on the headless backend). False on the time limit.
bool WaitForWindowDrawn(os2::HWND window, int timeLimitMilliseconds);

// Writes a picture of the whole screen (the GTK desktop only; false on the headless
// backend).
bool CaptureScreen(const std::string& pngPath);

// What a PNG file shows, for checking pictures without looking at them: its size, how
// many different colours it has, and how many of its pixels in a band of rows (from the
// top) are dark, as text is.
struct PictureSummary {
  int width = 0;
  int height = 0;
  int colors = 0;
};
std::optional<PictureSummary> SummarizePicture(const std::string& pngPath);
// Pixels darker than mid-grey in rows [firstRow, lastRow) of the picture.
int DarkPixelsInRows(const std::string& pngPath, int firstRow, int lastRow);

}  // namespace quince
