// The progress ruler ("Quince.ProgRule"): a scale from 0 % to 100 % under the caption
// "Approximate Completion", on which an inverted band grows with the estimated progress.
// It counts seconds against an expected total, corrected by the copy's progress reports.
//
// Sections: the record; layout and placement; the band; painting; the procedure.
#include <algorithm>
#include <cstring>
#include <memory>

#include "install/install_windows.h"
#include "platform/pm/gpi.h"
#include "platform/pm/message_queue.h"
#include "platform/pm/messages.h"
#include "platform/pm/pm_state.h"
#include "platform/pm/resources.h"
#include "platform/pm/windows.h"

namespace quince {

// Draws a percentage scale and an inverted band on it that grows with time. A start message sets
// the expected seconds and a one-second timer; ticks and progress reports post band messages,
// which SetBand turns into pixels. Inverting twice restores the picture, so the rectangle last
// inverted is kept in the window's record and must match the screen. Range and option messages
// only store values; a layout message or a new size recomputes the scale from them. The record
// lives from WM_CREATE to WM_DESTROY, while the font measures are shared by the rulers.
bool RegisterPromptClass(os2::HAB anchor);

namespace {

using namespace os2;

constexpr ULONG kSecondsTimer = 207;
constexpr int kOptionWholePixels = 1;
constexpr int kOptionCentre = 2;
// As a band end this leaves that end where it is; given for both ends it takes the band off the
// screen.
constexpr USHORT kKeep = 0xFFFF;
// Tick heights, in percent of the line height, by tick index modulo 10.
constexpr int kTickHeights[10] = {80, 40, 40, 40, 40, 60, 40, 40, 40, 40};

// ---- The record ----------------------------------------------------------------------

struct RulerData {
  std::int32_t scaleLeft = 0;
  std::int32_t baselineOffset = 0;
  // Place and size as asked for; a negative value means none was given, and Fit chooses.
  std::int16_t x = -1, y = -1, cx = -1, cy = -1;
  std::int32_t bandShown = 0;
  std::int32_t running = 0;
  std::int32_t paused = 0;
  // Band ends are counted from low, whereas the band messages carry percentages as shown on the
  // scale. With a range from 20 to 100, 50 is kept as 30.
  std::int32_t bandFrom = 0, bandTo = 0;
  std::int32_t usableWidth = 0;
  std::int32_t scaleWidth = 0;
  std::int32_t baseline = 0;
  std::int32_t lineHeight = 0;
  std::int32_t pixelsPerTick = 0;
  RECTL bandRect{};
  std::int32_t low = 0, high = 100;
  std::int32_t colorKind = 5;
  std::int32_t firstTick = 0, lastTick = 99, tickCount = 100;
  std::int32_t options = 7;
  std::uint32_t elapsed = 0, total = 0;
  char caption[100] = "Approximate Completion";
};

// Shared by every ruler: measured when the first one is made.
struct RulerMetrics {
  bool measured = false;
  LONG averageWidth = 7;
  LONG lineHeight = 14;
  LONG margin = 17;
};

RulerMetrics g_metrics;

RulerData* DataOf(HWND window) { return static_cast<RulerData*>(WinQueryWindowPtr(window, QWL_USER)); }

int TickHeight(int tick) { return kTickHeights[tick % 10] * g_metrics.lineHeight / 100; }

// ---- Layout and placement ------------------------------------------------------------

void Layout(RulerData* data, LONG width) {
  data->baseline = data->baselineOffset;
  data->usableWidth = width - 2 * g_metrics.margin;
  data->scaleWidth = data->usableWidth;
  // Truncated to whole pixels. A window 500 wide with margins of 17 has 466 usable, so 100 ticks
  // get 4 each.
  data->pixelsPerTick = data->tickCount > 0 && data->scaleWidth > 0
                            ? static_cast<std::int32_t>(static_cast<double>(data->scaleWidth) / data->tickCount)
                            : 0;
  // The scale shrinks to what the whole-pixel ticks fill, 400 in that example, and the 66 left
  // over are split, putting its left end at 33 + 17 = 50.
  if (data->options & kOptionWholePixels) {
    data->scaleWidth = data->tickCount * data->pixelsPerTick;
    if (data->options & kOptionCentre) data->scaleLeft = (data->usableWidth - data->scaleWidth) / 2 + g_metrics.margin;
  }
}

void Fit(HWND window, RulerData* data, HWND parent) {
  RECTL area;
  WinQueryWindowRect(parent, &area);
  LONG x = data->x, y = data->y, cx = data->cx, cy = data->cy;
  ULONG flags = SWP_MOVE | SWP_SIZE;
  if (x < 0 || y < 0) {
    flags = SWP_SIZE;
    // Both are cleared even if one was given, so that the centring below applies and missing sizes
    // are reckoned from the owner's corner.
    x = y = 0;
  }
  if (cx < 0) cx = area.xRight - x;
  if (cy < 0) cy = area.yTop - y;
  WinSetWindowPos(window, NULLHANDLE, x, y, cx, cy, flags);
  if (x <= 0 && y <= 0) {
    // Centred across, 60 % of the free room up, within the owner.
    const LONG left = (500 * (area.xRight - cx)) / 1000;
    const LONG bottom = (600 * (area.yTop - cy)) / 1000;
    WinSetWindowPos(window, NULLHANDLE, left, bottom, 0, 0, SWP_MOVE);
  }
}

// ---- The band ------------------------------------------------------------------------

void InvertBox(HPS space, LONG left, LONG bottom, LONG right, LONG top) {
  if (right <= left) return;
  GpiSetMix(space, FM_INVERT);
  const POINTL from{left, bottom};
  // GpiBox includes its corner points, so the exclusive right and top are drawn one less.
  const POINTL to{right - 1, top - 1};
  GpiMove(space, &from);
  GpiBox(space, DRO_FILL, &to, 0, 0);
  GpiSetMix(space, FM_DEFAULT);
}

RECTL BandRectangle(const RulerData* data) {
  const double span = data->high - data->low > 0 ? data->high - data->low : 1;
  RECTL band;
  band.xLeft = static_cast<LONG>(data->bandFrom / span * data->scaleWidth + data->scaleLeft);
  band.xRight = static_cast<LONG>(data->bandTo / span * data->scaleWidth + data->scaleLeft);
  band.yBottom = data->baseline;
  band.yTop = data->baseline + TickHeight(1);
  const LONG width = band.xRight - band.xLeft;
  // A band narrower than one character is widened to stay visible: at 0 % with an average width of
  // 7 it reaches 3 pixels to either side of the start.
  if (width >= 0 && width < g_metrics.averageWidth) {
    const LONG widen = (g_metrics.averageWidth - width) / 2;
    band.xLeft -= widen;
    band.xRight += widen;
  }
  return band;
}

void SetBand(HWND window, RulerData* data, USHORT from, USHORT to) {
  const HPS space = WinGetPS(window);
  // Inverting the same rectangle once more erases the band, but only if it is showing; otherwise
  // this would draw it.
  if (from == kKeep && to == kKeep) {
    if (data->bandShown) {
      const RECTL& old = data->bandRect;
      InvertBox(space, old.xLeft, old.yBottom, old.xRight, old.yTop);
      data->bandShown = 0;
    }
    WinReleasePS(space);
    return;
  }
  std::int32_t newFrom = from == kKeep ? data->bandFrom + data->low : from;
  std::int32_t newTo = to == kKeep ? data->bandTo + data->low : to;
  // The start is held within the range and the end never falls before it, so the width cannot be
  // negative. A timer that has run past the total is held at 100 here.
  newFrom = std::clamp(std::min(newFrom, 100), data->low, data->high);
  newTo = std::max(std::min({newTo, 100, data->high}), newFrom);
  data->bandFrom = newFrom - data->low;
  data->bandTo = newTo - data->low;
  const RECTL band = BandRectangle(data);
  const RECTL& old = data->bandRect;
  // Going from 50..150 to 50..154 inverts only 150..154; the left strip is empty and InvertBox
  // skips it. A band that shrinks is cut back the same way.
  if (data->bandShown && old.yTop - old.yBottom == band.yTop - band.yBottom && old.xLeft < band.xRight) {
    // Only the strips that differ change, so that the scale is not drawn again.
    InvertBox(space, std::min(old.xLeft, band.xLeft), band.yBottom, std::max(old.xLeft, band.xLeft), band.yTop);
    InvertBox(space, std::min(old.xRight, band.xRight), band.yBottom, std::max(old.xRight, band.xRight), band.yTop);
  } else {
    if (data->bandShown) InvertBox(space, old.xLeft, old.yBottom, old.xRight, old.yTop);
    InvertBox(space, band.xLeft, band.yBottom, band.xRight, band.yTop);
  }
  data->bandRect = band;
  data->bandShown = 1;
  WinReleasePS(space);
}

// ---- Painting ------------------------------------------------------------------------

LONG TextWidth(HPS space, const char* text) {
  POINTL box[TXTBOX_COUNT];
  if (!GpiQueryTextBox(space, static_cast<LONG>(std::strlen(text)), text, TXTBOX_COUNT, box)) return 0;
  return box[TXTBOX_BOTTOMRIGHT].x - box[TXTBOX_BOTTOMLEFT].x;
}

void Paint(HWND window, const RulerData* data) {
  RECTL update;
  const HPS space = WinBeginPaint(window, NULLHANDLE, &update);
  RECTL area;
  WinQueryWindowRect(window, &area);
  WinFillRect(space, &area, InstallColor(data != nullptr ? data->colorKind : 5, 0));
  // Without a record, or when too narrow for a pixel per tick, only the background appears.
  // WinEndPaint is still due, or the window would go on asking to be painted.
  if (data == nullptr || data->pixelsPerTick == 0) {
    WinEndPaint(space);
    return;
  }
  GpiSetColor(space, InstallColor(data->colorKind, 2));
  const POINTL captionAt{data->scaleLeft + (data->scaleWidth - TextWidth(space, data->caption)) / 2,
                         data->baseline + 3 * data->lineHeight};
  GpiCharStringAt(space, &captionAt, static_cast<LONG>(std::strlen(data->caption)), data->caption);
  POINTL from{data->scaleLeft, data->baseline};
  POINTL to{data->scaleLeft + data->scaleWidth, data->baseline};
  GpiMove(space, &from);
  GpiLine(space, &to);
  int major = 0;
  for (int tick = data->firstTick; tick <= data->lastTick + 1; ++tick) {
    const int step = tick - data->firstTick;
    // Multiplying before truncating keeps the error from adding up: tick 50 of a scale 466 wide is
    // at 233, not at 50 times 4.
    const LONG x = (data->options & kOptionWholePixels)
                       ? data->scaleLeft + step * data->pixelsPerTick
                       : data->scaleLeft + static_cast<LONG>(step * (static_cast<double>(data->scaleWidth) / data->tickCount));
    if (data->pixelsPerTick > 1 || tick % 2 == 0) {
      from = {x, data->baseline};
      to = {x, data->baseline + TickHeight(tick)};
      GpiMove(space, &from);
      GpiLine(space, &to);
    }
    if (tick % 10 == 0) {
      // Labels thin out as ticks get closer. With an average width of 7, 4 pixels or more label
      // each ten, 2 or 3 every second one, and 1 every fourth: 0 %, 40 %, 80 %.
      const bool labelled = data->pixelsPerTick > g_metrics.averageWidth / 2 ||
                            (major % 2 == 0 && data->pixelsPerTick > 1) ||
                            (major % 4 == 0 && data->pixelsPerTick > 0);
      if (labelled) {
        const std::string label = std::to_string(tick) + "%";
        const POINTL at{x - TextWidth(space, label.c_str()) / 2, data->baseline + data->lineHeight};
        GpiCharStringAt(space, &at, static_cast<LONG>(label.size()), label.c_str());
      }
      ++major;
    }
  }
  if (data->bandShown) {
    const RECTL& band = data->bandRect;
    InvertBox(space, band.xLeft, band.yBottom, band.xRight, band.yTop);
  }
  WinEndPaint(space);
}

// ---- The procedure -------------------------------------------------------------------

void Measure(HWND window) {
  if (g_metrics.measured) return;
  const HPS space = WinGetPS(window);
  FONTMETRICS metrics;
  if (GpiQueryFontMetrics(space, sizeof metrics, &metrics)) {
    g_metrics.averageWidth = metrics.lAveCharWidth;
    g_metrics.lineHeight = metrics.lMaxBaselineExt;
  }
  WinReleasePS(space);
  // 2.5 characters, 17 for a width of 7, leave room for the half of an end label that sticks out
  // past the scale.
  g_metrics.margin = static_cast<LONG>(2.5 * g_metrics.averageWidth);
  g_metrics.measured = true;
}

void Progress(HWND window, RulerData* data, SHORT percent, SHORT seconds) {
  if (seconds > 0) data->total = static_cast<std::uint32_t>(seconds);
  if (percent < 0 || percent > 100) return;
  WinPostMsg(window, WM_RULER_BAND, kKeep, static_cast<MPARAM>(percent));
  if (seconds > 0) {
    // 25 % of a new total of 200 sets the clock to 50. Without a new total, 60 seconds gone at 25
    // % make the total 240. The next timer tick goes on from there.
    data->elapsed = static_cast<std::uint32_t>(percent) * data->total / 100;
  } else if (data->elapsed > 0 && percent > 0) {
    // The time taken so far says how long the whole will take.
    data->total = data->elapsed * 100 / static_cast<std::uint32_t>(percent);
  }
}

MRESULT RulerProcedure(HWND window, ULONG message, MPARAM mp1, MPARAM mp2) {
  RulerData* data = DataOf(window);
  if (message == WM_CREATE) {
    Measure(window);
    auto made = std::make_unique<RulerData>();
    made->lineHeight = g_metrics.lineHeight;
    made->scaleLeft = g_metrics.margin;
    RECTL area;
    WinQueryWindowRect(window, &area);
    Layout(made.get(), area.xRight);
    // From here the window owns the record; WM_DESTROY deletes it.
    WinSetWindowPtr(window, QWL_USER, made.release());
    return 0;
  }
  // Messages can arrive before WM_CREATE has stored the record and after WM_DESTROY has removed
  // it.
  if (data == nullptr) {
    if (message == WM_PAINT) Paint(window, nullptr);
    return WinDefWindowProc(window, message, mp1, mp2);
  }
  switch (message) {
    case WM_DESTROY:
      // The timer stops and the pointer is cleared before the delete, so a late message finds null
      // instead of freed memory.
      WinStopTimer(WinQueryAnchorBlock(window), window, kSecondsTimer);
      WinSetWindowPtr(window, QWL_USER, nullptr);
      delete data;
      return 0;
    case WM_RULER_RANGE:
      data->low = SHORT1FROMMP(mp1);
      data->high = SHORT1FROMMP(mp2);
      data->firstTick = data->low;
      data->lastTick = data->high - 1;
      data->tickCount = data->high - data->low;
      return 0;
    case WM_RULER_COLORS:
      if (static_cast<LONG>(LONGFROMMP(mp1)) > 0) data->colorKind = static_cast<std::int32_t>(LONGFROMMP(mp1));
      return 0;
    case WM_RULER_OPTIONS:
      data->options = static_cast<std::int32_t>(LONGFROMMP(mp1));
      return 0;
    case WM_RULER_CAPTION:
      // Copies at most 99 bytes; the last one stays zero from the initial value, so a longer
      // caption is cut but still ended.
      std::strncpy(data->caption, static_cast<const char*>(PVOIDFROMMP(mp1)), sizeof data->caption - 1);
      return 0;
    case WM_RULER_QUERYOPTIONS:
      return static_cast<MRESULT>(data->options);
    case WM_RULER_START: {
      const USHORT start = SHORT1FROMMP(mp2);
      WinPostMsg(window, WM_RULER_BAND, start, start);
      data->elapsed = 0;
      data->total = SHORT2FROMMP(mp2);
      data->running = 1;
      data->paused = 0;
      WinStartTimer(WinQueryAnchorBlock(window), window, kSecondsTimer, 1000);
      return 0;
    }
    case WM_RULER_STOP:
      data->running = 0;
      WinStopTimer(WinQueryAnchorBlock(window), window, kSecondsTimer);
      WinPostMsg(window, WM_RULER_BAND, static_cast<MPARAM>(data->bandFrom + data->low), static_cast<MPARAM>(SHORT1FROMMP(mp2)));
      return 0;
    case WM_RULER_PROGRESS:
      Progress(window, data, static_cast<SHORT>(SHORT1FROMMP(mp2)), static_cast<SHORT>(SHORT2FROMMP(mp2)));
      return 0;
    case WM_RULER_PAUSE:
      data->paused = 1;
      return 0;
    case WM_RULER_RESUME:
      data->paused = 0;
      return 0;
    case WM_RULER_BAND:
      SetBand(window, data, SHORT1FROMMP(mp1), SHORT1FROMMP(mp2));
      return 0;
    case WM_RULER_FIT:
      Fit(window, data, HWNDFROMMP(mp1));
      return 0;
    case WM_RULER_PLACE:
      // The casts to signed make 0xFFFF a -1, the mark for not given. Nothing moves until
      // WM_RULER_FIT.
      data->x = static_cast<std::int16_t>(SHORT1FROMMP(mp1));
      data->cx = static_cast<std::int16_t>(SHORT2FROMMP(mp1));
      data->y = static_cast<std::int16_t>(SHORT1FROMMP(mp2));
      data->cy = static_cast<std::int16_t>(SHORT2FROMMP(mp2));
      return 0;
    case WM_RULER_LAYOUT:
      // Layout takes the margins off again, so the window's full width is rebuilt here: 466 + 34 =
      // 500.
      Layout(data, data->usableWidth + 2 * g_metrics.margin);
      WinInvalidateRect(window, nullptr, false);
      return 0;
    case WM_SIZE:
      Layout(data, SHORT1FROMMP(mp2));
      if (data->bandShown) {
        // The stored rectangle belongs to the old scale. Marking the band hidden keeps it from
        // being inverted again, and the posted message draws the band with the new measures.
        data->bandShown = 0;
        WinPostMsg(window, WM_RULER_BAND, static_cast<MPARAM>(data->bandFrom + data->low),
                   static_cast<MPARAM>(data->bandTo + data->low));
      }
      WinInvalidateRect(window, nullptr, false);
      return 0;
    case WM_TIMER:
      if (SHORT1FROMMP(mp1) == kSecondsTimer && !data->paused) {
        // 30 seconds of 120 give 25; only the right end of the band moves.
        ++data->elapsed;
        // A total of 0 (a list that set no time) shows nothing new.
        if (data->total > 0)
          WinPostMsg(window, WM_RULER_BAND, kKeep, static_cast<MPARAM>(data->elapsed * 100 / data->total));
      }
      return 0;
    case WM_PAINT:
      Paint(window, data);
      return 0;
    default:
      return WinDefWindowProc(window, message, mp1, mp2);
  }
}

}  // namespace

void ResetRulerMetrics() { g_metrics = RulerMetrics{}; }

bool QueryRulerState(HWND ruler, RulerState* state) {
  const RulerData* data = DataOf(ruler);
  if (data == nullptr) return false;
  state->elapsed = static_cast<int>(data->elapsed);
  state->total = static_cast<int>(data->total);
  state->bandFrom = data->bandFrom;
  state->bandTo = data->bandTo;
  state->bandShown = data->bandShown != 0;
  state->running = data->running != 0;
  state->paused = data->paused != 0;
  state->pixelsPerTick = data->pixelsPerTick;
  state->scaleLeft = data->scaleLeft;
  state->scaleWidth = data->scaleWidth;
  return true;
}

// The extra window bytes hold the pointer to the ruler's record. If the prompt class fails, the
// ruler class is not tried.
bool RegisterInstallWindowClasses(HAB anchor) {
  return RegisterPromptClass(anchor) && WinRegisterClass(anchor, kRulerClass, RulerProcedure, WS_CLIPSIBLINGS, sizeof(void*));
}

}  // namespace quince
