// Every test program starts in the zone the system's examples are written in (PST8PDT),
// whatever the machine's own, with the real clock; a test that needs another zone or a
// pinned "now" sets it for itself.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/time_zone.h"

int main(int argc, char** argv) {
  setenv("QUINCE_TZ", quince::kDefaultTimeZone, 1);
  unsetenv("QUINCE_NOW");
  quince::SetProcessTimeZone();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
