// Service shutdown and notification through the service's queue.
#include <gtest/gtest.h>

#include <chrono>

#include "install/service_messages.h"
#include "platform/queue.h"
#include "support/test_support.h"

namespace quince {
namespace {

using testing::ScopedEnv;
using testing::TempDir;

// Checks that requests to stop or notify the service reach the queue of the right role.
// PrivateRuntime gives each case a runtime directory of its own, so that it starts without a
// service; dir comes first because the setting is built from its path.
struct PrivateRuntime {
  TempDir dir;
  ScopedEnv runtime{"QUINCE_RUNTIME", (dir.path() / "run").string()};
};

TEST(ServiceMessages, NoServiceIsNotAnError) {
  PrivateRuntime runtime;
  // Starts at -1 so that the 0 below must have been written by the call.
  int running = -1;
  EXPECT_EQ(SendShutServer(1, &running), 0);
  EXPECT_EQ(running, 0);
  EXPECT_EQ(SendServerNotification(9, 27, &running), 0);
  EXPECT_EQ(running, 0);
  EXPECT_EQ(IsServiceRunning(1), 0);
}

TEST(ServiceMessages, RequestReachesTheQueueOfTheRole) {
  struct Case {
    std::uint8_t role;
    const char* queue;
  } cases[] = {{1, "\\QUEUES\\VOVEVARE"}, {27, "\\QUEUES\\VOVEVARE\\NET"}};
  for (const Case& c : cases) {
    PrivateRuntime runtime;
    os2::Queue service;
    // Creating the queue is all it takes for the role to count as running.
    ASSERT_EQ(os2::DosCreateQueue(&service, c.queue), 0);
    EXPECT_EQ(IsServiceRunning(c.role), 1);
    int running = 0;
    ASSERT_EQ(SendShutServer(c.role, &running), 0);
    EXPECT_EQ(running, 1);
    os2::QueueMessage message;
    ASSERT_EQ(os2::DosReadQueue(service, &message, std::chrono::milliseconds(2000)), 0) << c.queue;
    EXPECT_EQ(message.request, 4u);
    EXPECT_EQ(message.priority, 15u);
    EXPECT_EQ(message.buffer.size(), 0u);
    // The running flag can be left out when the caller does not need it.
    ASSERT_EQ(SendServerNotification(17, c.role), 0);
    ASSERT_EQ(os2::DosReadQueue(service, &message, std::chrono::milliseconds(2000)), 0);
    EXPECT_EQ(message.request, 17u);
  }
}

}  // namespace
}  // namespace quince
