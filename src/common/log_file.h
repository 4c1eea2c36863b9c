// The diagnostic log of a program: one file per process under C:\BRANTLE\KEXLOG\, named
// after the program's role. Logging is on when that directory exists and off otherwise;
// lines of all threads are written whole, one after another.
#pragma once

#include <cstdint>
#include <string>

namespace quince {

// Opens (replacing) the log file of a role. Returns the code of the exit-list
// registration that closes the file when the process ends.
int OpenLogFile(std::uint8_t role);

// Closes the log file if it is open and removes the exit-list routine.
void CloseLogFile();

// Writes one line: the time stamp, the number, and `text` exactly as it stands (not a
// format: "%d" and a line feed in it are written as they are), then line feed and
// carriage return.
void LogLine(const char* text, std::int32_t number);
void LogLineUnsigned(const char* text, std::uint32_t number);

// The log file's OS/2 path for a role.
std::string LogFileName(std::uint8_t role);

// The 24-character stamp of a log line for a time ("Wed Dec 16 10:00:00 2026").
std::string LogTimestampText(std::uint32_t time);

// The role of the last log opened (53 before any) and whether a log is open.
std::uint8_t LastLogRole();
bool LogFileOpen();

// Closes the log and forgets the last role, for tests.
void ResetLogFile();

}  // namespace quince
