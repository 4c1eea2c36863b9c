// The client's waits for the service.
#include "service/ipc_waits.h"

#include <atomic>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "common/log_file.h"

namespace quince {
namespace {

// Written by the main thread, read by both; plain words would do, the lock keeps the
// sanitizers quiet and costs nothing at this rate.
std::mutex g_waitsLock;
IpcWaits g_waits;

// The first of the spellings that is set, read as a decimal number from 1 to 599.
bool ReadWaitVariable(const char* const names[3], int* seconds) {
  for (int i = 0; i < 3; ++i) {
    const char* text = std::getenv(names[i]);
    if (text == nullptr) continue;
    int value = 0;
    const char* end = text + std::strlen(text);
    auto [stop, ec] = std::from_chars(text, end, value);
    if (ec == std::errc() && stop == end && value >= 1 && value <= 599) {
      *seconds = value;
      return true;
    }
    return false;  // the first one found decides, also when it is unusable
  }
  return false;
}

}  // namespace

void SetResponseWait(int seconds) {
  std::lock_guard<std::mutex> hold(g_waitsLock);
  if (g_waits.responsePinned) return;
  g_waits.responseWait = seconds > 0 ? seconds : kDefaultResponseWait;
}

void SetStartupWait(int seconds) {
  std::lock_guard<std::mutex> hold(g_waitsLock);
  if (g_waits.startupPinned) return;
  g_waits.startupWait = seconds > 0 ? seconds : kDefaultStartupWait;
}

void ReadWaitsFromEnvironment() {
  static const char* const kResponseNames[3] = {"QuinceResponseWait", "QUINCERESPONSEWAIT",
                                                "quinceresponsewait"};
  static const char* const kStartupNames[3] = {"QuinceStartupWait", "QUINCESTARTUPWAIT",
                                               "quincestartupwait"};
  std::lock_guard<std::mutex> hold(g_waitsLock);
  int seconds = 0;
  if (g_waits.responseWait == kDefaultResponseWait && ReadWaitVariable(kResponseNames, &seconds)) {
    g_waits.responseWait = seconds;
    g_waits.responsePinned = true;
  }
  if (g_waits.startupWait == kDefaultStartupWait && ReadWaitVariable(kStartupNames, &seconds)) {
    g_waits.startupWait = seconds;
    g_waits.startupPinned = true;
  }
}

void AdjustWaitsForRemoteStart() {
  IpcWaits waits = CurrentIpcWaits();
  if (waits.startupWait == kDefaultStartupWait) {
    {
      std::lock_guard<std::mutex> hold(g_waitsLock);
      g_waits.startupWait = 90;
    }
    LogLine("Adjusting IPC for remote startup: %d\n", 90);
  }
  if (waits.responseWait == kDefaultResponseWait) {
    {
      std::lock_guard<std::mutex> hold(g_waitsLock);
      g_waits.responseWait = 30;
    }
    LogLine("Adjusting IPC for remote startup response: %d\n", 30);
  }
}

IpcWaits CurrentIpcWaits() {
  std::lock_guard<std::mutex> hold(g_waitsLock);
  return g_waits;
}

void ResetIpcWaits() {
  std::lock_guard<std::mutex> hold(g_waitsLock);
  g_waits = IpcWaits{};
}

}  // namespace quince
