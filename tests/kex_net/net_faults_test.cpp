// The network edition when things go wrong: the server stopped and started again under a
// running service, a transaction cut by the server's end, and a service killed in the
// middle of a delivery.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "kex/store/note_store.h"
#include "server_environment.h"
#include "support/service_harness.h"
#include "support/packed_value.h"
#include "timetext/client_context.h"

namespace quince {
namespace {

using testing::AddNote;
using testing::DatedTemplate;
using testing::LocalTime;
using testing::NetServer;
using testing::NetTest;
using testing::RawClient;
using testing::Received;
using testing::ServiceProcess;
using testing::ServiceWorld;
using testing::StoreKind;

using Clock = std::chrono::steady_clock;

// Starts the server again should a case end while it is stopped.
struct ServerBack {
  ~ServerBack() {
    if (!NetServer()->Running()) NetServer()->Start();
  }
};

using NetFaults = NetTest;

TEST_F(NetFaults, TheServerStoppedAndStartedUnderARunningService) {
  ServerBack back;
  ServiceWorld world(StoreKind::kServer);
  AddNote(world, {"appointment", "--start", "dec 21 2026 10am", "--what", "Dentist"});
  AddNote(world, {"call", "--start", "dec 21 2026 2pm", "--what", "Bank"});
  ServiceProcess service(world.ServiceArgs());
  ASSERT_TRUE(service.Ready());
  RawClient client;
  client.Send(55);
  ASSERT_EQ(client.ReadRequest().id, 95u);
  const NoteRecord day =
      DatedTemplate(LocalTime("2026-12-21T00:00:00"), LocalTime("2026-12-21T23:59:59"));
  ASSERT_EQ(client.Summary(day).size(), 2u);

  ASSERT_TRUE(NetServer()->Stop());
  // Meanwhile every request is answered: a summary with the word that the notes could not
  // be read (no list, which is not an empty one), the context it last sent, no item.
  std::vector<int> chunks;
  bool failed = false;
  EXPECT_TRUE(client.Summary(day, &chunks, 77, &failed).empty());
  EXPECT_EQ(chunks, (std::vector<int>{0}));
  EXPECT_TRUE(failed);
  client.Send(18);
  Received context = client.ReadResponse();
  ASSERT_EQ(context.id, 18u);
  ClientContext record;
  std::memcpy(&record, context.buffer.data() + 40, sizeof record);
  EXPECT_EQ(testing::Value(record.userId), 1u);
  EXPECT_EQ(testing::Value(record.timeFormat), 0x0016);
  std::uint8_t item[480];
  EXPECT_EQ(client.TypedItem(35, 0, 1, "", item), 0);
  const auto refused = world.Kexnote({"add", "call", "--start", "dec 22 2026 9am"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("cannot connect to the note server"), std::string::npos)
      << refused.err;
  EXPECT_EQ(service.Wait(std::chrono::milliseconds(0)), -2) << "the service ended";

  ASSERT_TRUE(NetServer()->Start()) << NetServer()->Error();
  // Once it is connected again it tells its clients to look again; then all works.
  Received told;
  const auto until = Clock::now() + std::chrono::seconds(15);
  do {
    told = client.ReadRequest(std::chrono::milliseconds(500));
  } while ((told.code != 0 || told.id != 19) && Clock::now() < until);
  EXPECT_EQ(told.id, 19u);
  EXPECT_EQ(client.Summary(day, nullptr, 78, &failed).size(), 2u);
  EXPECT_FALSE(failed);
  EXPECT_EQ(client.TypedItem(35, 0, 1, "", item), 1);
  // And the notices of other programs' changes arrive again.
  AddNote(world, {"call", "--start", "dec 21 2026 4pm", "--what", "Again"});
  told = client.ReadRequest(std::chrono::seconds(8));
  EXPECT_EQ(told.code, 0);
  EXPECT_EQ(told.id, 19u);
  EXPECT_EQ(client.Summary(day).size(), 3u);
}

// With the server away, qwebgen is told that the notes could not be read: it says so, ends
// with 1 and leaves the page and the site it made before as they were.
TEST_F(NetFaults, APageOfAServerAwayIsNotMadeAndTheLastOneStays) {
  ServerBack back;
  ServiceWorld world(StoreKind::kServer);
  AddNote(world, {"appointment", "--start", "dec 21 2026 10am", "--what", "Dentist"});
  ServiceProcess service(world.ServiceArgs());
  ASSERT_TRUE(service.Ready());
  const std::string page = (world.Home().path() / "Day.htm").string();
  const std::string site = (world.Home().path() / "site").string();
  const std::vector<std::string> pageArgs = {"--view", "day", "--start", "2026-12-21", "-o", page};
  const std::vector<std::string> siteArgs = {"--site", site, "--months", "1"};
  ASSERT_EQ(testing::RunProgram("qwebgen", pageArgs).status, 0);
  ASSERT_EQ(testing::RunProgram("qwebgen", siteArgs).status, 0);
  const std::string before = testing::ReadFileBytes(page);
  const std::string week = testing::ReadFileBytes(world.Home().path() / "site" / "week.htm");
  ASSERT_NE(before.find("Dentist"), std::string::npos);

  ASSERT_TRUE(NetServer()->Stop());
  for (const auto& args : {pageArgs, siteArgs}) {
    const auto run = testing::RunProgram("qwebgen", args);
    EXPECT_EQ(run.status, 1) << args[0];
    EXPECT_NE(run.err.find("could not read the notes"), std::string::npos) << run.err;
  }
  EXPECT_EQ(testing::ReadFileBytes(page), before);
  EXPECT_EQ(testing::ReadFileBytes(world.Home().path() / "site" / "week.htm"), week);
  EXPECT_EQ(service.Wait(std::chrono::milliseconds(0)), -2) << "the service ended";
}

// A transaction whose server went away stores nothing of itself, and the store connects
// again by itself once the server is back.
TEST_F(NetFaults, ATransactionCutByTheServersEndStoresNothing) {
  ServerBack back;
  ServiceWorld world(StoreKind::kServer);
  AddNote(world, {"appointment", "--start", "dec 21 2026 10am", "--what", "Kept"});
  std::unique_ptr<kex::NoteStore> store = world.OpenStore();
  ASSERT_TRUE(store);
  ASSERT_EQ(store->NoteCount(), 1);

  ASSERT_EQ(store->Begin(), kex::kStoreOk);
  for (std::uint32_t i = 0; i < 50; ++i) {
    NoteRecord note = DatedTemplate(LocalTime("2026-12-22T08:00:00") + i * 60, 0);
    note.noteId = 0;
    note.noteType = 2;
    note.ownerId = store->DefaultOwner();
    ASSERT_EQ(store->AddNote(&note), kex::kStoreOk) << store->LastError();
  }
  ASSERT_TRUE(NetServer()->Stop());
  NoteRecord late = DatedTemplate(LocalTime("2026-12-23T08:00:00"), 0);
  late.noteId = 0;
  late.ownerId = store->DefaultOwner();
  EXPECT_EQ(store->AddNote(&late), kex::kStoreError);
  EXPECT_EQ(store->Commit(), kex::kStoreError);
  store->Rollback();
  ASSERT_TRUE(NetServer()->Start()) << NetServer()->Error();

  std::int64_t count = -1;
  const auto until = Clock::now() + std::chrono::seconds(15);
  while ((count = store->NoteCount()) < 0 && Clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(count, 1) << store->LastError();
  ASSERT_EQ(store->Begin(), kex::kStoreOk);
  ASSERT_EQ(store->AddNote(&late), kex::kStoreOk) << store->LastError();
  ASSERT_EQ(store->Commit(), kex::kStoreOk);
  EXPECT_EQ(store->NoteCount(), 2);
}

// Two machines that add a note at the same moment both choose the next id; the one that
// commits second takes the one after, and neither note is lost.
TEST_F(NetFaults, TwoWritersAtOnceGetTwoIds) {
  ServiceWorld world(StoreKind::kServer);
  std::unique_ptr<kex::NoteStore> first = world.OpenStore();
  std::unique_ptr<kex::NoteStore> second = world.OpenStore();
  ASSERT_TRUE(first && second);
  auto newNote = [](kex::NoteStore& store) {
    NoteRecord note = DatedTemplate(LocalTime("2026-12-21T10:00:00"), 0);
    note.noteId = 0;
    note.noteType = 2;
    note.ownerId = store.DefaultOwner();
    return note;
  };
  NoteRecord one = newNote(*first);
  ASSERT_EQ(first->Begin(), kex::kStoreOk);
  ASSERT_EQ(first->AddNote(&one), kex::kStoreOk) << first->LastError();
  NoteRecord two = newNote(*second);
  int code = -1;
  // The second add waits for the first transaction, which holds the id it wants.
  std::thread other([&] { code = second->AddNote(&two); });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ASSERT_EQ(first->Commit(), kex::kStoreOk);
  other.join();
  EXPECT_EQ(code, kex::kStoreOk) << second->LastError();
  EXPECT_NE(testing::Value(one.noteId), testing::Value(two.noteId));
  NoteRecord back;
  EXPECT_EQ(first->GetNote(one.noteId, &back), kex::kStoreOk);
  EXPECT_EQ(first->GetNote(two.noteId, &back), kex::kStoreOk);
  EXPECT_EQ(first->NoteCount(), 2);
}

// A service killed while it delivers loses nothing that was committed, leaves no session
// behind on the server, and the next one delivers everything.
TEST_F(NetFaults, AServiceKilledMidDeliveryLosesNoCommittedNote) {
  ServiceWorld world(StoreKind::kServer);
  const TimeValue first = LocalTime("2026-12-02T00:00:00");
  ASSERT_TRUE(testing::StoreAppointments(world, 3000, 5000,
                                         [&](std::uint32_t i) { return first + i * 60; }));
  const NoteRecord month =
      DatedTemplate(LocalTime("2026-12-01T00:00:00"), LocalTime("2026-12-31T23:59:59"));
  {
    ServiceProcess service(world.ServiceArgs());
    ASSERT_TRUE(service.Ready());
    RawClient client;
    quince::ServiceBuffer buffer = client.GetBuffer();
    std::memcpy(buffer.data() + 40, &month, sizeof month);
    buffer.SetU32(30, 7);
    ASSERT_EQ(client.Send(27, std::move(buffer)), 0);
    const Received chunk = client.ReadRequest();
    ASSERT_EQ(chunk.id, 30u);
    ASSERT_NE(chunk.buffer.U16(26), 0) << "the delivery was over already";
    AddNote(world, {"meeting", "--start", "dec 31 2026 3pm", "--what", "During"});
    service.Signal(SIGKILL);
    EXPECT_EQ(service.Wait(std::chrono::seconds(5)), -1);
  }
  ServiceProcess again(world.ServiceArgs());
  ASSERT_TRUE(again.Ready());
  RawClient client;
  const auto notes = client.Summary(month);
  EXPECT_EQ(notes.size(), 3001u);
  ASSERT_FALSE(notes.empty());
  EXPECT_STREQ(notes.back().what, "During");

  // The killed service's session has ended on the server.
  std::string sessions;
  const auto until = Clock::now() + std::chrono::seconds(10);
  do {
    sessions = NetServer()
                   ->Sql("postgres",
                         "SELECT count(*) FROM pg_stat_activity WHERE application_name = "
                         "'vovevare' AND datname = '" +
                             world.ServerDatabase() + "'")
                   .value_or("?");
    if (sessions == "1\n") break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  } while (Clock::now() < until);
  EXPECT_EQ(sessions, "1\n");
}

}  // namespace
}  // namespace quince
