// Drawing with cairo and Pango. Each painting window keeps its picture in an image
// surface of its own size; a presentation space draws on it at once and records what it
// drew, and the backend shows the surface (GTK) or keeps it for pictures (headless).
// Coordinates come in the window system's form, y upwards from the bottom edge, and are
// turned over here, once.
//
// Sections: surfaces; colours and fonts; presentation spaces; drawing calls; text;
// presentation parameters; records and the painted surface.
#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/pm/gpi.h"
#include "platform/pm/pm_internal.h"

namespace quince::pm {

// ---- Surfaces ------------------------------------------------------------------------

struct Surface {
  cairo_surface_t* image = nullptr;
  // The size of the image, at least 1 by 1, which can differ from a window whose width or height
  // is 0.
  int width = 0;
  int height = 0;
};

// Frees the struct and gives up its reference to the image. Cairo counts references, so a context
// still drawing on the image keeps it alive.
void DestroySurface(Surface* surface) {
  if (surface == nullptr) return;
  if (surface->image != nullptr) cairo_surface_destroy(surface->image);
  delete surface;
}

namespace {

constexpr std::uint32_t kWindowBackground = 0xFFFFFF;
constexpr char kDefaultFont[] = "10.System Proportional";
// A fixed resolution makes a point size give the same pixels whatever the display: 10 points are
// 10 * 96 / 72, about 13.3 pixels.
constexpr double kScreenDpi = 96.0;

// Returns a surface that the caller owns. It is painted white because a new cairo image starts
// with zeroed pixels, which would show as black.
Surface* MakeSurface(int width, int height) {
  auto* surface = new Surface;
  surface->width = std::max(1, width);
  surface->height = std::max(1, height);
  surface->image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, surface->width, surface->height);
  cairo_t* cr = cairo_create(surface->image);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_destroy(cr);
  return surface;
}

// The surface comes into being with the first presentation space, so a window that was never drawn
// on has none; the functions that read pictures test for that.
Surface& SurfaceOf(Window& window) {
  if (!window.surface) window.surface.reset(MakeSurface(window.cx, window.cy));
  return *window.surface;
}

}  // namespace

void ResizeSurface(Window& window) {
  // Nothing to carry over: SurfaceOf will use the window's size of that moment.
  if (!window.surface) return;
  Surface* old = window.surface.get();
  // Compared with the same lower limit that MakeSurface applies; otherwise a window of height 0
  // would get a new surface at each call.
  if (old->width == std::max(1, window.cx) && old->height == std::max(1, window.cy)) return;
  Surface* resized = MakeSurface(window.cx, window.cy);
  // The picture stays anchored at the bottom-left corner, as the window system counts.
  cairo_t* cr = cairo_create(resized->image);
  // Cairo counts y from the top, so the difference in height is the shift. Growing from 100 to 150
  // moves the old picture down by 50 and leaves a white strip above it; shrinking from 150 to 100
  // shifts by -50 and cuts off the top.
  cairo_set_source_surface(cr, old->image, 0, resized->height - old->height);
  cairo_paint(cr);
  cairo_destroy(cr);
  // The old surface is freed here, after its picture has been copied and the context that used it
  // as a source is gone.
  window.surface.reset(resized);
}

// The context belongs to the caller and is passed as void*, so the declaration needs no cairo
// types. A window without a surface shows white, the same as a fresh surface would.
void PaintSurfaceTo(Window& window, void* cairoContext) {
  auto* cr = static_cast<cairo_t*>(cairoContext);
  if (!window.surface) {
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    return;
  }
  cairo_set_source_surface(cr, window.surface->image, 0, 0);
  cairo_paint(cr);
}

// ---- Colours and fonts ---------------------------------------------------------------

