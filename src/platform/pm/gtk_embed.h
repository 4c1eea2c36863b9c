// What a widget of another library (the web view) needs to stand inside a window of the
// window system on the GTK desktop, without the window system's records: the container it
// goes into, the size it asks for, and the drops that land on it.
#pragma once

#include <gtk/gtk.h>

#include "platform/pm/types.h"

namespace quince::pm {

// The GtkLayout that holds the window's children (null when the window has none, or is
// not on the GTK desktop).
GtkWidget* EmbeddingContainer(os2::HWND window);
// Gives a widget the size it asks for. A size asked for while GTK is laying out the window
// (a window sized in answer to its parent's new size) would be lost, so the widget is also
// laid out again once GTK is idle.
void RequestWidgetSize(GtkWidget* widget, int width, int height);
// Drops on the widget are delivered to the window, as drops on the window itself are.
void AcceptDropsFor(GtkWidget* widget, os2::HWND window);

}  // namespace quince::pm
