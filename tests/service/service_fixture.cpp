// The service client tests' fixture.
#include "service_fixture.h"

#include <unistd.h>

#include <filesystem>

#include "common/log_file.h"
#include "common/selection.h"
#include "service/connection.h"
#include "service/ipc_waits.h"
#include "service/summary_list.h"
#include "timetext/client_context.h"

namespace quince::testing {

// Gives each test a freshly reset client state and an open log, and closes the log again after the
// connection is reset. The log's name holds this process's id, so LogText finds only what the test
// process itself wrote, not a child's lines.
void ServiceClientTest::SetUp() {
  std::filesystem::create_directories(home_.Drive('C') / "BRANTLE" / "KEXLOG");
  ResetServiceConnection();
  ResetIpcWaits();
  ResetSummaryLists();
  ResetContext();
  ResetSelection();
  OpenLogFile(9);
}

void ServiceClientTest::TearDown() {
  ResetServiceConnection();
  CloseLogFile();
}

std::string ServiceClientTest::LogText() const {
  return ReadFileBytes(home_.Drive('C') / "BRANTLE" / "KEXLOG" /
                       ("KEX" + std::to_string(getpid()) + ".LOG"));
}

}  // namespace quince::testing
