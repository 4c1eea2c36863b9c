// Drops from the desktop on the GTK backend. A window's widget accepts three kinds of
// drag data and turns each into a dragged item of the window system, whose stand-in
// source renders it when asked:
//   text/uri-list               a file: an item with container and source name, of the
//                               type the program's file-type hook gives it
//   application/x-quince-time   a time (decimal text or four little-endian bytes): the
//                               item id is the TimeValue
//   application/x-quince-view   a 480-byte note record: an item without a file, which the
//                               stand-in writes where the target asks it to render
// The target's answer to DM_DRAGOVER decides whether GTK shows the drop as allowed.
#include <cstring>
#include <filesystem>
#include <memory>

#include "platform/drive_map.h"
#include "platform/drive_path.h"
#include "platform/path_resolve.h"
#include "platform/pm/gtk_part.h"

namespace quince {

namespace {

// The hook lives in a function-local static, so it is constructed on first use and can be set from
// another file's static initialiser whatever the order. It starts empty, which DroppedFileType
// tests for.
std::function<std::string(const std::string&)>& FileTypeHook() {
  static std::function<std::string(const std::string&)> hook;
  return hook;
}

}  // namespace

// Setting an empty function takes the hook away again, and DroppedFileType goes back to its fixed
// type.
void SetDropFileTypeHook(std::function<std::string(const std::string& os2Path)> hook) {
  FileTypeHook() = std::move(hook);
}

std::string DroppedFileType(const std::string& os2Path) {
  if (FileTypeHook()) return FileTypeHook()(os2Path);
  return "Quince View";
}

}  // namespace quince

