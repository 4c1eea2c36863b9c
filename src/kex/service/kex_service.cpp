// The service loop of vovevare.
//
// Layout: the service state (queue, store, clients); writing to clients; the answers
// (buffers, context, typed items, person list); summary deliveries; watching the
// database; dispatch and the loop.
//
// One thread does everything: requests are short, a delivery is a walk of the clustered
// notes and a few dozen datagrams. No write to a client waits: what a client's full queue
// cannot take now waits in that client's outbox and goes out as room comes; a client whose
// queue stays full past the wait, or that is gone, is forgotten with what it still had
// coming, so no client can hold up the others.
#include "kex/service/kex_service.h"

#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "common/id_list.h"
#include "common/log_file.h"
#include "kex/store/note_store.h"
#include "kex/service/service_request.h"
#include "kex/store/summary_select.h"
#include "platform/os2_codes.h"
#include "platform/queue.h"
#include "protocol/buffer_layout.h"
#include "protocol/request_ids.h"
#include "protocol/roles.h"
#include "protocol/typed_item_record.h"

using os2::ERROR_QUE_DUPLICATE;
using os2::ERROR_TIMEOUT;
using os2::NO_ERROR;

namespace quince::kex {
namespace {

using Clock = std::chrono::steady_clock;

// How long one read of the service queue waits before the loop looks at its stop flag and
// the database; and how often the database is looked at when no request comes.
constexpr auto kReadSlice = std::chrono::milliseconds(250);
constexpr auto kWatchInterval = std::chrono::seconds(2);
// How long a client's queue may stay full before the client counts as not reading, and
// how much may wait for it meanwhile.
// The network edition also looks for a server's change notices whenever it wakes, so it
// wakes more often.
constexpr auto kNetworkReadSlice = std::chrono::milliseconds(40);
constexpr auto kNetworkWatchInterval = std::chrono::milliseconds(200);
constexpr auto kClientWriteWait = std::chrono::milliseconds(2000);
constexpr std::size_t kOutboxBytes = 32u * 1024 * 1024;

// A granted buffer holds the header and two records: what a context answer with its second
// record needs.
constexpr std::size_t kGrantedBufferSize = RecordOffset(2);

constexpr std::size_t kChunkRecords =
    (quince::kMaxServiceBuffer - kBufferHeaderSize) / kRecordSize;  // 136 per datagram
constexpr std::int64_t kDefaultDeliveryLimit = 9999;
constexpr std::int64_t kLargestDeliveryLimit = 32767;  // the record count is 16-bit signed

volatile std::sig_atomic_t g_stopRequested = 0;

enum class ClientQueue { kRequest, kResponse };

// A message that waits for room in a client's queue.
struct PendingMessage {
  std::uint8_t id = 0;
  std::uint32_t priority = 0;
  quince::ServiceBuffer buffer;
};

// One of a client's queues, with what it could not take yet, in order, and since when it
// has been full.
struct ClientOutlet {
  os2::Queue queue;
  std::deque<PendingMessage> outbox;
  std::size_t outboxBytes = 0;
  Clock::time_point fullSince{};
};

struct Client {
  Role role = 0;              // 0 until it says hello: it only gets answers
  bool wantsPersons = false;  // a client said hello: it keeps a person list
  ClientOutlet request;       // "A" + pid: deliveries and notices
  ClientOutlet response;      // "B" + pid: answers
  bool Waiting() const { return !request.outbox.empty() || !response.outbox.empty(); }
  std::size_t WaitingCount() const { return request.outbox.size() + response.outbox.size(); }
};

struct ServiceState {
  ServiceOptions options;
  Role role = kRoleService;
  int pid = 0;
  os2::Queue queue;
  os2::Queue localQueue;  // the network edition's second name, "\QUEUES\VOVEVARE"
  std::unique_ptr<NoteStore> store;
  std::map<int, Client> clients;
  std::vector<std::uint8_t> contextBytes;  // the context as last sent
  std::vector<std::uint8_t> personBytes;   // the person list as last sent
  std::size_t deliveryLimit = kDefaultDeliveryLimit;
  std::uint64_t buffersGranted = 0;
  std::uint64_t buffersReturned = 0;
};

// --- writing to clients

void ForgetClient(ServiceState& state, int pid, const char* why, int code) {
  LogLine(why, code);
  LogLine("Client forgotten: %d\n", pid);
  state.clients.erase(pid);
}

// Stamps the service's pid and role into a buffer it sends.
void StampBuffer(const ServiceState& state, quince::ServiceBuffer& buffer) {
  buffer.SetU16(kBufferSenderPid, static_cast<std::uint16_t>(state.pid));
  buffer.SetU16(kBufferSenderRole, state.role);
}

ClientOutlet& OutletOf(Client& client, ClientQueue which) {
  return which == ClientQueue::kRequest ? client.request : client.response;
}

// Sends what waits in an outbox while its queue takes it. 0 when the outbox is empty or
// still waiting within its time; the code when the client is to be forgotten.
int FlushOutlet(ClientOutlet& outlet) {
  while (!outlet.outbox.empty()) {
    PendingMessage& next = outlet.outbox.front();
    const std::size_t size = next.buffer.size();
    const int code = os2::TryWriteQueue(outlet.queue, next.id, next.buffer, next.priority);
    if (code == os2::ERROR_QUE_NO_MEMORY)
      return Clock::now() - outlet.fullSince > kClientWriteWait ? code : NO_ERROR;
    if (code != NO_ERROR) return code;
    outlet.outboxBytes -= size;
    outlet.outbox.pop_front();
    outlet.fullSince = Clock::now();
  }
  return NO_ERROR;
}

// Forgets the clients whose queues stayed full too long, with the answers they had coming.
void FlushOutboxes(ServiceState& state) {
  std::vector<std::pair<int, int>> stuck;
  for (auto& [pid, client] : state.clients) {
    int code = FlushOutlet(client.response);
    if (code == NO_ERROR) code = FlushOutlet(client.request);
    if (code != NO_ERROR) stuck.emplace_back(pid, code);
  }
  for (const auto& [pid, code] : stuck) {
    LogLine("Client does not read; answers dropped: %d\n",
            static_cast<int>(state.clients[pid].WaitingCount()));
    ForgetClient(state, pid, "Client queue write error: %d\n", code);
  }
  // A program that never said hello is kept only while its answers wait.
  std::erase_if(state.clients,
                [](const auto& entry) { return entry.second.role == 0 && !entry.second.Waiting(); });
}

// The client queues that have answers waiting for room.
std::vector<const os2::Queue*> QueuesWithOutbox(const ServiceState& state) {
  std::vector<const os2::Queue*> queues;
  for (const auto& [pid, client] : state.clients) {
    if (!client.request.outbox.empty()) queues.push_back(&client.request.queue);
    if (!client.response.outbox.empty()) queues.push_back(&client.response.queue);
  }
  return queues;
}

// Writes one message to a client's queue, opening it on first use; when the queue is full
// the message waits in that queue's outbox (behind whatever waits there already, so the
// client sees the messages of a queue in order; the other queue is not held up). A client that is gone, or has more waiting than an
// outbox holds, is forgotten. Returns 0 or the code for which the client was forgotten.
int SendToClient(ServiceState& state, int pid, ClientQueue which, std::uint8_t id,
                 quince::ServiceBuffer buffer) {
  Client& client = state.clients[pid];
  ClientOutlet& outlet = OutletOf(client, which);
  os2::Queue& queue = outlet.queue;
  if (!queue.IsOpen()) {
    const std::string name =
        which == ClientQueue::kRequest ? ClientRequestQueueName(pid) : ClientResponseQueueName(pid);
    int code = os2::DosOpenQueue(&queue, name);
    if (code != NO_ERROR) {
      ForgetClient(state, pid, "Client queue open error: %d\n", code);
      return code;
    }
  }
  if (!buffer.empty()) StampBuffer(state, buffer);
  const std::uint32_t priority = buffer.empty() ? kPriorityNotice : kPriorityData;
  int code = os2::ERROR_QUE_NO_MEMORY;
  if (outlet.outbox.empty()) code = os2::TryWriteQueue(queue, id, buffer, priority);
  if (code == NO_ERROR) return NO_ERROR;
  if (code != os2::ERROR_QUE_NO_MEMORY || outlet.outboxBytes + buffer.size() > kOutboxBytes) {
    if (code == os2::ERROR_QUE_NO_MEMORY)
      LogLine("Client does not read; answers dropped: %d\n",
              static_cast<int>(client.WaitingCount()));
    ForgetClient(state, pid, "Client queue write error: %d\n", code);
    return code;
  }
  if (outlet.outbox.empty()) outlet.fullSince = Clock::now();
  outlet.outboxBytes += buffer.size();
  outlet.outbox.push_back(PendingMessage{id, priority, std::move(buffer)});
  return NO_ERROR;
}

quince::ServiceBuffer NewBuffer(std::size_t size) { return quince::ServiceBuffer(size); }

// --- answers

// The context records as a context answer carries them (one, or two with the mark of the
// second); false when the store cannot say.
bool ReadContextRecords(ServiceState& state, std::vector<std::uint8_t>* records) {
  ClientContext context{};
  std::optional<ClientContext> second;
  int code = state.store->GetContext(&context, &second);
  if (code != kStoreOk) {
    LogLine("Context read error: %d\n", code);
    return false;
  }
  const auto* first = reinterpret_cast<const std::uint8_t*>(&context);
  records->assign(first, first + kRecordSize);
  if (second) {
    const auto* more = reinterpret_cast<const std::uint8_t*>(&*second);
    records->insert(records->end(), more, more + kRecordSize);
    (*records)[kRecordSize + kSecondContextMarkOffset] = kSecondContextMark & 0xFF;
    (*records)[kRecordSize + kSecondContextMarkOffset + 1] = kSecondContextMark >> 8;
  }
  return true;
}

// A buffer of records behind a header that counts them.
quince::ServiceBuffer RecordsBuffer(const std::vector<std::uint8_t>& records, std::uint16_t count) {
  quince::ServiceBuffer buffer(kBufferHeaderSize + records.size());
  if (!records.empty())
    std::memcpy(buffer.data() + kBufferHeaderSize, records.data(), records.size());
  buffer.SetU16(kBufferRecordCount, count);
  return buffer;
}

// The context answer. When the store cannot answer (a server gone away) the context last
// sent stands in for it: an empty one would change every client's time formats.
quince::ServiceBuffer ContextBuffer(ServiceState& state) {
  std::vector<std::uint8_t> records;
  if (!ReadContextRecords(state, &records)) {
    records = state.contextBytes;
    if (records.empty()) records.assign(kRecordSize, 0);
  }
  return RecordsBuffer(records, static_cast<std::uint16_t>(records.size() / kRecordSize));
}

// The person list of message 95; false when the store cannot read the persons.
bool ReadPersonList(ServiceState& state, quince::ServiceBuffer* out) {
  std::vector<StoredItem> persons;
  int code = state.store->ItemsOfType(kItemPerson, &persons);
  if (code != kStoreOk) {
    LogLine("Person list read error: %d\n", code);
    return false;
  }
  IdList list(kIdListNamed);
  for (const StoredItem& person : persons) IdListAdd(person.id, person.name.c_str(), &list);
  const std::size_t room = quince::kMaxServiceBuffer - kBufferHeaderSize - kIdListRecordOffset;
  const std::size_t wanted =
      std::max(kGrantedBufferSize, kBufferHeaderSize + kIdListRecordOffset + list.size());
  quince::ServiceBuffer buffer(std::min(wanted, quince::kMaxServiceBuffer));
  IdListWriteBlock(list, buffer.data() + kBufferHeaderSize + kIdListRecordOffset,
                   std::min(room, buffer.size() - kBufferHeaderSize - kIdListRecordOffset));
  buffer.SetU16(kBufferRecordCount, 1);
  *out = std::move(buffer);
  return true;
}

// The person list; the one last sent while the store cannot read it.
quince::ServiceBuffer PersonListBuffer(ServiceState& state) {
  quince::ServiceBuffer buffer;
  if (ReadPersonList(state, &buffer)) return buffer;
  if (!state.personBytes.empty()) return RecordsBuffer(state.personBytes, 1);
  IdList empty(kIdListNamed);
  buffer = quince::ServiceBuffer(kGrantedBufferSize);
  IdListWriteBlock(empty, buffer.data() + kBufferHeaderSize + kIdListRecordOffset,
                   kGrantedBufferSize - kBufferHeaderSize - kIdListRecordOffset);
  buffer.SetU16(kBufferRecordCount, 1);
  return buffer;
}

std::vector<std::uint8_t> BytesOf(const quince::ServiceBuffer& buffer) {
  return std::vector<std::uint8_t>(buffer.data() + kBufferHeaderSize,
                                   buffer.data() + buffer.size());
}

void SendPersonList(ServiceState& state, int pid) {
  quince::ServiceBuffer buffer = PersonListBuffer(state);
  state.personBytes = BytesOf(buffer);
  SendToClient(state, pid, ClientQueue::kRequest, kMessageIdList, std::move(buffer));
}

void AnswerBuffer(ServiceState& state, int pid) {
  ++state.buffersGranted;
  SendToClient(state, pid, ClientQueue::kResponse, kRequestBuffer, NewBuffer(kGrantedBufferSize));
}

void AnswerContext(ServiceState& state, int pid) {
  quince::ServiceBuffer buffer = ContextBuffer(state);
  state.contextBytes = BytesOf(buffer);
  SendToClient(state, pid, ClientQueue::kResponse, kRequestContext, std::move(buffer));
}

// Requests 35 and 36: the answer goes back in the client's own buffer when it is whole,
// else in a new one; record count 0 when nothing is found.
void AnswerTypedItem(ServiceState& state, int pid, const ServiceRequest& request,
                     quince::ServiceBuffer buffer) {
  if (!request.wholeItem) {
    LogLine("Typed item request without an item: %d\n", static_cast<int>(buffer.size()));
    quince::ServiceBuffer empty = NewBuffer(kGrantedBufferSize);
    SendToClient(state, pid, ClientQueue::kResponse, request.id, std::move(empty));
    return;
  }
  StoredItem item;
  const int code = LookUpTypedItem(*state.store, request, &item);
  if (code == kStoreOk) {
    std::memcpy(buffer.data() + kBufferHeaderSize, item.record, kRecordSize);
    buffer.SetU16(kBufferRecordCount, 1);
  } else {
    if (code != kStoreNotFound) LogLine("Typed item read error: %d\n", code);
    buffer.SetU16(kBufferRecordCount, 0);
  }
  SendToClient(state, pid, ClientQueue::kResponse, request.id, std::move(buffer));
}

// --- summaries

// Sends a summary's notes as they are selected: message 30 and then 31s, chunk numbers 1,
// 2, ... and 0 for the last. A full chunk is held back until a further note shows that it
// is not the last one.
class SummaryChunks {
 public:
  SummaryChunks(ServiceState& state, int pid, std::uint32_t sequence)
      : state_(state), pid_(pid), sequence_(sequence) {
    held_.reserve(kChunkRecords);
  }

