// Setting the process time zone.
#include "platform/time_zone.h"

#include <cstdlib>
#include <ctime>

namespace quince {

void SetProcessTimeZone() {
  const char* zone = std::getenv("QUINCE_TZ");
  if (zone == nullptr || *zone == '\0') zone = kDefaultTimeZone;
  setenv("TZ", zone, 1);
  tzset();
}

}  // namespace quince
