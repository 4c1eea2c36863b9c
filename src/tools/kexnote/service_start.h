// Starting the KEX service for kexnote, as the viewer and qwebgen start it when they find
// none: a note added on a fresh home then shows on the next page at once, and the service
// runs on, detached, for the programs that need it.
#pragma once

namespace quince::kex {

enum ServiceStart {
  kServiceRunning,      // its queue answers (or the runtime folder is refused); nothing done
  kServiceStarted,      // none ran: one was started (it may still be starting)
  kServiceNotStarted,   // none runs and none could be started (see the log)
};

ServiceStart StartServiceWhenNoneRuns();

}  // namespace quince::kex
