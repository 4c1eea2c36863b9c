// The File Options dialog.
#include "dialogs/file_options_dialog.h"

#include <cstdio>
#include <string>
#include <utility>

#include "dialogs/field_helpers.h"
#include "dialogs/help_binding.h"
#include "session/options.h"
#include "platform/pm/dialogs.h"
#include "platform/pm/messages.h"
#include "platform/pm/resources.h"
#include "timetext/note_record.h"

namespace quince {
namespace {

using namespace os2;

// Edits the user options in a modal dialog. WM_INITDLG fills the controls from the shared options
// record, OK writes them back and saves, and Cancel leaves the record as it was. No state is kept
// here between messages.
constexpr USHORT kHelpButton = 2001;

void OpenDialog(HWND dialog) {
  const UserOptions& options = CurrentUserOptions();
  // One less than the option's buffer size leaves room for the terminator when the text is read
  // back.
  WinSendDlgItemMsg(dialog, kHtmlDirField, EM_SETTEXTLIMIT, MPFROMSHORT(kOptionPathSize - 1), 0);
  WinSendDlgItemMsg(dialog, kIconDirField, EM_SETTEXTLIMIT, MPFROMSHORT(kOptionPathSize - 1), 0);
  WinSetDlgItemText(dialog, kHtmlDirField, PathForField(options.defaultDir, kOptionPathSize - 1).c_str());
  WinSetDlgItemText(dialog, kIconDirField, PathForField(options.iconDir, kOptionPathSize - 1).c_str());
  // Any nonzero stored value shows as checked.
  WinCheckButton(dialog, kAutoSaveBox, options.autoSave != 0 ? 1 : 0);
  WinCheckButton(dialog, kPromptBox, options.promptOverwrite != 0 ? 1 : 0);
  WinCheckButton(dialog, kShadowBox, options.desktopShadow != 0 ? 1 : 0);
  // The result is ignored: without a help instance this gives -1 and the dialog still works.
  AssociateHelp(dialog);
}

void TakeOptions(HWND dialog) {
  UserOptions& options = CurrentUserOptions();
  // The profile keeps drive paths; the fields show what a person reads.
  for (const auto& [field, kept] : {std::pair{kHtmlDirField, options.defaultDir}, std::pair{kIconDirField, options.iconDir}}) {
    char text[kOptionPathSize] = {};
    // `kept` is a pointer into the options record, because std::pair decays the array, so the
    // write at the end of the loop changes the option itself.
    WinQueryDlgItemText(dialog, field, static_cast<LONG>(sizeof text), text);
    // The limit has to match the one in OpenDialog, or an untouched field could be taken for typed
    // text. The result is a separate string, so overwriting `kept` afterwards is no problem.
    const std::string path = PathFromField(text, kept, kOptionPathSize - 1);
    std::snprintf(kept, kOptionPathSize, "%s", path.c_str());
  }
  options.autoSave = WinQueryButtonCheckstate(dialog, kAutoSaveBox);
  options.promptOverwrite = WinQueryButtonCheckstate(dialog, kPromptBox);
  options.desktopShadow = WinQueryButtonCheckstate(dialog, kShadowBox);
  // Saved last, once both paths and all three switches are in the record.
  SaveUserOptions();
}

}  // namespace

void RegisterFileOptionsDialog() {
  RegisterDialog(0, kFileOptionsDialogId,
                 DialogTemplate{"File Options", WS_VISIBLE, 0, 0,
                                {Label(1204, "~Default HTML directory:"), EntryField(kHtmlDirField, 259),
                                 Label(1208, "~Graphics directory:"), EntryField(kIconDirField, 259),
                                 CheckBox(kAutoSaveBox, "~Automatically save HTML"),
                                 CheckBox(kPromptBox, "~Prompt when overwriting"),
                                 CheckBox(kShadowBox, "~Create desktop shadow"),
                                 PushButton(DID_OK, "OK", WS_VISIBLE | WS_TABSTOP | BS_DEFAULT),
                                 PushButton(DID_CANCEL, "Cancel"), PushButton(kHelpButton, "Help")}});
}

ULONG RunFileOptionsDialog(HWND owner) {
  // The id must be the one the template was registered under. The result is the value given to
  // WinDismissDlg.
  return WinDlgBox(HWND_DESKTOP, owner, FileOptionsDialogProcedure, 0, kFileOptionsDialogId, nullptr);
}

MRESULT FileOptionsDialogProcedure(HWND dialog, ULONG message, MPARAM mp1, MPARAM mp2) {
  switch (message) {
    case WM_INITDLG:
      OpenDialog(dialog);
      return 0;
    case WM_COMMAND:
      switch (SHORT1FROMMP(mp1)) {
        case DID_OK:
          // The controls are read before the dialog is dismissed, while they still hold the user's
          // input.
          TakeOptions(dialog);
          WinDismissDlg(dialog, DID_OK);
          return 0;
        case DID_CANCEL:
          WinDismissDlg(dialog, DID_CANCEL);
          return 0;
        case kHelpButton:
          ShowHelpPanel(kFileOptionsHelpPanel);
          return 0;
        default:
          // Other commands stop here, because the default dialog procedure would dismiss the
          // dialog on WM_COMMAND.
          return 0;
      }
    default:
      return WinDefDlgProc(dialog, message, mp1, mp2);
  }
}

}  // namespace quince
