// The process time zone. All local-time conversions of the system (pages, parser, logs)
// read times under one zone, which each program sets first of all.
#pragma once

namespace quince {

// The zone the system was made for; QUINCE_TZ replaces it for users elsewhere.
inline constexpr const char* kDefaultTimeZone = "PST8PDT";

// Puts TZ=PST8PDT (or TZ=$QUINCE_TZ when that is set and not empty) into the process
// environment and makes the C runtime re-read it.
void SetProcessTimeZone();

}  // namespace quince
