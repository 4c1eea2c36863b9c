// The platform's profile calls. A handle names a profile file; the user profile is
// $QUINCE_HOME/OS2.INI and the system profile $QUINCE_HOME/OS2SYS.INI. Every query sees
// the file as it is on disk now (another program may have changed it); every write
// replaces the file atomically. A profile that is only read is never rewritten, and one
// that is not valid is refused: it cannot be opened, queries find nothing in it and
// writes leave it alone. Application and key names match exactly, case included.
#pragma once

#include <cstdint>
#include <filesystem>

namespace os2 {

using HAB = std::uintptr_t;
using HINI = long;

inline constexpr HINI NULLHANDLE_HINI = 0;
inline constexpr HINI HINI_USERPROFILE = -1;
inline constexpr HINI HINI_SYSTEMPROFILE = -2;

// Opens a profile file (an OS/2 path), to be made when first written. 0 when the name is
// empty, the file is not a valid profile, or the directory for a new one is missing.
HINI PrfOpenProfile(HAB anchor, const char* fileName);

bool PrfCloseProfile(HINI profile);

// Copies the value of a key, or `defaultText` when there is none, into `buffer` cut to
// `size` - 1 bytes and zero-terminated. Returns the bytes copied with the zero.
std::uint32_t PrfQueryProfileString(HINI profile, const char* application, const char* key,
                                    const char* defaultText, char* buffer, std::uint32_t size);

// Stores `text` and its terminating zero. A null key deletes the application, a null text
// the key.
bool PrfWriteProfileString(HINI profile, const char* application, const char* key,
                           const char* text);

// The size of a stored value.
bool PrfQueryProfileSize(HINI profile, const char* application, const char* key,
                         std::uint32_t* size);

// Copies a value into `buffer` of `*size` bytes; `*size` receives the bytes copied. False
// when the key is missing, or when the value is larger than the buffer (what fits is
// copied then), so a caller never takes part of a value for all of it.
bool PrfQueryProfileData(HINI profile, const char* application, const char* key, void* buffer,
                         std::uint32_t* size);

// Stores `size` bytes. A null key deletes the application, null data the key. Values are
// at most 65535 bytes.
bool PrfWriteProfileData(HINI profile, const char* application, const char* key, const void* data,
                         std::uint32_t size);

}  // namespace os2

namespace quince {

std::filesystem::path UserProfilePath();
std::filesystem::path SystemProfilePath();

// The host file of a handle; empty for a handle that is not open.
std::filesystem::path ProfileHostPath(os2::HINI profile);

// Closes every profile handle, for tests.
void ResetProfileHandles();

}  // namespace quince
