// Message boxes, the file dialog and pictures of windows on the GTK desktop. The boxes
// run the window system's modal loop, so that posted messages and timers go on while
// they wait; a scripted answer is given once the box is on the screen.
//
// Sections: waiting for a window to be drawn; message boxes; the file dialog; pictures.
#include <algorithm>
#include <cstring>
#include <filesystem>

#include "platform/drive_map.h"
#include "platform/path_resolve.h"
#include "platform/pm/gtk_part.h"
#include "platform/pm/test_driver.h"

namespace quince::pm {

namespace {

// Both marks live on the widget itself. The drawn mark is cleared at the start of each wait, while
// the watched mark stays once set and keeps the draw handler from being connected twice.
constexpr char kDrawnKey[] = "quince-drawn";
constexpr char kWatchedKey[] = "quince-drawn-watched";
constexpr int kScriptedBoxWait = 5000;

// Stays connected after the first frame and sets the same mark again at later ones; WaitUntilDrawn
// clears the mark. FALSE lets the drawing of the widget go on.
gboolean OnDrawnOnce(GtkWidget* widget, cairo_t*, gpointer) {
  g_object_set_data(G_OBJECT(widget), kDrawnKey, GINT_TO_POINTER(1));
  return FALSE;
}

gboolean OnTimeLimit(gpointer passed) {
  *static_cast<bool*>(passed) = true;
  // GLib drops the timer here, so its id is no longer valid afterwards.
  return G_SOURCE_REMOVE;
}

// Runs GTK's loop until `done` holds or the limit passes.
bool RunGtkUntil(const std::function<bool()>& done, int limitMilliseconds) {
  bool passed = false;
  // The timer writes to a local variable, so it must be gone before this function returns. It also
  // wakes the blocking iteration below when nothing else happens.
  const guint source = g_timeout_add(static_cast<guint>(limitMilliseconds), OnTimeLimit, &passed);
  while (!done() && !passed) g_main_context_iteration(nullptr, TRUE);
  // A timer that has fired removed itself, and GLib complains about removing an id it no longer
  // knows.
  if (!passed) g_source_remove(source);
  // Asked once more, so a condition that came true together with the limit still counts as met.
  return done();
}

}  // namespace

// ---- Waiting for a window to be drawn ------------------------------------------------

bool WaitUntilDrawn(GtkWidget* topLevel, int timeLimitMilliseconds) {
  // A hidden window gets no draw signal, so waiting for one would use up the whole limit.
  if (topLevel == nullptr || !gtk_widget_get_visible(topLevel)) return false;
  if (g_object_get_data(G_OBJECT(topLevel), kWatchedKey) == nullptr) {
    g_object_set_data(G_OBJECT(topLevel), kWatchedKey, GINT_TO_POINTER(1));
    // Connected after GTK's own handler, so the mark is set when the content has been painted, not
    // before.
    g_signal_connect_after(topLevel, "draw", G_CALLBACK(OnDrawnOnce), nullptr);
  }
  // Drawn as it is now: a frame drawn before this call may not show the latest changes.
  g_object_set_data(G_OBJECT(topLevel), kDrawnKey, nullptr);
  // This just asks for a frame; the drawing itself happens while the loop below runs.
  gtk_widget_queue_draw(topLevel);
  const bool drawn = RunGtkUntil(
      [topLevel] { return g_object_get_data(G_OBJECT(topLevel), kDrawnKey) != nullptr; },
      timeLimitMilliseconds);
  // The frame's pixels reach the display once GTK has flushed it.
  while (g_main_context_pending(nullptr)) g_main_context_iteration(nullptr, FALSE);
  // Waits until the display has worked through the requests sent so far. This is done after a
  // timeout too, though the result is then false.
  gdk_display_sync(gdk_display_get_default());
  return drawn;
}

// ---- Message boxes -------------------------------------------------------------------

namespace {

// Lives on the stack of ShowMessageBox and is filled through the signal's data pointer. The result
// stays MBID_ERROR until an answer is recorded.
struct BoxAnswer {
  const MessageBoxRecord* box = nullptr;
  os2::ULONG result = os2::MBID_ERROR;
  bool answered = false;
};

// The underscore marks the mnemonic letter for GTK. An id without a label here still gets a
// button, shown as "?", which answers with that id.
const char* ButtonLabel(os2::ULONG id) {
  switch (id) {
    case os2::MBID_OK: return "_OK";
    case os2::MBID_CANCEL: return "_Cancel";
    case os2::MBID_ABORT: return "_Abort";
    case os2::MBID_RETRY: return "_Retry";
    case os2::MBID_IGNORE: return "_Ignore";
    case os2::MBID_YES: return "_Yes";
    case os2::MBID_NO: return "_No";
    case os2::MBID_HELP: return "_Help";
    case os2::MBID_ENTER: return "_Enter";
    default: return "?";
  }
}

// GTK's message dialog shows no picture of its own for its type any more: the box gets the
// icon of the theme that its style names.
const char* IconNameOf(os2::ULONG icon) {
  switch (icon) {
    case os2::MB_ICONQUESTION: return "dialog-question";
    case os2::MB_ICONEXCLAMATION: return "dialog-warning";
    case os2::MB_ICONASTERISK: return "dialog-information";
    case os2::MB_ICONHAND: return "dialog-error";
    default: return nullptr;
  }
}

void ShowIcon(GtkWidget* dialog, os2::ULONG icon) {
  const char* name = IconNameOf(icon);
  GtkWidget* area = gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(dialog));
  GtkWidget* row = area != nullptr ? gtk_widget_get_parent(area) : nullptr;
  // The icon goes into the row around the message area. If GTK builds the dialog differently, or
  // the style names no icon, the box simply appears without one.
  if (name == nullptr || row == nullptr || !GTK_IS_BOX(row)) return;
  GtkWidget* image = gtk_image_new_from_icon_name(name, GTK_ICON_SIZE_DIALOG);
  gtk_widget_set_valign(image, GTK_ALIGN_START);
  gtk_box_pack_start(GTK_BOX(row), image, FALSE, FALSE, 0);
  // Packing appends the image behind the text; position 0 moves it in front.
  gtk_box_reorder_child(GTK_BOX(row), image, 0);
  gtk_widget_show(image);
}

GtkMessageType TypeOf(os2::ULONG icon) {
  switch (icon) {
    case os2::MB_ICONQUESTION: return GTK_MESSAGE_QUESTION;
    case os2::MB_ICONEXCLAMATION: return GTK_MESSAGE_WARNING;
    case os2::MB_ICONASTERISK: return GTK_MESSAGE_INFO;
    case os2::MB_ICONHAND: return GTK_MESSAGE_ERROR;
    default: return GTK_MESSAGE_OTHER;
  }
}

// Button responses are the MBID values themselves, while GTK's own responses, such as a closed
// window, are negative. The sign therefore tells the two apart.
void OnBoxResponse(GtkDialog*, gint response, gpointer data) {
  auto* answer = static_cast<BoxAnswer*>(data);
  const MessageBoxRecord& box = *answer->box;
  if (response == static_cast<gint>(os2::MBID_HELP)) {
    // Help leaves the box open.
    os2::WinSendMsg(box.owner, os2::WM_HELP, os2::MPFROMSHORT(static_cast<os2::USHORT>(box.windowId)),
                    os2::MPFROM2SHORT(os2::CMDSRC_OTHER, 0));
    // The answered flag stays false, so the loop in RunUntilAnswered goes on.
    return;
  }
  if (response < 0) {
    // Closed from its title bar or with Escape: Cancel where the box has one.
    const bool hasCancel = std::find(box.buttons.begin(), box.buttons.end(), os2::MBID_CANCEL) != box.buttons.end();
    // A Yes/No box whose default is No has no Cancel, so closing it with Escape gives MBID_NO.
    // With a Cancel button the same key gives MBID_CANCEL.
    answer->result = hasCancel ? os2::MBID_CANCEL : box.defaultButton;
  } else {
    answer->result = static_cast<os2::ULONG>(response);
  }
  answer->answered = true;
}

// Takes the flag by reference, because the response handler changes it while the loop runs; a copy
// would stay false for good.
void RunUntilAnswered(const bool& answered) {
  // A thread with a message queue waits in the modal loop, and one without a queue runs GTK's loop
  // alone.
  if (QueueOfThread() != nullptr) {
    RunModalLoop([&answered] { return answered; });
  } else {
    while (!answered) g_main_context_iteration(nullptr, TRUE);
  }
}

}  // namespace

