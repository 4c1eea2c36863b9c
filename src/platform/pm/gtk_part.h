// The GTK side of a window: the widgets that show it and the helpers the GTK backend's
// files share. Only the GTK backend's files include this; the web view has gtk_embed.h.
#pragma once

#include <gtk/gtk.h>

#include <map>
#include <string>

#include "platform/pm/drag.h"
#include "platform/pm/gtk_embed.h"
#include "platform/pm/pm_internal.h"

namespace quince::pm {

struct GtkPart {
  GtkWidget* widget = nullptr;     // the window's own widget (a GtkWindow for a top level)
  GtkWidget* container = nullptr;  // where child windows go (a GtkLayout, or a box)
  GtkWidget* menuBar = nullptr;    // menu windows: the bar
  std::map<os2::USHORT, GtkWidget*> menuItems;  // menu windows: every item by id
  bool updating = false;           // a change made here, not by the user
  bool packed = false;             // controls: placed in their dialog's layout
  // Dialogs placed before they were on the screen: the first size the screen gives them
  // places them again, counted from the bottom with their real height.
  bool placeWhenShown = false;
};

GtkPart* PartOf(Window& window);
GtkPart* PartOf(os2::HWND handle);

// The handle travels in the signal's user data; the record is looked up again each time,
// since the window may be gone.
inline gpointer HandleData(os2::HWND handle) { return reinterpret_cast<gpointer>(handle); }
inline os2::HWND HandleOf(gpointer data) { return reinterpret_cast<os2::HWND>(data); }

// The window system's text for a GTK mnemonic label: "~" marks the mnemonic, "_" is a
// plain character; what follows a tab is the accelerator text, which is left out.
std::string MnemonicLabel(const std::string& text);

// The title of a frame, dialog or message box, in a title bar of GTK's own.
void SetTitle(GtkWidget* topLevel, const std::string& title);

// Controls (gtk_controls.cpp).
GtkWidget* MakeControlWidget(Window& control);
void SyncControl(Window& control);
void LayOutDialog(Window& dialog);

// Menus (gtk_menus.cpp).
void MakeMenuBar(Window& menu);
void SyncMenuItem(Window& menu, const MenuItem& item);
void OpenMenuOnScreen(Window& frame, os2::USHORT submenuId);
void ChooseMenuItemOnScreen(Window& frame, os2::USHORT id);

// Message box, file dialog, sound and pictures (gtk_boxes.cpp).
os2::ULONG ShowMessageBox(MessageBoxRecord& box);
bool ShowFileDialog(Window* owner, os2::FILEDLG& dialog);
bool CaptureTopLevel(Window& topLevel, const std::string& pngPath);
bool CaptureWholeScreen(const std::string& pngPath);
// Runs GTK until the top level has been drawn once (or the time limit passes).
bool WaitUntilDrawn(GtkWidget* topLevel, int timeLimitMilliseconds);
GtkWindow* GtkTopLevelOf(Window* window);
// A dialog, message box or file dialog holds (when modal) the group of the window it
// belongs to, and no other.
void JoinOwnersGroup(GtkWindow* window, GtkWindow* owner);

// Drops from other programs (gtk_drag.cpp): makes the widget a drop target that delivers
// to the window.
void ConnectDropTarget(GtkWidget* widget, os2::HWND window);
bool OfferDragOnScreen(Window& window, const ExternalDragItem& item);

// The real pointer and keyboard (gtk_pointer.cpp).
bool DragWithMouseOnScreen(Window& from, os2::LONG fromX, os2::LONG fromY, Window& to, os2::LONG toX, os2::LONG toY);
bool PressKeyOnScreen(Window* topLevel, os2::USHORT flags, os2::USHORT key);
bool ClickWithMouseOnScreen(Window& window, os2::LONG x, os2::LONG y);

}  // namespace quince::pm
