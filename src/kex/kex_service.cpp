// The service loop of vovevare.
//
// Layout: the service state (queue, store, clients); writing to clients; the answers
// (buffers, context, typed items, person list); summary deliveries; watching the
// database; dispatch and the loop.
//
// One thread does everything: requests are short, a delivery is a walk of the clustered
// notes and a few dozen datagrams. Every write to a client waits a bounded time; a client
// that is gone or does not read is forgotten, so no client can hold up the others.
#include "kex/kex_service.h"

#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "common/id_list.h"
#include "common/log_file.h"
#include "kex/kex_wire.h"
#include "kex/note_store.h"
#include "kex/summary_select.h"
#include "platform/os2_codes.h"
#include "platform/queue.h"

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
// The network edition waits on one queue of two, so it wakes more often to look at the
// other; a server's change notices are looked for as often.
constexpr auto kNetworkReadSlice = std::chrono::milliseconds(40);
constexpr auto kNetworkWatchInterval = std::chrono::milliseconds(200);
// How long a write to a client waits for room before the client counts as not reading.
constexpr auto kClientWriteWait = std::chrono::milliseconds(2000);

constexpr std::size_t kChunkRecords =
    (quince::kMaxServiceBuffer - kBufferHeaderSize) / kRecordSize;  // 136 per datagram
constexpr std::int64_t kDefaultDeliveryLimit = 9999;
constexpr std::int64_t kLargestDeliveryLimit = 32767;  // the record count is 16-bit signed

volatile std::sig_atomic_t g_stopRequested = 0;

struct Client {
  std::uint8_t role = 0;      // 0 until it says hello: it only gets answers
  bool wantsPersons = false;  // role 5 said hello: it keeps a person list
  os2::Queue requestQueue;    // "A" + pid: deliveries and notices
  os2::Queue responseQueue;   // "B" + pid: answers
};

