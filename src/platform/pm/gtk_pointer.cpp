// The real pointer and keyboard of an X11 desktop, moved and pressed through the X test
// extension, for what must be done as a user does it: a drag between two windows, which
// GTK starts only from the pointer's own events, and keys that GTK takes for itself (F10
// and the mnemonics of the menu bar).
#include <gdk/gdkx.h>
#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <vector>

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

Display* TestDisplay() {
  GdkDisplay* gdkDisplay = gdk_display_get_default();
  if (gdkDisplay == nullptr || !GDK_IS_X11_DISPLAY(gdkDisplay)) return nullptr;
  Display* display = GDK_DISPLAY_XDISPLAY(gdkDisplay);
  int eventBase = 0, errorBase = 0, major = 0, minor = 0;
  return XTestQueryExtension(display, &eventBase, &errorBase, &major, &minor) ? display : nullptr;
}

// The key symbol of a window system key: a virtual key, or a character (lower case: the
// shift is a modifier of its own).
KeySym SymbolOf(os2::USHORT flags, os2::USHORT key) {
  if ((flags & os2::KC_VIRTUALKEY) == 0) return key < 0x80 ? static_cast<KeySym>(key) : NoSymbol;
  if (key >= os2::VK_F1 && key <= os2::VK_F12) return XK_F1 + (key - os2::VK_F1);
  static const std::pair<os2::USHORT, KeySym> kKeys[] = {
      {os2::VK_NEWLINE, XK_Return}, {os2::VK_ENTER, XK_KP_Enter}, {os2::VK_ESC, XK_Escape},
      {os2::VK_TAB, XK_Tab},        {os2::VK_SPACE, XK_space},    {os2::VK_UP, XK_Up},
      {os2::VK_DOWN, XK_Down},      {os2::VK_LEFT, XK_Left},      {os2::VK_RIGHT, XK_Right},
      {os2::VK_HOME, XK_Home},      {os2::VK_END, XK_End},        {os2::VK_BACKSPACE, XK_BackSpace},
  };
  for (const auto& [vk, symbol] : kKeys)
    if (vk == key) return symbol;
  return NoSymbol;
}

}  // namespace

bool PressKeyOnScreen(Window* topLevel, os2::USHORT flags, os2::USHORT key) {
  Display* display = TestDisplay();
  const KeySym symbol = SymbolOf(flags, key);
  if (display == nullptr || symbol == NoSymbol) return false;
  if (topLevel != nullptr) {
    GtkPart* part = PartOf(*topLevel);
    if (part == nullptr || part->widget == nullptr || !gtk_widget_get_mapped(part->widget)) return false;
    // The keyboard goes to the window, as a click on its title would give it (a pull-down
    // open in it has the keyboard already).
    if (!gtk_window_has_toplevel_focus(GTK_WINDOW(part->widget))) {
      gdk_window_focus(gtk_widget_get_window(part->widget), GDK_CURRENT_TIME);
      Settle(display);
    }
  }
  std::vector<KeyCode> held;
  const std::pair<os2::USHORT, KeySym> kModifiers[] = {
      {os2::KC_CTRL, XK_Control_L}, {os2::KC_ALT, XK_Alt_L}, {os2::KC_SHIFT, XK_Shift_L}};
  for (const auto& [flag, modifier] : kModifiers)
    if ((flags & flag) != 0) held.push_back(XKeysymToKeycode(display, modifier));
  const KeyCode code = XKeysymToKeycode(display, symbol);
  if (code == 0) return false;
  for (KeyCode modifier : held) XTestFakeKeyEvent(display, modifier, True, CurrentTime);
  XTestFakeKeyEvent(display, code, True, CurrentTime);
  XTestFakeKeyEvent(display, code, False, CurrentTime);
  for (auto it = held.rbegin(); it != held.rend(); ++it) XTestFakeKeyEvent(display, *it, False, CurrentTime);
  Settle(display);
  return true;
}

bool ClickWithMouseOnScreen(Window& window, os2::LONG x, os2::LONG y) {
  Display* display = TestDisplay();
  int screenX = 0, screenY = 0;
  if (display == nullptr || !ScreenPoint(window, x, y, &screenX, &screenY)) return false;
  XTestFakeMotionEvent(display, -1, screenX, screenY, CurrentTime);
  Settle(display);
  XTestFakeButtonEvent(display, 1, True, CurrentTime);
  Settle(display);
  XTestFakeButtonEvent(display, 1, False, CurrentTime);
  Settle(display);
  return true;
}

bool DragWithMouseOnScreen(Window& from, os2::LONG fromX, os2::LONG fromY, Window& to, os2::LONG toX, os2::LONG toY) {
  Display* display = TestDisplay();
  if (display == nullptr) return false;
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
