// The connection to the service: the program's own request and response queues, the
// service's queue (started when it does not exist yet), buffers sent and returned, and
// answers awaited with a time-out. One connection per process, opened once and reached
// again when its service has gone.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/queue.h"
#include "platform/service_buffer.h"
#include "protocol/roles.h"

namespace quince {

// A message as the client sees it: the request id (low byte of the request word), the
// writer's process id and the buffer, if it carried one.
struct ServiceMessage {
  std::uint8_t id = 0;
  int pid = 0;
  ServiceBuffer buffer;
};

int OpenServiceConnection(Role role);
// A service that went since the connection was opened (stopped, killed, started again) is
// reached again: its queue is opened anew, the service started when the queue does not
// exist (as at start-up), and greeted. 0 when it is there (reconnected tells whether it
// was reached anew), -1 without an open connection, or the code of the failed open.
int ReconnectService(bool* reconnected);
int CloseServiceConnection();
void CloseServiceConnectionOnExit();

// Opens the request queue of role, starting its program when the queue does not exist.
int OpenRoleQueue(Role role, std::string* name, os2::Queue* queue);

int NotifyServer(std::uint32_t id);
int ForwardToServer(std::uint32_t id, ServiceBuffer buffer);
int ReleaseServiceBuffer(ServiceBuffer buffer);

int ReadResponseQueue(ServiceMessage* message);
int ReadRequestQueue(ServiceMessage* message);
// Reads the request queue for at most wait (none: only what is there). 0, or 121.
int ReadRequestQueueFor(ServiceMessage* message, std::chrono::milliseconds wait);
void PurgeResponseQueue();
int RequestServiceBuffer(std::uint32_t id, ServiceBuffer* buffer);

// Whether answers are awaited with the response wait (set again by messages 59 and 108).
void AllowTimeouts();
bool TimeoutsAllowed();

// Whether the service's queue still has its owner: a service that was killed leaves its
// clients waiting for answers that never come.
bool ServiceReachable();

Role ConnectionRole();
int ConnectionPid();

// Called when a queue was missing and its program has just been started (the viewer and
// the page generator tell the user that the service was not running).
void SetServiceStartNotice(std::function<void(Role role)> notice);

// Tests: the pauses of OpenRoleQueue's polling go through this (default: sleep).
void SetPollPause(std::function<void(int milliseconds)> pause);

// Closes whatever is open and forgets the connection (tests).
void ResetServiceConnection();

}  // namespace quince
