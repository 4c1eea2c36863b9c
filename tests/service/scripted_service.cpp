// The tests' scripted service.
#include "scripted_service.h"

#include <chrono>

#include "platform/os2_codes.h"
#include "protocol/buffer_layout.h"
#include "protocol/request_ids.h"

namespace quince::testing {

// Plays the service's side of the queues inside the test's own process. The constructor creates
// the queue and starts one thread; this reads each message, hands it to the handler and then
// records it, while the test asks for the records under lock_. As recording comes after the
// handler, a message counted by WaitFor or CountSeen has been fully handled. When the queue cannot
// be created no thread starts, and nothing is recorded.
ScriptedService::ScriptedService(Handler handler, std::string_view queueName)
    : handler_(std::move(handler)) {
  if (os2::DosCreateQueue(&queue_, queueName) != os2::NO_ERROR) return;
  thread_ = std::thread([this] { Run(); });
}

ScriptedService::~ScriptedService() {
  // Run waits at most 20 ms for a message, so it soon sees stop_ and is joined before the members
  // it uses are destroyed.
  stop_ = true;
  if (thread_.joinable()) thread_.join();
}

void ScriptedService::Run() {
  while (!stop_) {
    os2::QueueMessage raw;
    if (os2::DosReadQueue(queue_, &raw, std::chrono::milliseconds(20)) != os2::NO_ERROR)
      continue;
    ServiceMessage message;
    message.id = RequestIdOf(raw.request);
    message.pid = raw.writerPid;
    message.buffer = std::move(raw.buffer);
    // Copied before the handler runs, because the handler may move the buffer out of the message.
    SeenMessage seen{message.id, message.pid, message.buffer.size(),
                     message.buffer.U16(kBufferSenderPid), message.buffer.U16(kBufferSenderRole),
                     std::vector<std::uint8_t>(message.buffer.data(),
                                               message.buffer.data() + message.buffer.size())};
    if (handler_) handler_(*this, message);
    {
      // The handler ran without lock_, so it may call Seen or CountSeen itself; its own message is
      // not among them yet.
      std::lock_guard<std::mutex> hold(lock_);
      seen_.push_back(std::move(seen));
    }
    seenChanged_.notify_all();
  }
}

int ScriptedService::WriteTo(const std::string& name, std::uint32_t id, ServiceBuffer buffer) {
  os2::Queue target;
  int code = os2::DosOpenQueue(&target, name);
  if (code != os2::NO_ERROR) return code;
  const std::uint32_t priority = buffer.empty() ? kPriorityNotice : kPriorityData;
  return os2::DosWriteQueue(target, id, std::move(buffer), priority);
}

int ScriptedService::Answer(int pid, std::uint32_t id, ServiceBuffer buffer) {
  return WriteTo(ClientResponseQueueName(pid), id, std::move(buffer));
}

int ScriptedService::Deliver(int pid, std::uint32_t id, ServiceBuffer buffer) {
  return WriteTo(ClientRequestQueueName(pid), id, std::move(buffer));
}

int ScriptedService::CountSeen(std::uint8_t id) {
  std::lock_guard<std::mutex> hold(lock_);
  int count = 0;
  for (const auto& message : seen_) count += message.id == id;
  return count;
}

int ScriptedService::WaitFor(std::uint8_t id, int count) {
  std::unique_lock<std::mutex> hold(lock_);
  auto enough = [&] {
    int seen = 0;
    for (const auto& message : seen_) seen += message.id == id;
    return seen >= count;
  };
  // A timeout is no error here: the count below then comes out smaller than asked for, which the
  // test compares.
  seenChanged_.wait_for(hold, std::chrono::seconds(5), enough);
  int seen = 0;
  for (const auto& message : seen_) seen += message.id == id;
  return seen;
}

std::vector<SeenMessage> ScriptedService::Seen() {
  std::lock_guard<std::mutex> hold(lock_);
  return seen_;
}

ServiceBuffer MakeBuffer(std::size_t size, std::int16_t records) {
  ServiceBuffer buffer(size);
  buffer.SetU16(kBufferRecordCount, static_cast<std::uint16_t>(records));
  return buffer;
}

}  // namespace quince::testing
