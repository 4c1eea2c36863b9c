// The vovevare process and the raw client of the service tests.
#include "support/service_harness.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <thread>

#include "platform/clock.h"
#include "platform/os2_codes.h"
#include "protocol/buffer_layout.h"
#include "protocol/request_ids.h"
#include "protocol/roles.h"
#include "protocol/typed_item_record.h"
#include "support/note_builder.h"

// Gives a service test its surroundings and a hand-driven client. A ServiceWorld sets environment
// variables and runs kexbuild, and programs started afterwards inherit that private store, so the
// world has to exist before a ServiceProcess is spawned and should outlive it. RawClient then
// talks to the process over three queues: it writes to the service's own, reads answers from its
// response queue and summary deliveries from its request queue. Buffers are granted by the
// service, filled here and moved away by the next Send. Failed checks are recorded without
// stopping the code, so results still need a look before use.
extern char** environ;

namespace quince::testing {

namespace {

// Borrowed, not owned: the cluster must stay alive until UseTestServer replaces it, because each
// server world reads this pointer when it is built.
PgCluster* g_server = nullptr;
std::string g_noServer = "this test program runs no server";

}  // namespace

// Both values are replaced together, so a call that leaves out why also clears the earlier reason.
void UseTestServer(PgCluster* cluster, std::string why) {
  g_server = cluster;
  g_noServer = std::move(why);
}
PgCluster* TestServer() { return g_server; }
const std::string& NoTestServerReason() { return g_noServer; }

// Members are built in the order of the class declaration: the folders come before the ScopedEnv
// objects that name them, and on destruction the variables are restored before the folders go.
// database_ is still empty while db_ is set, which is why the path is put together twice.
ServiceWorld::ServiceWorld(StoreKind kind)
    : kind_(kind),
      runtimeEnv_("QUINCE_RUNTIME", runtime_.path().string()),
      zone_("QUINCE_TZ", "PST8PDT"),
      now_("QUINCE_NOW", "2026-12-16T10:00:00"),
      db_("QUINCE_DB", (data_.path() / "NOTE.KEX").string()) {
  database_ = data_.path() / "NOTE.KEX";
  // A file world is finished here. A failed build marks the test as failed, but the constructor
  // returns normally and the object exists without a usable store.
  if (kind_ == StoreKind::kFile) {
    ProgramRun build = RunProgram("kexbuild", {data_.path().string()});
    if (build.status != 0) ADD_FAILURE() << "kexbuild: " << build.err;
    return;
  }
  if (g_server == nullptr) {
    ADD_FAILURE() << "a server world without a test server";
    return;
  }
  serverDatabase_ = g_server->NewDatabase();
  if (serverDatabase_.empty()) ADD_FAILURE() << g_server->Error();
  // Only what the test sets: no service file, password or options of the caller's.
  for (const char* name : {"PGSERVICE", "PGSERVICEFILE", "PGPASSWORD", "PGOPTIONS", "PGHOSTADDR",
                           "PGCONNECT_TIMEOUT", "PGAPPNAME", "PGSSLMODE"})
    serverEnv_.push_back(std::make_unique<ScopedEnv>(name, std::nullopt));
  // These must be in place before BuildServer runs, since kexbuild finds the server and the
  // database through them.
  serverEnv_.push_back(std::make_unique<ScopedEnv>("PGHOST", g_server->SocketFolder()));
  serverEnv_.push_back(std::make_unique<ScopedEnv>("PGPORT", PgCluster::kPort));
  serverEnv_.push_back(std::make_unique<ScopedEnv>("PGDATABASE", serverDatabase_));
  serverEnv_.push_back(std::make_unique<ScopedEnv>("PGUSER", kServerUser));
  ProgramRun build = BuildServer({"--user", kServerUser});
  if (build.status != 0) ADD_FAILURE() << "kexbuild -net: " << build.err;
}

// Runs as administrator for one call: the inner ScopedEnv covers PGUSER and puts kServerUser back
// on return. The switch goes first, so {"--user", "ann"} runs as kexbuild -net --user ann.
ProgramRun ServiceWorld::BuildServer(std::vector<std::string> args) const {
  ScopedEnv admin("PGUSER", PgCluster::kAdmin);
  args.insert(args.begin(), "-net");
  return RunProgram("kexbuild", args);
}

ProgramRun ServiceWorld::Kexnote(std::vector<std::string> args) const {
  // The switch goes after the subcommand: {"add", "x"} becomes add --net x. An empty list has no
  // subcommand and stays as it is.
  if (kind_ == StoreKind::kServer && !args.empty()) args.insert(args.begin() + 1, "--net");
  return RunProgram("kexnote", args);
}

std::vector<std::string> ServiceWorld::ServiceArgs() const {
  if (kind_ == StoreKind::kServer) return {"-net"};
  return {};
}

bool ServiceWorld::AddPerson(const std::string& name) const {
  const ProgramRun run = kind_ == StoreKind::kServer ? BuildServer({"--user", name})
                                                     : Kexnote({"person", "add", name});
  EXPECT_EQ(run.status, 0) << run.err;
  return run.status == 0;
}

std::unique_ptr<kex::NoteStore> ServiceWorld::OpenStore() const {
  // A server world passes no path; the PG variables set by the constructor choose the database.
  const kex::StoreLocation where{kind_ == StoreKind::kServer,
                                 kind_ == StoreKind::kServer ? "" : database_.string()};
  std::unique_ptr<kex::NoteStore> store;
  std::string problem;
  if (kex::OpenNoteStore(where, kex::OpenMode::kMustExist, "test", &store, &problem) != 0)
    ADD_FAILURE() << problem;
  return store;
}

std::uint32_t AddNote(const ServiceWorld& world, std::vector<std::string> args) {
  args.insert(args.begin(), "add");
  auto run = world.Kexnote(args);
  EXPECT_EQ(run.status, 0) << run.err;
  // stoul stops at the first character after the digits, so a line end behind the id does no harm.
  // Empty output becomes 0, but output that starts with no number throws and ends the test.
  return static_cast<std::uint32_t>(std::stoul(run.out.empty() ? "0" : run.out));
}

std::filesystem::path InstallPrograms(const ServiceWorld& world,
                                      const std::vector<std::string>& programs) {
  const std::filesystem::path folder = world.Home().Drive('c') / "QUINCE";
  std::filesystem::create_directories(folder / "HTML");
  // copy_file throws when the target exists, so a program can be installed once per world.
  for (const std::string& program : programs)
    std::filesystem::copy_file(ProgramPath(program), folder / program);
  return folder;
}

bool StoreAppointments(const ServiceWorld& world, std::uint32_t count, std::uint32_t firstId,
                       const std::function<TimeValue(std::uint32_t)>& startOf) {
  std::unique_ptr<kex::NoteStore> store = world.OpenStore();
  // Every early return leaves Commit uncalled, so true means that all count notes were added and
  // committed.
  if (!store || store->Begin() != 0) return false;
  for (std::uint32_t i = 0; i < count; ++i) {
    NoteRecord note = DatedTemplate(startOf(i), 0);
    // The template has noteType 0 and an end, so both are overwritten before the note is stored.
    note.noteType = 2;
    note.endTime = 0;
    note.noteId = firstId + i;
    note.ownerId = store->DefaultOwner();
    if (store->AddNote(&note) != 0) return false;
  }
  return store->Commit() == 0;
}

ServiceProcess::ServiceProcess(std::vector<std::string> args) {
  const std::string program = ProgramPath("vovevare").string();
  // The argv entries point into program and args, which both live until posix_spawn has returned.
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  // After a failed spawn the pid is unspecified, so it is forced to -1. Signal, Wait and the
  // destructor then do nothing; a stray value could make kill reach other processes.
  if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
  posix_spawn_file_actions_destroy(&actions);
}

ServiceProcess::~ServiceProcess() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    // -2 is the one result that leaves the child running and pid_ set. Only then is SIGKILL sent,
    // followed by a blocking waitpid so that no zombie stays behind.
    if (Wait(std::chrono::seconds(5)) == -2) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
}

