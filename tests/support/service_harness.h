// A vovevare process for a test, and a raw client that speaks the service's wire through
// the platform queues (the same messages the service client parts send).
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kex/store/note_store.h"
#include "platform/queue.h"
#include "support/pg_cluster.h"
#include "support/test_support.h"
#include "timetext/note_record.h"

namespace quince::testing {

// Where a world keeps its notes: a file of its own, or a database of its own on the test
// program's server (see UseTestServer).
enum class StoreKind { kFile, kServer };

// The server the worlds of kind kServer make their databases on, for the test program
// that runs one; nullptr ends its use (why says why there is none, for skipped tests).
void UseTestServer(PgCluster* cluster, std::string why = {});
PgCluster* TestServer();
const std::string& NoTestServerReason();

// The database role the user of a server world logs in as, and its person's name.
inline constexpr const char* kServerUser = "ann";

// A private runtime folder, home, zone and clock, and a database made by kexbuild: a file,
// or a database on the test server with the schema and its user (the PG variables name
// them for every program the test starts).
class ServiceWorld {
 public:
  explicit ServiceWorld(StoreKind kind = StoreKind::kFile);
  StoreKind Kind() const { return kind_; }
  // The file (kFile).
  const std::filesystem::path& Database() const { return database_; }
  // The database on the server (kServer).
  const std::string& ServerDatabase() const { return serverDatabase_; }
  const TestHome& Home() const { return home_; }
  // kexnote with --net for a server world.
  ProgramRun Kexnote(std::vector<std::string> args) const;
  // The arguments that start vovevare on this world's store.
  std::vector<std::string> ServiceArgs() const;
  // Adds a person: kexnote in a file; on the server a database role made a user by
  // kexbuild -net (as the administrator). Whether it worked.
  bool AddPerson(const std::string& name) const;
  // The store, opened as the world's user; nullptr (and a test failure) when it cannot be.
  std::unique_ptr<kex::NoteStore> OpenStore() const;
  // kexbuild -net as the server's administrator, with more arguments.
  ProgramRun BuildServer(std::vector<std::string> args) const;

 private:
  StoreKind kind_;
  TestHome home_;
  TempDir runtime_;
  TempDir data_;
  std::filesystem::path database_;
  std::string serverDatabase_;
  ScopedEnv runtimeEnv_;
  ScopedEnv zone_;
  ScopedEnv now_;
  ScopedEnv db_;
  std::vector<std::unique_ptr<ScopedEnv>> serverEnv_;
};

// `kexnote add ARGS...` against the world's database: the new note's id (0 when it failed,
// which the test is told of).
std::uint32_t AddNote(const ServiceWorld& world, std::vector<std::string> args);

// Stores count appointments without an end, note i starting at startOf(i) with id
// firstId + i, owned by the store's user, in one transaction. Whether all went in.
bool StoreAppointments(const ServiceWorld& world, std::uint32_t count, std::uint32_t firstId,
                       const std::function<TimeValue(std::uint32_t)>& startOf);

// The world's program folder C:\QUINCE, with its HTML folder, holding copies of these
// programs of build/bin; its host path.
std::filesystem::path InstallPrograms(const ServiceWorld& world,
                                      const std::vector<std::string>& programs);

// vovevare started in the background; stopped (SIGTERM) when the object goes.
class ServiceProcess {
 public:
  explicit ServiceProcess(std::vector<std::string> args = {});
  ~ServiceProcess();
  ServiceProcess(const ServiceProcess&) = delete;
  ServiceProcess& operator=(const ServiceProcess&) = delete;

  pid_t pid() const { return pid_; }
  // Whether its queue answers (waits up to 5 s for it to appear).
  bool Ready(bool network = false) const;
  // Waits for the process to end; its exit status, or -1 (killed by a signal or time-out).
  int Wait(std::chrono::milliseconds limit);
  void Signal(int signal) const;

 private:
  pid_t pid_ = -1;
};

struct Received {
  int code = 0;
  std::uint32_t id = 0;
  quince::ServiceBuffer buffer;
};

// One client per process (the queues are named by the pid).
class RawClient {
 public:
  explicit RawClient(bool network = false);
  int Send(std::uint8_t id, quince::ServiceBuffer buffer = {});
  Received ReadResponse(std::chrono::milliseconds wait = std::chrono::seconds(5));
  Received ReadRequest(std::chrono::milliseconds wait = std::chrono::seconds(5));
  // A request for a buffer and its answer.
  quince::ServiceBuffer GetBuffer();
  // A summary request with the template in a granted buffer, the delivery left unread; the
  // size of the buffer it went in (0 when none came with room for the template).
  std::size_t AskSummary(const NoteRecord& templ, std::uint32_t sequence = 77);
  // A summary request with the template; the records of the delivery and its chunk numbers,
  // and whether its last chunk said that the service could not read the notes.
  std::vector<NoteRecord> Summary(const NoteRecord& templ, std::vector<int>* chunks = nullptr,
                                  std::uint32_t sequence = 77, bool* failed = nullptr);
  // A typed-item request (by id or by name) with an item record; the answer's record count
  // and record.
  int TypedItem(std::uint8_t id, std::uint16_t type, std::uint32_t itemId, const std::string& name,
                std::uint8_t* record);

 private:
  os2::Queue request_;
  os2::Queue response_;
  os2::Queue server_;
};

// A dated template over first..last, as SetSummaryDisplayModel sends it (noteType 0).
NoteRecord DatedTemplate(TimeValue first, TimeValue last);

// The local TimeValue of a "YYYY-MM-DDThh:mm:ss" text under the current zone.
TimeValue LocalTime(const char* text);

}  // namespace quince::testing
