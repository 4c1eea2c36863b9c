// Starting the family's programs by role: which program plays a role, with which
// arguments, as a session or a child process; retries by program directory, by bare name
// and with the alternate program; ".CMD" files through the command processor.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/program_exec.h"

namespace quince {

// Start-mode flags (one process-wide byte, initially 0x01).
inline constexpr std::uint8_t kStartModeMask = 0x0F;           // 1 session, 2 child process
inline constexpr std::uint8_t kStartNeverSession = 0x08;
inline constexpr std::uint8_t kStartQuinceForClient = 0x10;    // role 5 is QUINCE.EXE
inline constexpr std::uint8_t kStartQuinceForReporter = 0x20;  // role 4 is QUINCE.EXE
inline constexpr std::uint8_t kStartPrintForPrint = 0x40;      // role 10 is KEXPRINT.EXE

// Start modes of a program: 0 takes the low nibble of the flags.
inline constexpr int kStartDefault = 0;
inline constexpr int kStartSession = 1;
inline constexpr int kStartProcess = 2;

std::uint8_t StartModeFlags();
void SetStartModeFlags(std::uint8_t flags);

int SpawnRole(std::uint8_t role, std::string_view arguments);
int SpawnRoleIn(std::uint8_t role, std::string_view directory);
int SpawnByRole(std::uint8_t role, std::string_view directory, std::string_view arguments);

int StartProgram(std::string_view title, std::string_view path, std::string_view arguments,
                 os2::ExecMode exec, int startMode);
bool StartsAsSession(std::uint8_t role);
int StartSession(std::string_view title, std::string_view path, std::string_view arguments);
int StartProcess(std::string_view path, std::string_view arguments, os2::ExecMode exec);

// Whether the program file `NAME.EXE` (or `name`) is in directory (an OS/2 path; empty
// means the current directory).
bool ProgramFileExists(std::string_view directory, std::string_view fileName);

}  // namespace quince
