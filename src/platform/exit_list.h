// Exit lists: routines that run once when the process ends, at a normal exit (return from
// main or exit()) or on SIGINT, SIGTERM or SIGHUP. On a signal they run on a thread of
// their own (not inside the signal handler), then the process ends by that signal.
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

}  // namespace quince