  // false once the client takes no more.
  bool Add(const NoteRecord& note) {
    if (broken_) return false;
    if (held_.size() == kChunkRecords) Send(false);
    held_.push_back(note);
    return !broken_;
  }
  // Sends what is held as the last chunk (an empty one when nothing was selected).
  void Finish() {
    if (!broken_) Send(true);
  }
  // Ends the delivery with a last chunk that says the notes could not be read: the client
  // shows no list rather than a short or an empty one that would pass for the truth.
  void Fail() {
    held_.clear();
    if (!broken_) Send(true, true);
  }

 private:
  void Send(bool last, bool failed = false) {
    quince::ServiceBuffer buffer(kBufferHeaderSize + held_.size() * kRecordSize);
    if (!held_.empty())
      std::memcpy(buffer.data() + kBufferHeaderSize, held_.data(), held_.size() * kRecordSize);
    buffer.SetU16(kBufferChunk, last ? 0 : static_cast<std::uint16_t>(sent_ + 1));
    buffer.SetU32(kBufferSequence, sequence_);
    buffer.SetU16(kBufferRecordCount, failed ? static_cast<std::uint16_t>(kDeliveryFailed)
                                             : static_cast<std::uint16_t>(held_.size()));
    const std::uint8_t id = sent_ == 0 ? kMessageSummaryFirst : kMessageSummaryMore;
    held_.clear();
    if (SendToClient(state_, pid_, ClientQueue::kRequest, id, std::move(buffer)) != NO_ERROR) {
      LogLine("Summary delivery broken off at chunk: %d\n", static_cast<int>(sent_));
      broken_ = true;
      return;
    }
    ++sent_;
  }

