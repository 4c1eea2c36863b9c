// Operations on the current directory, the program's own directory and the running
// process that every program of the system shares.
#pragma once

#include <cstdint>
#include <string>

namespace quince {

// The size every caller gives a path buffer: the system's longest path.
inline constexpr int kPathBufferSize = 260;
int PathBufferSize();

// Writes the current drive letter, ":", "\" and the current directory into `buffer`.
// A `length` of 0 or less means the length of the text already in the buffer. 0, the
// platform's code, or -1 when the buffer is too small (it then holds only "X:").
int CurrentDirectory(char* buffer, int length);

// 1 when the path names an existing file or directory, else 0.
int FileExists(const char* path);

// 1 when the drive is attached to a remote file system, else 0.
int IsRemoteDrive(char letter);

// The full OS/2 path of the running program's executable; empty when unknown.
std::string ExecutablePath();

// The directory of the executable, without a trailing backslash except for a root
// directory such as C:\.
std::string ProgramDirectory();

// 1 when the file is in the program directory, 0 when not, -1 when out of memory.
int ExistsInProgramDirectory(const char* name);

// IsRemoteDrive of the program directory's drive.
int ProgramOnRemoteDrive();

// The process id; 0 and the platform's code when it cannot be read.
int CurrentProcessId(std::uint32_t* processId);

// The process type (0 full screen, 1 DOS, 2 windowed text, 3 Presentation Manager,
// 4 detached); 0 and the platform's code on error.
int ProcessType(std::uint32_t* type);

bool IsPMProcess();
bool IsDetachedProcess();

}  // namespace quince
