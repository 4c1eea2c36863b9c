// The background request thread: reads the program's request queue for the life of the
// program and handles what the service sends unasked (summary chunks, a new context, the
// person list, permission for time-outs, shutdown notices).
#pragma once

#include <chrono>
#include <cstdint>

#include "service/connection.h"

namespace quince {

// For a program that makes one page and has no background thread: reads one message of
// the request queue, waiting at most wait, and handles it as the thread would. 0, 121
// when nothing came, or the queue's code.
int ServeRequests(std::chrono::milliseconds wait);

// Starts the thread for the program's role. 0, or -1 when it cannot be started.
int StartBackground(std::uint8_t role);

// Handles one message as the thread does; returns whether the buffer was given back.
void DispatchRequest(ServiceMessage* message);

// The loop of the thread: reads and dispatches until 62 consecutive read errors. The
// pause between failed reads goes through pauseMs (tests shorten it).
void RunBackgroundLoop(int pauseMs);

}  // namespace quince
