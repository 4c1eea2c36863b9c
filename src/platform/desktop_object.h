// Desktop objects of the platform's shell, as the Linux desktop has them: a program
// object ("WPProgram") is a freedesktop launcher (a .desktop file), a shadow ("WPShadow")
// a symbolic link to the object it stands for. Setup strings are the shell's
// ("KEY=value;KEY=value"): EXENAME, PARAMETERS, STARTUPDIR, ICONFILE, SHADOWID, OBJECTID.
// The object id names the file on the desktop (its title does when it has no id), so that
// making the same object again finds it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace os2 {

using HOBJECT = std::uintptr_t;

// What WinCreateObject does when the object exists already.
inline constexpr std::uint32_t CO_FAILIFEXISTS = 0;
inline constexpr std::uint32_t CO_REPLACEIFEXISTS = 1;
inline constexpr std::uint32_t CO_UPDATEIFEXISTS = 2;

// Makes an object of class "WPProgram" or "WPShadow" titled `title` in `location`
// ("<WP_DESKTOP>", or the OS/2 path of a folder). Returns its handle, or 0 when it could
// not be made (unknown class or location, no program or target named, a target that does
// not exist, an existing object with CO_FAILIFEXISTS, a file that cannot be written).
HOBJECT WinCreateObject(const char* className, const char* title, const char* setup,
                        const char* location, std::uint32_t flags);

// Changes an object made by this process: the keys of `setup` replace the object's.
bool WinSetObjectData(HOBJECT object, const char* setup);

}  // namespace os2

namespace quince {

// The desktop folder, <WP_DESKTOP>: QUINCE_DESKTOP, else what `xdg-user-dir DESKTOP`
// says, else ~/Desktop.
std::filesystem::path DesktopDirectory();

// The file name an object id gives on the desktop: the id without its angle brackets,
// path separators and drive colons turned into "_".
std::string ObjectFileName(const std::string& objectId);

// The text of one Exec argument of a desktop entry, quoted and escaped as the freedesktop
// desktop entry format asks (quotes where needed, then the value's own escapes).
std::string DesktopExecArgument(const std::string& argument);

// Forgets the objects made by this process (tests).
void ResetDesktopObjects();

}  // namespace quince
