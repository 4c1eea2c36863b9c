// Profile files on the host: read whole and checked, written whole and atomically (a
// temporary file beside the profile, then a rename), so that a crash or a full disk never
// leaves a half-written profile.
#pragma once

#include <filesystem>
#include <string>

#include "platform/profile_format.h"

namespace quince {

// Reads and checks a profile file. 0; 2 or 3 when it or its directory is missing, 5 when
// it cannot be read; ERROR_BAD_FORMAT (11) when it is not a valid profile. `why` gets a
// one-line reason for every failure.
int ReadProfileFile(const std::filesystem::path& host, Profile* profile, std::string* why);

// Replaces (or creates) a profile file with the bytes of `profile`. A link is followed so
// that the file it names is replaced; the file keeps its permissions. 5 for a read-only
// file, 3 when the directory is missing, 112 when the disk is full, 87 when the format
// cannot hold the profile.
int WriteProfileFile(const std::filesystem::path& host, const Profile& profile, std::string* why);

}  // namespace quince
