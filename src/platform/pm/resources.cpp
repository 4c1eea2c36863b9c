// The registered resources of the program and its modules, found by module and id, and
// the short forms that make the controls of a dialog template.
#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <utility>

#include "platform/pm/resources.h"

namespace quince {

namespace {

using Key = std::pair<os2::HMODULE, os2::ULONG>;

// Keeps each kind of resource in a map of its own, keyed by module and id, with one mutex over all
// five. The Register calls store entries under that mutex, and the Find calls and WinLoadString go
// through Lookup, which hands out a pointer into the map and no copy. The short forms for menu
// items and controls touch no shared state: they only build the values that a program puts into a
// template before registering it.
struct ResourceTables {
  std::mutex lock;
  std::map<Key, os2::MenuTemplate> menus;
  std::map<Key, os2::AccelTableTemplate> accelTables;
  std::map<Key, os2::DialogTemplate> dialogs;
  std::map<Key, std::string> strings;
  std::map<Key, std::string> bitmaps;
};

// Built on first use, so a registration made while other static objects are still being
// constructed finds the maps ready.
ResourceTables& Tables() {
  static ResourceTables tables;
  return tables;
}

// Takes the lock itself, and std::mutex is not recursive, so a caller must not hold it already.
// The pointer outlives the lock: map nodes stay in place when other ids are added, but registering
// the same id again changes the object pointed to, and ResetResources ends it.
template <typename Value>
const Value* Lookup(const std::map<Key, Value>& table, os2::HMODULE module, os2::ULONG id) {
  std::lock_guard guard(Tables().lock);
  auto found = table.find(Key{module, id});
  return found != table.end() ? &found->second : nullptr;
}

}  // namespace

const os2::MenuTemplate* FindMenuResource(os2::HMODULE module, os2::ULONG id) {
  return Lookup(Tables().menus, module, id);
}

const os2::AccelTableTemplate* FindAccelResource(os2::HMODULE module, os2::ULONG id) {
  return Lookup(Tables().accelTables, module, id);
}

const os2::DialogTemplate* FindDialogResource(os2::HMODULE module, os2::ULONG id) {
  return Lookup(Tables().dialogs, module, id);
}

const std::string* FindBitmapResource(os2::HMODULE module, os2::ULONG id) {
  return Lookup(Tables().bitmaps, module, id);
}

void ResetResources() {
  ResourceTables& tables = Tables();
  std::lock_guard guard(tables.lock);
  tables.menus.clear();
  tables.accelTables.clear();
  tables.dialogs.clear();
  tables.strings.clear();
  tables.bitmaps.clear();
}

}  // namespace quince

namespace os2 {

using quince::Tables;

void RegisterMenu(HMODULE module, ULONG id, MenuTemplate menu) {
  std::lock_guard guard(Tables().lock);
  Tables().menus[{module, id}] = std::move(menu);
}

void RegisterAccelTable(HMODULE module, ULONG id, AccelTableTemplate table) {
  std::lock_guard guard(Tables().lock);
  Tables().accelTables[{module, id}] = std::move(table);
}

void RegisterDialog(HMODULE module, ULONG id, DialogTemplate dialog) {
  std::lock_guard guard(Tables().lock);
  Tables().dialogs[{module, id}] = std::move(dialog);
}

void RegisterStrings(HMODULE module, std::initializer_list<StringResource> strings) {
  std::lock_guard guard(Tables().lock);
  // Entries are merged one by one: the module's other strings stay, and of two equal ids in the
  // list the later wins. The text is copied, so the caller's array may go.
  for (const StringResource& entry : strings) Tables().strings[{module, entry.id}] = entry.text;
}

void RegisterBitmap(HMODULE module, ULONG id, std::string imageFile) {
  std::lock_guard guard(Tables().lock);
  Tables().bitmaps[{module, id}] = std::move(imageFile);
}

LONG WinLoadString(HAB /*anchor*/, HMODULE module, ULONG id, LONG size, char* buffer) {
  if (buffer == nullptr || size <= 0) return 0;
  buffer[0] = '\0';
  const std::string* text = quince::Lookup(Tables().strings, module, id);
  if (text == nullptr) return 0;
  // The check above keeps size - 1 from going negative and turning into a huge unsigned count.
  // With size 5, "Cancel" becomes "Canc" and 4 is returned.
  const std::size_t length = std::min<std::size_t>(text->size(), size - 1);
  std::memcpy(buffer, text->data(), length);
  buffer[length] = '\0';
  return static_cast<LONG>(length);
}

MenuItemTemplate MenuEntry(USHORT id, std::string text, ULONG attributes) {
  return MenuItemTemplate{id, std::move(text), MIS_TEXT, attributes, {}};
}

MenuItemTemplate MenuSeparator() { return MenuItemTemplate{0, {}, MIS_SEPARATOR, 0, {}}; }

MenuItemTemplate SubMenu(USHORT id, std::string text, std::vector<MenuItemTemplate> items) {
  return MenuItemTemplate{id, std::move(text), MIS_SUBMENU | MIS_TEXT, 0, std::move(items)};
}

// DT_MNEMONIC is all that sets a label apart from a TextField, and the layout starts a row by it.
ControlTemplate Label(USHORT id, std::string text, ULONG style) {
  return ControlTemplate{WC_STATIC, style | SS_TEXT | DT_MNEMONIC, id, std::move(text), 0};
}

ControlTemplate TextField(USHORT id, std::string text, ULONG style) {
  return ControlTemplate{WC_STATIC, style | SS_TEXT, id, std::move(text), 0};
}

ControlTemplate EntryField(USHORT id, USHORT limit, ULONG style) {
  return ControlTemplate{WC_ENTRYFIELD, style | ES_AUTOSCROLL | ES_MARGIN, id, {}, limit};
}

// The button kind is a number in the low four bits, not a set of flags, so `style` must leave them
// clear: BS_CHECKBOX (1) combined with 2 here would give 3, a radio button.
ControlTemplate CheckBox(USHORT id, std::string text, ULONG style) {
  return ControlTemplate{WC_BUTTON, style | BS_AUTOCHECKBOX, id, std::move(text), 0};
}

ControlTemplate RadioButton(USHORT id, std::string text, ULONG style) {
  return ControlTemplate{WC_BUTTON, style | BS_AUTORADIOBUTTON, id, std::move(text), 0};
}

ControlTemplate GroupBox(USHORT id, std::string text, ULONG style) {
  return ControlTemplate{WC_STATIC, style | SS_GROUPBOX, id, std::move(text), 0};
}

// BS_PUSHBUTTON is 0, so any kind bits in `style` would decide the kind instead.
ControlTemplate PushButton(USHORT id, std::string text, ULONG style) {
  return ControlTemplate{WC_BUTTON, style | BS_PUSHBUTTON, id, std::move(text), 0};
}

// A static has no field for a bitmap, so the id travels in the text: 12 becomes "#12".
ControlTemplate BitmapControl(USHORT id, ULONG bitmapId, ULONG style) {
  return ControlTemplate{WC_STATIC, style | SS_BITMAP, id, "#" + std::to_string(bitmapId), 0};
}

}  // namespace os2
