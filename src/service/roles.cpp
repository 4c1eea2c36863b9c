// Role names.
#include "service/roles.h"

namespace quince {
namespace {

// Network roles share a case with their plain counterparts here; MakeQueueName tells them apart by
// suffix. Null means the role has no fixed name, so its queue is named by process id.
const char* FixedRequestQueue(Role role) {
  switch (role) {
    case kRoleService:
    case kRoleNetService:
      return "\\QUEUES\\VOVEVARE";
    case kRoleKeeper:
    case kRoleNetKeeper:
      return "\\QUEUES\\KEXKEEP";
    case kRoleReporter:
      return "\\QUEUES\\KEXREP";
    case kRolePrint:
      return "\\QUEUES\\KEXPRINT";
    case kRoleAgent:
    case kRoleNetAgent:
      return "\\QUEUES\\KEXAGENT";
    default:
      return nullptr;
  }
}

}  // namespace

// The pid counts only where no fixed name applies, so OpenRoleQueue can pass its own pid and still
// find the service's queue.
std::string MakeQueueName(QueueKind kind, Role role, int pid) {
  std::string name;
  if (kind == QueueKind::kRequest) {
    const char* fixed = FixedRequestQueue(role);
    name = fixed != nullptr ? fixed : "\\QUEUES\\A" + std::to_string(pid);
  } else {
    name = (role == kRoleService || role == kRoleNetService) ? "\\QUEUES\\VOVEVARE"
                                                             : "\\QUEUES\\B" + std::to_string(pid);
  }
  // The network service gets the suffix for both kinds, the other two only for requests: role 40
  // with pid 1234 reads requests from \QUEUES\KEXAGENT\NET but responses from \QUEUES\B1234.
  if (role == kRoleNetService ||
      (kind == QueueKind::kRequest && (role == kRoleNetKeeper || role == kRoleNetAgent)))
    name += "\\NET";
  return name;
}

std::string SemaphoreName(std::string_view queueName) {
  return "\\SEM32" + std::string(queueName);
}

// 31 and 32 have no named constant.
Role ServerRoleOf(Role role) {
  switch (role) {
    case 28:
    case 31:
    case 32:
    case 40:
      return kRoleNetService;
    default:
      return kRoleService;
  }
}

std::uint32_t HelloIdOf(Role role) {
  switch (role) {
    case kRoleKeeper:
    case kRoleNetKeeper:
      return 56;
    case kRoleReporter:
      return 58;
    case kRolePrint:
      return 57;
    case kRoleAgent:
    case kRoleNetAgent:
      return 68;
    default:
      return 55;
  }
}

// CloseEverything sends this before it closes the service's queue.
std::uint32_t GoodbyeIdOf(Role role) {
  switch (role) {
    case kRoleKeeper:
    case kRoleNetKeeper:
      return 51;
    case kRoleReporter:
      return 53;
    case kRolePrint:
      return 52;
    case kRoleAgent:
    case kRoleNetAgent:
      return 69;
    default:
      return 5;
  }
}

}  // namespace quince