namespace {

// One table serves both drawing and WinQuerySysColor, so what a program asks for and what it gets
// painted agree. An index not listed gives black.
std::uint32_t RgbOfIndex(os2::LONG index) {
  switch (index) {
    case os2::CLR_WHITE: return 0xFFFFFF;
    case os2::CLR_BLACK: return 0x000000;
    case os2::CLR_DEFAULT: return 0x000000;
    case os2::CLR_BACKGROUND: return kWindowBackground;
    case os2::CLR_BLUE: return 0x0000FF;
    case os2::CLR_RED: return 0xFF0000;
    case os2::CLR_PINK: return 0xFF00FF;
    case os2::CLR_GREEN: return 0x00FF00;
    case os2::CLR_CYAN: return 0x00FFFF;
    case os2::CLR_YELLOW: return 0xFFFF00;
    case os2::CLR_NEUTRAL: return 0x000000;
    case os2::CLR_DARKGRAY: return 0x808080;
    case os2::CLR_DARKBLUE: return 0x000080;
    case os2::CLR_DARKRED: return 0x800000;
    case os2::CLR_DARKPINK: return 0x800080;
    case os2::CLR_DARKGREEN: return 0x008000;
    case os2::CLR_DARKCYAN: return 0x008080;
    case os2::CLR_BROWN: return 0x808000;
    case os2::CLR_PALEGRAY: return 0xCCCCCC;
    case os2::SYSCLR_WINDOW: return 0xFFFFFF;
    case os2::SYSCLR_WINDOWTEXT: return 0x000000;
    case os2::SYSCLR_WINDOWSTATICTEXT: return 0x000000;
    case os2::SYSCLR_DIALOGBACKGROUND: return 0xEDEDED;
    default: return 0x000000;
  }
}

// "10.System Proportional" as a Pango description: the system's faces by what they look
// like.
PangoFontDescription* DescriptionOf(const std::string& nameSize) {
  // The conditional makes a temporary string in both cases, and binding it to the const reference
  // keeps it alive to the end of the function.
  const std::string& text = nameSize.empty() ? std::string(kDefaultFont) : nameSize;
  const std::size_t dot = text.find('.');
  // The number before the first dot is the size and the rest is the face: "12.Tms Rmn" gives 12
  // points in Serif, "8.Helv" gives 8 points in Sans. A name without a dot is all face at 10
  // points, and a size that is zero, negative or no number also becomes 10.
  int points = dot != std::string::npos ? std::atoi(text.substr(0, dot).c_str()) : 10;
  if (points <= 0) points = 10;
  const std::string face = dot != std::string::npos ? text.substr(dot + 1) : text;
  const char* family = "Sans";
  if (face.find("Mono") != std::string::npos || face.find("Courier") != std::string::npos) {
    family = "Monospace";
  } else if (face.find("Tms") != std::string::npos || face.find("Times") != std::string::npos) {
    family = "Serif";
  }
  // The caller owns the description and must free it with pango_font_description_free.
  PangoFontDescription* description = pango_font_description_new();
  pango_font_description_set_family(description, family);
  // Pango takes sizes in units of 1/PANGO_SCALE point.
  pango_font_description_set_size(description, points * PANGO_SCALE);
  return description;
}

// The font of a window: its own presentation parameter, else its parent's.
std::string FontOf(Window& window) {
  // Climbs from child to parent, so a font set on a dialog holds for those of its controls that
  // have none. The climb ends below the desktop, or at a handle that is no longer known.
  for (Window* at = &window; at != nullptr; at = Find(at->parent)) {
    if (!at->font.empty()) return at->font;
    if (at->parent == os2::HWND_DESKTOP) break;
  }
  return kDefaultFont;
}

// Drawing and measuring both get their layouts here, so measured widths fit the drawn text. The
// caller releases the layout with g_object_unref.
PangoLayout* MakeLayout(cairo_t* cr, const std::string& font, const std::string& text) {
  PangoLayout* layout = pango_cairo_create_layout(cr);
  pango_cairo_context_set_resolution(pango_layout_get_context(layout), kScreenDpi);
  // A layout does not notice changes to its context by itself; without this call it could go on
  // using what it worked out for the former resolution.
  pango_layout_context_changed(layout);
  PangoFontDescription* description = DescriptionOf(font);
  pango_layout_set_font_description(layout, description);
  // The layout has taken a copy, so this one can go at once.
  pango_font_description_free(description);
  // The length is in bytes and not in characters, and Pango reads the text as UTF-8.
  pango_layout_set_text(layout, text.c_str(), static_cast<int>(text.size()));
  return layout;
}

}  // namespace

// ---- Presentation spaces -------------------------------------------------------------

