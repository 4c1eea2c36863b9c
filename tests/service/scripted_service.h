// A service for the tests: owns the service queue in the test's runtime folder, records
// every message it reads, and answers as the test tells it.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/queue.h"
#include "protocol/roles.h"
#include "service/connection.h"

namespace quince::testing {

struct SeenMessage {
  std::uint8_t id;
  int pid;
  std::size_t size;
  std::uint16_t stampedPid;
  std::uint16_t stampedRole;
  std::vector<std::uint8_t> bytes;
};

class ScriptedService {
 public:
  using Handler = std::function<void(ScriptedService&, ServiceMessage&)>;

  explicit ScriptedService(Handler handler, std::string_view queueName = kServiceQueue);
  ~ScriptedService();

  // Messages to the client's response queue (B) and request queue (A).
  int Answer(int pid, std::uint32_t id, ServiceBuffer buffer);
  int Deliver(int pid, std::uint32_t id, ServiceBuffer buffer);

  // Waits until a message with id has been seen (or 5 s passed); how many were seen.
  int WaitFor(std::uint8_t id, int count = 1);
  std::vector<SeenMessage> Seen();
  int CountSeen(std::uint8_t id);

 private:
  void Run();
  int WriteTo(const std::string& name, std::uint32_t id, ServiceBuffer buffer);

  os2::Queue queue_;
  Handler handler_;
  std::atomic<bool> stop_{false};
  std::mutex lock_;
  std::condition_variable seenChanged_;
  std::vector<SeenMessage> seen_;
  std::thread thread_;
};

// A buffer of size bytes with the record count in its header.
ServiceBuffer MakeBuffer(std::size_t size, std::int16_t records = 0);

}  // namespace quince::testing
