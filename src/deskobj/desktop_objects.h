// The objects that put QuinceWeb on the desktop: a program object that starts the viewer
// from its installation directory, and a shadow of the installation's HTML folder. The
// setup strings are built apart from their creation so that their exact text can be
// checked.
#pragma once

#include <string>

namespace quince {

// What the command line gave, with the defaults in place of missing arguments.
struct DesktopObjectArgs {
  std::string title = "Program";
  std::string directory = "C:\\";
  std::string executable = "QUINCE.EXE";
  std::string objectId;  // empty: none
};

// "EXENAME=<path>[;OBJECTID=<id>];OBJECTID=<title>" with the title in angle brackets
// unless it begins with "<".
std::string ProgramSetupString(const std::string& title, const std::string& executablePath,
                               const std::string& objectId);

// "STARTUPDIR=<directory>;"
std::string StartupDirSetupString(const std::string& directory);

// "SHADOWID=<directory>\HTML": the directory's own separator is not looked at, so a root
// such as C:\ gives two.
std::string ShadowSetupString(const std::string& directory);

// Makes (or updates) a program object. `location` empty means "<WP_DESKTOP>". 0, -1 when
// the object was not made, -2 when it was made but its start-up directory not set.
int CreateProgramObject(const std::string& location, const std::string& title,
                        const std::string& executablePath, const std::string& objectId,
                        const std::string& startupDir);

// Makes (or updates) a shadow titled `title` of `directory`\HTML in the shell folder
// `locationId` ("WP_DESKTOP"). 0 or -1.
int CreateFolderShadow(const std::string& locationId, const std::string& title,
                       const std::string& directory);

// The whole program: both objects, logged; the shadow's result.
int CreateDesktopObjects(const DesktopObjectArgs& args);

}  // namespace quince
