// The calendar-file cases that hold for either store (calendar_cases.cpp): a test program
// runs them against a store with
//   INSTANTIATE_TEST_SUITE_P(File, StoreCalendar, ::testing::Values(StoreKind::kFile));
#pragma once

#include <gtest/gtest.h>

#include "support/service_harness.h"

namespace quince {

class StoreCalendar : public ::testing::TestWithParam<testing::StoreKind> {
 protected:
  void SetUp() override {
    if (GetParam() == testing::StoreKind::kServer && testing::TestServer() == nullptr)
      GTEST_SKIP() << testing::NoTestServerReason();
  }
};

}  // namespace quince
