// Controls on the GTK desktop: the widget of each control kind, keeping it in step with
// the record, the signals that report the user's clicks, typing and focus, and the
// layout of a dialog from the order of its controls.
//
// Sections: widgets; keeping in step; signals; dialog layout.
#include <algorithm>
#include <filesystem>

#include "platform/path_resolve.h"
#include "platform/pm/gtk_part.h"

namespace quince::pm {

namespace {

// The mnemonic style splits statics in two: a label starts a new row in the dialog grid, while a
// field shows a value and can stand to the right of an entry.
bool IsLabel(const Window& control) {
  return control.kind == WindowKind::kText && (control.style & os2::DT_MNEMONIC) != 0;
}

bool IsField(const Window& control) {
  return control.kind == WindowKind::kText && (control.style & os2::DT_MNEMONIC) == 0;
}

// The text of a static without its mnemonic mark.
std::string PlainText(const std::string& text) {
  // Drops each tilde wherever it stands, so "~Options" becomes "Options". The frame of a group box
  // takes plain text, where the mark would show.
  std::string plain;
  for (char c : text) {
    if (c != '~') plain += c;
  }
  return plain;
}

void LoadBitmap(GtkWidget* image, os2::ULONG bitmapId) {
  const std::string* file = FindBitmapResource(0, bitmapId);
  if (file != nullptr) {
    std::filesystem::path host = *file;
    // A backslash or a colon marks an OS/2 path, which must be resolved first: "C:\art\logo.bmp"
    // is, "art/logo.bmp" is used as it stands.
    if (file->find('\\') != std::string::npos || file->find(':') != std::string::npos) {
      std::filesystem::path resolved;
      if (ResolvePath(*file, &resolved) == 0) host = resolved;
    }
    if (std::filesystem::exists(host)) {
      gtk_image_set_from_file(GTK_IMAGE(image), host.c_str());
      return;
    }
  }
  // Reached when there is no such resource or its file does not exist, so the control shows a
  // visible placeholder.
  gtk_image_set_from_icon_name(GTK_IMAGE(image), "image-missing", GTK_ICON_SIZE_DIALOG);
}

// ---- Signals -------------------------------------------------------------------------

void OnClicked(GtkButton*, gpointer data) {
  // Signals carry the window's handle and not a pointer to it, so a control that can no longer be
  // found is ignored.
  Window* control = Find(HandleOf(data));
  GtkPart* part = control != nullptr ? PartOf(*control) : nullptr;
  // The updating flag is set while SyncControl changes the widget; without this test such changes
  // would be reported as the user's.
  if (part == nullptr || part->updating) return;
  UserClicked(*control);
}

void OnToggled(GtkToggleButton* button, gpointer data) {
  const os2::HWND handle = HandleOf(data);
  Window* control = Find(handle);
  GtkPart* part = control != nullptr ? PartOf(*control) : nullptr;
  if (part == nullptr || part->updating) return;
  // A radio button that another one turned off tells nothing of its own.
  if (control->kind == WindowKind::kRadioButton && !gtk_toggle_button_get_active(button)) return;
  UserClicked(*control);
  // The click may have run code that removed the control, so it is looked up again by handle. GTK
  // has already flipped the button, and this sets it back to the state the record holds.
  if (Window* again = Find(handle)) SyncControl(*again);
}

void OnEntryChanged(GtkEditable* editable, gpointer data) {
  const os2::HWND handle = HandleOf(data);
  Window* control = Find(handle);
  GtkPart* part = control != nullptr ? PartOf(*control) : nullptr;
  if (part == nullptr || part->updating) return;
  // The string belongs to the entry and can change with the next edit.
  UserEdited(*control, gtk_entry_get_text(GTK_ENTRY(editable)));
}

gboolean OnFocusIn(GtkWidget*, GdkEvent*, gpointer data) {
  Window* control = Find(HandleOf(data));
  GtkPart* part = control != nullptr ? PartOf(*control) : nullptr;
  if (part != nullptr && !part->updating) UserFocused(*control);
  // FALSE lets GTK do its own focus handling as well, such as showing the cursor.
  return FALSE;
}

// Finds the radio button to share a group with: the sibling directly before this one. With radio
// buttons A, B and C in a row, where A has WS_GROUP, A starts a group, B joins A and C joins B.
// Any other control in between also starts a new group.
GtkWidget* PreviousRadio(Window& radio) {
  if ((radio.style & os2::WS_GROUP) != 0) return nullptr;
  Window* parent = Find(radio.parent);
  if (parent == nullptr) return nullptr;
  Window* previous = nullptr;
  for (os2::HWND handle : parent->children) {
    if (handle == radio.handle) break;
    previous = Find(handle);
  }
  if (previous == nullptr || previous->kind != WindowKind::kRadioButton) return nullptr;
  // The sibling's widget must exist already, so radio buttons have to be made in the order of the
  // parent's children.
  GtkPart* part = PartOf(*previous);
  return part != nullptr ? part->widget : nullptr;
}

}  // namespace

// ---- Widgets -------------------------------------------------------------------------

GtkWidget* MakeControlWidget(Window& control) {
  // The control needs its part before this call, as the widget and the container are stored in it.
  GtkPart* part = PartOf(control);
  const gpointer data = HandleData(control.handle);
  GtkWidget* widget = nullptr;
  switch (control.kind) {
    case WindowKind::kText:
      widget = gtk_label_new(nullptr);
      gtk_label_set_xalign(GTK_LABEL(widget), 0.0f);
      break;
    case WindowKind::kGroupBox: {
      widget = gtk_frame_new(nullptr);
      // The frame holds a single child, so this inner box takes the check boxes and radio buttons
      // that LayOutDialog puts into the group.
      part->container = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
      gtk_container_set_border_width(GTK_CONTAINER(part->container), 6);
      gtk_container_add(GTK_CONTAINER(widget), part->container);
      gtk_widget_show(part->container);
      break;
    }
    case WindowKind::kBitmap:
      widget = gtk_image_new();
      ConnectDropTarget(widget, control.handle);
      break;
    case WindowKind::kPushButton:
      widget = gtk_button_new_with_mnemonic("");
      g_signal_connect(widget, "clicked", G_CALLBACK(OnClicked), data);
      // GTK lets a widget become the default only with this property, and LayOutDialog grabs the
      // default later.
      if ((control.style & os2::BS_DEFAULT) != 0) gtk_widget_set_can_default(widget, TRUE);
      break;
    case WindowKind::kCheckBox:
      widget = gtk_check_button_new_with_mnemonic("");
      g_signal_connect(widget, "toggled", G_CALLBACK(OnToggled), data);
      break;
    case WindowKind::kRadioButton:
      widget = gtk_radio_button_new_with_mnemonic(nullptr, "");
      if (GtkWidget* previous = PreviousRadio(control)) {
        gtk_radio_button_join_group(GTK_RADIO_BUTTON(widget), GTK_RADIO_BUTTON(previous));
      }
      // Connected after the group is joined, because joining can itself change the button's state
      // and that is no click.
      g_signal_connect(widget, "toggled", G_CALLBACK(OnToggled), data);
      break;
    case WindowKind::kEntry:
      widget = gtk_entry_new();
      g_signal_connect(widget, "changed", G_CALLBACK(OnEntryChanged), data);
      break;
    default:
      // Other kinds get no widget, and LayOutDialog passes over controls without one.
      return nullptr;
  }
  part->widget = widget;
  // Turns the floating reference of a new widget into a real one, so the pointer in the part stays
  // valid even while no container holds the widget.
  g_object_ref_sink(widget);
  // Labels, frames and pictures do not take the focus, so nothing is connected for them.
  if (gtk_widget_get_can_focus(widget)) g_signal_connect(widget, "focus-in-event", G_CALLBACK(OnFocusIn), data);
  // Shown and hidden by the record alone, never by a show-all of the dialog.
  gtk_widget_set_no_show_all(widget, TRUE);
  gtk_widget_set_visible(widget, (control.style & os2::WS_VISIBLE) != 0);
  gtk_widget_set_sensitive(widget, (control.style & os2::WS_DISABLED) == 0);
  // The signals are connected by now; the updating flag in SyncControl keeps this first filling
  // from being reported.
  SyncControl(control);
  return widget;
}

// ---- Keeping in step -----------------------------------------------------------------

void SyncControl(Window& control) {
  GtkPart* part = PartOf(control);
  if (part == nullptr || part->widget == nullptr) return;
  GtkWidget* widget = part->widget;
  // Must be cleared again at the end, so no case may return early: the control would then stop
  // reporting clicks and typing.
  part->updating = true;
  switch (control.kind) {
    case WindowKind::kText:
      if (IsLabel(control)) {
        gtk_label_set_text_with_mnemonic(GTK_LABEL(widget), MnemonicLabel(control.text).c_str());
      } else {
        gtk_label_set_text(GTK_LABEL(widget), control.text.c_str());
      }
      break;
    case WindowKind::kGroupBox:
      gtk_frame_set_label(GTK_FRAME(widget), PlainText(control.text).c_str());
      break;
    case WindowKind::kBitmap:
      LoadBitmap(widget, control.bitmapId);
      break;
    case WindowKind::kPushButton:
      gtk_button_set_label(GTK_BUTTON(widget), MnemonicLabel(control.text).c_str());
      break;
    case WindowKind::kCheckBox:
    case WindowKind::kRadioButton:
      gtk_button_set_label(GTK_BUTTON(widget), MnemonicLabel(control.text).c_str());
      // Turning a radio button on turns off another one of its group, whose own updating flag is
      // not set. OnToggled drops that signal because the button is no longer active.
      gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(widget), control.checkState != 0);
      break;
    case WindowKind::kEntry:
      // Set before the text, since GTK cuts an entry's text to its limit.
      gtk_entry_set_max_length(GTK_ENTRY(widget), control.textLimit);
      // The width follows the limit between 8 and 40 characters: a limit of 3 gives 8, 20 stays
      // 20, and 260 gives 40.
      gtk_entry_set_width_chars(GTK_ENTRY(widget), std::clamp<int>(control.textLimit, 8, 40));
      // Setting the text moves the cursor, so an entry that already shows the right text is left
      // alone; otherwise a sync during typing would disturb the user.
      if (control.text != gtk_entry_get_text(GTK_ENTRY(widget))) {
        gtk_entry_set_text(GTK_ENTRY(widget), control.text.c_str());
      }
      gtk_editable_set_editable(GTK_EDITABLE(widget), !control.readOnly);
      break;
    default:
      break;
  }
  part->updating = false;
}