os2::ULONG ShowMessageBox(MessageBoxRecord& box) {
  GtkWindow* parent = GtkTopLevelOf(Find(box.owner));
  // The text goes through "%s", so a percent sign in it is shown and not read as a format. GTK
  // adds no buttons of its own, since the record lists them.
  GtkWidget* dialog = gtk_message_dialog_new(parent, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL),
                                             TypeOf(box.icon), GTK_BUTTONS_NONE, "%s", box.text.c_str());
  SetTitle(dialog, box.caption);
  JoinOwnersGroup(GTK_WINDOW(dialog), parent);
  ShowIcon(dialog, box.icon);
  for (os2::ULONG button : box.buttons) {
    gtk_dialog_add_button(GTK_DIALOG(dialog), ButtonLabel(button), static_cast<gint>(button));
  }
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), static_cast<gint>(box.defaultButton));
  BoxAnswer answer;
  answer.box = &box;
  // The handler keeps a bare pointer to the local answer, so the dialog has to be destroyed before
  // this function returns.
  g_signal_connect(dialog, "response", G_CALLBACK(OnBoxResponse), &answer);
  gtk_widget_show_all(dialog);
  if (MessageBoxAnswersScripted()) {
    // The result of the wait is not looked at: a scripted answer is given even if no frame came
    // within the limit. Without a scripted answer the box waits for the user.
    WaitUntilDrawn(dialog, kScriptedBoxWait);
    if (const std::optional<os2::ULONG> scripted = ScriptedMessageBoxAnswer(box)) {
      answer.result = *scripted;
      answer.answered = true;
    }
  }
  RunUntilAnswered(answer.answered);
  gtk_widget_destroy(dialog);
  return answer.result;
}

