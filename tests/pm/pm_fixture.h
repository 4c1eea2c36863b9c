// A window system on the headless backend for one test: started before, reset after.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/pm/pm_state.h"

namespace quince::testing {

class HeadlessPmTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("QUINCE_HEADLESS", "1", 1);
    anchor_ = os2::WinInitialize(0);
    ASSERT_NE(anchor_, os2::NULLHANDLE);
    ASSERT_EQ(ActivePmBackend(), PmBackend::kHeadless);
    queue_ = os2::WinCreateMsgQueue(anchor_, 0);
    ASSERT_NE(queue_, os2::NULLHANDLE);
  }
  void TearDown() override { ResetPm(); }

  os2::HAB anchor_ = os2::NULLHANDLE;
  os2::HMQ queue_ = os2::NULLHANDLE;
};

}  // namespace quince::testing
