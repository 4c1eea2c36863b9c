// The program's binding to the help stand-in: one help instance for the program, made
// from the help library beside the program, bound to the main window and the dialogs,
// and the program's answers to what the help manager cannot do itself.
#pragma once

#include "platform/help/help_manager.h"

namespace quince {

inline constexpr char kDefaultHelpTitle[] = "Quince - Help";
// The panels the program asks for by number.
inline constexpr os2::ULONG kUsingHelpPanel = 0;
inline constexpr os2::ULONG kDefaultExtendedHelpPanel = 790;
inline constexpr os2::USHORT kUsingHelpCommand = 195;

// Makes the help instance of library `libraryName` in the program's directory, titled
// `title` (or the default), with `table` (or one that names the main window, id 1, with
// no subtopics), bound to `appWindow`. 0; -1 when help is disabled; the help manager's
// code, or -999, when it cannot be made (help is then disabled).
int CreateHelp(os2::HAB anchor, os2::HWND appWindow, const char* title, const char* libraryName,
               const os2::HELPTABLE* table);
void DestroyHelp(os2::HWND window);
// Binds the help instance to a dialog: 0, or -1 without help.
int AssociateHelp(os2::HWND window);
os2::MRESULT SendHelpMessage(os2::ULONG message, os2::MPARAM p1, os2::MPARAM p2);
// Shows a panel: an id with bit 0x8000 is 30000 - its signed value; the focus window's
// own id is replaced by its help id.
void ShowHelpPanel(os2::ULONG panelId);
// The help id of a control: for some controls the value in their first window word.
os2::USHORT HelpIdOfControl(os2::HWND window);
// Command 195 ("~Using help") shows panel 0. True when the command was a help command.
bool HelpCommand(os2::USHORT command);
// The program's answer to the help manager's notifications: 1 handled, 0 not.
os2::MRESULT HelpNotification(os2::ULONG message, os2::MPARAM p1, os2::MPARAM p2);

bool HelpAvailable();
void SetHelpEnabled(bool enabled);
// Back to the state of a new process (tests).
void ResetHelp();

}  // namespace quince
