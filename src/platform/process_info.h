// Facts about the running process as the platform gives them: its id, its parent, its
// type and its executable (shown as an OS/2 path), and the system values of
// DosQuerySysInfo (version and boot drive).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace os2 {

// Process types.
inline constexpr std::uint32_t PT_FULLSCREEN = 0;
inline constexpr std::uint32_t PT_REALMODE = 1;
inline constexpr std::uint32_t PT_WINDOWABLEVIO = 2;
inline constexpr std::uint32_t PT_PM = 3;
inline constexpr std::uint32_t PT_DETACHED = 4;

struct ProcessInfoBlock {
  std::uint32_t processId = 0;
  std::uint32_t parentId = 0;
  std::uint32_t type = 0;
  std::string executable;  // full path of the executable, `C:\QUINCE\QWEB` or `Z:\...`
};

int DosGetInfoBlocks(ProcessInfoBlock* info);

// Indexes of DosQuerySysInfo.
inline constexpr std::uint32_t QSV_MAX_PATH_LENGTH = 1;
inline constexpr std::uint32_t QSV_BOOT_DRIVE = 5;
inline constexpr std::uint32_t QSV_VERSION_MAJOR = 11;
inline constexpr std::uint32_t QSV_VERSION_MINOR = 12;
inline constexpr std::uint32_t QSV_VERSION_REVISION = 13;
inline constexpr std::uint32_t QSV_MAX = 26;

// Fills `buffer` (of `bytes` bytes) with the 32-bit values first..last. Values the
// system does not model are 0. 87 for a bad range, 111 when the buffer is too small.
int DosQuerySysInfo(std::uint32_t first, std::uint32_t last, void* buffer, std::uint32_t bytes);

}  // namespace os2

namespace quince {

// Each program says at its start what kind of process the platform would have made of it:
// the viewer and the installer PT_PM, console tools PT_WINDOWABLEVIO (the default), the
// service PT_DETACHED.
void DeclareProcessType(std::uint32_t type);

// The host path of the running program's executable; empty when the system does not say.
std::filesystem::path ProgramHostPath();

// Whether a process of that id runs now (one of another user counts).
bool ProcessIsRunning(std::uint32_t processId);

// The system version the programs see, as major × 10 + minor (240 for version 4.0):
// QUINCE_OS2_VERSION when it holds a number from 100 to 9999, else 240.
std::uint32_t SystemVersion();

}  // namespace quince
