// The fixture of the service client's tests: a private home (with the log folder, so the
// client's log lines can be read back) and runtime folder, and a clean client state.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "support/test_support.h"

namespace quince::testing {

class ServiceClientTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Everything logged so far.
  std::string LogText() const;
  bool Logged(const std::string& line) const { return LogText().find(line) != std::string::npos; }

  TestHome home_;
  TempDir runtime_;
  ScopedEnv runtimeEnv_{"QUINCE_RUNTIME", runtime_.path().string()};
  ScopedEnv responseWait_{"QuinceResponseWait", "1"};  // answers are awaited 1 s
  ScopedEnv startupWait_{"QuinceStartupWait", std::nullopt};
};

}  // namespace quince::testing
