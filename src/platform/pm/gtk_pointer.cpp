// The real pointer of an X11 desktop, moved and pressed through the X test extension, for
// what must be done as a user does it: a drag between two windows, which GTK starts only
// from the pointer's own events.
#include <gdk/gdkx.h>
#include <X11/extensions/XTest.h>

#include "platform/pm/gtk_part.h"

namespace quince::pm {

namespace {

constexpr int kSteps = 20;
constexpr int kSettleMoves = 5;

// The point of a window (y upwards) on the screen.
bool ScreenPoint(Window& window, os2::LONG x, os2::LONG y, int* screenX, int* screenY) {
  GtkPart* part = PartOf(window);
  if (part == nullptr || part->widget == nullptr || !gtk_widget_get_mapped(part->widget)) return false;
  GdkWindow* surface = gtk_widget_get_window(part->widget);
  int originX = 0, originY = 0;
  gdk_window_get_origin(surface, &originX, &originY);
  GtkAllocation allocation;
  gtk_widget_get_allocation(part->widget, &allocation);
  if (!gtk_widget_get_has_window(part->widget)) {
    originX += allocation.x;
    originY += allocation.y;
  }
  *screenX = originX + x;
  *screenY = originY + (allocation.height - y);
  return true;
}

// Lets the server and GTK take what was sent: the drag's messages go back and forth.
void Settle(Display* display) {
  XSync(display, False);
  while (g_main_context_pending(nullptr)) g_main_context_iteration(nullptr, FALSE);
}

}  // namespace

bool DragWithMouseOnScreen(Window& from, os2::LONG fromX, os2::LONG fromY, Window& to, os2::LONG toX, os2::LONG toY) {
  GdkDisplay* gdkDisplay = gdk_display_get_default();
  if (gdkDisplay == nullptr || !GDK_IS_X11_DISPLAY(gdkDisplay)) return false;
  Display* display = GDK_DISPLAY_XDISPLAY(gdkDisplay);
  int eventBase = 0, errorBase = 0, major = 0, minor = 0;
  if (!XTestQueryExtension(display, &eventBase, &errorBase, &major, &minor)) return false;
  int startX = 0, startY = 0, endX = 0, endY = 0;
  if (!ScreenPoint(from, fromX, fromY, &startX, &startY) || !ScreenPoint(to, toX, toY, &endX, &endY)) return false;
  XTestFakeMotionEvent(display, -1, startX, startY, CurrentTime);
  Settle(display);
  XTestFakeButtonEvent(display, 1, True, CurrentTime);
  Settle(display);
  for (int step = 1; step <= kSteps; ++step) {
    XTestFakeMotionEvent(display, -1, startX + (endX - startX) * step / kSteps,
                         startY + (endY - startY) * step / kSteps, CurrentTime);
    Settle(display);
  }
  // A few moves over the target, so that it has answered before the button is let go.
  for (int move = 0; move < kSettleMoves; ++move) {
    XTestFakeMotionEvent(display, -1, endX + move % 2, endY, CurrentTime);
    Settle(display);
  }
  XTestFakeButtonEvent(display, 1, False, CurrentTime);
  Settle(display);
  return true;
}

}  // namespace quince::pm
