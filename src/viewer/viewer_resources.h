// The viewer's resources: the main menu and its accelerators, the string table, the
// Product Information box and the dialogs' templates.
#pragma once

#include "platform/pm/types.h"

namespace quince {

// Menu commands.
inline constexpr os2::USHORT kCommandSave = 501;
inline constexpr os2::USHORT kCommandSaveAs = 502;
inline constexpr os2::USHORT kCommandOptions = 503;
inline constexpr os2::USHORT kCommandExit = 510;
inline constexpr os2::USHORT kCommandDay = 601;
inline constexpr os2::USHORT kCommandWeek = 602;
inline constexpr os2::USHORT kCommandMonth = 603;
inline constexpr os2::USHORT kCommandPeriod = 604;
inline constexpr os2::USHORT kCommandTodo = 605;
inline constexpr os2::USHORT kCommandPhone = 606;
inline constexpr os2::USHORT kCommandCustom = 607;
inline constexpr os2::USHORT kCommandRefresh = 608;
inline constexpr os2::USHORT kCommandHelpIndex = 192;
inline constexpr os2::USHORT kCommandGeneralHelp = 191;
inline constexpr os2::USHORT kCommandUsingHelp = 195;
inline constexpr os2::USHORT kCommandUsersGuide = 194;
inline constexpr os2::USHORT kCommandProductInfo = 112;

// Pull-downs of the menu bar.
inline constexpr os2::USHORT kFileMenu = 500;
inline constexpr os2::USHORT kViewMenu = 600;
inline constexpr os2::USHORT kHelpMenu = 190;

inline constexpr os2::ULONG kProductInfoDialogId = 31001;
inline constexpr os2::ULONG kProgramIcon = 1;

// Registers everything the viewer's windows load.
void RegisterViewerResources();

}  // namespace quince
