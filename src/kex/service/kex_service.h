// vovevare, the substitute KEX service: owns the service queue and the note database, and
// does for its clients all that the viewer and the installer count on a service doing.
#pragma once

#include <cstdint>
#include <string>

namespace quince::kex {

struct ServiceOptions {
  // -net: the network edition, role 27, whose notes are on the workgroup's server.
  bool network = false;
  // The host path of NOTE.KEX; for the network edition the server's postgresql:// URI, or
  // empty for the server that libpq's environment names.
  std::string database;
  // Only the database of the default place is made when missing; one the user named must
  // exist (a mistyped path would otherwise start an empty calendar without a word).
  bool createMissing = false;
};

// Exit statuses of the service.
inline constexpr int kServiceEnded = 0;    // request 4, or a signal
inline constexpr int kServiceRefused = 1;  // another copy runs, or the database is refused

// Runs the service until request 4 or SIGTERM. Messages for the user go to stderr.
int RunService(const ServiceOptions& options);

// Asks a running service loop to end (the signal handler's way in); safe in a handler.
void RequestServiceStop();

}  // namespace quince::kex
