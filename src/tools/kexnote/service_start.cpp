// Starting the KEX service when none runs.
#include "tools/kexnote/service_start.h"

#include <chrono>
#include <thread>

#include "common/program_start.h"
#include "platform/os2_codes.h"
#include "platform/queue.h"
#include "protocol/roles.h"

namespace quince::kex {
namespace {

// How long a service just started may take to open its queue. The wait ends as soon as it
// has, which takes some milliseconds; a program started right after kexnote then finds it
// instead of starting a second one.
constexpr auto kStartWait = std::chrono::seconds(5);
constexpr auto kStartPoll = std::chrono::milliseconds(5);

int OpenServiceQueue() {
  os2::Queue queue;
  return os2::DosOpenQueue(&queue, kServiceQueue);
}

}  // namespace

ServiceStart StartServiceWhenNoneRuns() {
  // Any other answer (a runtime folder that is refused, say) is not a missing service, and
  // a service started now would meet the same.
  if (OpenServiceQueue() != os2::ERROR_QUE_NAME_NOT_EXIST) return kServiceRunning;
  // The program of the role, beside kexnote; it is detached from this process.
  if (SpawnRole(kRoleService, "") != os2::NO_ERROR) return kServiceNotStarted;
  const auto limit = std::chrono::steady_clock::now() + kStartWait;
  while (OpenServiceQueue() == os2::ERROR_QUE_NAME_NOT_EXIST &&
         std::chrono::steady_clock::now() < limit)
    std::this_thread::sleep_for(kStartPoll);
  return kServiceStarted;
}

}  // namespace quince::kex