namespace {

struct PresentationSpace {
  os2::HWND window = os2::NULLHANDLE;
  // Owned by the space. Copying the struct copies just the pointer, so CloseSpace is the place
  // that destroys the context, once.
  cairo_t* cr = nullptr;
  // When set, colours from zero upwards are RGB values and not indices.
  bool rgb = false;
  os2::LONG color = os2::CLR_NEUTRAL;
  os2::LONG backColor = os2::CLR_BACKGROUND;
  os2::LONG mix = os2::FM_OVERPAINT;
  os2::LONG backMix = os2::BM_LEAVEALONE;
  // The current position in window coordinates: GpiMove sets it, lines and text start from it and
  // move it on.
  os2::POINTL position;
  bool painting = false;
};

// Open spaces by handle. Entries of a std::map stay where they are, so a pointer from SpaceOf
// remains good while other spaces open and close, until its own entry is erased.
std::map<os2::HPS, PresentationSpace>& Spaces() {
  static std::map<os2::HPS, PresentationSpace> spaces;
  return spaces;
}

// Handles count upwards and are not given back, so the handle of a closed space finds nothing
// instead of a newer space.
os2::HPS& NextSpace() {
  static os2::HPS next = 0x300;
  return next;
}

PresentationSpace* SpaceOf(os2::HPS handle) {
  auto found = Spaces().find(handle);
  return found != Spaces().end() ? &found->second : nullptr;
}

os2::HPS OpenSpace(Window& window, bool painting) {
  // Makes the surface if this is the first drawing, before a context is created on it.
  Surface& surface = SurfaceOf(window);
  PresentationSpace space;
  space.window = window.handle;
  space.cr = cairo_create(surface.image);
  space.painting = painting;
  // A window with its own foreground parameter starts in RGB mode, because such parameters are
  // stored as RGB values. A background set alone leaves the space in index mode, and parents are
  // not asked.
  if (window.foreground) {
    space.rgb = true;
    space.color = static_cast<os2::LONG>(*window.foreground);
    space.backColor = window.background ? static_cast<os2::LONG>(*window.background)
                                        : static_cast<os2::LONG>(kWindowBackground);
  }
  const os2::HPS handle = NextSpace()++;
  Spaces().emplace(handle, space);
  return handle;
}

bool CloseSpace(os2::HPS handle) {
  PresentationSpace* space = SpaceOf(handle);
  if (space == nullptr) return false;
  cairo_destroy(space->cr);
  // The handle is copied out first, since erasing the entry also ends the struct that space points
  // to.
  const os2::HWND window = space->window;
  Spaces().erase(handle);
  // The backend is told once, when the drawing is finished, and not after each call. The window
  // may have been destroyed while the space was open, hence the lookup.
  if (Window* record = Find(window)) Ops().surfaceChanged(*record);
  return true;
}

// In RGB mode the top byte is cut off, so 0x01FF8000 draws as 0xFF8000. Negative values are looked
// up as indices in either mode, so named colours with negative numbers keep working.
std::uint32_t RgbOf(const PresentationSpace& space, os2::LONG color) {
  if (space.rgb && color >= 0) return static_cast<std::uint32_t>(color) & 0xFFFFFF;
  return RgbOfIndex(color);
}

// The height is that of the image being drawn on, not the window's present one: the window may
// have been resized since the space was opened, and turning y over must fit the image.
int HeightOf(const PresentationSpace& space) {
  return cairo_image_surface_get_height(cairo_get_target(space.cr));
}

// Cairo wants each channel from 0 to 1: 0x80 becomes 128 / 255, about 0.5.
void SetSource(cairo_t* cr, std::uint32_t rgb) {
  cairo_set_source_rgb(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0,
                       (rgb & 0xFF) / 255.0);
}

// Applies the foreground mix: FM_INVERT turns every pixel it covers over.
bool PrepareForeground(PresentationSpace& space, std::uint32_t rgb) {
  // False tells the caller to leave the pixels alone; the callers still record the call and move
  // the position.
  if (space.mix == os2::FM_LEAVEALONE) return false;
  if (space.mix == os2::FM_INVERT) {
    // The difference to white is 255 minus the old value in each channel: 0x30 becomes 0xCF, and a
    // second pass brings 0x30 back.
    cairo_set_operator(space.cr, CAIRO_OPERATOR_DIFFERENCE);
    cairo_set_source_rgb(space.cr, 1, 1, 1);
  } else if (space.mix == os2::FM_XOR) {
    // Takes the absolute difference of each channel, which equals an exclusive or where the drawn
    // channel is 00 or FF.
    cairo_set_operator(space.cr, CAIRO_OPERATOR_DIFFERENCE);
    SetSource(space.cr, rgb);
  } else {
    // Set explicitly because the operator stays on the context, and an earlier inverting call
    // would otherwise carry over.
    cairo_set_operator(space.cr, CAIRO_OPERATOR_OVER);
    SetSource(space.cr, rgb);
  }
  return true;
}

void Record(const PresentationSpace& space, DrawOp op) {
  // Drawing goes on harmlessly into the surface when the window is gone, but there is no log left
  // to write to. The log grows until ClearDrawLog.
  if (Window* window = Find(space.window)) window->drawLog.push_back(std::move(op));
}

// Fills whole pixels from (x0, y0) to (x1, y1), both included, in the window's terms.
void FillPixels(PresentationSpace& space, os2::LONG x0, os2::LONG y0, os2::LONG x1, os2::LONG y1) {
  // The ends may come in any order; sorting them keeps the width and height below at 1 or more.
  const os2::LONG left = std::min(x0, x1);
  const os2::LONG right = std::max(x0, x1);
  const os2::LONG bottom = std::min(y0, y1);
  const os2::LONG top = std::max(y0, y1);
  const int height = HeightOf(space);
  // From (2, 3) to (5, 3) in an image 100 high this is the rectangle at x 2, y 96, 4 wide and 1
  // high. Whole pixel edges keep cairo from blending at the border.
  cairo_rectangle(space.cr, left, height - (top + 1), right - left + 1, top - bottom + 1);
  cairo_fill(space.cr);
}

}  // namespace

}  // namespace quince::pm

