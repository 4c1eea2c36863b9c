// The headless backend's test driver: what a program does in the user's place is done on
// the records, as the user actions a backend reports. There is no desktop to offer drags
// to or move a pointer on, and no screen to take pictures of: a picture of a window is its
// painted surface.
#include "platform/pm/test_driver.h"

namespace quince::pm {

namespace {

void Click(Window& control) { UserClicked(control); }

void Type(Window& entry, const std::string& text) {
  UserFocused(entry);
  if (Window* again = Find(entry.handle)) UserEdited(*again, text);
}

void Focus(Window& control) { UserFocused(control); }
void OpenMenu(Window& frame, os2::USHORT submenuId) { UserMenuOpening(frame, submenuId); }
void ChooseMenuItem(Window& frame, os2::USHORT id) { UserMenuCommand(frame, id); }
void Close(Window& topLevel) { UserClose(topLevel); }
bool OfferDrag(Window&, const ExternalDragItem&) { return false; }
bool DragWithMouse(Window&, os2::LONG, os2::LONG, Window&, os2::LONG, os2::LONG) { return false; }
bool KeyOnScreen(Window*, os2::USHORT, os2::USHORT) { return false; }
bool ClickOnScreen(Window&, os2::LONG, os2::LONG) { return false; }

bool Capture(Window& topLevel, const std::string& pngPath) {
  Window* client = Find(topLevel.client);
  return SaveWindowPicture(client != nullptr ? client->handle : topLevel.handle, pngPath);
}

bool CaptureScreen(const std::string&) { return false; }
bool Drawn(Window&, int) { return true; }

constexpr TestDriver kDriver{
    .click = Click,
    .type = Type,
    .focus = Focus,
    .openMenu = OpenMenu,
    .chooseMenuItem = ChooseMenuItem,
    .close = Close,
    .offerDrag = OfferDrag,
    .dragWithMouse = DragWithMouse,
    .keyOnScreen = KeyOnScreen,
    .clickOnScreen = ClickOnScreen,
    .capture = Capture,
    .captureScreen = CaptureScreen,
    .drawn = Drawn,
};

}  // namespace

const TestDriver& HeadlessDriver() { return kDriver; }

}  // namespace quince::pm
