// The connection: hello and goodbye, buffers asked for and given back, answers that come
// late, wrong or not at all, stale answers purged, and the waits.
#include <gtest/gtest.h>

#include <unistd.h>

#include "platform/os2_codes.h"
#include "protocol/buffer_layout.h"
#include "protocol/request_ids.h"
#include "protocol/roles.h"
#include "scripted_service.h"
#include "service/connection.h"
#include "service/ipc_waits.h"
#include "service_fixture.h"

namespace quince {
namespace {

using testing::MakeBuffer;
using testing::ScopedEnv;
using testing::ScriptedService;
using testing::ServiceClientTest;

// Answers every request for a buffer with a 1000-byte buffer.
void GiveBuffers(ScriptedService& service, ServiceMessage& message) {
  // The hello, release and goodbye get no answer from this script; they can only be counted or
  // looked up afterwards.
  if (message.id == kRequestBuffer) service.Answer(message.pid, kRequestBuffer, MakeBuffer(1000));
}

// The queue name depends on role and direction. Roles 1 and 27 have the same fixed name both ways,
// while role 5 gets a name ending in the number passed in: A77 for requests and B77 for responses.
// Role 28 mixes the two, with a fixed request queue and a numbered response queue.
TEST(Roles, QueueNames) {
  struct Case {
    QueueKind kind;
    Role role;
    const char* name;
  } cases[] = {
      {QueueKind::kRequest, 1, "\\QUEUES\\VOVEVARE"},
      {QueueKind::kResponse, 1, "\\QUEUES\\VOVEVARE"},
      {QueueKind::kRequest, 27, "\\QUEUES\\VOVEVARE\\NET"},
      {QueueKind::kResponse, 27, "\\QUEUES\\VOVEVARE\\NET"},
      {QueueKind::kRequest, 2, "\\QUEUES\\KEXKEEP"},
      {QueueKind::kRequest, 28, "\\QUEUES\\KEXKEEP\\NET"},
      {QueueKind::kResponse, 28, "\\QUEUES\\B77"},
      {QueueKind::kRequest, 4, "\\QUEUES\\KEXREP"},
      {QueueKind::kRequest, 10, "\\QUEUES\\KEXPRINT"},
      {QueueKind::kRequest, 14, "\\QUEUES\\KEXAGENT"},
      {QueueKind::kRequest, 40, "\\QUEUES\\KEXAGENT\\NET"},
      {QueueKind::kRequest, 5, "\\QUEUES\\A77"},
      {QueueKind::kResponse, 5, "\\QUEUES\\B77"},
      {QueueKind::kRequest, 21, "\\QUEUES\\A77"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MakeQueueName(c.kind, c.role, 77), c.name) << int(c.role);
  // The prefix goes before the whole queue name, whose own leading backslash stays.
  EXPECT_EQ(SemaphoreName("\\QUEUES\\B77"), "\\SEM32\\QUEUES\\B77");
  EXPECT_EQ(ServerRoleOf(5), 1);
  EXPECT_EQ(ServerRoleOf(32), 27);
  EXPECT_EQ(ServerRoleOf(40), 27);
  // Hello and goodbye ids keep no fixed distance from the role: role 5 says hello with 55 but role
  // 14 with 68, and role 5 says goodbye with 5 but role 10 with 52.
  EXPECT_EQ(HelloIdOf(5), 55u);
  EXPECT_EQ(GoodbyeIdOf(5), 5u);
  EXPECT_EQ(HelloIdOf(14), 68u);
  EXPECT_EQ(GoodbyeIdOf(10), 52u);
}

TEST_F(ServiceClientTest, HelloBufferReleaseGoodbye) {
  ScriptedService service(GiveBuffers);
  // Opening succeeds although the script never answers the hello, so the hello is a one-way
  // message.
  ASSERT_EQ(OpenServiceConnection(kRoleClient), os2::NO_ERROR);
  ASSERT_EQ(service.WaitFor(kHelloClient), 1);

  ServiceBuffer buffer;
  ASSERT_EQ(RequestServiceBuffer(kRequestBuffer, &buffer), os2::NO_ERROR);
  EXPECT_EQ(buffer.size(), 1000u);
  EXPECT_EQ(ReleaseServiceBuffer(std::move(buffer)), os2::NO_ERROR);
  // Reading the moved-from buffer is deliberate: a release must leave the caller's buffer empty,
  // so that it no longer holds what was given back.
  EXPECT_TRUE(buffer.empty());
  ASSERT_EQ(service.WaitFor(kRequestRelease), 1);

  EXPECT_EQ(CloseServiceConnection(), os2::NO_ERROR);
  // The goodbye must have arrived before the list of seen messages is taken, or the count of four
  // below could come up one short.
  ASSERT_EQ(service.WaitFor(kGoodbyeClient), 1);

  const auto seen = service.Seen();
  // Stops the test here on a wrong count, because the checks below index up to seen[3].
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0].id, kHelloClient);
  EXPECT_EQ(seen[0].size, 0u);
  EXPECT_EQ(seen[0].pid, getpid());
  EXPECT_EQ(seen[1].id, kRequestBuffer);
  EXPECT_EQ(seen[2].id, kRequestRelease);
  EXPECT_EQ(seen[2].size, kBufferHeaderSize);  // only the header goes back
  // The stamp has only 16 bits, so a larger process id is compared by its low half: 70000 would be
  // stamped as 4464.
  EXPECT_EQ(seen[2].stampedPid, static_cast<std::uint16_t>(getpid()));
  EXPECT_EQ(seen[2].stampedRole, kRoleClient);
  EXPECT_EQ(seen[3].id, kGoodbyeClient);
}

TEST_F(ServiceClientTest, AnAnswerWithAnotherIdFailsTheRequest) {
  ScriptedService service([](ScriptedService& s, ServiceMessage& m) {
    if (m.id == kRequestContext) s.Answer(m.pid, kRequestBuffer, MakeBuffer(1000));
  });
  ASSERT_EQ(OpenServiceConnection(kRoleClient), os2::NO_ERROR);
  ServiceBuffer buffer;
  // A mismatched id gives -1, not a timeout: the request ends at the wrong answer and hands no
  // buffer to the caller.
  EXPECT_EQ(RequestServiceBuffer(kRequestContext, &buffer), -1);
  EXPECT_TRUE(buffer.empty());
  EXPECT_EQ(service.WaitFor(kRequestRelease), 1);  // the wrong answer's buffer went back
}

TEST_F(ServiceClientTest, NoAnswerTimesOut) {
  // With no script, messages are received but never answered.
  ScriptedService service(nullptr);
  ASSERT_EQ(OpenServiceConnection(kRoleClient), os2::NO_ERROR);
  ServiceBuffer buffer;
  EXPECT_EQ(RequestServiceBuffer(kRequestBuffer, &buffer), os2::ERROR_TIMEOUT);
  // A log entry holds the value first and then the format with its %d unexpanded, so 121 here is
  // the error code returned above.
  EXPECT_TRUE(Logged(" 121 No service request received: %d\n"));
}

TEST_F(ServiceClientTest, StaleAnswersArePurgedAndReleasedBeforeTheNextRequest) {
  ScriptedService service(GiveBuffers);
  ASSERT_EQ(OpenServiceConnection(kRoleClient), os2::NO_ERROR);
  // Left over from an earlier request that timed out: one with data, one without.
  ASSERT_EQ(service.Answer(getpid(), kRequestItemByName, MakeBuffer(520)), os2::NO_ERROR);
  ASSERT_EQ(service.Answer(getpid(), kMessageWakeUp, ServiceBuffer()), os2::NO_ERROR);
  ServiceBuffer buffer;
  // The purge has to come before the new request is answered. Otherwise the 520-byte leftover
  // would be read first, and its different id would fail this request.
  ASSERT_EQ(RequestServiceBuffer(kRequestBuffer, &buffer), os2::NO_ERROR);
  EXPECT_EQ(buffer.size(), 1000u);
  EXPECT_TRUE(Logged(" 36 Response queue message purged: ID: %d\n"));
  EXPECT_TRUE(Logged(" 67 Response queue message purged: ID: %d\n"));
  // A release even for the one without data.
  EXPECT_EQ(service.WaitFor(kRequestRelease, 2), 2);
}

TEST_F(ServiceClientTest, ArrivingBuffersAreCheckedBeforeUse) {
  ScriptedService service([](ScriptedService& s, ServiceMessage& m) {
    if (m.id != kRequestBuffer) return;
    s.Answer(m.pid, kRequestBuffer, MakeBuffer(30));         // shorter than its header: refused
    s.Answer(m.pid, kRequestBuffer, MakeBuffer(1000, 500));  // claims 500 records, holds 2
  });
  ASSERT_EQ(OpenServiceConnection(kRoleClient), os2::NO_ERROR);
  ServiceBuffer buffer;
  // One request gets two answers here. Refusing the 30-byte one does not end the request; reading
  // goes on to the 1000-byte one.
  ASSERT_EQ(RequestServiceBuffer(kRequestBuffer, &buffer), os2::NO_ERROR);
  EXPECT_EQ(buffer.size(), 1000u);
  EXPECT_EQ(RecordCount(buffer), 2u);
  // The count is corrected in the buffer's header too, so code that reads the field directly also
  // sees 2 and not 500.
  EXPECT_EQ(buffer.U16(kBufferRecordCount), 2u);
  EXPECT_TRUE(Logged(" 30 Service buffer too short, refused: %d\n"));
  EXPECT_TRUE(Logged(" 500 Record count cut to what the buffer holds: %d\n"));
}

TEST_F(ServiceClientTest, NoServiceAndNoWayToStartOne) {
  // No queue and no VOVEVARE.EXE beside the test program: nothing is started.
  EXPECT_EQ(OpenServiceConnection(kRoleClient), os2::ERROR_FILE_NOT_FOUND);
  // Both log entries carry 2, the code that the open returned: first for the failed start, then
  // for the service that did not respond.
  EXPECT_TRUE(Logged(" 2 Can't open connection -- spawn: %d\n"));
  EXPECT_TRUE(Logged(" 2 Server not responding: %d\n"));
}

TEST_F(ServiceClientTest, WaitsFromTheEnvironment) {
  struct Case {
    const char* name;
    const char* value;
    int wait;
    bool pinned;
  } cases[] = {
      {"QuinceResponseWait", "45", 45, true},
      {"QUINCERESPONSEWAIT", "7", 7, true},
      {"quinceresponsewait", "599", 599, true},
      {"QuinceResponseWait", "600", 12, false},
      {"QuinceResponseWait", "0", 12, false},
      {"QuinceResponseWait", "soon", 12, false},
  };
  // Removes a value set outside the test, which could otherwise pin the wait in rows that spell
  // the name differently.
  ScopedEnv clear("QuinceResponseWait", std::nullopt);
  for (const Case& c : cases) {
    // A pin must not carry over between rows: the 599 pinned by the third row would spoil the
    // fourth, which expects none.
    ResetIpcWaits();
    ScopedEnv set(c.name, c.value);
    ReadWaitsFromEnvironment();
    SetResponseWait(5);  // what the page generators ask for
    const IpcWaits waits = CurrentIpcWaits();
    // A pinned wait holds against SetResponseWait, so 45 stays 45. In the row with 600 the value
    // is refused, nothing is pinned and the 5 takes effect. The name matches in any letter case.
    EXPECT_EQ(waits.responseWait, c.pinned ? c.wait : 5) << c.name << "=" << c.value;
    EXPECT_EQ(waits.responsePinned, c.pinned) << c.name << "=" << c.value;
  }
  ResetIpcWaits();
  // Zero and negative waits are not taken over; the defaults of 12 and 30 stay in force.
  SetResponseWait(0);
  EXPECT_EQ(CurrentIpcWaits().responseWait, 12);
  SetStartupWait(-3);
  EXPECT_EQ(CurrentIpcWaits().startupWait, 30);
}

TEST_F(ServiceClientTest, RemoteStartLengthensOnlyDefaultWaits) {
  ResetIpcWaits();
  AdjustWaitsForRemoteStart();
  // The defaults grow from 30 to 90 for startup and from 12 to 30 for a response.
  EXPECT_EQ(CurrentIpcWaits().startupWait, 90);
  EXPECT_EQ(CurrentIpcWaits().responseWait, 30);
  EXPECT_TRUE(Logged(" 90 Adjusting IPC for remote startup: %d\n"));
  EXPECT_TRUE(Logged(" 30 Adjusting IPC for remote startup response: %d\n"));

  ResetIpcWaits();
  ScopedEnv set("QuinceResponseWait", "45");
  // The environment is read before the adjustment, so the 45 is already pinned when the adjustment
  // would lengthen the response wait.
  ReadWaitsFromEnvironment();
  AdjustWaitsForRemoteStart();
  EXPECT_EQ(CurrentIpcWaits().responseWait, 45);
}

}  // namespace
}  // namespace quince
