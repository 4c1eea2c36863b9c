// The process time zone. All local-time conversions of the system (pages, parser, logs)
// read times under one zone, which each program sets first of all: the user's.
#pragma once

#include <string_view>

namespace quince {

// The zone the tests pin (QUINCE_TZ=PST8PDT), in which the examples of the system's
// documents hold.
inline constexpr const char* kDefaultTimeZone = "PST8PDT";

// Whether the C runtime knows zone: a name of the zone database ("Europe/Berlin", a path
// to a zone file) or a rule in the POSIX form ("PST8PDT", "<+03>-3").
bool IsKnownTimeZone(std::string_view zone);

// Sets the zone of every local time of the process: QUINCE_TZ when set and not empty, else
// TZ, else the system's own (/etc/localtime). A zone the runtime does not know is reported
// on stderr and the system's own zone is used instead.
void SetProcessTimeZone();

}  // namespace quince