namespace os2 {

using namespace quince::pm;
using quince::DrawOp;

HPS WinBeginPaint(HWND handle, HPS /*presentationSpace*/, RECTL* update) {
  Window* window = Find(handle);
  if (window == nullptr) return NULLHANDLE;
  // Cleared before the program draws, so an invalidation that arrives during the painting asks for
  // another round.
  window->invalid = false;
  // The whole window is reported as needing paint, whatever part was invalidated.
  if (update != nullptr) *update = RECTL{0, 0, window->cx, window->cy};
  return OpenSpace(*window, true);
}

bool WinEndPaint(HPS presentationSpace) { return CloseSpace(presentationSpace); }

// Unlike WinBeginPaint this leaves the invalid mark alone, so a pending repaint still comes.
HPS WinGetPS(HWND handle) {
  Window* window = Find(handle);
  return window != nullptr ? OpenSpace(*window, false) : NULLHANDLE;
}

bool WinReleasePS(HPS presentationSpace) { return CloseSpace(presentationSpace); }

// ---- Drawing calls -------------------------------------------------------------------

bool GpiCreateLogColorTable(HPS handle, ULONG options, LONG format, LONG /*start*/,
                            LONG /*count*/, const LONG* /*table*/) {
  PresentationSpace* space = SpaceOf(handle);
  if (space == nullptr) return false;
  // The RGB format wins over a reset given with it. Any other call without LCOL_RESET changes
  // nothing and still succeeds; the table itself is not read.
  if (format == LCOLF_RGB) {
    space->rgb = true;
  } else if ((options & LCOL_RESET) != 0) {
    space->rgb = false;
  }
  return true;
}

bool GpiSetColor(HPS handle, LONG color) {
  PresentationSpace* space = SpaceOf(handle);
  if (space == nullptr) return false;
  // Kept as given and turned into RGB at the time of drawing, so a later change of colour mode
  // gives the same number another meaning.
  space->color = color;
  return true;
}

LONG GpiQueryColor(HPS handle) {
  PresentationSpace* space = SpaceOf(handle);
  return space != nullptr ? space->color : CLR_DEFAULT;
}

bool GpiSetBackColor(HPS handle, LONG color) {
  PresentationSpace* space = SpaceOf(handle);
  if (space == nullptr) return false;
  space->backColor = color;
  return true;
}

bool GpiSetMix(HPS handle, LONG mix) {
  PresentationSpace* space = SpaceOf(handle);
  if (space == nullptr) return false;
  // The default is resolved here, so that the drawing calls can compare with the real mixes alone.
  space->mix = mix == FM_DEFAULT ? FM_OVERPAINT : mix;
  return true;
}

bool GpiSetBackMix(HPS handle, LONG mix) {
  PresentationSpace* space = SpaceOf(handle);
  if (space == nullptr) return false;
  space->backMix = mix == BM_DEFAULT ? BM_LEAVEALONE : mix;
  return true;
}

bool GpiMove(HPS handle, const POINTL* point) {
  PresentationSpace* space = SpaceOf(handle);
  if (space == nullptr || point == nullptr) return false;
  space->position = *point;
  return true;
}

LONG GpiLine(HPS handle, const POINTL* point) {
  PresentationSpace* space = SpaceOf(handle);
  if (space == nullptr || point == nullptr) return 0;
  const POINTL from = space->position;
  const std::uint32_t rgb = RgbOf(*space, space->color);
  if (PrepareForeground(*space, rgb)) {
    // Level and upright lines are filled as whole pixels, both ends included, which keeps them
    // sharp. A line to its own starting point draws one pixel.
    if (from.x == point->x || from.y == point->y) {
      FillPixels(*space, from.x, from.y, point->x, point->y);
    } else {
      const int height = HeightOf(*space);
      cairo_set_line_width(space->cr, 1);
      // The halves aim at pixel centres: point (0, 0) in an image 100 high becomes (0.5, 99.5),
      // the middle of the bottom-left pixel.
      cairo_move_to(space->cr, from.x + 0.5, height - from.y - 0.5);
      cairo_line_to(space->cr, point->x + 0.5, height - point->y - 0.5);
      cairo_stroke(space->cr);
    }
  }
  DrawOp op;
  op.kind = DrawOp::Kind::kLine;
  // Start and end stay in drawing order, so the left value can exceed the right one; GpiBox sorts
  // its corners instead.
  op.area = RECTL{from.x, from.y, point->x, point->y};
  op.rgb = rgb;
  op.invert = space->mix == FM_INVERT;
  Record(*space, op);
  // The next GpiLine goes on from here, so a chain of calls draws a connected path.
  space->position = *point;
  return 1;
}

LONG GpiBox(HPS handle, LONG control, const POINTL* corner, LONG /*hRound*/, LONG /*vRound*/) {
  PresentationSpace* space = SpaceOf(handle);
  if (space == nullptr || corner == nullptr) return 0;
  const POINTL from = space->position;
  const std::uint32_t rgb = RgbOf(*space, space->color);
  // Outline and inside share one colour here, so filling with an outline is the same as filling.
  const bool filled = control == DRO_FILL || control == DRO_OUTLINEFILL;
  if (PrepareForeground(*space, rgb)) {
    if (filled) {
      FillPixels(*space, from.x, from.y, corner->x, corner->y);
    } else {
      FillPixels(*space, from.x, from.y, corner->x, from.y);
      FillPixels(*space, from.x, corner->y, corner->x, corner->y);
      FillPixels(*space, from.x, from.y, from.x, corner->y);
      FillPixels(*space, corner->x, from.y, corner->x, corner->y);
    }
  }
  DrawOp op;
  op.kind = DrawOp::Kind::kBox;
  // Sorted, so the record reads the same whichever corner the program began with. Both corners
  // belong to the box.
  op.area = RECTL{std::min(from.x, corner->x), std::min(from.y, corner->y),
                  std::max(from.x, corner->x), std::max(from.y, corner->y)};
  op.rgb = rgb;
  op.invert = space->mix == FM_INVERT;
  op.filled = filled;
  Record(*space, op);
  // The current position stays at the first corner, unlike after a line.
  return 1;
}

bool WinFillRect(HPS handle, const RECTL* rectangle, LONG color) {
  PresentationSpace* space = SpaceOf(handle);
  if (space == nullptr || rectangle == nullptr) return false;
  const std::uint32_t rgb = RgbOf(*space, color);
  const int height = HeightOf(*space);
  // The space's mix does not apply to this call, and the operator left by an earlier inverting
  // call must not either.
  cairo_set_operator(space->cr, CAIRO_OPERATOR_OVER);
  SetSource(space->cr, rgb);
  // The right and top edges lie outside, as the window system counts rectangles.
  cairo_rectangle(space->cr, rectangle->xLeft, height - rectangle->yTop,
                  rectangle->xRight - rectangle->xLeft, rectangle->yTop - rectangle->yBottom);
  cairo_fill(space->cr);
  DrawOp op;
  op.kind = DrawOp::Kind::kFill;
  // Kept as passed, with the right and top edges outside: 0, 0, 10, 10 covers 10 by 10 pixels,
  // whereas a filled GpiBox between the same corners covers 11 by 11.
  op.area = *rectangle;
  op.rgb = rgb;
  Record(*space, op);
  return true;
}

// ---- Text ----------------------------------------------------------------------------

namespace {

std::string TextOf(LONG count, const char* text) {
  if (text == nullptr) return {};
  // A negative count means that the text runs up to its terminator.
  if (count < 0) return text;
  // Stops at a terminator or after count bytes, whichever comes first, so text without a
  // terminator is not read past its count.
  return std::string(text, strnlen(text, static_cast<std::size_t>(count)));
}

}  // namespace

LONG GpiCharStringAt(HPS handle, const POINTL* point, LONG count, const char* text) {
  PresentationSpace* space = SpaceOf(handle);
  if (space == nullptr || point == nullptr) return 0;
  Window* window = Find(space->window);
  // The window may have been destroyed while the space is open; the default font then keeps the
  // call working.
  const std::string font = window != nullptr ? FontOf(*window) : kDefaultFont;
  const std::string value = TextOf(count, text);
  const std::uint32_t rgb = RgbOf(*space, space->color);
  PangoLayout* layout = MakeLayout(space->cr, font, value);
  const int height = HeightOf(*space);
  // The distance from the top of the layout down to its baseline, kept as a fraction since Pango
  // counts in units finer than pixels.
  const double baseline = pango_layout_get_baseline(layout) / static_cast<double>(PANGO_SCALE);
  int width = 0, layoutHeight = 0;
  pango_layout_get_pixel_size(layout, &width, &layoutHeight);
  // The background goes down before the letters, over the measured size of the layout, and in
  // BM_OVERPAINT mode alone.
  if (space->backMix == BM_OVERPAINT) {
    cairo_set_operator(space->cr, CAIRO_OPERATOR_OVER);
    SetSource(space->cr, RgbOf(*space, space->backColor));
    cairo_rectangle(space->cr, point->x, height - point->y - baseline, width, layoutHeight);
    cairo_fill(space->cr);
  }
  if (PrepareForeground(*space, rgb)) {
    // Pango draws from the top-left corner while the point lies on the baseline, so the baseline
    // is taken off: y 20 in an image 100 high with a baseline of 12 starts at 68.
    cairo_move_to(space->cr, point->x, height - point->y - baseline);
    pango_cairo_show_layout(space->cr, layout);
  }
  g_object_unref(layout);
  DrawOp op;
  op.kind = DrawOp::Kind::kText;
  // Records the baseline from the start of the text to its end, so bottom and top are equal.
  op.area = RECTL{point->x, point->y, point->x + width, point->y};
  op.rgb = rgb;
  op.text = value;
  op.font = font;
  op.invert = space->mix == FM_INVERT;
  Record(*space, op);
  // Text that follows through GpiCharString continues right behind this one.
  space->position = POINTL{point->x + width, point->y};
  return 1;
}

LONG GpiCharString(HPS handle, LONG count, const char* text) {
  PresentationSpace* space = SpaceOf(handle);
  if (space == nullptr) return 0;
  // A copy, because GpiCharStringAt writes the space's position while it still holds the pointer
  // to its starting point.
  const POINTL at = space->position;
  return GpiCharStringAt(handle, &at, count, text);
}

bool GpiQueryFontMetrics(HPS handle, LONG size, FONTMETRICS* metrics) {
  PresentationSpace* space = SpaceOf(handle);
  // The whole struct is written below, so a smaller size is refused instead of being filled in
  // part.
  if (space == nullptr || metrics == nullptr || size < static_cast<LONG>(sizeof(FONTMETRICS))) {
    return false;
  }
  Window* window = Find(space->window);
  const std::string font = window != nullptr ? FontOf(*window) : kDefaultFont;
  // The letter does not matter: the layout is made for its context, which carries the resolution
  // that drawing uses.
  PangoLayout* layout = MakeLayout(space->cr, font, "x");
  PangoFontDescription* description = DescriptionOf(font);
  PangoFontMetrics* measured =
      pango_context_get_metrics(pango_layout_get_context(layout), description, nullptr);
  *metrics = FONTMETRICS{};
  metrics->lMaxAscender = PANGO_PIXELS(pango_font_metrics_get_ascent(measured));
  metrics->lMaxDescender = PANGO_PIXELS(pango_font_metrics_get_descent(measured));
  // Added from the rounded parts, so ascender and descender always sum up to the line height
  // exactly.
  metrics->lMaxBaselineExt = metrics->lMaxAscender + metrics->lMaxDescender;
  metrics->lAveCharWidth = PANGO_PIXELS(pango_font_metrics_get_approximate_char_width(measured));
  metrics->lMaxCharInc = PANGO_PIXELS(pango_font_metrics_get_approximate_digit_width(measured)) * 2;
  metrics->lEmHeight = metrics->lMaxAscender;
  // In tenths of a point: a 10 point font gives 100.
  metrics->sNominalPointSize = pango_font_description_get_size(description) / PANGO_SCALE * 10;
  const std::size_t dot = font.find('.');
  const std::string face = dot != std::string::npos ? font.substr(dot + 1) : font;
  // strncpy adds no terminator when it cuts a name off; the struct was zeroed above and the last
  // byte is left out, so the name still ends properly.
  std::strncpy(metrics->szFacename, face.c_str(), sizeof(metrics->szFacename) - 1);
  // The face is the name the program asked for, while the family is the one Pango was given for
  // it.
  std::strncpy(metrics->szFamilyname, pango_font_description_get_family(description),
               sizeof(metrics->szFamilyname) - 1);
  pango_font_metrics_unref(measured);
  pango_font_description_free(description);
  g_object_unref(layout);
  return true;
}

bool GpiQueryTextBox(HPS handle, LONG count, const char* text, LONG points, POINTL* box) {
  PresentationSpace* space = SpaceOf(handle);
  if (space == nullptr || box == nullptr || points <= 0) return false;
  Window* window = Find(space->window);
  const std::string font = window != nullptr ? FontOf(*window) : kDefaultFont;
  PangoLayout* layout = MakeLayout(space->cr, font, TextOf(count, text));
  int width = 0, height = 0;
  pango_layout_get_pixel_size(layout, &width, &height);
  const LONG ascent = PANGO_PIXELS(pango_layout_get_baseline(layout));
  // What the rounded baseline leaves of the height, so the two together match the layout again.
  const LONG descent = height - ascent;
  g_object_unref(layout);
  // Relative to the start of the baseline with y upwards: top left, bottom left, top right, bottom
  // right, then where the next text would start. A layout 40 wide and 18 high with ascent 14 gives
  // (0, 14), (0, -4), (40, 14), (40, -4), (40, 0).
  const POINTL corners[TXTBOX_COUNT] = {{0, ascent}, {0, -descent}, {width, ascent},
                                        {width, -descent}, {width, 0}};
  // A caller with room for fewer points gets the first ones; with room for more, the rest stays
  // untouched.
  for (LONG i = 0; i < std::min<LONG>(points, TXTBOX_COUNT); ++i) box[i] = corners[i];
  return true;
}

LONG WinDrawText(HPS handle, LONG count, const char* text, RECTL* rectangle, LONG foreground,
                 LONG background, ULONG flags) {
  PresentationSpace* space = SpaceOf(handle);
  if (space == nullptr || rectangle == nullptr) return 0;
  Window* window = Find(space->window);
  const std::string font = window != nullptr ? FontOf(*window) : kDefaultFont;
  std::string value = TextOf(count, text);
  const int height = HeightOf(*space);
  const RECTL area = *rectangle;
  // Erases the full rectangle and not just the area behind the letters, before the text goes down.
  if ((flags & DT_ERASERECT) != 0) {
    cairo_set_operator(space->cr, CAIRO_OPERATOR_OVER);
    SetSource(space->cr, RgbOf(*space, background));
    cairo_rectangle(space->cr, area.xLeft, height - area.yTop, area.xRight - area.xLeft,
                    area.yTop - area.yBottom);
    cairo_fill(space->cr);
  }
  // "~" marks the mnemonic: it is not drawn, the character after it is underlined.
  int underline = -1;
  if ((flags & DT_MNEMONIC) != 0) {
    // The first tilde alone counts: "E~xit" becomes "Exit" with index 1 underlined, and later
    // tildes are drawn.
    const std::size_t tilde = value.find('~');
    if (tilde != std::string::npos) {
      value.erase(tilde, 1);
      underline = static_cast<int>(tilde);
    }
  }
  PangoLayout* layout = MakeLayout(space->cr, font, value);
  // A tilde at the very end leaves no character behind it to underline.
  if (underline >= 0 && underline < static_cast<int>(value.size())) {
    PangoAttrList* attributes = pango_attr_list_new();
    PangoAttribute* attribute = pango_attr_underline_new(PANGO_UNDERLINE_SINGLE);
    // Pango counts these indices in bytes of the text, which is what find returned.
    attribute->start_index = static_cast<guint>(underline);
    attribute->end_index = static_cast<guint>(underline + 1);
    // The list takes over the attribute, so releasing the list is enough.
    pango_attr_list_insert(attributes, attribute);
    pango_layout_set_attributes(layout, attributes);
    pango_attr_list_unref(attributes);
  }
  const int areaWidth = area.xRight - area.xLeft;
  if ((flags & DT_WORDBREAK) != 0) {
    // Set before measuring, so that the height below counts the wrapped lines.
    pango_layout_set_width(layout, areaWidth * PANGO_SCALE);
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD);
  }
  int textWidth = 0, textHeight = 0;
  pango_layout_get_pixel_size(layout, &textWidth, &textHeight);
  double x = area.xLeft;
  // A text 40 wide in an area from 0 to 100 starts at 30. DT_RIGHT is tested afterwards and wins
  // if both are given.
  if ((flags & DT_CENTER) != 0) x = area.xLeft + (areaWidth - textWidth) / 2.0;
  if ((flags & DT_RIGHT) != 0) x = area.xRight - textWidth;
  double top = height - area.yTop;
  const int areaHeight = area.yTop - area.yBottom;
  // A text higher than the area gives a negative shift: it sticks out equally above and below, and
  // the clip cuts it.
  if ((flags & DT_VCENTER) != 0) top += (areaHeight - textHeight) / 2.0;
  if ((flags & DT_BOTTOM) != 0) top += areaHeight - textHeight;
  const std::uint32_t rgb = RgbOf(*space, foreground);
  // The clip holds until the matching restore; without the pair it would also cut later drawing on
  // this space.
  cairo_save(space->cr);
  cairo_rectangle(space->cr, area.xLeft, height - area.yTop, areaWidth, areaHeight);
  cairo_clip(space->cr);
  cairo_set_operator(space->cr, CAIRO_OPERATOR_OVER);
  SetSource(space->cr, rgb);
  cairo_move_to(space->cr, x, top);
  pango_cairo_show_layout(space->cr, layout);
  cairo_restore(space->cr);
  const double baseline = pango_layout_get_baseline(layout) / static_cast<double>(PANGO_SCALE);
  g_object_unref(layout);
  DrawOp op;
  op.kind = DrawOp::Kind::kText;
  // Turns the baseline back into window coordinates: with height 100, top 20 and baseline 12 the
  // record lies at y 68.
  op.area = RECTL{static_cast<LONG>(x), static_cast<LONG>(height - top - baseline),
                  static_cast<LONG>(x) + textWidth, static_cast<LONG>(height - top - baseline)};
  op.rgb = rgb;
  op.text = value;
  op.font = font;
  Record(*space, op);
  // Counted in bytes after the mnemonic mark has been taken out.
  return static_cast<LONG>(value.size());
}

