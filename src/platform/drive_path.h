// Drive paths as text: a name joined to the folder it lies in. Every program of the
// family writes its paths as the platform does, `C:\QUINCE\HTML\Day.htm`, and takes a
// folder from settings, profiles and the user with or without the separator at its end.
//
// The rules, for every caller:
// - `\` and `/` both end a folder (a path may use either); a folder that ends in one is
//   not given another.
// - Any other folder gets `\`: `C:\QUINCE` and `C:\QUINCE\` name the same folder, and so
//   does `C:` with `C:\`, its drive's root.
// - An empty folder is the root of the current drive, `\`, as the pages have always
//   written an icon folder left empty (`\BACKG.GIF`).
#pragma once

#include <string>
#include <string_view>

namespace quince {

// The folder with the separator that ends it.
std::string FolderWithSeparator(std::string_view folder);

// The name in the folder: FolderWithSeparator(folder) followed by the name.
std::string JoinDrivePath(std::string_view folder, std::string_view name);

}  // namespace quince
