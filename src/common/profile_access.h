// The current profile of the process and the typed readers and writers on top of it:
// integer lists ("3;1;0;2;"), string lists with a chosen separator, window placements
// ("x;y;cx;cy;" and the minimized or maximized bit), and data blocks. An application
// name that is missing or empty means "Brantle KEX" (except for WriteProfileData).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "platform/profile.h"
#include "platform/swp.h"

namespace quince {

inline constexpr const char kDefaultProfileApplication[] = "Brantle KEX";
inline constexpr const char kFamilyProfile[] = "QUINCE.INI";

// Makes a file the current profile; a name that is empty or begins with "*" means
// "QUINCE.INI", no name at all leaves the user profile current. "Qweb.ini" and
// "QUINCE.INI" without a folder are the user's settings folder's for a program installed
// in the system's folders (see SettingsProfileName). 0 or -1.
int OpenProfile(os2::HAB anchor, const char* fileName);

// The current profile's handle.
os2::HINI CurrentProfile();

// 0, or -1 when the stored text has fewer than four fields (output untouched).
int ReadWindowPlacement(const char* application, const char* key, os2::SWP* placement);
int WriteWindowPlacement(const char* application, const char* key, const os2::SWP& placement);

// Reads `count` integers of a list; missing ones are 0. Always 0.
int ReadProfileInts(const char* application, const char* key, int count, std::int32_t* values);
int WriteProfileInts(const char* application, const char* key, int count,
                     const std::int32_t* values);

// Fills `count` slots of `slotSize` bytes in `area` with the items of a string list, each
// cut to slotSize - 1 characters; missing items are empty. Always 0.
int ReadProfileStrings(const char* application, const char* key, const char* separator, int count,
                       char* area, int slotSize);
// Stores items as a string list in the form ReadProfileStrings reads: the count, then each
// item followed by the separator. An item holding the separator is refused. 0 or -1.
int WriteProfileStrings(const char* application, const char* key, const char* separator,
                        std::initializer_list<std::string_view> items);

// 0, or -1 when the data is missing or its stored size is not exactly `size`.
int ReadProfileData(const char* application, const char* key, std::uint32_t size, void* buffer);
// The application name is passed on exactly as given. 0 or -1.
int WriteProfileData(const char* application, const char* key, std::uint32_t size,
                     const void* data);

// Reads a decimal integer as the profile texts hold them: leading blanks and a sign are
// accepted, reading stops at the first non-digit, no digits give 0.
std::int32_t ReadProfileNumber(const char* text);

// Makes the user profile current again (without closing anything), for tests.
void ResetProfileAccess();

}  // namespace quince
