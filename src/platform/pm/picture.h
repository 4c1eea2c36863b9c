// Pictures of windows as the screen shows them (the whole top-level window, or the whole
// screen), waiting until a window is drawn, and what a PNG file shows. What a window drew
// itself (its operations and painted surface) is gpi.h's.
#pragma once

#include <optional>
#include <string>

#include "platform/pm/types.h"

namespace quince {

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
// Pixels of a hue: clearly red, orange or blue (the colours of the error, warning and
// question icons), for telling which icon a picture shows.
enum class Hue { kRed, kOrange, kBlue };
int PixelsOfHue(const std::string& pngPath, Hue hue);

}  // namespace quince
