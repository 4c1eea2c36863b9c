// A vovevare process for a test, and a raw client that speaks the service's wire through
// the platform queues (the same messages the service client parts send).
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/queue.h"
#include "support/test_support.h"
#include "timetext/note_record.h"

namespace quince::testing {

// A private runtime folder, home, zone and clock, and a database made by kexbuild.
class ServiceWorld {
 public:
  ServiceWorld();
  const std::filesystem::path& Database() const { return database_; }
  const TestHome& Home() const { return home_; }
  ProgramRun Kexnote(std::vector<std::string> args) const;

 private:
  TestHome home_;
  TempDir runtime_;
  TempDir data_;
  std::filesystem::path database_;
  ScopedEnv runtimeEnv_;
  ScopedEnv zone_;
  ScopedEnv now_;
  ScopedEnv db_;
};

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
  // A summary request with the template; the records of the delivery and its chunk numbers.
  std::vector<NoteRecord> Summary(const NoteRecord& templ, std::vector<int>* chunks = nullptr,
                                  std::uint32_t sequence = 77);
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