// ---- Presentation parameters ---------------------------------------------------------

bool WinSetPresParam(HWND handle, ULONG id, ULONG size, const void* value) {
  Window* window = Find(handle);
  if (window == nullptr || value == nullptr) return false;
  switch (id) {
    case PP_FONTNAMESIZE:
      // Ends at a terminator or at size bytes, so a value without a terminator is accepted too.
      window->font.assign(static_cast<const char*>(value), strnlen(static_cast<const char*>(value), size));
      break;
    case PP_FOREGROUNDCOLOR:
    case PP_BACKGROUNDCOLOR: {
      if (size < sizeof(ULONG)) return false;
      ULONG rgb = 0;
      // Copied bytewise, since the caller's pointer need not be aligned for a ULONG.
      std::memcpy(&rgb, value, sizeof(rgb));
      (id == PP_FOREGROUNDCOLOR ? window->foreground : window->background) = rgb & 0xFFFFFF;
      break;
    }
    default:
      return false;
  }
  Ops().textChanged(*window);
  // Sent after the value is stored, so a handler that queries the parameter sees the new one. The
  // handler may destroy the window, which is why it is looked up again for the repaint.
  Send(*window, WM_PRESPARAMCHANGED, MPFROMLONG(static_cast<LONG>(id)), 0);
  if (Window* again = Find(handle)) Invalidate(*again);
  return true;
}

