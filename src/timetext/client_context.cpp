// The process's client context slots.
#include "timetext/client_context.h"

#include <cstring>

#include "platform/critical_section.h"

namespace quince {
namespace {

// Holds both context records in g_context, which the functions here touch only under a CritSecLock
// kept until they return; a getter's result is copied out before the lock is released.
struct ContextState {
  ClientContext first;
  ClientContext second;
};
ContextState g_context{};

}  // namespace

ClientContext CurrentContext() {
  CritSecLock lock;
  return g_context.first;
}

ClientContext SecondContext() {
  CritSecLock lock;
  return g_context.second;
}

void StoreContext(const ClientContext& first, const ClientContext* second) {
  CritSecLock lock;
  std::memcpy(&g_context.first, &first, sizeof first);
  // Null leaves the second record as it was.
  if (second != nullptr) std::memcpy(&g_context.second, second, sizeof *second);
}

void ResetContext() {
  CritSecLock lock;
  std::memset(&g_context, 0, sizeof g_context);
}

}  // namespace quince
