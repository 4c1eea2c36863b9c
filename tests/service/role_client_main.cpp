// A client for the tests of service start-up: connects as role 5 from wherever it was
// copied to (its program directory is where the test put it), and prints the pauses of
// the polling instead of sleeping through them, then the result of the connect.
#include <cstdio>
#include <cstdlib>

#include "common/log_file.h"
#include "platform/process_info.h"
#include "platform/time_zone.h"
#include "service/connection.h"

int main() {
  quince::SetProcessTimeZone();
  quince::DeclareProcessType(3);
  quince::OpenLogFile(9);
  quince::SetPollPause([](int milliseconds) { std::printf("pause %d\n", milliseconds); });
  int code = quince::OpenServiceConnection(quince::kRoleClient);
  std::printf("result %d\n", code);
  std::fflush(stdout);
  quince::CloseServiceConnection();
  return 0;
}
