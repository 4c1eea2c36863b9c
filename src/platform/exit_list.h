// Exit lists: routines that run once when the process ends, at a normal exit (return from
// main or exit()) or on SIGINT, SIGTERM or SIGHUP. On a signal they run on a thread of
// their own (not inside the signal handler), then the process ends by that signal; a
// short program of one thread may instead have them run at its next safe point
// (SetSignalWatch).
#pragma once

#include <cstdint>

namespace os2 {

// Why the process ends, as an exit routine is told.
inline constexpr std::uint32_t TC_EXIT = 0;
inline constexpr std::uint32_t TC_KILLPROCESS = 3;

// Functions of DosExitList, in the low byte of its first argument. With EXLST_ADD the
// second byte orders the routines: lower values run first, equal ones in the order added.
inline constexpr std::uint32_t EXLST_ADD = 1;
inline constexpr std::uint32_t EXLST_REMOVE = 2;
inline constexpr std::uint32_t EXLST_EXIT = 3;

using ExitRoutine = void (*)(std::uint32_t reason);

// Adds or removes a routine, or (EXLST_EXIT) tells that a routine has finished. Adding a
// routine twice keeps one entry; removing one that is not there gives 87.
int DosExitList(std::uint32_t function, ExitRoutine routine);

}  // namespace os2

namespace quince {

// Runs the routines now, once, as at the end of the process (for tests and for programs
// that end by another road). Later calls do nothing.
void RunExitList(std::uint32_t reason);

// Empties the list and forgets that it ran, for tests.
void ResetExitList();

// How a signal that ends the process reaches the exit routines.
//  kWatcherThread (the default): a thread waits for it and runs them at once.
//  kAtSafePoints: no thread is started, which saves a one-shot program of one thread a
//    good part of its start. The handler only notes the signal; the waits of the queues
//    and of the service's start stop early, and EndIfSignalled (at those waits, and
//    wherever else the program calls it) or the normal exit runs the routines and ends the
//    process by the signal. A second signal before that ends the process at once.
// Chosen before the first routine is added; a later choice is ignored.
enum class SignalWatch { kWatcherThread, kAtSafePoints };
void SetSignalWatch(SignalWatch watch);

// With kAtSafePoints: whether a signal came that has not been acted on yet.
bool SignalPending();

// With kAtSafePoints and a signal noted: runs the routines and ends the process by that
// signal; otherwise returns at once. Call it where no lock is held that a routine takes.
void EndIfSignalled();

}  // namespace quince
