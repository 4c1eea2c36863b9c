// The process critical section. The platform suspends the process's other threads; here
// the threads that matter take one recursive lock instead, which gives the same exclusion
// among them.
#include "platform/critical_section.h"

#include <mutex>

#include "platform/os2_codes.h"

namespace os2 {
namespace {

std::recursive_mutex& CriticalSection() {
  static std::recursive_mutex lock;
  return lock;
}

}  // namespace

int DosEnterCritSec() {
  CriticalSection().lock();
  return NO_ERROR;
}

int DosExitCritSec() {
  CriticalSection().unlock();
  return NO_ERROR;
}

}  // namespace os2
