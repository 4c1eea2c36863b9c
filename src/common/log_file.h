// The diagnostic log of a program under C:\BRANTLE\KEXLOG\, named after the program's role.
// Logging is on when that directory exists and off otherwise; every line is written whole,
// in one write, so that the lines of threads and of processes never mix.
//
// A role of the table has one file. Any other role has one file per process, named after
// its id: the viewer's. Process ids come back only after a long time here, so every file of
// a viewer that has gone would stay for good; a viewer that opens its log removes the
// files of the viewers that have gone. A program that runs many times, some at once, and is
// not the viewer (qwebgen) writes one file of its role for all its runs, appended to, and
// started afresh once it has grown past a bound.
#pragma once

#include <cstdint>
#include <string>

namespace quince {

// Whose lines a log file holds.
enum class LogScope {
  kProcess,  // this process's: the role's file, or one named after the process id
  kRole,     // every process of the role's, each run appending to it
};

// The size past which a log of a role's every run starts afresh.
inline constexpr std::uint64_t kRoleLogLimit = 1 << 20;

// Opens the log file of a role: of this process (replacing it), or of the role's every run
// (appending to it). Returns the code of the exit-list registration that closes the file
// when the process ends.
int OpenLogFile(std::uint8_t role, LogScope scope = LogScope::kProcess);

// Closes the log file if it is open and removes the exit-list routine.
void CloseLogFile();

// Writes one line: the time stamp, the number, and `text` exactly as it stands (not a
// format: "%d" and a line feed in it are written as they are), then line feed and
// carriage return.
void LogLine(const char* text, std::int32_t number);
void LogLineUnsigned(const char* text, std::uint32_t number);

// The log file's OS/2 path for a role: its name in the table; for any other role the
// process id ("KEX1234.LOG"), or for a role's every run the role ("KEXRole9.LOG").
std::string LogFileName(std::uint8_t role, LogScope scope = LogScope::kProcess);

// The 24-character stamp of a log line for a time ("Wed Dec 16 10:00:00 2026").
std::string LogTimestampText(std::uint32_t time);

// The role of the last log opened (53 before any) and whether a log is open.
std::uint8_t LastLogRole();
bool LogFileOpen();

// Closes the log and forgets the last role, for tests.
void ResetLogFile();

}  // namespace quince
