// What the web view needs to stand inside a window of the window system on the GTK
// desktop: the container of the window it fills, the size it asks for, and the drops that
// land on it, which are the window's.
#include "platform/pm/gtk_embed.h"

#include "platform/pm/gtk_part.h"

namespace quince::pm {

namespace {

// A child of a layout keeps the size it was last given until its layout is laid out anew,
// which a new size asked for in the middle of laying out does not bring about: the child
// is given its size here, where it stands.
gboolean OnIdleResize(gpointer data) {
  GtkWidget* widget = GTK_WIDGET(data);
  GtkWidget* parent = gtk_widget_get_parent(widget);
  if (parent != nullptr && GTK_IS_LAYOUT(parent) && gtk_widget_get_visible(widget)) {
    int width = 0, height = 0;
    gtk_widget_get_size_request(widget, &width, &height);
    gtk_widget_get_preferred_size(widget, nullptr, nullptr);
    GtkAllocation allocation;
    gtk_widget_get_allocation(widget, &allocation);
    if (allocation.width != width || allocation.height != height) {
      allocation.width = width;
      allocation.height = height;
      gtk_widget_size_allocate(widget, &allocation);
    }
  } else {
    gtk_widget_queue_resize(widget);
  }
  g_object_unref(widget);
  return G_SOURCE_REMOVE;
}

}  // namespace

GtkWidget* EmbeddingContainer(os2::HWND window) {
  GtkPart* part = PartOf(window);
  return part != nullptr && part->container != nullptr && GTK_IS_LAYOUT(part->container) ? part->container
                                                                                           : nullptr;
}

void RequestWidgetSize(GtkWidget* widget, int width, int height) {
  int oldWidth = -1, oldHeight = -1;
  gtk_widget_get_size_request(widget, &oldWidth, &oldHeight);
  if (oldWidth == width && oldHeight == height) return;
  gtk_widget_set_size_request(widget, width, height);
  g_idle_add(OnIdleResize, g_object_ref(widget));
}

void AcceptDropsFor(GtkWidget* widget, os2::HWND window) { ConnectDropTarget(widget, window); }

}  // namespace quince::pm