// ---- The file dialog -----------------------------------------------------------------

namespace {

struct ChooserAnswer {
  os2::HWND owner = os2::NULLHANDLE;
  gint response = GTK_RESPONSE_NONE;
  bool answered = false;
};

// Records any response but Help; ShowFileDialog later decides which of them counts as a choice.
void OnChooserResponse(GtkDialog*, gint response, gpointer data) {
  auto* answer = static_cast<ChooserAnswer*>(data);
  if (response == GTK_RESPONSE_HELP) {
    // Help leaves the dialog open; the owner shows the help of the file dialog.
    os2::WinSendMsg(answer->owner, os2::WM_HELP, os2::MPFROMSHORT(os2::DID_FILE_DIALOG),
                    os2::MPFROM2SHORT(os2::CMDSRC_PUSHBUTTON, 0));
    return;
  }
  answer->response = response;
  answer->answered = true;
}

void CopyPath(os2::FILEDLG& dialog, const std::string& path) {
  // Keeps one byte for the closing zero: an array of 260 bytes would take at most 259 bytes of
  // path, and a longer path is cut there.
  const std::size_t length = std::min<std::size_t>(path.size(), sizeof(dialog.szFullFile) - 1);
  std::memcpy(dialog.szFullFile, path.data(), length);
  dialog.szFullFile[length] = '\0';
}

}  // namespace

