// The viewer's resources, registered once before its windows are made.
#include "viewer/viewer_resources.h"

#include <string>

#include "common/install_layout.h"
#include "dialogs/file_options_dialog.h"
#include "dialogs/view_dialog.h"
#include "platform/drive_path.h"
#include "platform/pm/messages.h"
#include "platform/pm/resources.h"
#include "viewer/main_window.h"
#include "viewer/page_session.h"

namespace quince {

using namespace os2;

namespace {

// Images among the program's data files: the program icon and the two faces of the view
// dialog's drop target.
std::string ProgramFile(const char* name) {
  // The folder literal ends in its own backslash and name is appended as it is, so name must be a
  // bare file name: "QWEB.GIF" makes a path ending in QWEBRES\QWEB.GIF.
  return JoinDrivePath(ProgramDataDirectory(), "QWEBRES\\") + name;
}

}  // namespace

// StartViewer calls this once the message queue exists and before it makes a box or a window. The
// main window takes its menu and keys from kMainResources while it is being created, and StartHelp
// reads its title from the string table, so anything registered later would be missing when it is
// loaded. Everything goes in under module 0, the module the main window is created with.
void RegisterViewerResources() {
  // A tilde marks the letter that picks an entry from the keyboard, and the text after \t is only
  // shown beside it. The key works through the accelerator table below, so a shortcut is changed
  // in both places: Save shows F2 here, and VK_F2 is tied to kCommandSave there.
  RegisterMenu(0, kMainResources,
               MenuTemplate{{SubMenu(kFileMenu, "~File",
                                     {MenuEntry(kCommandSave, "~Save\tF2"), MenuEntry(kCommandSaveAs, "Save ~As..."),
                                      MenuEntry(kCommandOptions, "~Options..."), MenuSeparator(),
                                      MenuEntry(kCommandExit, "E~xit\tF3")}),
                             SubMenu(kViewMenu, "~View",
                                     {MenuEntry(kCommandDay, "Day...\tCtrl+D"), MenuEntry(kCommandWeek, "Week...\tCtrl+W"),
                                      MenuEntry(kCommandMonth, "Month...\tCtrl+M"),
                                      MenuEntry(kCommandPeriod, "Period...\tCtrl+P"),
                                      MenuEntry(kCommandTodo, "To Do...\tCtrl+T"),
                                      MenuEntry(kCommandPhone, "Phone Book...\tCtrl+K"),
                                      MenuEntry(kCommandCustom, "Custom...\tCtrl+C"), MenuSeparator(),
                                      MenuEntry(kCommandRefresh, "Refresh\tCtrl+R")}),
                             SubMenu(kHelpMenu, "~Help",
                                     {MenuEntry(kCommandHelpIndex, "Help ~index"),
                                      MenuEntry(kCommandGeneralHelp, "~General help"),
                                      MenuEntry(kCommandUsingHelp, "~Using help"),
                                      MenuEntry(kCommandUsersGuide, "U~ser's guide"), MenuSeparator(),
                                      MenuEntry(kCommandProductInfo, "~Product information")})}});
  // The table shares the id kMainResources with the menu because a standard window loads both from
  // one resource id. A key sends the same command number as its menu entry.
  RegisterAccelTable(0, kMainResources,
                     AccelTableTemplate{{{AF_VIRTUALKEY, VK_F2, kCommandSave},
                                         {AF_VIRTUALKEY, VK_F3, kCommandExit},
                                         {AF_CHAR | AF_CONTROL, 'D', kCommandDay},
                                         {AF_CHAR | AF_CONTROL, 'W', kCommandWeek},
                                         {AF_CHAR | AF_CONTROL, 'M', kCommandMonth},
                                         {AF_CHAR | AF_CONTROL, 'P', kCommandPeriod},
                                         {AF_CHAR | AF_CONTROL, 'T', kCommandTodo},
                                         {AF_CHAR | AF_CONTROL, 'K', kCommandPhone},
                                         {AF_CHAR | AF_CONTROL, 'C', kCommandCustom},
                                         {AF_CHAR | AF_CONTROL, 'R', kCommandRefresh},
                                         // The view dialog's keys; the main window ignores them.
                                         {AF_VIRTUALKEY, VK_F4, 109},
                                         {AF_VIRTUALKEY, VK_F5, 107},
                                         {AF_VIRTUALKEY, VK_F6, 108},
                                         {AF_VIRTUALKEY, VK_F7, 87},
                                         {AF_VIRTUALKEY, VK_F8, 88}}});
  // ViewerString looks these up by number, so new strings need a number of their own. The
  // overwrite text is the tail of a sentence and has to follow a file name.
  RegisterStrings(0, {{kStringLoadError, "Error loading HTML document"},
                      {kStringUnsaved, "The current file has not been saved.  Would you like to save it?"},
                      {kStringOverwrite, "exists, overwrite it?"},
                      {kStringFileLoadError, "Error loading file"},
                      {kStringHelpTitle, "QuinceWeb Help"},
                      {kStringServiceError, "Error communicating with KEX Service process"},
                      {kStringThreadError, "Error creating background thread"},
                      {kStringErrorTitle, "QuinceWeb error"},
                      {kStringWarningTitle, "QuinceWeb warning"},
                      {64537, "Sorry, cannot display help information."}});
  // Windows name a picture by its id and not by its file: the Product Information box below asks
  // for kProgramIcon.
  RegisterBitmap(0, kProgramIcon, ProgramFile("QWEB.GIF"));
  RegisterBitmap(0, kDropIcon, ProgramFile("DROP1.GIF"));
  RegisterBitmap(0, kDropIconAlternate, ProgramFile("DROP2.GIF"));
  // The version is plain text here and does not follow QUINCE_VERSION, which qweb --version
  // prints.
  RegisterDialog(0, kProductInfoDialogId,
                 DialogTemplate{"Product Information", WS_VISIBLE, 0, 0,
                                {BitmapControl(100, kProgramIcon), TextField(101, "QuinceWeb"),
                                 TextField(102, "Version 1.0"),
                                 PushButton(DID_OK, "OK", WS_VISIBLE | WS_TABSTOP | BS_DEFAULT)}});
  RegisterViewDialog();
  RegisterFileOptionsDialog();
}

}  // namespace quince