ULONG WinQueryPresParam(HWND handle, ULONG id, ULONG id2, ULONG* foundId, ULONG size,
                        void* value, ULONG options) {
  // The nearest window with a value wins. Both ids are tried on one window before its parent is
  // asked, so a child's id2 beats a parent's id.
  for (Window* window = Find(handle); window != nullptr; window = Find(window->parent)) {
    for (ULONG wanted : {id, id2}) {
      if (wanted == 0) continue;
      if (wanted == PP_FONTNAMESIZE && !window->font.empty()) {
        // The length includes the terminator: "10.Helv" needs 8 bytes, and with room for 4 the
        // caller gets "10." and a terminator.
        const ULONG length = std::min<ULONG>(size, static_cast<ULONG>(window->font.size() + 1));
        if (length > 0) {
          std::memcpy(value, window->font.c_str(), length);
          static_cast<char*>(value)[length - 1] = '\0';
        }
        if (foundId != nullptr) *foundId = wanted;
        return length;
      }
      // Any id other than the foreground picks the background here; the condition below sorts out
      // ids that are no colours.
      const std::optional<std::uint32_t>& color =
          wanted == PP_FOREGROUNDCOLOR ? window->foreground : window->background;
      if ((wanted == PP_FOREGROUNDCOLOR || wanted == PP_BACKGROUNDCOLOR) && color &&
          size >= sizeof(ULONG)) {
        const ULONG rgb = *color;
        std::memcpy(value, &rgb, sizeof(rgb));
        if (foundId != nullptr) *foundId = wanted;
        return sizeof(ULONG);
      }
    }
    // With QPF_NOINHERIT the search ends after the window itself.
    if ((options & QPF_NOINHERIT) != 0 || window->parent == HWND_DESKTOP) break;
  }
  return 0;
}

