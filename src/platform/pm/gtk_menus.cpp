// The menu bar on the GTK desktop: a GtkMenuBar built from the menu window's items, "~"
// as the mnemonic underline and the text after a tab ("F2", "Ctrl+D") as the accelerator
// label. The keys themselves are the accelerator table's, handled by the window system;
// the labels only show them. A pull-down that opens sends WM_INITMENU first.
#include <cctype>
#include <cstring>

#include "platform/pm/gtk_part.h"

namespace quince::pm {

namespace {

// What a menu callback needs to know, as a handle and an id instead of pointers, so it stays
// usable when the frame's record goes away. Each connection owns one, and GTK frees it through
// FreeItemSignal.
struct ItemSignal {
  os2::HWND frame = os2::NULLHANDLE;
  os2::USHORT id = 0;
};

// Set while a program opens a pull-down, so that it knows whether GTK showed it.
bool shownByGtk = false;

void FreeItemSignal(gpointer data, GClosure*) { delete static_cast<ItemSignal*>(data); }

// "F2", "Ctrl+D", "Shift+F3": the key and modifiers an accelerator text names.
bool ParseAccelerator(const std::string& text, guint* key, GdkModifierType* modifiers) {
  *modifiers = static_cast<GdkModifierType>(0);
  std::string rest = text;
  const std::pair<const char*, GdkModifierType> kModifiers[] = {
      {"Ctrl+", GDK_CONTROL_MASK}, {"Shift+", GDK_SHIFT_MASK}, {"Alt+", GDK_MOD1_MASK}};
  // Repeats until no prefix matches, so the modifiers may come in any order. "Shift+Ctrl+D" loses
  // "Shift+" in the first round and "Ctrl+" in the second; the third finds nothing and "D" is
  // left.
  for (bool found = true; found;) {
    found = false;
    for (const auto& [prefix, mask] : kModifiers) {
      if (rest.rfind(prefix, 0) == 0) {
        *modifiers = static_cast<GdkModifierType>(*modifiers | mask);
        rest.erase(0, std::strlen(prefix));
        found = true;
      }
    }
  }
  // Function keys have consecutive key values, so "F3" is F1 plus 2. "F25" is refused, and a lone
  // "F" falls through to the single letter.
  if (rest.size() >= 2 && rest[0] == 'F' && std::isdigit(static_cast<unsigned char>(rest[1]))) {
    const int number = std::atoi(rest.c_str() + 1);
    if (number < 1 || number > 24) return false;
    *key = GDK_KEY_F1 + static_cast<guint>(number - 1);
    return true;
  }
  // Letters are lowered first, as "D" in a menu text means the D key and not Shift with D.
  if (rest.size() == 1) {
    *key = gdk_unicode_to_keyval(static_cast<guint32>(std::tolower(static_cast<unsigned char>(rest[0]))));
    return true;
  }
  // Any other name, such as "Del", is not understood, and ShowAccelerator then sets no key.
  return false;
}

void ShowAccelerator(GtkWidget* item, const std::string& text) {
  const std::size_t tab = text.find('\t');
  if (tab == std::string::npos) return;
  guint key = 0;
  GdkModifierType modifiers;
  GtkWidget* label = gtk_bin_get_child(GTK_BIN(item));
  // The item's own child is the accelerator label. Only its display is set; no key gets bound to
  // the item.
  if (label != nullptr && GTK_IS_ACCEL_LABEL(label) && ParseAccelerator(text.substr(tab + 1), &key, &modifiers)) {
    gtk_accel_label_set_accel(GTK_ACCEL_LABEL(label), key, modifiers);
  }
}

void OnSubmenuShow(GtkWidget*, gpointer data) {
  const auto* signal = static_cast<const ItemSignal*>(data);
  // Raised before the program is told, so OpenMenuOnScreen knows that the question was already
  // asked.
  shownByGtk = true;
  if (Window* frame = Find(signal->frame)) UserMenuOpening(*frame, signal->id);
}

void OnItemActivate(GtkMenuItem*, gpointer data) {
  const auto* signal = static_cast<const ItemSignal*>(data);
  Window* frame = Find(signal->frame);
  Window* menu = frame != nullptr ? Find(frame->menu) : nullptr;
  GtkPart* part = menu != nullptr ? PartOf(*menu) : nullptr;
  // The flag is on the menu's part, reached through the frame. It drops activations that come up
  // while SyncMenuItem changes an item.
  if (part == nullptr || part->updating) return;
  UserMenuCommand(*frame, signal->id);
}

void Connect(GtkWidget* widget, const char* name, GCallback callback, os2::HWND frame, os2::USHORT id) {
  g_signal_connect_data(widget, name, callback, new ItemSignal{frame, id}, FreeItemSignal,
                        static_cast<GConnectFlags>(0));
}

// Calls itself for the inner items, and all levels enter the same id map, so SyncMenuItem finds an
// item at any depth. Separators are not entered.
GtkWidget* MakeItem(GtkPart& part, const MenuItem& item, os2::HWND frame) {
  if ((item.style & os2::MIS_SEPARATOR) != 0) return gtk_separator_menu_item_new();
  GtkWidget* widget = gtk_menu_item_new_with_mnemonic(MnemonicLabel(item.text).c_str());
  ShowAccelerator(widget, item.text);
  part.menuItems[item.id] = widget;
  if (!item.items.empty()) {
    GtkWidget* submenu = gtk_menu_new();
    gtk_menu_item_set_submenu(GTK_MENU_ITEM(widget), submenu);
    // An item with a pull-down reports its opening under its own id and gets no activate handler,
    // so it never sends a command.
    Connect(submenu, "show", G_CALLBACK(OnSubmenuShow), frame, item.id);
    for (const MenuItem& inner : item.items) {
      gtk_menu_shell_append(GTK_MENU_SHELL(submenu), MakeItem(part, inner, frame));
    }
  } else {
    Connect(widget, "activate", G_CALLBACK(OnItemActivate), frame, item.id);
  }
  gtk_widget_set_sensitive(widget, (item.attributes & os2::MIA_DISABLED) == 0);
  return widget;
}

}  // namespace

// Needs the frame's part and its container to exist already. The bar goes after whatever was
// packed at the start of that container before it.
void MakeMenuBar(Window& menu) {
  Window* frame = Find(menu.parent);
  GtkPart* framePart = frame != nullptr ? PartOf(*frame) : nullptr;
  GtkPart* part = PartOf(menu);
  if (framePart == nullptr || part == nullptr) return;
  part->menuBar = gtk_menu_bar_new();
  // The part keeps its own reference, so the bar does not depend on the container alone.
  g_object_ref_sink(part->menuBar);
  for (const MenuItem& item : menu.menuItems) {
    gtk_menu_shell_append(GTK_MENU_SHELL(part->menuBar), MakeItem(*part, item, frame->handle));
  }
  gtk_box_pack_start(GTK_BOX(framePart->container), part->menuBar, FALSE, FALSE, 0);
  // GTK creates menu items hidden, so the whole bar is shown in one go after it is built.
  gtk_widget_show_all(part->menuBar);
}

void SyncMenuItem(Window& menu, const MenuItem& item) {
  GtkPart* part = PartOf(menu);
  if (part == nullptr) return;
  auto found = part->menuItems.find(item.id);
  if (found == part->menuItems.end()) return;
  // Covers all the setters below, so nothing they trigger is taken for the user's choice.
  part->updating = true;
  gtk_widget_set_sensitive(found->second, (item.attributes & os2::MIA_DISABLED) == 0);
  gtk_menu_item_set_label(GTK_MENU_ITEM(found->second), MnemonicLabel(item.text).c_str());
  // Makes the underscore in the new label count as the mnemonic mark instead of being shown.
  gtk_menu_item_set_use_underline(GTK_MENU_ITEM(found->second), TRUE);
  ShowAccelerator(found->second, item.text);
  part->updating = false;
}

void OpenMenuOnScreen(Window& frame, os2::USHORT submenuId) {
  // The handle is copied first, because selecting the item can run program code through
  // OnSubmenuShow, after which the frame reference may be dead.
  const os2::HWND frameHandle = frame.handle;
  Window* menu = Find(frame.menu);
  GtkPart* part = menu != nullptr ? PartOf(*menu) : nullptr;
  // The empty iterator only gives both branches one type; it is never compared, as the test below
  // checks part first.
  auto found = part != nullptr ? part->menuItems.find(submenuId) : decltype(part->menuItems.end()){};
  // Cleared just before the selection, so that a true value afterwards can only come from this
  // opening.
  shownByGtk = false;
  if (part != nullptr && found != part->menuItems.end() && gtk_widget_get_mapped(part->menuBar)) {
    gtk_menu_shell_select_item(GTK_MENU_SHELL(part->menuBar), found->second);
    gtk_menu_item_select(GTK_MENU_ITEM(found->second));
  }
  // A bar that is not on the screen (or a pull-down that opens later) still asks first.
  if (!shownByGtk) {
    if (Window* again = Find(frameHandle)) UserMenuOpening(*again, submenuId);
  }
}

void ChooseMenuItemOnScreen(Window& frame, os2::USHORT id) {
  const os2::HWND frameHandle = frame.handle;
  Window* menu = Find(frame.menu);
  GtkPart* part = menu != nullptr ? PartOf(*menu) : nullptr;
  if (part == nullptr) return;
  // Any open pull-down is closed before the command runs.
  gtk_menu_shell_deactivate(GTK_MENU_SHELL(part->menuBar));
  auto found = part->menuItems.find(id);
  if (found != part->menuItems.end()) {
    // Goes through OnItemActivate, the same path as a user's click. An id without a widget is sent
    // to the frame directly, so a command missing from the bar still arrives.
    gtk_menu_item_activate(GTK_MENU_ITEM(found->second));
  } else if (Window* again = Find(frameHandle)) {
    UserMenuCommand(*again, id);
  }
}

}  // namespace quince::pm
