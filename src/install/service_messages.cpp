// Service shutdown and notification: open the service's queue directly, write one request
// without data, close it again.
#include "install/service_messages.h"

#include <string>

#include "common/log_file.h"
#include "platform/os2_codes.h"
#include "platform/queue.h"
#include "platform/service_buffer.h"

namespace quince {
namespace {

// Each call opens the queue that belongs to a role, does its one thing and closes it, so nothing
// is kept between calls. SendShutServer and SendServerNotification differ only in request number
// and log text and share SendRequest. A queue that does not exist is read as a service that isn't
// running, not as an error.
constexpr std::uint8_t kNetworkServiceRole = 27;
constexpr std::uint32_t kShutServerRequest = 4;
constexpr std::uint32_t kNotificationPriority = 15;

std::string QueueNameOf(std::uint8_t role) {
  std::string name = "\\QUEUES\\VOVEVARE";
  if (role == kNetworkServiceRole) name += "\\NET";
  return name;
}

int SendRequest(std::uint32_t request, std::uint8_t role, int* running, const char* failureText) {
  if (running != nullptr) *running = 1;
  os2::Queue queue;
  const int opened = os2::DosOpenQueue(&queue, QueueNameOf(role));
  if (opened == os2::ERROR_QUE_NAME_NOT_EXIST) {
    // An absent service counts as success, so only `running` tells a caller that nothing was
    // written.
    if (running != nullptr) *running = 0;
    return os2::NO_ERROR;
  }
  if (opened != os2::NO_ERROR) return opened;
  const int written = os2::DosWriteQueue(queue, request, ServiceBuffer(), kNotificationPriority);
  // A failed write still goes on to the close, and its code, not the close's, is returned.
  if (written != os2::NO_ERROR) LogLine(failureText, written);
  os2::DosCloseQueue(queue);
  return written;
}

}  // namespace

int SendShutServer(std::uint8_t role, int* running) {
  return SendRequest(kShutServerRequest, role, running, "Can't send ShutServer: %d\n");
}

int SendServerNotification(std::uint32_t request, std::uint8_t role, int* running) {
  return SendRequest(request, role, running, "Can't send server notification: %d\n");
}

int IsServiceRunning(std::uint8_t role) {
  os2::Queue queue;
  const int opened = os2::DosOpenQueue(&queue, QueueNameOf(role));
  if (opened == os2::NO_ERROR) {
    os2::DosCloseQueue(queue);
    return 1;
  }
  return opened == os2::ERROR_QUE_NAME_NOT_EXIST ? 0 : 1;
}

}  // namespace quince
