// vovevare -net against the tests' server: the table of service cases of either store, the
// two queues of the network edition, and two machines that see each other's changes.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "platform/os2_codes.h"
#include "server_environment.h"
#include "calendar_cases.h"
#include "service_cases.h"
#include "support/service_harness.h"
#include "support/packed_value.h"
#include "timetext/client_context.h"

namespace quince {

INSTANTIATE_TEST_SUITE_P(Server, StoreService, ::testing::Values(testing::StoreKind::kServer));
INSTANTIATE_TEST_SUITE_P(Server, StoreCalendar, ::testing::Values(testing::StoreKind::kServer));

namespace {

using testing::AddNote;
using testing::DatedTemplate;
using testing::LocalTime;
using testing::NetTest;
using testing::RawClient;
using testing::Received;
using testing::ScopedEnv;
using testing::ServiceProcess;
using testing::ServiceWorld;
using testing::StoreKind;

// The next message on the client's request queue that is not a person list.
Received NextNotice(RawClient& client, std::chrono::milliseconds wait) {
  const auto until = std::chrono::steady_clock::now() + wait;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        until - std::chrono::steady_clock::now());
    Received message = client.ReadRequest(std::max(left, std::chrono::milliseconds(1)));
    if (message.code != 0 || message.id != 95) return message;
  }
}

bool DetailsAreEmpty(const NoteRecord& note) {
  return note.who[0] == '\0' && note.what[0] == '\0' && note.where[0] == '\0' &&
         note.comment[0] == '\0' && note.commentMore[0] == '\0';
}

using NetService = NetTest;

// The network edition owns its own queue, and the one the machine's viewer and tools
// know: both are answered.
TEST_F(NetService, AnswersOnItsOwnQueueAndOnTheServicesName) {
  ServiceWorld world(StoreKind::kServer);
  ServiceProcess service(world.ServiceArgs());
  ASSERT_TRUE(service.Ready(true));
  ASSERT_TRUE(service.Ready(false));
  RawClient network(true);
  network.Send(18);
  Received context = network.ReadResponse();
  ASSERT_EQ(context.id, 18u);
  ClientContext record;
  std::memcpy(&record, context.buffer.data() + 40, sizeof record);
  EXPECT_EQ(testing::Value(record.userId), 1u);
  EXPECT_STREQ(record.userName, testing::kServerUser);

  // A plain service cannot start beside it: the viewer's queue is taken.
  testing::TempDir folder;
  ASSERT_EQ(testing::RunProgram("kexbuild", {folder.path().string()}).status, 0);
  auto second = testing::RunProgram("vovevare", {"-db", (folder.path() / "NOTE.KEX").string()});
  EXPECT_EQ(second.status, 1);
  EXPECT_NE(second.err.find("already running"), std::string::npos) << second.err;
}