  ServiceState& state_;
  int pid_;
  std::uint32_t sequence_;
  std::vector<NoteRecord> held_;
  std::size_t sent_ = 0;
  bool broken_ = false;
};

void AnswerSummary(ServiceState& state, int pid, const ServiceRequest& request) {
  SummaryChunks chunks(state, pid, request.sequence);
  if (request.templ) {
    const NoteRecord& templ = *request.templ;
    std::string problem;
    const int code = VisitSummary(
        *state.store, templ, state.deliveryLimit,
        [&chunks](const NoteRecord& note) { return chunks.Add(note); }, &problem);
    if (code != kStoreOk) {
      LogLine("Summary select error: %d\n", code);
      chunks.Fail();
      return;
    }
    if (!problem.empty())
      LogLine(("Summary template refused (" + problem + "): %d\n").c_str(), templ.selectFlags);
  }
  chunks.Finish();
}

// --- watching the database

void SendToEveryClient(ServiceState& state, std::uint8_t id,
                       quince::ServiceBuffer (*make)(ServiceState&), bool personsOnly) {
  std::vector<int> pids;
  for (const auto& [pid, client] : state.clients)
    if (client.role != 0 && (!personsOnly || client.wantsPersons)) pids.push_back(pid);
  for (int pid : pids) SendToClient(state, pid, ClientQueue::kRequest, id, make(state));
}

// Another program wrote the database: tell the clients what changed for them. A read that
// fails (a server gone away) changes nothing: the clients keep what they were sent.
void WatchDatabase(ServiceState& state) {
  const unsigned changed = state.store->PollChanges();
  if (changed == kChangedNothing) return;
  if (changed & kChangedSettings)
    state.deliveryLimit = static_cast<std::size_t>(std::clamp<std::int64_t>(
        state.store->Setting("max_delivery", kDefaultDeliveryLimit), 1, kLargestDeliveryLimit));
  bool told = false;
  std::vector<std::uint8_t> context;
  if ((changed & kChangedContext) && ReadContextRecords(state, &context) &&
      context != state.contextBytes) {
    const bool known = !state.contextBytes.empty();
    state.contextBytes = context;
    if (known) {
      LogLine("Context changed; clients told: %d\n", static_cast<int>(state.clients.size()));
      SendToEveryClient(state, kMessageContextChanged, ContextBuffer, false);
      told = true;
    }
  }
  quince::ServiceBuffer persons;
  if ((changed & kChangedItems) && ReadPersonList(state, &persons) &&
      BytesOf(persons) != state.personBytes) {
    const bool known = !state.personBytes.empty();
    state.personBytes = BytesOf(persons);
    if (known) {
      LogLine("Persons changed; clients told: %d\n", static_cast<int>(state.clients.size()));
      SendToEveryClient(state, kMessageIdList, PersonListBuffer, true);
    }
  }
  // Notes that another machine added, changed or deleted: the database-change message
  // makes the clients look again (there are none at the first look).
  if ((changed & kChangedNotes) && !told && !state.clients.empty()) {
    LogLine("Notes changed; clients told: %d\n", static_cast<int>(state.clients.size()));
    SendToEveryClient(state, kMessageContextChanged, ContextBuffer, false);
  }
}

// --- dispatch

// false when the service is to end.
bool Dispatch(ServiceState& state, os2::QueueMessage& message) {
  const ServiceRequest request = DecodeServiceRequest(message.request, message.buffer);
  const int pid = message.writerPid;
  if (pid <= 0) {
    LogLine("Request without a sender ignored: %d\n", request.id);
    return true;
  }
  if (request.bufferReturned) ++state.buffersReturned;
  switch (request.kind) {
    case ServiceRequestKind::kHello: {
      Client& client = state.clients[pid];
      client.role = request.role;
      LogLine("Hello from client: %d\n", pid);
      if (request.id == kHelloClient) {
        client.wantsPersons = true;
        SendPersonList(state, pid);
      }
      return true;
    }
    case ServiceRequestKind::kGoodbye:
      LogLine("Goodbye from client: %d\n", pid);
      state.clients.erase(pid);
      return true;
    case ServiceRequestKind::kEnd:
      LogLine("End requested by: %d\n", pid);
      return false;
    case ServiceRequestKind::kBuffer:
      AnswerBuffer(state, pid);
      break;
    case ServiceRequestKind::kRelease:
      break;
    case ServiceRequestKind::kContext:
      AnswerContext(state, pid);
      break;
    case ServiceRequestKind::kSummary:
      if (!request.templ)
        LogLine("Summary request without a template: %d\n",
                static_cast<int>(message.buffer.size()));
      message.buffer.Free();  // the template's buffer is the service's again
      AnswerSummary(state, pid, request);
      break;
    case ServiceRequestKind::kItemById:
    case ServiceRequestKind::kItemByName:
      AnswerTypedItem(state, pid, request, std::move(message.buffer));
      break;
    case ServiceRequestKind::kInvalid:
      LogLine("Invalid request ID: %d\n", request.id);
      break;
  }
  // A program that never said hello (a tool, the installer) is answered and not kept once
  // its answers are out.
  if (auto found = state.clients.find(pid);
      found != state.clients.end() && found->second.role == 0 && !found->second.Waiting())
    state.clients.erase(found);
  return true;
}

void OnStopSignal(int) { g_stopRequested = 1; }

void InstallStopHandlers() {
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal, &action, nullptr);
  std::signal(SIGPIPE, SIG_IGN);
}

// Creates and owns a queue of the service; false (said on stderr) when it cannot.
// The service reads its queues straight off their sockets, so that it can wait for a
// request and for room in a client's queue at once.
bool CreateServiceQueue(os2::Queue* queue, const std::string& name) {
  const int code = CreateQueue(queue, name, QueueReading::kDirect);
  if (code == ERROR_QUE_DUPLICATE) {
    std::fprintf(stderr, "vovevare: the service is already running (its queue %s is alive)\n",
                 name.c_str());
    return false;
  }
  if (code != NO_ERROR) {
    std::fprintf(stderr, "vovevare: cannot create the queue %s (code %d)\n", name.c_str(), code);
    return false;
  }
  return true;
}

// The next request. The network edition has two queues: its own is looked at without
// waiting, the one of the machine's viewer and tools is waited on for a short slice.
// Takes the next request waiting on either queue; 342 when there is none.
int ReadServiceRequest(ServiceState& state, os2::QueueMessage* message) {
  const int code = os2::DosReadQueueNoWait(state.queue, message);
  if (code != os2::ERROR_QUE_EMPTY || !state.localQueue.IsOpen()) return code;
  return os2::DosReadQueueNoWait(state.localQueue, message);
}

void NotifyShutdown(ServiceState& state) {
  std::vector<int> pids;
  for (const auto& [pid, client] : state.clients)
    if (client.role != 0) pids.push_back(pid);
  for (int pid : pids)
    SendToClient(state, pid, ClientQueue::kRequest, kMessageShutdown, quince::ServiceBuffer());
}

}  // namespace

