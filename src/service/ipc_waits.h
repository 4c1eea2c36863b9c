// How long the client waits for the service: for an answer (response wait, 12 s) and for
// a started service's queue to appear (start-up wait, 30 s). The environment may pin
// either ("QuinceResponseWait", "QuinceStartupWait"); a pinned value no longer changes.
#pragma once

namespace quince {

struct IpcWaits {
  int responseWait = 12;  // seconds
  int startupWait = 30;   // seconds
  bool responsePinned = false;
  bool startupPinned = false;
};

inline constexpr int kDefaultResponseWait = 12;
inline constexpr int kDefaultStartupWait = 30;

// Store a wait unless it is pinned; 0 or less stores the default.
void SetResponseWait(int seconds);
void SetStartupWait(int seconds);

// Reads the environment variables into the waits that still have their defaults.
void ReadWaitsFromEnvironment();

// Lengthens default waits for a program started from a network drive, logging each.
void AdjustWaitsForRemoteStart();

IpcWaits CurrentIpcWaits();
void ResetIpcWaits();

}  // namespace quince