struct ServiceState {
  ServiceOptions options;
  std::uint8_t role = kRoleService;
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

enum class ClientQueue { kRequest, kResponse };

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

// Writes one message to a client's queue, opening it on first use. A client whose queue is
// gone or full past the bounded wait is forgotten. Returns the write's code.
int SendToClient(ServiceState& state, int pid, ClientQueue which, std::uint8_t id,
                 quince::ServiceBuffer buffer) {
  Client& client = state.clients[pid];
  os2::Queue& queue = which == ClientQueue::kRequest ? client.requestQueue : client.responseQueue;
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
  int code = os2::DosWriteQueue(queue, id, std::move(buffer), priority);
  if (code != NO_ERROR) ForgetClient(state, pid, "Client queue write error: %d\n", code);
  return code;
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
    (*records)[kRecordSize + 2] = kSecondContextMark & 0xFF;
    (*records)[kRecordSize + 3] = kSecondContextMark >> 8;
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
void AnswerTypedItem(ServiceState& state, int pid, std::uint8_t id, quince::ServiceBuffer buffer) {
  const bool whole = buffer.size() >= kBufferHeaderSize + kRecordSize;
  if (!whole) {
    LogLine("Typed item request without an item: %d\n", static_cast<int>(buffer.size()));
    quince::ServiceBuffer empty = NewBuffer(kGrantedBufferSize);
    SendToClient(state, pid, ClientQueue::kResponse, id, std::move(empty));
    return;
  }
  const std::uint8_t* request = buffer.data() + kBufferHeaderSize;
  StoredItem item;
  int code = kStoreNotFound;
  if (id == kRequestItemById) {
    code = state.store->ItemById(buffer.U32(kBufferHeaderSize + 4), &item);
  } else {
    const std::uint16_t type = buffer.U16(kBufferHeaderSize + 10);
    code = state.store->ItemByName(type, ItemRecordName(request), buffer.U32(kBufferHeaderSize + 4),
                                   &item);
  }
  if (code == kStoreOk) {
    std::memcpy(buffer.data() + kBufferHeaderSize, item.record, kRecordSize);
    buffer.SetU16(kBufferRecordCount, 1);
  } else {
    if (code != kStoreNotFound) LogLine("Typed item read error: %d\n", code);
    buffer.SetU16(kBufferRecordCount, 0);
  }
  SendToClient(state, pid, ClientQueue::kResponse, id, std::move(buffer));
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
  bool Started() const { return sent_ > 0; }
  // Drops the notes not sent yet.
  void Discard() { held_.clear(); }
  // Sends what is held as the last chunk (an empty one when nothing was selected).
  void Finish() {
    if (!broken_) Send(true);
  }

 private:
  void Send(bool last) {
    quince::ServiceBuffer buffer(kBufferHeaderSize + held_.size() * kRecordSize);
    if (!held_.empty())
      std::memcpy(buffer.data() + kBufferHeaderSize, held_.data(), held_.size() * kRecordSize);
    buffer.SetU16(kBufferChunk, last ? 0 : static_cast<std::uint16_t>(sent_ + 1));
    buffer.SetU32(kBufferSequence, sequence_);
    buffer.SetU16(kBufferRecordCount, static_cast<std::uint16_t>(held_.size()));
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

void AnswerSummary(ServiceState& state, int pid, quince::ServiceBuffer buffer) {
  const std::uint32_t sequence = buffer.U32(kBufferSequence);
  const bool withTemplate = buffer.size() >= kBufferHeaderSize + kRecordSize;
  NoteRecord templ;
  if (withTemplate) std::memcpy(&templ, buffer.data() + kBufferHeaderSize, sizeof templ);
  else LogLine("Summary request without a template: %d\n", static_cast<int>(buffer.size()));
  buffer.Free();  // the template's buffer is the service's again
  ++state.buffersReturned;

  SummaryChunks chunks(state, pid, sequence);
  if (withTemplate) {
    std::string problem;
    const int code = VisitSummary(
        *state.store, templ, state.deliveryLimit,
        [&chunks](const NoteRecord& note) { return chunks.Add(note); }, &problem);
    if (code != kStoreOk) {
      // Before the first chunk went out the client gets an empty list, as it always did;
      // after it, the list ends with what was read.
      LogLine("Summary select error: %d\n", code);
      if (!chunks.Started()) chunks.Discard();
    } else if (!problem.empty()) {
      LogLine(("Summary template refused (" + problem + "): %d\n").c_str(), templ.selectFlags);
    }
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

// The role a hello id announces, 0 for ids that are no hello.
std::uint8_t RoleOfHello(std::uint8_t id) {
  switch (id) {
    case 55:
      return kRoleClient;
    case 56:
      return 2;
    case 57:
      return 10;
    case 58:
      return 4;
    case 68:
      return 14;
    default:
      return 0;
  }
}

bool IsGoodbye(std::uint8_t id) { return id == 5 || id == 51 || id == 52 || id == 53 || id == 69; }

// false when the service is to end.
bool Dispatch(ServiceState& state, os2::QueueMessage& message) {
  const auto id = static_cast<std::uint8_t>(message.request & 0xFF);
  const int pid = message.writerPid;
  if (pid <= 0) {
    LogLine("Request without a sender ignored: %d\n", id);
    return true;
  }
  if (const std::uint8_t role = RoleOfHello(id); role != 0) {
    Client& client = state.clients[pid];
    client.role = role;
    LogLine("Hello from client: %d\n", pid);
    if (id == kHelloClient) {
      client.wantsPersons = true;
      SendPersonList(state, pid);
    }
    return true;
  }
  if (IsGoodbye(id)) {
    LogLine("Goodbye from client: %d\n", pid);
    state.clients.erase(pid);
    return true;
  }
  switch (id) {
    case kRequestEnd:
      LogLine("End requested by: %d\n", pid);
      return false;
    case kRequestBuffer:
      AnswerBuffer(state, pid);
      break;
    case kRequestRelease:
      ++state.buffersReturned;
      break;
    case kRequestContext:
      if (!message.buffer.empty()) ++state.buffersReturned;
      AnswerContext(state, pid);
      break;
    case kRequestSummary:
      AnswerSummary(state, pid, std::move(message.buffer));
      break;
    case kRequestItemById:
    case kRequestItemByName:
      AnswerTypedItem(state, pid, id, std::move(message.buffer));
      break;
    default:
      LogLine("Invalid request ID: %d\n", id);
      if (!message.buffer.empty()) ++state.buffersReturned;
      break;
  }
  // A program that never said hello (a tool, the installer) is answered and not kept.
  if (auto found = state.clients.find(pid); found != state.clients.end() && found->second.role == 0)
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
bool CreateServiceQueue(os2::Queue* queue, const std::string& name) {
  const int code = os2::DosCreateQueue(queue, name);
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
int ReadServiceRequest(ServiceState& state, os2::QueueMessage* message) {
  if (!state.localQueue.IsOpen()) return os2::DosReadQueue(state.queue, message, kReadSlice);
  if (os2::DosReadQueueNoWait(state.queue, message) == NO_ERROR) return NO_ERROR;
  return os2::DosReadQueue(state.localQueue, message, kNetworkReadSlice);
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
  os2::SetQueueWriteWait(kClientWriteWait);
  WatchDatabase(state);

  // A server announces its changes, and looking for them costs nothing: the network
  // edition looks whenever the loop wakes.
  const auto watchInterval = options.network ? kNetworkWatchInterval : kWatchInterval;
  auto nextWatch = Clock::now() + watchInterval;
  bool running = true;
  while (running && !g_stopRequested) {
    os2::QueueMessage message;
    code = ReadServiceRequest(state, &message);
    if (code == NO_ERROR) {
      WatchDatabase(state);
      running = Dispatch(state, message);
      nextWatch = Clock::now() + watchInterval;
    } else if (code != ERROR_TIMEOUT) {
      LogLine("Service queue read error: %d\n", code);
    }
    if (Clock::now() >= nextWatch) {
      WatchDatabase(state);
      nextWatch = Clock::now() + watchInterval;
    }
  }
  if (g_stopRequested) LogLine("Service stopped by signal: %d\n", 0);
  NotifyShutdown(state);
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
