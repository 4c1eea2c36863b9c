// Where a program's own files and its user's files are, by the way it was installed:
//
// - in a folder of its own (the installer's C:\QUINCE, a build tree): everything is beside
//   the program or in the current directory, as the platform had it;
// - in the system's folders, as a package installs it (PREFIX/bin, with the data files in
//   PREFIX/share/quinceweb): the program's data files are in that share folder, and each
//   user's notes, pages and settings follow the XDG rules ($XDG_DATA_HOME/quince,
//   $XDG_CONFIG_HOME/quince), made on first use, so that nothing needs setting up.
//
// Divisions: the layout; the user's folders; the user's HTML folder.
#pragma once

#include <filesystem>
#include <string>

namespace quince {

// ---- The layout -------------------------------------------------------------------------

// The name of the data folder under PREFIX/share.
inline constexpr const char kSystemDataFolderName[] = "quinceweb";

// PREFIX/share/quinceweb, for a program in PREFIX/bin when that folder exists; else empty.
std::filesystem::path SystemDataDirectory();

// Whether the running program is installed in the system's folders.
bool InstalledInSystemFolders();

// The folder of the program's data files (the help library, the user's guide, the window
// images, the installer's distribution) as an OS/2 path: the program's directory, or the
// system data directory.
std::string ProgramDataDirectory();

// ---- The user's folders -----------------------------------------------------------------

// $XDG_DATA_HOME/quince (~/.local/share/quince): the notes, the pages, the scratch files.
std::filesystem::path UserDataFolder();

// $XDG_CONFIG_HOME/quince (~/.config/quince): the settings of a program in the system's
// folders.
std::filesystem::path UserConfigFolder();

// What a settings profile named without a folder ("Qweb.ini", "QUINCE.INI") is opened as:
// the name itself (a file of the current directory) for a program in a folder of its own,
// the file of that name in UserConfigFolder() for one in the system's folders. Any other
// name is given back as it is.
std::string SettingsProfileName(const char* name);

// ---- The user's HTML folder -------------------------------------------------------------

// The HTML folder of a program in the system's folders: UserDataFolder()/HTML, with the
// page icons in its GRAPHICS folder.
std::filesystem::path UserHtmlFolder();

// Makes the user's HTML folder with what its pages need, copied from the system data
// directory: the icons in GRAPHICS and the start page QWEB.HTM. Files already there are
// left as they are (the user may have changed them). 0, or -1 when a folder or a file
// cannot be made.
int PrepareUserHtmlFolder();

}  // namespace quince