// ---- Dialog layout -------------------------------------------------------------------

namespace {

GtkWidget* WidgetOf(Window* control) {
  GtkPart* part = control != nullptr ? PartOf(*control) : nullptr;
  return part != nullptr ? part->widget : nullptr;
}

GtkWidget* Row(GtkWidget* box, int spacing) {
  GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, spacing);
  gtk_box_pack_start(GTK_BOX(box), row, FALSE, FALSE, 0);
  gtk_widget_show(row);
  return row;
}

}  // namespace

// Walks the controls once in the order of the children; the kind of a control and of those after
// it decides where it goes. Positions in the records are not used.
void LayOutDialog(Window& dialog) {
  GtkPart* dialogPart = PartOf(dialog);
  if (dialogPart == nullptr || dialogPart->container == nullptr) return;
  GtkWidget* box = dialogPart->container;
  std::vector<Window*> controls;
  for (os2::HWND handle : dialog.children) {
    Window* control = Find(handle);
    // From here on each control in the list has a part and a widget, which the code below relies
    // on without checking.
    if (control != nullptr && WidgetOf(control) != nullptr) controls.push_back(control);
  }
  // Push buttons at the very end form the bottom row. With label, entry, button, check box, OK,
  // Cancel, the end moves from 6 to 4: OK and Cancel go to the bottom, and the earlier button
  // stays in the body.
  std::size_t end = controls.size();
  while (end > 0 && controls[end - 1]->kind == WindowKind::kPushButton) --end;

  // Labels that follow each other share one grid, so their columns line up. Any other control that
  // starts a step of its own ends the grid.
  GtkWidget* grid = nullptr;
  int gridRow = 0;
  for (std::size_t i = 0; i < end;) {
    Window* control = controls[i];
    if (IsLabel(*control)) {
      if (grid == nullptr) {
        grid = gtk_grid_new();
        gtk_grid_set_row_spacing(GTK_GRID(grid), 6);
        gtk_grid_set_column_spacing(GTK_GRID(grid), 8);
        gtk_box_pack_start(GTK_BOX(box), grid, FALSE, FALSE, 0);
        gtk_widget_show(grid);
        gridRow = 0;
      }
      gtk_grid_attach(GTK_GRID(grid), WidgetOf(control), 0, gridRow, 1, 1);
      // Made even when no entry follows, in which case the second column of the row stays empty.
      GtkWidget* fields = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
      gtk_widget_set_hexpand(fields, TRUE);
      gtk_grid_attach(GTK_GRID(grid), fields, 1, gridRow, 1, 1);
      gtk_widget_show(fields);
      std::size_t next = i + 1;
      if (next < end && controls[next]->kind == WindowKind::kEntry) {
        gtk_box_pack_start(GTK_BOX(fields), WidgetOf(controls[next]), TRUE, TRUE, 0);
        // The mnemonic key of the label moves the focus to its entry.
        gtk_label_set_mnemonic_widget(GTK_LABEL(WidgetOf(control)), WidgetOf(controls[next]));
        ++next;
        // A field right after the entry shares its row. For label, entry, field, label the index
        // goes from 0 to 3, and the second label starts row 1 of the same grid.
        if (next < end && IsField(*controls[next])) {
          gtk_box_pack_start(GTK_BOX(fields), WidgetOf(controls[next]), TRUE, TRUE, 0);
          ++next;
        }
      }
      ++gridRow;
      i = next;
      continue;
    }
    grid = nullptr;
    if (control->kind == WindowKind::kGroupBox) {
      GtkWidget* row = Row(box, 8);
      // Neighbouring group boxes stand side by side, each taking the check boxes and radio buttons
      // behind it. Group, radio, radio, group, check box gives one row with two frames, holding
      // two buttons and one.
      while (i < end && controls[i]->kind == WindowKind::kGroupBox) {
        Window* group = controls[i++];
        gtk_box_pack_start(GTK_BOX(row), WidgetOf(group), TRUE, TRUE, 0);
        GtkWidget* inner = PartOf(*group)->container;
        while (i < end && (controls[i]->kind == WindowKind::kCheckBox ||
                           controls[i]->kind == WindowKind::kRadioButton)) {
          gtk_box_pack_start(GTK_BOX(inner), WidgetOf(controls[i++]), FALSE, FALSE, 0);
        }
      }
      continue;
    }
    if (control->kind == WindowKind::kPushButton || control->kind == WindowKind::kBitmap) {
      // A row takes one kind, so a bitmap after push buttons starts a row of its own.
      const WindowKind kind = control->kind;
      GtkWidget* row = Row(box, 6);
      while (i < end && controls[i]->kind == kind) {
        gtk_box_pack_start(GTK_BOX(row), WidgetOf(controls[i++]), FALSE, FALSE, 0);
      }
      continue;
    }
    // What is left, such as an entry without a label or a check box outside a group, gets a line
    // to itself.
    gtk_box_pack_start(GTK_BOX(box), WidgetOf(control), FALSE, FALSE, 0);
    ++i;
  }

  if (end < controls.size()) {
    GtkWidget* buttons = gtk_button_box_new(GTK_ORIENTATION_HORIZONTAL);
    gtk_button_box_set_layout(GTK_BUTTON_BOX(buttons), GTK_BUTTONBOX_END);
    gtk_box_set_spacing(GTK_BOX(buttons), 6);
    // Packed from the end, so the row stays at the bottom of the dialog, below the body.
    gtk_box_pack_end(GTK_BOX(box), buttons, FALSE, FALSE, 0);
    gtk_widget_show(buttons);
    for (std::size_t i = end; i < controls.size(); ++i) {
      gtk_box_pack_start(GTK_BOX(buttons), WidgetOf(controls[i]), FALSE, FALSE, 0);
    }
  }
  for (Window* control : controls) {
    PartOf(*control)->packed = true;
    if (control->kind == WindowKind::kPushButton && (control->style & os2::BS_DEFAULT) != 0) {
      // Done after packing, because GTK can make a widget the default only inside a window.
      gtk_widget_grab_default(WidgetOf(control));
    }
  }
  dialogPart->packed = true;
  // The dialog is as large as GTK lays it out: the record takes that size before the dialog
  // procedure places it, so that a position counted from the bottom of the screen, and the
  // middle of its owner, come out right. Not yet on the screen, the window gives the size
  // it will ask for.
  if (GTK_IS_WINDOW(dialogPart->widget)) {
    int width = 0, height = 0;
    gtk_window_get_size(GTK_WINDOW(dialogPart->widget), &width, &height);
    // A size of 1 or less is no real layout, so the record then keeps the size it had.
    if (width > 1 && height > 1) {
      dialog.cx = width;
      dialog.cy = height;
    }
  }
}

}  // namespace quince::pm