void RequestServiceStop() { g_stopRequested = 1; }

int RunService(const ServiceOptions& options) {
  // Before the log's exit list is set up: it leaves handlers a program installed alone.
  InstallStopHandlers();
  ServiceState state;
  state.options = options;
  state.role = options.network ? kRoleNetService : kRoleService;
  state.pid = static_cast<int>(getpid());

  if (!CreateServiceQueue(&state.queue, ServiceQueueName(options.network))) return kServiceRefused;
  // On a machine of the network edition this service is the one its viewer and tools talk
  // to as well: they know only the service's own name.
  if (options.network && !CreateServiceQueue(&state.localQueue, ServiceQueueName(false)))
    return kServiceRefused;
  const StoreLocation where{options.network, options.database};
  std::string problem;
  int code = OpenNoteStore(where, options.createMissing ? OpenMode::kCreate : OpenMode::kMustExist,
                           "vovevare", &state.store, &problem);
  if (code != kStoreOk) {
    std::fprintf(stderr, "vovevare: %s\n", problem.c_str());
    return kServiceRefused;
  }
  state.store->SetCacheKiB(64 * 1024);
  OpenLogFile(state.role);
  LogLine("Service started: %d\n", state.pid);
  WatchDatabase(state);

  // A server announces its changes, and looking for them costs nothing: the network
  // edition looks whenever the loop wakes.
  const auto watchInterval = options.network ? kNetworkWatchInterval : kWatchInterval;
  auto nextWatch = Clock::now() + watchInterval;
  bool running = true;
  while (running && !g_stopRequested) {
    FlushOutboxes(state);
    // Wait for the next request, or for room in a client's queue that has answers waiting.
    const std::vector<const os2::Queue*> full = QueuesWithOutbox(state);
    std::vector<os2::Queue*> readers{&state.queue};
    if (state.localQueue.IsOpen()) readers.push_back(&state.localQueue);
    WaitForQueueOrRoom(readers, full, options.network ? kNetworkReadSlice : kReadSlice);
    os2::QueueMessage message;
    code = ReadServiceRequest(state, &message);
    if (code == NO_ERROR) {
      WatchDatabase(state);
      running = Dispatch(state, message);
      nextWatch = Clock::now() + watchInterval;
    } else if (code != os2::ERROR_QUE_EMPTY) {
      LogLine("Service queue read error: %d\n", code);
    }
    if (Clock::now() >= nextWatch) {
      WatchDatabase(state);
      nextWatch = Clock::now() + watchInterval;
    }
  }
  if (g_stopRequested) LogLine("Service stopped by signal: %d\n", 0);
  NotifyShutdown(state);
  FlushOutboxes(state);
  os2::DosCloseQueue(state.queue);
  if (state.localQueue.IsOpen()) os2::DosCloseQueue(state.localQueue);
  LogLineUnsigned("Buffers granted: %d\n", static_cast<std::uint32_t>(state.buffersGranted));
  LogLineUnsigned("Buffers returned: %d\n", static_cast<std::uint32_t>(state.buffersReturned));
  LogLine("Service ended: %d\n", 0);
  state.store->Close();
  CloseLogFile();
  return kServiceEnded;
}

}  // namespace quince::kex
