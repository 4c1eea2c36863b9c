// Every test program starts in the system's own zone with the real clock; a test that
// needs another zone or a pinned "now" sets it for itself.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/time_zone.h"

int main(int argc, char** argv) {
  unsetenv("QUINCE_TZ");
  unsetenv("QUINCE_NOW");
  quince::SetProcessTimeZone();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
