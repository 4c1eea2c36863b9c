// The process critical section: one process-wide recursive lock. The system enters it to
// write a log line, to replace or read the person list and the client context.
#pragma once

namespace os2 {

int DosEnterCritSec();
int DosExitCritSec();

}  // namespace os2

namespace quince {

// Holds the critical section for the lifetime of the object.
class CritSecLock {
 public:
  CritSecLock() { os2::DosEnterCritSec(); }
  ~CritSecLock() { os2::DosExitCritSec(); }
  CritSecLock(const CritSecLock&) = delete;
  CritSecLock& operator=(const CritSecLock&) = delete;
};

}  // namespace quince
