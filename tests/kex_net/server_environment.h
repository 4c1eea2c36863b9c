// The private PostgreSQL server of the network edition's tests: started once before the
// first case and stopped after the last. Without the server's programs the cases are
// skipped and say so; a server that is there and will not start fails them.
#pragma once

#include <gtest/gtest.h>

#include "support/service_harness.h"
#include "support/pg_cluster.h"

namespace quince::testing {

// The running server, or nullptr.
PgCluster* NetServer();

// A fixture for the cases of the server: skips them, with the reason, without one.
class NetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (NetServer() == nullptr) GTEST_SKIP() << NoTestServerReason();
  }
};

}  // namespace quince::testing
