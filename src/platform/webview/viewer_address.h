// Addresses of the viewer: what a program gives ("file:///" + an OS/2 path) and the form
// the viewer loads pages in, an address of its own scheme whose path is the OS/2 path
// with forward slashes ("quince:///C:/QUINCE/HTML/Day.htm"). Relative names in a page
// ("GRAPHICS\BACKG.GIF", ".\GRAPHICS/Done.GIF") then resolve against that path, and each
// file is found through the drive map without regard to case.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace quince::webview {

inline constexpr char kViewerScheme[] = "quince";

// Whether the address names a file ("file:" in any case, followed by slashes).
bool IsFileAddress(std::string_view address);

// The OS/2 path of a "file:///" address (percent escapes decoded); empty when the
// address is not one.
std::string Os2PathOfFileAddress(std::string_view address);

// The viewer's address of a file: the OS/2 path made whole (drive and directories of the
// file as it exists, or as given) with forward slashes, escaped. 0, or the platform's
// code of ResolvePath.
int ViewerAddressOfOs2Path(std::string_view os2Path, std::string* address);

// The OS/2 path in a path of the viewer's scheme ("/C:/GRAPHICS\BACKG.GIF" gives
// "C:/GRAPHICS\BACKG.GIF"; escapes decoded).
std::string Os2PathOfViewerPath(std::string_view path);

// A link's target as the program sees it: "file:///" + the OS/2 path with backslashes
// for the viewer's own addresses, anything else as it is.
std::string ProgramAddressOf(std::string_view viewerAddress);

// The content type of a file by its name's extension.
const char* ContentTypeOf(const std::filesystem::path& file);

}  // namespace quince::webview
