// The GTK backend: frames and dialogs are GtkWindows, a frame's client and every window
// of a program's own class a GtkLayout that shows the window's painted surface and holds
// its child windows. Waiting for messages runs GTK's main loop, so that the desktop's
// events and the window system's messages are served by one thread.
//
// Sections: start and waiting; keys; top-level windows; child windows; changes; the
// backend table. What a program does in the user's place is gtk_drive.cpp's.
#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/pm/gtk_embed.h"
#include "platform/pm/gtk_part.h"

namespace quince::pm {

// The part hangs on the window as an untyped pointer that Created sets and Destroyed clears, so a
// window can have none. Callers test the result before they use it.
GtkPart* PartOf(Window& window) { return static_cast<GtkPart*>(window.native); }

GtkPart* PartOf(os2::HWND handle) {
  Window* window = Find(handle);
  return window != nullptr ? PartOf(*window) : nullptr;
}

// Turns the window system's label markup into GTK's. A tilde marks the mnemonic there and an
// underscore does so in GTK, so a plain underscore has to be doubled to show as itself:
// "~Save_as\tCtrl+S" becomes "_Save__as".
std::string MnemonicLabel(const std::string& text) {
  std::string label;
  for (char c : text) {
    // Text after the tab is left out of the label altogether, so nothing past it needs converting.
    if (c == '\t') break;
    if (c == '~') {
      label += '_';
    } else if (c == '_') {
      label += "__";
    } else {
      label += c;
    }
  }
  return label;
}

void JoinOwnersGroup(GtkWindow* window, GtkWindow* owner) {
  if (owner != nullptr) gtk_window_group_add_window(gtk_window_get_group(owner), window);
}

// Gives null when there is no top-level window, or when it has no GtkWindow of its own. Code that
// opens a box or dialog takes null to mean "no parent".
GtkWindow* GtkTopLevelOf(Window* window) {
  Window* top = TopLevelOf(window);
  GtkPart* part = top != nullptr ? PartOf(*top) : nullptr;
  if (part == nullptr || part->widget == nullptr || !GTK_IS_WINDOW(part->widget)) return nullptr;
  return GTK_WINDOW(part->widget);
}

namespace {

// ---- Start and waiting ---------------------------------------------------------------

// The display is asked a few times before the program gives up on it: a display server
// that is busy taking many clients at once (a test run, a session starting) can refuse a
// connection for a moment.
bool OpenDisplay() {
  constexpr int kTries = 5;
  for (int attempt = 1; attempt <= kTries; ++attempt) {
    if (gtk_init_check(nullptr, nullptr)) return true;
    // The pauses grow from 100 to 400 ms, one second in all over the five tries. After the last
    // failure there is nothing left to wait for, so it returns at once.
    if (attempt < kTries) std::this_thread::sleep_for(std::chrono::milliseconds(100 * attempt));
  }
  return false;
}

bool Start() {
  // The static runs OpenDisplay on the first call only. A failure is remembered as well: later
  // calls return false without trying the display again.
  static bool started = OpenDisplay();
  return started;
}

// Wait blocks in the default main context whatever queue it was called for, so waking that context
// is enough and the queue is not looked at. GLib allows this call from another thread.
void Wake(MessageQueue& /*queue*/) { g_main_context_wakeup(nullptr); }

gboolean OnWaitOver(gpointer fired) {
  *static_cast<bool*>(fired) = true;
  return G_SOURCE_REMOVE;
}

// Runs a single turn of the main loop. It can return well before the deadline, because any event
// or a Wake ends the turn, so the caller has to look at its queue again. Without a deadline it
// blocks until something happens.
void Wait(MessageQueue& /*queue*/, std::optional<Clock::time_point> deadline) {
  bool fired = false;
  guint source = 0;
  if (deadline) {
    // Rounding up matters: with 0.4 ms left, rounding down would give a timeout of 0 and the
    // caller would spin until the deadline had really passed.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now());
    // A deadline already past gives a negative count, which the cast to an unsigned type would
    // turn into a very long wait; 0 makes the timeout due at once.
    source = g_timeout_add(static_cast<guint>(std::max<long long>(0, left.count())), OnWaitOver, &fired);
  }
  g_main_context_iteration(nullptr, TRUE);
  // The timeout points at a local variable, so it must not outlive this call. One that has fired
  // has removed itself already, and removing it twice would make GLib complain.
  if (source != 0 && !fired) g_source_remove(source);
}

// GDK may know of no primary monitor; the first monitor is taken then, and 1024 by 768 if there is
// none at all.
os2::LONG ScreenWidth() {
  GdkMonitor* monitor = gdk_display_get_primary_monitor(gdk_display_get_default());
  if (monitor == nullptr) monitor = gdk_display_get_monitor(gdk_display_get_default(), 0);
  GdkRectangle area{0, 0, 1024, 768};
  if (monitor != nullptr) gdk_monitor_get_geometry(monitor, &area);
  return area.width;
}

// Besides reporting the size, this height is what turns positions counted from the bottom of the
// screen into GTK's, counted from the top, and back.
os2::LONG ScreenHeight() {
  GdkMonitor* monitor = gdk_display_get_primary_monitor(gdk_display_get_default());
  if (monitor == nullptr) monitor = gdk_display_get_monitor(gdk_display_get_default(), 0);
  GdkRectangle area{0, 0, 1024, 768};
  if (monitor != nullptr) gdk_monitor_get_geometry(monitor, &area);
  return area.height;
}

// ---- Keys ----------------------------------------------------------------------------

bool KeyOf(const GdkEventKey* event, os2::USHORT* flags, os2::USHORT* key) {
  *flags = 0;
  // Modifiers are added to the kind of key found below, so Ctrl with F3 gives KC_CTRL together
  // with KC_VIRTUALKEY.
  if ((event->state & GDK_CONTROL_MASK) != 0) *flags |= os2::KC_CTRL;
  if ((event->state & GDK_SHIFT_MASK) != 0) *flags |= os2::KC_SHIFT;
  if ((event->state & GDK_MOD1_MASK) != 0) *flags |= os2::KC_ALT;
  const guint value = event->keyval;
  // Both sets of function keys are taken as running without gaps, so the distance from F1 carries
  // over: F3 is two past GDK_KEY_F1 and becomes VK_F1 + 2.
  if (value >= GDK_KEY_F1 && value <= GDK_KEY_F12) {
    *flags |= os2::KC_VIRTUALKEY;
    *key = static_cast<os2::USHORT>(os2::VK_F1 + (value - GDK_KEY_F1));
    return true;
  }
  // The main Return key and the keypad's Enter stay two different keys here. Shift with Tab
  // normally arrives from GDK as ISO_Left_Tab, hence its own entry.
  static const std::pair<guint, os2::USHORT> kVirtualKeys[] = {
      {GDK_KEY_Escape, os2::VK_ESC},       {GDK_KEY_Return, os2::VK_NEWLINE},
      {GDK_KEY_KP_Enter, os2::VK_ENTER},   {GDK_KEY_Tab, os2::VK_TAB},
      {GDK_KEY_ISO_Left_Tab, os2::VK_BACKTAB}, {GDK_KEY_BackSpace, os2::VK_BACKSPACE},
      {GDK_KEY_Delete, os2::VK_DELETE},    {GDK_KEY_Insert, os2::VK_INSERT},
      {GDK_KEY_Home, os2::VK_HOME},        {GDK_KEY_End, os2::VK_END},
      {GDK_KEY_Page_Up, os2::VK_PAGEUP},   {GDK_KEY_Page_Down, os2::VK_PAGEDOWN},
      {GDK_KEY_Left, os2::VK_LEFT},        {GDK_KEY_Right, os2::VK_RIGHT},
      {GDK_KEY_Up, os2::VK_UP},            {GDK_KEY_Down, os2::VK_DOWN},
  };
  for (const auto& [gdkKey, vk] : kVirtualKeys) {
    if (value == gdkKey) {
      *flags |= os2::KC_VIRTUALKEY;
      *key = vk;
      return true;
    }
  }
  const gunichar character = gdk_keyval_to_unicode(value);
  // Only ASCII characters are passed on. A bare modifier key has no character and gives 0, and an
  // accented letter such as U+00E9 is above the limit; for both the result is false and OnKeyPress
  // leaves the event to GTK.
  if (character == 0 || character >= 0x80) return false;
  *flags |= os2::KC_CHAR;
  *key = static_cast<os2::USHORT>(character);
  return true;
}

gboolean OnKeyPress(GtkWidget* widget, GdkEventKey* event, gpointer data) {
  Window* top = Find(HandleOf(data));
  if (top == nullptr) return FALSE;
  os2::USHORT flags = 0, key = 0;
  if (!KeyOf(event, &flags, &key)) return FALSE;
  Window* target = Find(State().focus);
  if (target == nullptr || TopLevelOf(target) != top) target = top;
  if (TranslateKey(target, flags, key)) return TRUE;
  const bool virtualKey = (flags & os2::KC_VIRTUALKEY) != 0;
  if (top->dialog && virtualKey && (key == os2::VK_ESC || key == os2::VK_NEWLINE || key == os2::VK_ENTER)) {
    UserKey(target, flags, key);
    return TRUE;
  }
  // The menu bar's keys are GTK's: F10 opens the bar, Alt with an underlined letter its
  // pull-down, and the arrows, the letters and Return go on inside it.
  const bool menuKey = (virtualKey && key == os2::VK_F10) ||
                       ((flags & os2::KC_ALT) != 0 && (flags & os2::KC_CTRL) == 0);
  if (!top->dialog && top->menu != os2::NULLHANDLE && menuKey) return FALSE;
  // A frame whose client has no widget with the keyboard gets the key itself.
  if (!top->dialog && gtk_window_get_focus(GTK_WINDOW(widget)) == nullptr) {
    UserKey(target, flags, key);
    return TRUE;
  }
  return FALSE;
}

// ---- Top-level windows ---------------------------------------------------------------

}  // namespace

// The title bar is GTK's own, drawn in the window: it looks the same with any window
// manager or none, and a picture of the window shows its title.
void SetTitle(GtkWidget* topLevel, const std::string& title) {
  // The first call makes the header bar and later calls only change its text. That first call has
  // to come before the window is realized, since GTK does not expect a title bar to be put on
  // after that.
  GtkWidget* bar = gtk_window_get_titlebar(GTK_WINDOW(topLevel));
  if (bar == nullptr || !GTK_IS_HEADER_BAR(bar)) {
    bar = gtk_header_bar_new();
    gtk_header_bar_set_show_close_button(GTK_HEADER_BAR(bar), TRUE);
    gtk_window_set_titlebar(GTK_WINDOW(topLevel), bar);
    // A new widget starts hidden and a frame is shown without showing its children, so the bar is
    // shown by itself.
    gtk_widget_show(bar);
  }
  gtk_header_bar_set_title(GTK_HEADER_BAR(bar), title.c_str());
  // The header bar draws its own title; the window's title is what the desktop uses, in a task
  // list for instance.
  gtk_window_set_title(GTK_WINDOW(topLevel), title.c_str());
}

namespace {

gboolean OnDeleteEvent(GtkWidget*, GdkEvent*, gpointer data) {
  if (Window* top = Find(HandleOf(data))) UserClose(*top);
  // TRUE keeps GTK from destroying the window by itself. UserClose passes the request on, and the
  // widget goes only when Destroyed is called.
  return TRUE;
}

// Where a top level of the window system's position goes on the screen, whose y runs down.
int ScreenTopOf(const Window& window, int height) {
  return std::max<int>(0, ScreenHeight() - (window.y + height));
}

gboolean OnConfigure(GtkWidget* widget, GdkEventConfigure*, gpointer data) {
  Window* top = Find(HandleOf(data));
  if (top == nullptr) return FALSE;
  int x = 0, y = 0, width = 0, height = 0;
  gtk_window_get_position(GTK_WINDOW(widget), &x, &y);
  gtk_window_get_size(GTK_WINDOW(widget), &width, &height);
  if (GtkPart* part = PartOf(*top); part != nullptr && part->placeWhenShown) {
    // Placed with the height it was thought to have: with the one it has, once, and the
    // position that comes of that is the one reported.
    part->placeWhenShown = false;
    if (top->centred) {
      // Its middle stays where it was put: on the middle of the owner.
      top->x += (top->cx - width) / 2;
      top->y += (top->cy - height) / 2;
    }
    top->cx = width;
    top->cy = height;
    KeepInsideScreen(*top);
    const int wantedY = ScreenTopOf(*top, height);
    if (x != top->x || y != wantedY) {
      gtk_window_move(GTK_WINDOW(widget), top->x, wantedY);
      return FALSE;
    }
  }
  UserMoved(*top, x, ScreenHeight() - (y + height));
  UserResized(*top, width, height);
  return FALSE;
}

void MakeTopLevel(Window& window, GtkPart& part) {
  GtkWidget* top = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  part.widget = top;
  g_object_ref_sink(top);
  part.container = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_container_add(GTK_CONTAINER(top), part.container);
  gtk_widget_show(part.container);
  SetTitle(top, window.text);
  if (window.dialog) {
    gtk_window_set_type_hint(GTK_WINDOW(top), GDK_WINDOW_TYPE_HINT_DIALOG);
    if (GtkWindow* owner = GtkTopLevelOf(Find(window.owner))) {
      gtk_window_set_transient_for(GTK_WINDOW(top), owner);
      JoinOwnersGroup(GTK_WINDOW(top), owner);
    }
    gtk_container_set_border_width(GTK_CONTAINER(part.container), 10);
    gtk_box_set_spacing(GTK_BOX(part.container), 8);
    if (window.cx > 0 && window.cy > 0) gtk_window_set_default_size(GTK_WINDOW(top), window.cx, window.cy);
  } else {
    // A frame of its own (the main window, a help window) is a group of its own: a modal
    // dialog holds the keyboard and the mouse of its owner's group only, so that help
    // opened from it can be read, scrolled, followed and closed beside it.
    GtkWindowGroup* group = gtk_window_group_new();
    gtk_window_group_add_window(group, GTK_WINDOW(top));
    g_object_unref(group);
    gtk_window_set_default_size(GTK_WINDOW(top), std::max<os2::LONG>(1, window.cx), std::max<os2::LONG>(1, window.cy));
    gtk_window_set_resizable(GTK_WINDOW(top), (window.frameFlags & os2::FCF_DLGBORDER) == 0);
  }
  gtk_window_move(GTK_WINDOW(top), window.x, std::max<os2::LONG>(0, ScreenHeight() - (window.y + window.cy)));
  const gpointer data = HandleData(window.handle);
  g_signal_connect(top, "delete-event", G_CALLBACK(OnDeleteEvent), data);
  g_signal_connect(top, "key-press-event", G_CALLBACK(OnKeyPress), data);
  g_signal_connect(top, "configure-event", G_CALLBACK(OnConfigure), data);
}

// ---- Child windows -------------------------------------------------------------------

gboolean OnLayoutDraw(GtkWidget* widget, cairo_t* cr, gpointer data) {
  Window* window = Find(HandleOf(data));
  if (window == nullptr) return FALSE;
  // A layout has two GDK windows, its own and the inner one that holds its content, and draw can
  // run for each. The surface belongs to the inner one only.
  if (gtk_cairo_should_draw_window(cr, gtk_layout_get_bin_window(GTK_LAYOUT(widget)))) {
    PaintSurfaceTo(*window, cr);
  }
  // FALSE lets GTK go on and draw the child widgets over the painted surface.
  return FALSE;
}

void OnLayoutAllocated(GtkWidget*, GdkRectangle* allocation, gpointer data) {
  Window* window = Find(HandleOf(data));
  // A client is sized by GTK, so its new size has to be reported back. Other layouts got their
  // size from the window system and have nothing to tell it.
  if (window == nullptr || window->id != os2::FID_CLIENT) return;
  UserResized(*window, allocation->width, allocation->height);
}

// Where a child goes in its parent's layout: the window system counts from the bottom.
void PlaceInParent(Window& window, GtkWidget* widget) {
  Window* parent = Find(window.parent);
  GtkPart* parentPart = parent != nullptr ? PartOf(*parent) : nullptr;
  // A parent whose container is a box, as with frames and dialogs, has no coordinates to place a
  // child at, so nothing is done.
  if (parentPart == nullptr || parentPart->container == nullptr || !GTK_IS_LAYOUT(parentPart->container)) return;
  // In a parent 400 high, a child at y 50 and 100 high has its top edge at 400 - 50 - 100 = 250. A
  // child reaching above the parent is held at 0.
  const int top = std::max<os2::LONG>(0, parent->cy - window.y - window.cy);
  // A widget can be put into a layout only once; from then on it is moved.
  if (gtk_widget_get_parent(widget) == parentPart->container) {
    gtk_layout_move(GTK_LAYOUT(parentPart->container), widget, window.x, top);
  } else {
    gtk_layout_put(GTK_LAYOUT(parentPart->container), widget, window.x, top);
  }
  // Negative sizes are raised to 0 because GTK takes -1 to mean the widget's natural size.
  RequestWidgetSize(widget, std::max<os2::LONG>(0, window.cx), std::max<os2::LONG>(0, window.cy));
}

void MakeLayoutWindow(Window& window, GtkPart& part) {
  GtkWidget* layout = gtk_layout_new(nullptr, nullptr);
  part.widget = layout;
  // Turns the new widget's floating reference into the part's own. The parent container adds
  // another, so the layout outlives its removal from the parent until Destroyed lets go.
  g_object_ref_sink(layout);
  // The layout is its own container, which is what lets PlaceInParent put child windows straight
  // into it.
  part.container = layout;
  const gpointer data = HandleData(window.handle);
  g_signal_connect(layout, "draw", G_CALLBACK(OnLayoutDraw), data);
  g_signal_connect(layout, "size-allocate", G_CALLBACK(OnLayoutAllocated), data);
  ConnectDropTarget(layout, window.handle);
  Window* parent = Find(window.parent);
  if (parent != nullptr && parent->kind == WindowKind::kFrame && window.id == os2::FID_CLIENT) {
    GtkPart* frame = PartOf(*parent);
    // Expanding and filling give the client all the room the box has left; the size that results
    // comes back through OnLayoutAllocated.
    gtk_box_pack_end(GTK_BOX(frame->container), layout, TRUE, TRUE, 0);
  } else {
    PlaceInParent(window, layout);
  }
  gtk_widget_set_visible(layout, (window.style & os2::WS_VISIBLE) != 0);
}

void Created(Window& window) {
  auto* part = new GtkPart;
  // Set before any widget is made, so that PartOf already works for this window in the functions
  // called below.
  window.native = part;
  switch (window.kind) {
    case WindowKind::kFrame:
      MakeTopLevel(window, *part);
      return;
    case WindowKind::kMenu:
      MakeMenuBar(window);
      return;
    // Keeps an empty part. The change functions return early when there is no widget, so they need
    // no case for this kind.
    case WindowKind::kDragSource:
      return;
    case WindowKind::kPlain:
      // A plain window directly on the desktop has nothing to be shown in and gets no widget.
      if (window.parent != os2::HWND_DESKTOP) MakeLayoutWindow(window, *part);
      return;
    default: {
      // Destroyed gives up one reference on this widget, so one must belong to the part.
      part->widget = MakeControlWidget(window);
      Window* parent = Find(window.parent);
      if (parent == nullptr || part->widget == nullptr) return;
      // Outside a dialog the program's coordinates count. In a dialog that is not packed yet the
      // control is only kept in its part, to be placed when the dialog is laid out.
      if (!parent->dialog) {
        PlaceInParent(window, part->widget);
      } else if (GtkPart* dialog = PartOf(*parent); dialog != nullptr && dialog->packed) {
        // A control made after the dialog was laid out goes below the others.
        gtk_box_pack_start(GTK_BOX(dialog->container), part->widget, FALSE, FALSE, 0);
      }
      return;
    }
  }
}

void Destroyed(Window& window) {
  auto* part = PartOf(window);
  // Cleared first, so that a handler run by the destruction below finds no part for this window
  // instead of one about to be deleted.
  window.native = nullptr;
  if (part == nullptr) return;
  // The part holds a reference on its widget, so that a widget that went with its
  // parent's widget is still there to be destroyed here.
  part->updating = true;
  for (GtkWidget* widget : {part->widget, part->menuBar}) {
    if (widget == nullptr) continue;
    gtk_widget_destroy(widget);
    g_object_unref(widget);
  }
  delete part;
}

// ---- Changes -------------------------------------------------------------------------

void VisibilityChanged(Window& window) {
  GtkPart* part = PartOf(window);
  if (part == nullptr || part->widget == nullptr) return;
  const bool visible = (window.style & os2::WS_VISIBLE) != 0;
  if (window.kind == WindowKind::kFrame) {
    // Modality is set before the window is presented, so it holds from the moment the window
    // appears.
    gtk_window_set_modal(GTK_WINDOW(part->widget), window.modal);
    if (visible) {
      gtk_window_present(GTK_WINDOW(part->widget));
    } else {
      gtk_widget_hide(part->widget);
    }
    return;
  }
  gtk_widget_set_visible(part->widget, visible);
}

void EnabledChanged(Window& window) {
  GtkPart* part = PartOf(window);
  if (part == nullptr || part->widget == nullptr) return;
  gtk_widget_set_sensitive(part->widget, (window.style & os2::WS_DISABLED) == 0);
  // Read-only is separate from disabled: a read-only entry stays sensitive, so its text can still
  // be selected and copied.
  if (window.kind == WindowKind::kEntry) gtk_editable_set_editable(GTK_EDITABLE(part->widget), !window.readOnly);
}

void PlacementChanged(Window& window) {
  GtkPart* part = PartOf(window);
  if (part == nullptr || part->widget == nullptr) return;
  if (window.kind == WindowKind::kFrame) {
    const bool shown = gtk_widget_get_mapped(part->widget);
    if (!shown && window.dialog) part->placeWhenShown = true;
    gtk_window_move(GTK_WINDOW(part->widget), window.x, ScreenTopOf(window, window.cy));
    // A dialog is as large as its layout, which only the screen knows for sure.
    if (window.cx > 0 && window.cy > 0 && (shown || !window.dialog))
      gtk_window_resize(GTK_WINDOW(part->widget), window.cx, window.cy);
    return;
  }
  Window* parent = Find(window.parent);
  // A frame's client fills the frame's box; a window of that id inside another window
  // (a control's own client) is placed like any child.
  if (window.id == os2::FID_CLIENT && (parent == nullptr || parent->kind == WindowKind::kFrame))
    return;
  if (parent != nullptr && parent->dialog) return;
  PlaceInParent(window, part->widget);
}

void FocusChanged(Window& window) {
  GtkPart* part = PartOf(window);
  if (part == nullptr || part->widget == nullptr || !gtk_widget_get_can_focus(part->widget)) return;
  // Marks the focus change as made by the program. SimulateFocus leaves the mark off because it
  // stands for the user.
  part->updating = true;
  gtk_widget_grab_focus(part->widget);
  part->updating = false;
}

void TextChanged(Window& window) {
  GtkPart* part = PartOf(window);
  if (part == nullptr || part->widget == nullptr) return;
  if (window.kind == WindowKind::kFrame) {
    SetTitle(part->widget, window.text);
    return;
  }
  SyncControl(window);
}

void CheckChanged(Window& window) { SyncControl(window); }

// Nothing to do yet: the screen is redrawn when the painted surface has changed, through
// SurfaceChanged.
void Invalidated(Window&) {}

void SurfaceChanged(Window& window) {
  GtkPart* part = PartOf(window);
  // Only asks for a redraw; OnLayoutDraw copies the surface when GTK gets to it.
  if (part != nullptr && part->widget != nullptr) gtk_widget_queue_draw(part->widget);
}

void MenuItemChanged(Window& menu, const MenuItem& item) { SyncMenuItem(menu, item); }

void PointerChanged(Window& window) {
  GtkPart* part = PartOf(window);
  if (part == nullptr || part->widget == nullptr) return;
  GdkWindow* surface = gtk_widget_get_window(part->widget);
  // A widget has no GDK window until it is realized, and without one there is nothing to set a
  // cursor on.
  if (surface == nullptr) return;
  // Only the wait pointer gets a cursor of its own. Any other gives null, which makes the window
  // show its parent's cursor.
  GdkCursor* cursor = window.pointer == static_cast<os2::HPOINTER>(os2::SPTR_WAIT)
                          ? gdk_cursor_new_from_name(gdk_display_get_default(), "wait")
                          : nullptr;
  gdk_window_set_cursor(surface, cursor);
  if (cursor != nullptr) g_object_unref(cursor);
}

// A display that could not be opened has nothing to sound on.
void Beep(os2::ULONG, os2::ULONG) {
  if (GdkDisplay* display = gdk_display_get_default()) gdk_display_beep(display);
}

// ---- The backend table ---------------------------------------------------------------

constexpr Backend kBackend{
    .kind = PmBackend::kGtk,
    .sizesClients = true,
    .start = Start,
    .wake = Wake,
    .wait = Wait,
    .created = Created,
    .destroyed = Destroyed,
    .dialogReady = LayOutDialog,
    .textChanged = TextChanged,
    .visibilityChanged = VisibilityChanged,
    .enabledChanged = EnabledChanged,
    .placementChanged = PlacementChanged,
    .checkChanged = CheckChanged,
    .focusChanged = FocusChanged,
    .invalidated = Invalidated,
    .surfaceChanged = SurfaceChanged,
    .menuItemChanged = MenuItemChanged,
    .pointerChanged = PointerChanged,
    .messageBox = ShowMessageBox,
    .fileDialog = ShowFileDialog,
    .beep = Beep,
    .screenWidth = ScreenWidth,
    .screenHeight = ScreenHeight,
};

}  // namespace

const Backend& GtkBackend() { return kBackend; }

}  // namespace quince::pm