bool ShowFileDialog(Window* owner, os2::FILEDLG& dialog) {
  // Two levels of answer: the outer one tells whether the script answers at all, the inner one
  // whether it picks a path or cancels. Either way no dialog is created.
  if (const auto scripted = ScriptedFileDialogAnswer()) {
    if (*scripted) {
      CopyPath(dialog, **scripted);
      dialog.lReturn = os2::DID_OK;
    } else {
      dialog.lReturn = os2::DID_CANCEL;
    }
    return true;
  }
  const bool save = (dialog.fl & os2::FDS_SAVEAS_DIALOG) != 0;
  const char* title = dialog.pszTitle != nullptr ? dialog.pszTitle : (save ? "Save As" : "Open");
  GtkWidget* chooser = gtk_file_chooser_dialog_new(
      title, GtkTopLevelOf(owner), save ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN,
      "_Cancel", GTK_RESPONSE_CANCEL, save ? "_Save" : "_Open", GTK_RESPONSE_ACCEPT, nullptr);
  if ((dialog.fl & os2::FDS_HELPBUTTON) != 0) gtk_dialog_add_button(GTK_DIALOG(chooser), "_Help", GTK_RESPONSE_HELP);
  gtk_window_set_modal(GTK_WINDOW(chooser), TRUE);
  JoinOwnersGroup(GTK_WINDOW(chooser), GtkTopLevelOf(owner));
  // An empty name leaves the starting folder to GTK, and so does a path that cannot be resolved.
  if (dialog.szFullFile[0] != '\0') {
    std::filesystem::path host;
    if (ResolvePath(dialog.szFullFile, &host) == 0) {
      // With an error code the check gives false for a folder that cannot be read, where the other
      // form would throw.
      std::error_code error;
      if (std::filesystem::is_directory(host.parent_path(), error)) {
        gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(chooser), host.parent_path().c_str());
      }
      // A file to be saved may not exist yet, so its name is just filled in; a file to be opened
      // is selected in the list.
      if (save) {
        gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(chooser), host.filename().c_str());
      } else {
        gtk_file_chooser_set_filename(GTK_FILE_CHOOSER(chooser), host.c_str());
      }
    }
  }
  ChooserAnswer answer;
  answer.owner = owner != nullptr ? owner->handle : os2::NULLHANDLE;
  g_signal_connect(chooser, "response", G_CALLBACK(OnChooserResponse), &answer);
  gtk_widget_show_all(chooser);
  RunUntilAnswered(answer.answered);
  // Cancel is the result unless GTK reports Accept and also hands over a file name, so closing the
  // window counts as Cancel too.
  dialog.lReturn = os2::DID_CANCEL;
  if (answer.response == GTK_RESPONSE_ACCEPT) {
    if (gchar* chosen = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(chooser))) {
      // GTK returns a host path, which is turned back into the OS/2 form before it goes into the
      // record.
      CopyPath(dialog, Os2PathOfHost(chosen));
      dialog.lReturn = os2::DID_OK;
      g_free(chosen);
    }
  }
  gtk_widget_destroy(chooser);
  return true;
}

// ---- Pictures ------------------------------------------------------------------------

namespace {

// Gives false both when the pixels cannot be read and when the file cannot be written; the pixbuf
// and the error belong to this function and are released here.
bool SaveWindowPixels(GdkWindow* window, const std::string& pngPath) {
  GdkPixbuf* pixels = gdk_pixbuf_get_from_window(window, 0, 0, gdk_window_get_width(window),
                                                 gdk_window_get_height(window));
  if (pixels == nullptr) return false;
  GError* error = nullptr;
  const gboolean saved = gdk_pixbuf_save(pixels, pngPath.c_str(), "png", &error, nullptr);
  if (error != nullptr) g_error_free(error);
  g_object_unref(pixels);
  return saved != FALSE;
}

}  // namespace

bool CaptureTopLevel(Window& topLevel, const std::string& pngPath) {
  GtkPart* part = PartOf(topLevel);
  if (part == nullptr || part->widget == nullptr) return false;
  // A window that is hidden or not drawn in time gives no picture, rather than one with old
  // content.
  if (!WaitUntilDrawn(part->widget, 5000)) return false;
  GdkWindow* window = gtk_widget_get_window(part->widget);
  return window != nullptr && SaveWindowPixels(window, pngPath);
}

// No single window can be waited for here, so the events already pending are handled and the
// display is brought up to date before the root window is read.
bool CaptureWholeScreen(const std::string& pngPath) {
  while (g_main_context_pending(nullptr)) g_main_context_iteration(nullptr, FALSE);
  gdk_display_sync(gdk_display_get_default());
  return SaveWindowPixels(gdk_get_default_root_window(), pngPath);
}

}  // namespace quince::pm
