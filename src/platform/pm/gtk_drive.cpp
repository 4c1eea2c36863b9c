// The GTK backend's test driver: what a program does in the user's place goes through the
// real widgets (a button's click, an entry's text, a menu opened on the screen, a window
// closed by the desktop), so that GTK's own signals report it as they would a user's;
// drags are offered to the desktop and the real pointer drags, and pictures are the
// screen's pixels.
//
// Sections: user actions; the driver table.
#include "platform/pm/gtk_part.h"
#include "platform/pm/test_driver.h"

namespace quince::pm {

namespace {

// ---- User actions --------------------------------------------------------------------

void SimulateClick(Window& control) {
  GtkPart* part = PartOf(control);
  if (part != nullptr && part->widget != nullptr && GTK_IS_BUTTON(part->widget)) {
    gtk_button_clicked(GTK_BUTTON(part->widget));
    return;
  }
  UserClicked(control);
}

void SimulateFocus(Window& control) {
  GtkPart* part = PartOf(control);
  if (part != nullptr && part->widget != nullptr && gtk_widget_get_can_focus(part->widget)) {
    gtk_widget_grab_focus(part->widget);
  }
  // Without a window manager the desktop may not pass the focus on; the record follows
  // the user's intent either way.
  if (Window* again = Find(control.handle)) UserFocused(*again);
}

void SimulateType(Window& entry, const std::string& text) {
  const os2::HWND handle = entry.handle;
  SimulateFocus(entry);
  Window* again = Find(handle);
  GtkPart* part = again != nullptr ? PartOf(*again) : nullptr;
  if (part == nullptr || part->widget == nullptr) return;
  part->updating = true;
  gtk_entry_set_text(GTK_ENTRY(part->widget), text.c_str());
  part->updating = false;
  UserEdited(*again, gtk_entry_get_text(GTK_ENTRY(part->widget)));
}

void SimulateOpenMenu(Window& frame, os2::USHORT submenuId) { OpenMenuOnScreen(frame, submenuId); }
void SimulateMenuItem(Window& frame, os2::USHORT id) { ChooseMenuItemOnScreen(frame, id); }

void SimulateClose(Window& topLevel) {
  GtkPart* part = PartOf(topLevel);
  if (part != nullptr && part->widget != nullptr && GTK_IS_WINDOW(part->widget)) {
    gtk_window_close(GTK_WINDOW(part->widget));
    return;
  }
  UserClose(topLevel);
}

bool Drawn(Window& topLevel, int timeLimitMilliseconds) {
  GtkPart* part = PartOf(topLevel);
  return part != nullptr && part->widget != nullptr && WaitUntilDrawn(part->widget, timeLimitMilliseconds);
}

// ---- The driver table ----------------------------------------------------------------

constexpr TestDriver kDriver{
    .click = SimulateClick,
    .type = SimulateType,
    .focus = SimulateFocus,
    .openMenu = SimulateOpenMenu,
    .chooseMenuItem = SimulateMenuItem,
    .close = SimulateClose,
    .offerDrag = OfferDragOnScreen,
    .dragWithMouse = DragWithMouseOnScreen,
    .keyOnScreen = PressKeyOnScreen,
    .clickOnScreen = ClickWithMouseOnScreen,
    .capture = CaptureTopLevel,
    .captureScreen = CaptureWholeScreen,
    .drawn = Drawn,
};

}  // namespace

const TestDriver& GtkDriver() { return kDriver; }

}  // namespace quince::pm