LONG WinQuerySysColor(HWND /*desktop*/, LONG index, LONG /*reserved*/) {
  return static_cast<LONG>(RgbOfIndex(index));
}

}  // namespace os2

// ---- Records and the painted surface -------------------------------------------------

namespace quince {

const std::vector<DrawOp>& DrawLog(os2::HWND window) {
  // Gives unknown windows an empty log that lives as long as the program, so the returned
  // reference has something to refer to.
  static const std::vector<DrawOp> none;
  pm::Window* record = pm::Find(window);
  // The reference points into the window's own record, so it must not be used after the window is
  // destroyed.
  return record != nullptr ? record->drawLog : none;
}

void ClearDrawLog(os2::HWND window) {
  if (pm::Window* record = pm::Find(window)) record->drawLog.clear();
}

bool SaveWindowPicture(os2::HWND window, const std::string& pngPath) {
  pm::Window* record = pm::Find(window);
  // Fails for a window that has not been drawn on, rather than writing an empty picture.
  if (record == nullptr || !record->surface) return false;
  return cairo_surface_write_to_png(record->surface->image, pngPath.c_str()) == CAIRO_STATUS_SUCCESS;
}

std::optional<std::uint32_t> PictureColorAt(os2::HWND window, os2::LONG x, os2::LONG y) {
  pm::Window* record = pm::Find(window);
  if (record == nullptr || !record->surface) return std::nullopt;
  cairo_surface_t* image = record->surface->image;
  const int width = cairo_image_surface_get_width(image);
  const int height = cairo_image_surface_get_height(image);
  // Rows are stored from the top: in a picture 100 high, y 0 is row 99 and y 99 is row 0. A y
  // outside the picture gives a row outside it, which the next test catches.
  const int row = height - 1 - y;
  if (x < 0 || x >= width || row < 0 || row >= height) return std::nullopt;
  // Cairo may hold back drawing; it must be written out before the pixels are read directly.
  cairo_surface_flush(image);
  const unsigned char* data = cairo_image_surface_get_data(image);
  const int stride = cairo_image_surface_get_stride(image);
  std::uint32_t pixel = 0;
  // Rows are stride bytes apart, which can be more than four times the width. A pixel of this
  // format is one 32-bit word in the machine's byte order with an unused top byte, which the mask
  // removes.
  std::memcpy(&pixel, data + row * stride + x * 4, sizeof(pixel));
  return pixel & 0xFFFFFF;
}

}  // namespace quince
