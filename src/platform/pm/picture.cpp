// Pictures of windows as the screen shows them, through the backend's test driver, and
// what a PNG file shows: its size, its colours, its dark pixels.
//
// Sections: reading PNG files; pictures of the screen.
#include <cairo.h>

#include <cstring>
#include <functional>
#include <set>

#include "platform/pm/picture.h"
#include "platform/pm/pm_internal.h"
#include "platform/pm/test_driver.h"

namespace quince {

// ---- Reading PNG files ---------------------------------------------------------------

namespace {

// Calls `visit` with every pixel (0xRRGGBB) of the PNG file and its row; false when the
// file cannot be read.
bool VisitPixels(const std::string& pngPath, int* width, int* height,
                 const std::function<void(int row, std::uint32_t rgb)>& visit) {
  // Cairo hands back a surface object even when the file is missing or is no PNG; the error sits
  // in its status, so the failed surface is destroyed too.
  cairo_surface_t* image = cairo_image_surface_create_from_png(pngPath.c_str());
  if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(image);
    return false;
  }
  cairo_surface_t* plain = cairo_image_surface_create(CAIRO_FORMAT_RGB24, cairo_image_surface_get_width(image),
                                                      cairo_image_surface_get_height(image));
  cairo_t* cr = cairo_create(plain);
  // The picture is laid over white, so see-through parts count as white or as their blend with it.
  // The copy also gives one pixel layout, 32 bits each, whatever format the PNG loaded as.
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_set_source_surface(cr, image, 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  // Cairo requires pending drawing to be flushed before the pixel memory is read directly.
  cairo_surface_flush(plain);
  *width = cairo_image_surface_get_width(plain);
  *height = cairo_image_surface_get_height(plain);
  const unsigned char* data = cairo_image_surface_get_data(plain);
  const int stride = cairo_image_surface_get_stride(plain);
  for (int row = 0; row < *height; ++row) {
    for (int column = 0; column < *width; ++column) {
      std::uint32_t pixel = 0;
      // Rows start `stride` bytes apart, which need not be width * 4. The top byte of an RGB24
      // pixel is unused, so the mask drops it.
      std::memcpy(&pixel, data + row * stride + column * 4, sizeof(pixel));
      visit(row, pixel & 0xFFFFFF);
    }
  }
  cairo_surface_destroy(plain);
  cairo_surface_destroy(image);
  return true;
}

}  // namespace

std::optional<PictureSummary> SummarizePicture(const std::string& pngPath) {
  PictureSummary summary;
  std::set<std::uint32_t> colors;
  if (!VisitPixels(pngPath, &summary.width, &summary.height,
                   [&colors](int, std::uint32_t rgb) { colors.insert(rgb); })) {
    return std::nullopt;
  }
  summary.colors = static_cast<int>(colors.size());
  return summary;
}

int DarkPixelsInRows(const std::string& pngPath, int firstRow, int lastRow) {
  int width = 0, height = 0, dark = 0;
  // The result is not looked at: an unreadable file gives 0, the same as a picture without dark
  // pixels.
  VisitPixels(pngPath, &width, &height, [&](int row, std::uint32_t rgb) {
    if (row < firstRow || row >= lastRow) return;
    // Weights 3, 6 and 1 over 10 keep the value in 0 to 255. Pure red gives 765 / 10 = 76 and is
    // dark; pure green gives 153 and is not.
    const int luma = (((rgb >> 16) & 0xFF) * 3 + ((rgb >> 8) & 0xFF) * 6 + (rgb & 0xFF)) / 10;
    if (luma < 128) ++dark;
  });
  return dark;
}

int PixelsOfHue(const std::string& pngPath, Hue hue) {
  int width = 0, height = 0, found = 0;
  VisitPixels(pngPath, &width, &height, [&](int, std::uint32_t rgb) {
    const int r = static_cast<int>((rgb >> 16) & 0xFF), g = static_cast<int>((rgb >> 8) & 0xFF),
              b = static_cast<int>(rgb & 0xFF);
    // Each condition adds 0 or 1. Red needs g below 90 and orange g above 100, so no pixel counts
    // as both: 0xFF8000 (255, 128, 0) is orange only.
    switch (hue) {
      case Hue::kRed: found += r > 160 && g < 90 && b < 90; break;
      case Hue::kOrange: found += r > 200 && g > 100 && g < 190 && b < 80; break;
      case Hue::kBlue: found += b > 140 && b > r + 60 && b > g + 20; break;
    }
  });
  return found;
}

// ---- Pictures of the screen ----------------------------------------------------------

bool CaptureScreen(const std::string& pngPath) { return pm::Driver().captureScreen(pngPath); }

bool WaitForWindowDrawn(os2::HWND window, int timeLimitMilliseconds) {
  // TopLevelOf passes null through, so a handle of no live window gives false without asking the
  // driver.
  pm::Window* top = pm::TopLevelOf(pm::Find(window));
  return top != nullptr && pm::Driver().drawn(*top, timeLimitMilliseconds);
}

bool CaptureWindow(os2::HWND window, const std::string& pngPath) {
  pm::Window* top = pm::TopLevelOf(pm::Find(window));
  if (top == nullptr) return false;
  return pm::Driver().capture(*top, pngPath);
}

}  // namespace quince
