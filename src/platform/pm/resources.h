// Resources: the menus, accelerator tables, dialog templates, string tables and bitmaps
// that a program's windows load by number. On the original platform they were compiled
// into the executable; here a program registers them once at start, before it creates the
// windows that load them, and the window calls find them by module and id as before.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "platform/pm/types.h"

namespace os2 {

// Window styles (any window) and the class-specific styles of the controls.
inline constexpr ULONG WS_VISIBLE = 0x80000000;
inline constexpr ULONG WS_DISABLED = 0x40000000;
inline constexpr ULONG WS_CLIPCHILDREN = 0x20000000;
inline constexpr ULONG WS_CLIPSIBLINGS = 0x10000000;
inline constexpr ULONG WS_TABSTOP = 0x00020000;
inline constexpr ULONG WS_GROUP = 0x00010000;

inline constexpr ULONG BS_PUSHBUTTON = 0;
inline constexpr ULONG BS_CHECKBOX = 1;
inline constexpr ULONG BS_AUTOCHECKBOX = 2;
inline constexpr ULONG BS_RADIOBUTTON = 3;
inline constexpr ULONG BS_AUTORADIOBUTTON = 4;
inline constexpr ULONG BS_KIND_MASK = 0x000F;
inline constexpr ULONG BS_HELP = 0x0100;
inline constexpr ULONG BS_DEFAULT = 0x0400;

inline constexpr ULONG SS_TEXT = 0x0001;
inline constexpr ULONG SS_ICON = 0x0003;
inline constexpr ULONG SS_BITMAP = 0x0004;
inline constexpr ULONG SS_GROUPBOX = 0x0005;
inline constexpr ULONG SS_KIND_MASK = 0x000F;

// Text flags of WinDrawText, also the text styles of a static (a label carries
// DT_MNEMONIC, so that "~" underlines its mnemonic).
inline constexpr ULONG DT_LEFT = 0x0000;
inline constexpr ULONG DT_TOP = 0x0000;
inline constexpr ULONG DT_CENTER = 0x0100;
inline constexpr ULONG DT_RIGHT = 0x0200;
inline constexpr ULONG DT_VCENTER = 0x0400;
inline constexpr ULONG DT_BOTTOM = 0x0800;
inline constexpr ULONG DT_MNEMONIC = 0x2000;
inline constexpr ULONG DT_WORDBREAK = 0x4000;
inline constexpr ULONG DT_ERASERECT = 0x8000;

inline constexpr ULONG ES_LEFT = 0x0000;
inline constexpr ULONG ES_AUTOSCROLL = 0x0004;
inline constexpr ULONG ES_MARGIN = 0x0008;
inline constexpr ULONG ES_READONLY = 0x0040;

// The built-in window classes, named as the platform names them.
inline constexpr const char WC_FRAME[] = "#1";
inline constexpr const char WC_BUTTON[] = "#3";
inline constexpr const char WC_STATIC[] = "#5";
inline constexpr const char WC_ENTRYFIELD[] = "#6";
inline constexpr const char WC_MENU[] = "#4";

// Menu item styles and attributes.
inline constexpr ULONG MIS_TEXT = 0x0001;
inline constexpr ULONG MIS_SUBMENU = 0x0010;
inline constexpr ULONG MIS_SEPARATOR = 0x0004;
inline constexpr ULONG MIA_CHECKED = 0x2000;
inline constexpr ULONG MIA_DISABLED = 0x4000;

struct MenuItemTemplate {
  USHORT id = 0;
  std::string text;  // "~" marks the mnemonic; "\t" starts the accelerator label
  ULONG style = MIS_TEXT;
  ULONG attributes = 0;
  std::vector<MenuItemTemplate> items;  // the pull-down of a MIS_SUBMENU item
};

struct MenuTemplate {
  std::vector<MenuItemTemplate> items;  // the menu bar
};

// Short forms for the items of a menu template.
MenuItemTemplate MenuEntry(USHORT id, std::string text, ULONG attributes = 0);
MenuItemTemplate MenuSeparator();
MenuItemTemplate SubMenu(USHORT id, std::string text, std::vector<MenuItemTemplate> items);

// Accelerator flags and one accelerator (as the platform's ACCEL record).
inline constexpr USHORT AF_CHAR = 0x0001;
inline constexpr USHORT AF_VIRTUALKEY = 0x0002;
inline constexpr USHORT AF_SHIFT = 0x0008;
inline constexpr USHORT AF_CONTROL = 0x0010;
inline constexpr USHORT AF_ALT = 0x0020;
inline constexpr USHORT AF_HELP = 0x0200;

struct ACCEL {
  USHORT fs = 0;
  USHORT key = 0;  // a VK_ code with AF_VIRTUALKEY, else a character
  USHORT cmd = 0;
};

struct AccelTableTemplate {
  std::vector<ACCEL> keys;
};

// One control of a dialog template. The backends lay a dialog out from the order of its
// controls, so a template needs no coordinates: a label (a text static with DT_MNEMONIC)
// starts a row that holds the entry field after it and a text static right after that
// entry field (shown in its place when the entry field is hidden); other statics, check
// boxes and bitmaps are rows of their own; a group box frames the check boxes and radio
// buttons that follow it, and group boxes that follow one another stand side by side;
// push buttons in the middle of a template form a row, and those that end it the button
// row of the dialog.
struct ControlTemplate {
  std::string className;  // WC_STATIC, WC_BUTTON, WC_ENTRYFIELD
  ULONG style = 0;        // WS_ and the class's own styles
  USHORT id = 0;
  std::string text;
  USHORT textLimit = 0;   // entry fields: most characters (0: the default 32)
};

struct DialogTemplate {
  std::string title;
  ULONG style = WS_VISIBLE;
  LONG cx = 0;  // dialog units; 0 leaves the size to the layout
  LONG cy = 0;
  std::vector<ControlTemplate> controls;
};

// Short forms for the controls of a template.
ControlTemplate Label(USHORT id, std::string text, ULONG style = WS_VISIBLE);
ControlTemplate TextField(USHORT id, std::string text = {}, ULONG style = WS_VISIBLE);
ControlTemplate EntryField(USHORT id, USHORT limit, ULONG style = WS_VISIBLE | WS_TABSTOP);
ControlTemplate CheckBox(USHORT id, std::string text, ULONG style = WS_VISIBLE | WS_TABSTOP);
// A radio button with WS_GROUP starts a new group; the ones after it join that group.
ControlTemplate RadioButton(USHORT id, std::string text,
                            ULONG style = WS_VISIBLE | WS_TABSTOP);
ControlTemplate GroupBox(USHORT id, std::string text, ULONG style = WS_VISIBLE);
ControlTemplate PushButton(USHORT id, std::string text, ULONG style = WS_VISIBLE | WS_TABSTOP);
// A bitmap static; `bitmapId` names a bitmap registered with RegisterBitmap.
ControlTemplate BitmapControl(USHORT id, ULONG bitmapId, ULONG style = WS_VISIBLE);

struct StringResource {
  ULONG id = 0;
  const char* text = "";
};

// Registers the resources of a module (0: the program itself). A later registration of
// the same id replaces the earlier one.
void RegisterMenu(HMODULE module, ULONG id, MenuTemplate menu);
void RegisterAccelTable(HMODULE module, ULONG id, AccelTableTemplate table);
void RegisterDialog(HMODULE module, ULONG id, DialogTemplate dialog);
void RegisterStrings(HMODULE module, std::initializer_list<StringResource> strings);
// A bitmap is an image file (PNG, GIF, ...), named by an OS/2 or host path.
void RegisterBitmap(HMODULE module, ULONG id, std::string imageFile);

// Copies string `id` into buffer, cut to `size` - 1 bytes. Returns the length copied; 0
// (and an empty buffer) when the string table has no such entry.
LONG WinLoadString(HAB anchor, HMODULE module, ULONG id, LONG size, char* buffer);

}  // namespace os2

namespace quince {

// The registered resources, for the window calls and the backends. Null when missing.
const os2::MenuTemplate* FindMenuResource(os2::HMODULE module, os2::ULONG id);
const os2::AccelTableTemplate* FindAccelResource(os2::HMODULE module, os2::ULONG id);
const os2::DialogTemplate* FindDialogResource(os2::HMODULE module, os2::ULONG id);
const std::string* FindBitmapResource(os2::HMODULE module, os2::ULONG id);

// Forgets every resource (tests).
void ResetResources();

}  // namespace quince