// Tries to open the service's queue every 20 ms. It looks at the queue name and not at pid_, so a
// process that ended early still costs the full 5 s.
bool ServiceProcess::Ready(bool network) const {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (std::chrono::steady_clock::now() < until) {
    os2::Queue probe;
    if (os2::DosOpenQueue(&probe, ServiceQueueName(network)) == os2::NO_ERROR)
      return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// Polls every 10 ms and checks the child before the clock, so a limit of 0 still looks once.
// Running out of time gives -2 and keeps pid_, so Wait can be called again.
int ServiceProcess::Wait(std::chrono::milliseconds limit) {
  if (pid_ <= 0) return -1;
  const auto until = std::chrono::steady_clock::now() + limit;
  for (;;) {
    int status = 0;
    pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      // A reaped pid may be given to another process, so it is forgotten at once. The exit status
      // can therefore be had once; later calls return -1.
      pid_ = -1;
      return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    if (std::chrono::steady_clock::now() >= until) return -2;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

void ServiceProcess::Signal(int signal) const {
  if (pid_ > 0) kill(pid_, signal);
}

// The service's queue must exist already, so call ServiceProcess::Ready first.
RawClient::RawClient(bool network) {
  const int pid = static_cast<int>(getpid());
  EXPECT_EQ(os2::DosCreateQueue(&request_, ClientRequestQueueName(pid)), 0);
  EXPECT_EQ(os2::DosCreateQueue(&response_, ClientResponseQueueName(pid)), 0);
  EXPECT_EQ(os2::DosOpenQueue(&server_, ServiceQueueName(network)), 0);
}

// A message without a buffer goes out as a notice. One with a buffer gets the sender's pid and
// role stamped into its header, over whatever the caller put there.
int RawClient::Send(std::uint8_t id, quince::ServiceBuffer buffer) {
  const std::uint32_t priority = buffer.empty() ? kPriorityNotice : kPriorityData;
  if (!buffer.empty()) {
    buffer.SetU16(kBufferSenderPid, static_cast<std::uint16_t>(getpid()));
    buffer.SetU16(kBufferSenderRole, kRoleClient);
  }
  return os2::DosWriteQueue(server_, id, std::move(buffer), priority);
}

namespace {

// When the read fails, id stays 0 and the buffer stays empty, so callers look at code first.
Received ReadFrom(os2::Queue& queue, std::chrono::milliseconds wait) {
  Received received;
  os2::QueueMessage message;
  received.code = os2::DosReadQueue(queue, &message, wait);
  if (received.code == 0) {
    received.id = RequestIdOf(message.request);
    received.buffer = std::move(message.buffer);
  }
  return received;
}

}  // namespace

Received RawClient::ReadResponse(std::chrono::milliseconds wait) {
  return ReadFrom(response_, wait);
}
Received RawClient::ReadRequest(std::chrono::milliseconds wait) { return ReadFrom(request_, wait); }

quince::ServiceBuffer RawClient::GetBuffer() {
  Send(kRequestBuffer);
  Received answer = ReadResponse();
  EXPECT_EQ(answer.code, 0);
  EXPECT_EQ(answer.id, kRequestBuffer);
  return std::move(answer.buffer);
}

std::size_t RawClient::AskSummary(const NoteRecord& templ, std::uint32_t sequence) {
  quince::ServiceBuffer buffer = GetBuffer();
  // Taken now because Send moves the buffer away. HoldsRecord then guards the copy against a grant
  // that is empty or too small.
  const std::size_t size = buffer.size();
  if (!HoldsRecord(buffer)) return 0;
  std::memcpy(buffer.data() + RecordOffset(0), &templ, sizeof templ);
  buffer.SetU32(kBufferSequence, sequence);
  return Send(kRequestSummary, std::move(buffer)) == os2::NO_ERROR ? size : 0;
}

std::vector<NoteRecord> RawClient::Summary(const NoteRecord& templ, std::vector<int>* chunks,
                                           std::uint32_t sequence, bool* failed) {
  EXPECT_GE(AskSummary(templ, sequence), 1000u);
  std::vector<NoteRecord> notes;
  if (failed != nullptr) *failed = false;
  // The first chunk must carry the "first" id and each later one the "more" id. Chunk number 0
  // marks the last, so a delivery in one piece has the first id and number 0 together. A failed
  // read also ends the loop.
  for (std::uint32_t expected = kMessageSummaryFirst;; expected = kMessageSummaryMore) {
    Received chunk = ReadRequest(std::chrono::seconds(10));
    EXPECT_EQ(chunk.code, 0);
    if (chunk.code != 0) break;
    EXPECT_EQ(chunk.id, expected);
    EXPECT_EQ(chunk.buffer.U32(kBufferSequence), sequence);
    // The count is read as signed: 0xFFFF becomes -1, and the record loop does not run.
    const int count = static_cast<std::int16_t>(chunk.buffer.U16(kBufferRecordCount));
    EXPECT_LE(chunk.buffer.size(), quince::kMaxServiceBuffer);
    for (int i = 0; i < count; ++i) {
      NoteRecord note;
      std::memcpy(&note, chunk.buffer.data() + RecordOffset(i), sizeof note);
      notes.push_back(note);
    }
    const int number = chunk.buffer.U16(kBufferChunk);
    if (chunks != nullptr) chunks->push_back(number);
    if (failed != nullptr && number == 0) *failed = DeliveryFailed(chunk.buffer);
    if (number == 0) break;
  }
  return notes;
}

int RawClient::TypedItem(std::uint8_t id, std::uint16_t type, std::uint32_t itemId,
                         const std::string& name, std::uint8_t* record) {
  quince::ServiceBuffer buffer = GetBuffer();
  std::uint8_t item[kRecordSize] = {};
  const std::uint16_t format = kNewItemFormat;
  std::memcpy(item + kItemFormatOffset, &format, sizeof format);
  std::memcpy(item + kItemIdOffset, &itemId, sizeof itemId);
  std::memcpy(item + kItemTypeOffset, &type, sizeof type);
  // Longer names are cut at 400 bytes; shorter ones are followed by the zeros the item was
  // initialised with.
  std::memcpy(item + kItemTextOffset, name.data(), std::min<std::size_t>(name.size(), 400));
  std::memcpy(buffer.data() + RecordOffset(0), item, sizeof item);
  EXPECT_EQ(Send(id, std::move(buffer)), 0);
  Received answer = ReadResponse();
  EXPECT_EQ(answer.code, 0);
  EXPECT_EQ(answer.id, id);
  const int count = static_cast<std::int16_t>(answer.buffer.U16(kBufferRecordCount));
  // The caller's record needs room for kRecordSize bytes, and stays untouched when the count is 0
  // or negative.
  if (count > 0 && record != nullptr)
    std::memcpy(record, answer.buffer.data() + RecordOffset(0), kRecordSize);
  // Gives the buffer back to the service. This comes last because the move empties answer.buffer.
  Send(kRequestRelease, std::move(answer.buffer));
  return count;
}

NoteRecord DatedTemplate(TimeValue first, TimeValue last) {
  return MakeNote({.type = 0, .start = first, .end = last, .duration = last - first});
}

// The text must be one that ParseClockSetting accepts, as its result is dereferenced unchecked.
TimeValue LocalTime(const char* text) { return *ParseClockSetting(text); }

}  // namespace quince::testing
