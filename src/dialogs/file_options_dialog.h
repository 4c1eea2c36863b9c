// The File Options dialog (1200): the default HTML directory, the graphics directory,
// automatic saving, the prompt before overwriting and the desktop shadow of a saved page.
#pragma once

#include "platform/pm/types.h"

namespace quince {

inline constexpr os2::ULONG kFileOptionsDialogId = 1200;
inline constexpr os2::USHORT kHtmlDirField = 1205;
inline constexpr os2::USHORT kIconDirField = 1209;
inline constexpr os2::USHORT kAutoSaveBox = 1206;
inline constexpr os2::USHORT kPromptBox = 1207;
// Not in the original dialog: without it, OK would switch the shadow option off.
inline constexpr os2::USHORT kShadowBox = 1210;
inline constexpr os2::ULONG kFileOptionsHelpPanel = 1200;

void RegisterFileOptionsDialog();
// Runs the dialog modally; on OK the options are taken and written to Qweb.ini.
os2::ULONG RunFileOptionsDialog(os2::HWND owner);
os2::MRESULT FileOptionsDialogProcedure(os2::HWND dialog, os2::ULONG message, os2::MPARAM mp1,
                                        os2::MPARAM mp2);

}  // namespace quince
