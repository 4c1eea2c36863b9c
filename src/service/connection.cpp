// The connection to the service.
//
// Layout: the connection state; opening (own queues, the service's queue, start-up);
// writing to the service; reading answers and requests; closing.
//
// The platform's queue semaphore is the read with a time-out here: a read that waits up
// to the response wait is what "post the semaphore, then read" amounted to.
#include "service/connection.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "common/log_file.h"
#include "common/program_start.h"
#include "common/directory_ops.h"
#include "platform/exit_list.h"
#include "platform/os2_codes.h"
#include "platform/semaphore.h"
#include "protocol/buffer_layout.h"
#include "protocol/request_ids.h"
#include "service/ipc_waits.h"
#include "service/typed_item.h"
#include "timetext/person_tag.h"

namespace quince {
namespace {

struct ConnectionState {
  // Read by the background thread for every buffer it gives back, while the main thread
  // may close and reset the connection.
  std::atomic<Role> role{0};
  std::atomic<int> pid{0};
  std::string requestName;
  std::string responseName;
  os2::Queue requestQueue;
  os2::Queue responseQueue;
  std::string serverName;
  os2::Queue serverQueue;
  bool exitRoutineRegistered = false;
  std::function<void(int)> pollPause;
  std::function<void(Role)> startNotice;
};
ConnectionState g_connection;
std::atomic<bool> g_timeoutsAllowed{true};

void Pause(int milliseconds) {
  if (g_connection.pollPause) g_connection.pollPause(milliseconds);
  else std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
  quince::EndIfSignalled();
}

void ExitRoutine(std::uint32_t /*reason*/) { CloseServiceConnectionOnExit(); }

// A buffer that arrives is checked before anyone reads a field of it: one too short for
// its header is refused, and a record count that claims more than the buffer holds is
// cut to what it holds.
bool AcceptArrivedBuffer(ServiceMessage* message) {
  ServiceBuffer& buffer = message->buffer;
  if (buffer.empty()) return true;
  if (buffer.size() < kBufferHeaderSize) {
    LogLine("Service buffer too short, refused: %d\n", static_cast<int>(buffer.size()));
    buffer.Free();
    return false;
  }
  auto claimed = static_cast<std::int16_t>(buffer.U16(kBufferRecordCount));
  std::size_t room = RecordRoom(buffer);
  if (claimed > 0 && static_cast<std::size_t>(claimed) > room) {
    LogLine("Record count cut to what the buffer holds: %d\n", claimed);
    buffer.SetU16(kBufferRecordCount, static_cast<std::uint16_t>(room));
  }
  return true;
}

void TakeMessage(os2::QueueMessage* raw, ServiceMessage* message) {
  message->id = RequestIdOf(raw->request);
  message->pid = raw->writerPid;
  message->buffer = std::move(raw->buffer);
}

// Reads the next message of queue: with the response wait when time-outs are allowed,
// else without limit. Refused buffers are dropped and the read goes on.
int ReadQueueOf(os2::Queue& queue, int waitSeconds, ServiceMessage* message) {
  for (;;) {
    os2::QueueMessage raw;
    int code;
    if (g_timeoutsAllowed.load() && waitSeconds > 0) {
      code = os2::DosReadQueue(queue, &raw, std::chrono::seconds(waitSeconds));
      if (code == os2::ERROR_TIMEOUT) {
        code = os2::DosReadQueueNoWait(queue, &raw);
        if (code == os2::ERROR_QUE_EMPTY) code = os2::ERROR_TIMEOUT;
      }
    } else {
      code = os2::DosReadQueue(queue, &raw);
    }
    quince::EndIfSignalled();
    if (code != os2::NO_ERROR) {
      message->buffer = ServiceBuffer();
      if (code != os2::ERROR_TIMEOUT && code != os2::ERROR_QUE_EMPTY)
        LogLine("Queue read error: %d\n", code);
      return code;
    }
    TakeMessage(&raw, message);
    if (AcceptArrivedBuffer(message)) return os2::NO_ERROR;
  }
}

int WriteToServer(std::uint32_t id, ServiceBuffer buffer, std::uint32_t priority) {
  if (!buffer.empty()) {
    buffer.SetU16(kBufferSenderPid, static_cast<std::uint16_t>(g_connection.pid.load()));
    buffer.SetU16(kBufferSenderRole, g_connection.role.load());
  }
  int code = os2::DosWriteQueue(g_connection.serverQueue, id, std::move(buffer), priority);
  if (code != os2::NO_ERROR) LogLine("Queue write error forwarding buffer: %d\n", code);
  return code;
}

bool VovevareInCurrentDirectory() { return ProgramFileExists("", "VOVEVARE.EXE"); }

// Starts the program that plays role, as the service's start-up rules say. 0 or the code
// of the failed start; 343 for a role that nobody starts.
int StartRoleProgram(Role role, bool* waitOnly, os2::NamedMutex* startup) {
  *waitOnly = false;
  switch (role) {
    case kRoleService:
      if (g_connection.role != kRoleReporter && ProgramFileExists(ProgramDirectory(), "QUINCE.EXE")) {
        if (os2::DosCreateMutexSem(startup, kServiceStartupMutex) != os2::NO_ERROR) {
          *waitOnly = true;  // another process is starting the service
          return os2::NO_ERROR;
        }
        const std::uint8_t previous = StartModeFlags();
        SetStartModeFlags(previous | kStartQuinceForReporter);
        int code = SpawnRole(kRoleReporter, "");
        SetStartModeFlags(previous);
        return code;
      }
      return SpawnRole(kRoleService, "");
    case kRoleNetService:
      return SpawnRole(g_connection.role == kRoleNetAgent ? kRoleNetService : kRoleNetAgent, "");
    case kRoleKeeper:
    case kRoleReporter:
    case kRolePrint:
    case kRoleAgent:
    case kRoleNetKeeper:
    case kRoleNetAgent:
      return SpawnRole(role, "");
    default:
      return os2::ERROR_QUE_NAME_NOT_EXIST;
  }
}

}  // namespace

int OpenRoleQueue(Role role, std::string* name, os2::Queue* queue) {
  *name = MakeQueueName(QueueKind::kRequest, role, g_connection.pid);
  int code = os2::DosOpenQueue(queue, *name);
  if (code != os2::ERROR_QUE_NAME_NOT_EXIST) return code;

  bool waitOnly = false;
  os2::NamedMutex startup;
  code = StartRoleProgram(role, &waitOnly, &startup);
  if (code == os2::ERROR_QUE_NAME_NOT_EXIST && !waitOnly) return code;
  if (code != os2::NO_ERROR) {
    LogLine("Can't open connection -- spawn: %d\n", code);
    return code;
  }
  if (!waitOnly && g_connection.startNotice) g_connection.startNotice(role);

  const int window = CurrentIpcWaits().startupWait * 1000;
  int elapsed = 0;
  bool extended = false;
  code = os2::ERROR_QUE_NAME_NOT_EXIST;
  while (elapsed < window) {
    code = os2::DosOpenQueue(queue, *name);
    if (code != os2::ERROR_QUE_NAME_NOT_EXIST) break;
    const int pause = extended ? 4000 : (elapsed < window / 2 ? 1000 : 2000);
    Pause(pause);
    elapsed += pause;
    if (elapsed >= window && !extended && !VovevareInCurrentDirectory()) {
      // Started from elsewhere, the service may need longer: one more window.
      elapsed = 0;
      extended = true;
    }
  }
  if (startup.IsHeld()) os2::DosCloseMutexSem(startup);
  if (code != os2::NO_ERROR) LogLine("Can't open connection -- queue open error: %d\n", code);
  return code;
}

int OpenServiceConnection(Role role) {
  g_connection.pid = static_cast<int>(getpid());
  g_connection.role = role;

  ReadWaitsFromEnvironment();
  if (ProgramOnRemoteDrive() == 1) AdjustWaitsForRemoteStart();

  g_connection.requestName = MakeQueueName(QueueKind::kRequest, role, g_connection.pid);
  g_connection.responseName = MakeQueueName(QueueKind::kResponse, role, g_connection.pid);

  // Both queues are read by the thread that waits on them, straight off their sockets: an
  // answer wakes its reader at once, and no thread is kept for each queue. What the
  // service has for a client that does not read yet waits on the service's side.
  int code = CreateQueue(&g_connection.requestQueue, g_connection.requestName,
                         QueueReading::kDirect);
  if (code != os2::NO_ERROR) {
    LogLine("Request Queue create error: %d\n", code);
    return code;
  }
  code = CreateQueue(&g_connection.responseQueue, g_connection.responseName,
                     QueueReading::kDirect);
  if (code != os2::NO_ERROR) {
    LogLine("Response Queue create error: %d\n", code);
    return code;
  }
  code = OpenRoleQueue(ServerRoleOf(role), &g_connection.serverName, &g_connection.serverQueue);
  if (code != os2::NO_ERROR) {
    LogLine("Server not responding: %d\n", code);
    return code;
  }
  NotifyServer(HelloIdOf(role));
  InstallTypedItemLookup();
  code = os2::DosExitList(os2::EXLST_ADD, ExitRoutine);
  if (code != os2::NO_ERROR) {
    LogLine("Can't setup CloseServiceConnectionOnExit: %d\n", code);
    return code;
  }
  g_connection.exitRoutineRegistered = true;
  return os2::NO_ERROR;
}

int ReconnectService(bool* reconnected) {
  *reconnected = false;
  if (g_connection.role == 0 || !g_connection.requestQueue.IsOpen()) return -1;
  if (ServiceReachable()) return os2::NO_ERROR;
  LogLine("Service gone, connecting again: %d\n", 0);
  os2::DosCloseQueue(g_connection.serverQueue);
  const int code = OpenRoleQueue(ServerRoleOf(g_connection.role), &g_connection.serverName,
                                 &g_connection.serverQueue);
  if (code != os2::NO_ERROR) {
    LogLine("Server not responding: %d\n", code);
    return code;
  }
  NotifyServer(HelloIdOf(g_connection.role));
  *reconnected = true;
  return os2::NO_ERROR;
}

namespace {

void CloseEverything() {
  SetTypedItemNameLookup(nullptr);  // nobody left to ask
  if (g_connection.serverQueue.IsOpen()) NotifyServer(GoodbyeIdOf(g_connection.role));
  if (g_connection.requestQueue.IsOpen()) os2::DosCloseQueue(g_connection.requestQueue);
  if (g_connection.responseQueue.IsOpen()) os2::DosCloseQueue(g_connection.responseQueue);
  if (g_connection.serverQueue.IsOpen()) os2::DosCloseQueue(g_connection.serverQueue);
}

}  // namespace

int CloseServiceConnection() {
  CloseEverything();
  if (g_connection.exitRoutineRegistered) {
    os2::DosExitList(os2::EXLST_REMOVE, ExitRoutine);
    g_connection.exitRoutineRegistered = false;
  }
  return os2::NO_ERROR;
}

void CloseServiceConnectionOnExit() {
  CloseEverything();
  g_connection.exitRoutineRegistered = false;
}

int NotifyServer(std::uint32_t id) { return WriteToServer(id, ServiceBuffer(), kPriorityNotice); }

int ForwardToServer(std::uint32_t id, ServiceBuffer buffer) {
  return WriteToServer(id, std::move(buffer), kPriorityData);
}

int ReleaseServiceBuffer(ServiceBuffer buffer) {
  // The service takes the block back; what it held is of no further use to anyone, so
  // only its header travels (with the sender's stamp), not up to 64 KiB of records.
  buffer.Truncate(kBufferHeaderSize);
  return ForwardToServer(kRequestRelease, std::move(buffer));
}

int ReadResponseQueue(ServiceMessage* message) {
  return ReadQueueOf(g_connection.responseQueue, CurrentIpcWaits().responseWait, message);
}

int ReadRequestQueueFor(ServiceMessage* message, std::chrono::milliseconds wait) {
  for (;;) {
    os2::QueueMessage raw;
    const int code = wait.count() <= 0
                         ? os2::DosReadQueueNoWait(g_connection.requestQueue, &raw)
                         : os2::DosReadQueue(g_connection.requestQueue, &raw, wait);
    quince::EndIfSignalled();
    if (code != os2::NO_ERROR) {
      message->buffer = ServiceBuffer();
      if (code != os2::ERROR_QUE_EMPTY && code != os2::ERROR_TIMEOUT)
        LogLine("Queue read error: %d\n", code);
      return code == os2::ERROR_QUE_EMPTY ? os2::ERROR_TIMEOUT : code;
    }
    TakeMessage(&raw, message);
    if (AcceptArrivedBuffer(message)) return os2::NO_ERROR;
  }
}

int ReadRequestQueue(ServiceMessage* message) {
  // The request queue is read without a time limit: the background thread waits there.
  for (;;) {
    os2::QueueMessage raw;
    int code = os2::DosReadQueue(g_connection.requestQueue, &raw);
    quince::EndIfSignalled();
    if (code != os2::NO_ERROR) {
      message->buffer = ServiceBuffer();
      if (code != os2::ERROR_QUE_EMPTY) LogLine("Queue read error: %d\n", code);
      return code;
    }
    TakeMessage(&raw, message);
    if (AcceptArrivedBuffer(message)) return os2::NO_ERROR;
  }
}

void PurgeResponseQueue() {
  std::uint32_t count = 0;
  while (os2::DosQueryQueue(g_connection.responseQueue, &count) == os2::NO_ERROR && count > 0) {
    os2::QueueMessage raw;
    int code = os2::DosReadQueueNoWait(g_connection.responseQueue, &raw);
    if (code != os2::NO_ERROR) {
      LogLine("Error purging response queue: %d\n", code);
      return;
    }
    LogLine("Response queue message purged: ID: %d\n", static_cast<int>(RequestIdOf(raw.request)));
    ReleaseServiceBuffer(std::move(raw.buffer));
  }
}

int RequestServiceBuffer(std::uint32_t id, ServiceBuffer* buffer) {
  PurgeResponseQueue();
  *buffer = ServiceBuffer();
  int code = NotifyServer(id);
  if (code != os2::NO_ERROR) {
    LogLine("Can't request buffer: %d\n", code);
    return code;
  }
  ServiceMessage answer;
  code = ReadResponseQueue(&answer);
  if (code != os2::NO_ERROR) {
    LogLine("No service request received: %d\n", code);
    return code;
  }
  if (answer.id != RequestIdOf(id)) {
    // Not the answer to this question: the block goes back, the request has failed.
    if (!answer.buffer.empty()) ReleaseServiceBuffer(std::move(answer.buffer));
    return -1;
  }
  *buffer = std::move(answer.buffer);
  return os2::NO_ERROR;
}

void AllowTimeouts() { g_timeoutsAllowed.store(true); }
bool TimeoutsAllowed() { return g_timeoutsAllowed.load(); }
Role ConnectionRole() { return g_connection.role; }
int ConnectionPid() { return g_connection.pid; }

void SetPollPause(std::function<void(int)> pause) { g_connection.pollPause = std::move(pause); }

bool ServiceReachable() { return g_connection.serverQueue.OwnerAlive(); }

void SetServiceStartNotice(std::function<void(Role)> notice) {
  g_connection.startNotice = std::move(notice);
}

void ResetServiceConnection() {
  CloseServiceConnection();
  g_connection.role = 0;
  g_connection.pid = 0;
  g_connection.requestName.clear();
  g_connection.responseName.clear();
  g_connection.serverName.clear();
  g_connection.exitRoutineRegistered = false;
  g_connection.startNotice = nullptr;
  // The poll pause stays: tests set it once for the whole run.
  g_timeoutsAllowed.store(true);
}

}  // namespace quince
