// The test driver's state record and its reset, and the choice of the driver that goes
// with the backend in use.
#include "platform/pm/test_driver.h"

namespace quince::pm {

ScriptState& Scripts() {
  static ScriptState scripts;
  return scripts;
}

void ResetScripts() {
  ClearPmRecords();
  ScriptState& scripts = Scripts();
  std::lock_guard guard(scripts.lock);
  scripts.running.clear();
}

const TestDriver& Driver() { return Ops().kind == PmBackend::kGtk ? GtkDriver() : HeadlessDriver(); }

}  // namespace quince::pm