// Two machines (each its runtime folder, its user and its service) share one calendar: a
// change on either reaches the other's clients as message 19, and each sees the other's
// shared notes whole and private ones without their details.
TEST_F(NetService, TwoMachinesSeeEachOthersChangesAndTellTheirClients) {
  ServiceWorld world(StoreKind::kServer);  // machine one, user ann
  ASSERT_TRUE(world.AddPerson("bert"));
  ServiceProcess annService(world.ServiceArgs());
  ASSERT_TRUE(annService.Ready());
  RawClient annClient;
  annClient.Send(55);
  ASSERT_EQ(annClient.ReadRequest().id, 95u);

  testing::TempDir otherRuntime;
  std::unique_ptr<ServiceProcess> bertService;
  std::unique_ptr<RawClient> bertClient;
  {
    ScopedEnv runtime("QUINCE_RUNTIME", otherRuntime.path().string());
    ScopedEnv user("PGUSER", "bert");
    bertService = std::make_unique<ServiceProcess>(world.ServiceArgs());
    ASSERT_TRUE(bertService->Ready());
    bertClient = std::make_unique<RawClient>();
    bertClient->Send(55);
    ASSERT_EQ(bertClient->ReadRequest().id, 95u);
  }

  const auto shared = AddNote(world, {"meeting", "--start", "dec 21 2026 10am", "--end", "11am",
                                      "--what", "Budget", "--share", "shared"});
  for (RawClient* client : {&annClient, bertClient.get()}) {
    const Received told = NextNotice(*client, std::chrono::seconds(8));
    ASSERT_EQ(told.code, 0);
    EXPECT_EQ(told.id, 19u);
  }

  std::uint32_t secret = 0;
  {
    ScopedEnv runtime("QUINCE_RUNTIME", otherRuntime.path().string());
    ScopedEnv user("PGUSER", "bert");
    secret = AddNote(world, {"appointment", "--start", "dec 21 2026 2pm", "--end", "3pm", "--what",
                             "Doctor", "--who", "Dr. Brown"});
  }
  const Received told = NextNotice(annClient, std::chrono::seconds(8));
  ASSERT_EQ(told.code, 0);
  EXPECT_EQ(told.id, 19u);
  EXPECT_EQ(NextNotice(*bertClient, std::chrono::seconds(8)).id, 19u);

  const NoteRecord day =
      DatedTemplate(LocalTime("2026-12-21T00:00:00"), LocalTime("2026-12-21T23:59:59"));
  const auto annSees = annClient.Summary(day);
  ASSERT_EQ(annSees.size(), 2u);
  EXPECT_EQ(testing::Value(annSees[0].noteId), shared);
  EXPECT_STREQ(annSees[0].what, "Budget");
  EXPECT_EQ(testing::Value(annSees[1].noteId), secret);
  EXPECT_EQ(testing::Value(annSees[1].ownerId), 2u);
  EXPECT_EQ(testing::Value(annSees[1].startTime), LocalTime("2026-12-21T14:00:00"));
  EXPECT_TRUE(DetailsAreEmpty(annSees[1])) << annSees[1].what << annSees[1].who;

  const auto bertSees = bertClient->Summary(day);
  ASSERT_EQ(bertSees.size(), 2u);
  EXPECT_STREQ(bertSees[0].what, "Budget");
  EXPECT_STREQ(bertSees[1].what, "Doctor");
  EXPECT_STREQ(bertSees[1].who, "Dr. Brown");
}

// The page of the viewer's road: another user's private note is one line of
// "(No details available.)", its text nowhere.
TEST_F(NetService, APageShowsAnotherUsersPrivateNoteWithoutItsDetails) {
  ServiceWorld world(StoreKind::kServer);
  ASSERT_TRUE(world.AddPerson("bert"));
  {
    ScopedEnv user("PGUSER", "bert");
    AddNote(world, {"appointment", "--start", "dec 21 2026 2pm", "--end", "3pm", "--what",
                    "Job interview", "--share", "private"});
    AddNote(world, {"meeting", "--start", "dec 21 2026 4pm", "--end", "5pm", "--what", "Team lunch",
                    "--share", "shared"});
  }
  AddNote(world, {"call", "--start", "dec 21 2026 9am", "--what", "Call the bank"});
  ServiceProcess service(world.ServiceArgs());
  ASSERT_TRUE(service.Ready());
  const std::string page = (world.Home().path() / "Day.htm").string();
  const auto run =
      testing::RunProgram("qwebgen", {"--view", "day", "--start", "2026-12-21", "-o", page});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string html = testing::ReadFileBytes(page);
  EXPECT_NE(html.find("Call the bank"), std::string::npos);
  EXPECT_NE(html.find("Team lunch"), std::string::npos);
  EXPECT_NE(html.find("(No details available.)"), std::string::npos) << html;
  EXPECT_EQ(html.find("Job interview"), std::string::npos);
}

}  // namespace
}  // namespace quince