namespace quince::pm {

namespace {

// GTK hands these numbers back as `kind` with the received data, so ItemsOf can tell the formats
// apart without comparing atoms.
enum TargetKind : guint { kUriList = 1, kTime = 2, kView = 3 };

constexpr char kStateKey[] = "quince-drop-state";
constexpr std::size_t kNoteRecordSize = 480;

// What one widget knows of the drag over it. The data is fetched asynchronously, so this record
// carries the drag from one signal to the next. The widget owns it through kStateKey.
struct DropState {
  os2::HWND window = os2::NULLHANDLE;
  // The drag the other fields belong to. A signal with a different context means a new drag has
  // begun.
  GdkDragContext* context = nullptr;
  bool haveData = false;
  // The drop came before the data, so OnDragDataReceived must finish it instead of answering a
  // motion.
  bool dropping = false;
  DragOverAnswer answer;
  std::vector<ExternalDragItem> items;
};

void FreeDropState(gpointer data) { delete static_cast<DropState*>(data); }

DropState* StateOf(GtkWidget* widget) {
  return static_cast<DropState*>(g_object_get_data(G_OBJECT(widget), kStateKey));
}

// Clears what belongs to one drag. The window stays, since it belongs to the widget for as long as
// the widget is connected.
void Forget(DropState& state) {
  state.context = nullptr;
  state.haveData = false;
  state.dropping = false;
  state.items.clear();
  state.answer = DragOverAnswer{};
}

// Gives one item, or none when the data can't be read. Of a list of files only the first is taken.
std::vector<ExternalDragItem> ItemsOf(GtkSelectionData* selection, guint kind) {
  std::vector<ExternalDragItem> items;
  const guchar* bytes = gtk_selection_data_get_data(selection);
  const gint length = gtk_selection_data_get_length(selection);
  // GTK reports a failed transfer with a negative length, so this must come before the casts to
  // size_t below.
  if (bytes == nullptr || length <= 0) return items;
  ExternalDragItem item;
  switch (kind) {
    case kUriList: {
      gchar** uris = gtk_selection_data_get_uris(selection);
      if (uris == nullptr || uris[0] == nullptr) {
        g_strfreev(uris);
        return items;
      }
      // Only files of this machine; any other address is not a file that can be read.
      gchar* host = g_filename_from_uri(uris[0], nullptr, nullptr);
      // The list is freed before the result is tested, so both ways out release it.
      g_strfreev(uris);
      if (host == nullptr) return items;
      const std::string path = Os2PathOfHost(host);
      g_free(host);
      const std::size_t slash = path.rfind('\\');
      item.container = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
      item.source = slash == std::string::npos ? path : path.substr(slash + 1);
      item.type = DroppedFileType(path);
      break;
    }
    case kTime: {
      const std::string text(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(length));
      char* end = nullptr;
      const unsigned long value = std::strtoul(text.c_str(), &end, 10);
      // Text is tried first, and a line end may follow the digits: "1234" is 1234 although it is
      // four bytes long. The bytes 10 27 00 00 (hex) hold no digits, so they go on to the binary
      // branch and give 0x2710, which is 10000.
      if (end != text.c_str() && (*end == '\0' || *end == '\n' || *end == '\r')) {
        item.itemId = static_cast<os2::ULONG>(value);
      } else if (length == 4) {
        item.itemId = static_cast<os2::ULONG>(bytes[0]) | (static_cast<os2::ULONG>(bytes[1]) << 8) |
                      (static_cast<os2::ULONG>(bytes[2]) << 16) | (static_cast<os2::ULONG>(bytes[3]) << 24);
      } else {
        return items;
      }
      item.type = "Quince Time";
      break;
    }
    case kView:
      if (static_cast<std::size_t>(length) != kNoteRecordSize) return items;
      item.type = "Quince View";
      // Copied by length, because a binary record may contain zero bytes.
      item.data.assign(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(length));
      break;
    default:
      return items;
  }
  items.push_back(std::move(item));
  return items;
}

// Ends the drag for the source on success and on failure alike. An empty item list fails without
// asking the window. The FALSE tells the source not to delete its data, as drops here are copies.
void FinishDrop(DropState& state, GdkDragContext* context, gint x, gint y, guint time) {
  const bool dropped = !state.items.empty() && DropOnWindow(state.window, state.items, x, y);
  gtk_drag_finish(context, dropped, FALSE, time);
  Forget(state);
}

// The first motion of a drag only asks for the data, and OnDragDataReceived gives GTK the status
// when it arrives. Later motions repeat the stored answer. TRUE claims the position for this
// widget even when the drop is refused.
gboolean OnDragMotion(GtkWidget* widget, GdkDragContext* context, gint, gint, guint time, gpointer) {
  DropState* state = StateOf(widget);
  if (state == nullptr) return FALSE;
  if (state->context != context) {
    // Forget also clears the context, so the new one is stored after it.
    Forget(*state);
    state->context = context;
    const GdkAtom target = gtk_drag_dest_find_target(widget, context, nullptr);
    if (target == GDK_NONE) {
      gdk_drag_status(context, static_cast<GdkDragAction>(0), time);
      return TRUE;
    }
    gtk_drag_get_data(widget, context, target, time);
    return TRUE;
  }
  if (state->haveData) {
    gdk_drag_status(context, state->answer.indicator == os2::DOR_DROP ? GDK_ACTION_COPY : static_cast<GdkDragAction>(0), time);
  }
  return TRUE;
}

void OnDragDataReceived(GtkWidget* widget, GdkDragContext* context, gint x, gint y,
                        GtkSelectionData* selection, guint kind, guint time, gpointer) {
  // This handler runs before the widget class's own. Stopping the signal keeps a widget with drop
  // handling of its own from taking the data a second time.
  g_signal_stop_emission_by_name(widget, "drag-data-received");
  DropState* state = StateOf(widget);
  if (state == nullptr) return;
  if (state->context != context) {
    Forget(*state);
    state->context = context;
  }
  state->items = ItemsOf(selection, kind);
  state->haveData = true;
  if (state->dropping) {
    FinishDrop(*state, context, x, y, time);
    return;
  }
  state->answer = state->items.empty() ? DragOverAnswer{} : DragOverWindow(state->window, state->items, x, y);
  gdk_drag_status(context, state->answer.indicator == os2::DOR_DROP ? GDK_ACTION_COPY : static_cast<GdkDragAction>(0), time);
}

// Finishes at once if the data is already here. Otherwise it asks for the data and leaves the
// finish to OnDragDataReceived. TRUE promises GTK that gtk_drag_finish will be called, which the
// path without a matching target does itself.
gboolean OnDragDrop(GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint time, gpointer) {
  DropState* state = StateOf(widget);
  if (state == nullptr) return FALSE;
  if (state->context == context && state->haveData) {
    FinishDrop(*state, context, x, y, time);
    return TRUE;
  }
  const GdkAtom target = gtk_drag_dest_find_target(widget, context, nullptr);
  if (target == GDK_NONE) {
    gtk_drag_finish(context, FALSE, FALSE, time);
    return TRUE;
  }
  state->context = context;
  state->dropping = true;
  gtk_drag_get_data(widget, context, target, time);
  return TRUE;
}

void OnDragLeave(GtkWidget* widget, GdkDragContext*, guint, gpointer) {
  // GTK leaves before it drops; the data stays for the drop.
  g_signal_stop_emission_by_name(widget, "drag-leave");
}

// ---- Offering drags ------------------------------------------------------------------

constexpr char kOfferKey[] = "quince-drag-offer";

struct DragOffer {
  std::string mime;
  std::string payload;  // the data, or the file's address for a uri list
};

void FreeOffer(gpointer data) { delete static_cast<DragOffer*>(data); }

// The offer is read when the target asks for the data, so a single connected handler serves
// whichever offer was made last.
void OnDragDataGet(GtkWidget* widget, GdkDragContext*, GtkSelectionData* selection, guint, guint, gpointer) {
  const auto* offer = static_cast<const DragOffer*>(g_object_get_data(G_OBJECT(widget), kOfferKey));
  if (offer == nullptr) return;
  if (offer->mime == "text/uri-list") {
    gchar* uris[] = {const_cast<gchar*>(offer->payload.c_str()), nullptr};
    gtk_selection_data_set_uris(selection, uris);
    return;
  }
  // The 8 is the unit size in bits, so the length counts bytes and zero bytes in the payload are
  // kept.
  gtk_selection_data_set(selection, gdk_atom_intern(offer->mime.c_str(), FALSE), 8,
                         reinterpret_cast<const guchar*>(offer->payload.data()), static_cast<gint>(offer->payload.size()));
}

}  // namespace

// A time goes first, then anything with a source name as a file, and the rest as raw data. A
// failure returns before the widget is touched, so an earlier offer stays in place.
bool OfferDragOnScreen(Window& window, const ExternalDragItem& item) {
  GtkPart* part = PartOf(window);
  if (part == nullptr || part->widget == nullptr) return false;
  auto offer = std::make_unique<DragOffer>();
  // Only the first type of a comma-separated list counts. Without a comma, find gives npos and
  // substr takes the whole string.
  const std::string trueType = item.type.substr(0, item.type.find(','));
  if (trueType == "Quince Time") {
    offer->mime = "application/x-quince-time";
    offer->payload = std::to_string(item.itemId);
  } else if (!item.source.empty()) {
    std::filesystem::path host;
    if (ResolvePath(JoinDrivePath(item.container, item.source), &host) != 0) return false;
    gchar* uri = g_filename_to_uri(host.c_str(), nullptr, nullptr);
    if (uri == nullptr) return false;
    offer->mime = "text/uri-list";
    offer->payload = uri;
    g_free(uri);
  } else {
    offer->mime = "application/x-quince-view";
    offer->payload = item.data;
  }
  GtkTargetEntry target{const_cast<gchar*>(offer->mime.c_str()), 0, 0};
  gtk_drag_source_set(part->widget, GDK_BUTTON1_MASK, &target, 1, GDK_ACTION_COPY);
  // An existing offer means the handler is already connected. The test must come before the new
  // offer is stored, or the handler would never be connected.
  if (g_object_get_data(G_OBJECT(part->widget), kOfferKey) == nullptr) {
    g_signal_connect(part->widget, "drag-data-get", G_CALLBACK(OnDragDataGet), nullptr);
  }
  // The widget takes ownership here. Storing a new offer frees the previous one through FreeOffer.
  g_object_set_data_full(G_OBJECT(part->widget), kOfferKey, offer.release(), FreeOffer);
  return true;
}

void ConnectDropTarget(GtkWidget* widget, os2::HWND window) {
  // The order is the order of preference: a source that offers both a time and a uri list is asked
  // for the time.
  static GtkTargetEntry targets[] = {
      {const_cast<gchar*>("application/x-quince-time"), 0, kTime},
      {const_cast<gchar*>("application/x-quince-view"), 0, kView},
      {const_cast<gchar*>("text/uri-list"), 0, kUriList},
  };
  // With no defaults set, GTK neither requests data, sets the status nor finishes the drop by
  // itself. The handlers connected below must do all three.
  gtk_drag_dest_set(widget, static_cast<GtkDestDefaults>(0), targets, G_N_ELEMENTS(targets), GDK_ACTION_COPY);
  auto* state = new DropState;
  state->window = window;
  g_object_set_data_full(G_OBJECT(widget), kStateKey, state, FreeDropState);
  g_signal_connect(widget, "drag-motion", G_CALLBACK(OnDragMotion), nullptr);
  g_signal_connect(widget, "drag-data-received", G_CALLBACK(OnDragDataReceived), nullptr);
  g_signal_connect(widget, "drag-drop", G_CALLBACK(OnDragDrop), nullptr);
  g_signal_connect(widget, "drag-leave", G_CALLBACK(OnDragLeave), nullptr);
}

}  // namespace quince::pm
