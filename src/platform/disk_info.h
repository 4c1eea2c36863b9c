// Drives as the platform reports them: free space, the current drive and directory, and
// whether a drive is attached to a network file system.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace os2 {

// DosQueryFSInfo level.
inline constexpr std::uint32_t FSIL_ALLOC = 1;

struct FsAllocate {
  std::uint32_t fileSystemId = 0;
  std::uint32_t sectorsPerUnit = 0;
  std::uint32_t units = 0;
  std::uint32_t unitsAvailable = 0;
  std::uint16_t bytesPerSector = 0;
};

// Attachment types of DosQueryFSAttach.
inline constexpr std::uint16_t FSAT_LOCALDRV = 3;
inline constexpr std::uint16_t FSAT_REMOTEDRV = 4;

struct FsAttachInfo {
  std::uint16_t type = 0;  // FSAT_LOCALDRV or FSAT_REMOTEDRV
  std::string fileSystem;  // the host's name of the file system ("ext4", "nfs4" ...)
};

// Space of drive `drive` (0 the current drive, 1 A: ... 26 Z:). 15 for a drive with no
// mapping. Free space is shown up to 4 GiB - 1, so that the programs' 32-bit product of
// units, sectors and bytes never wraps on a large disk.
int DosQueryFSInfo(std::uint32_t drive, std::uint32_t level, FsAllocate* info);

// The current drive (1 A: ... 26 Z:) and the bit map of existing drives.
int DosQueryCurrentDisk(std::uint32_t* drive, std::uint32_t* driveMap);

// The current directory of a drive (0 the current one), without drive and leading
// backslash. With no buffer, or one too small, `*length` receives the size needed
// (with the terminating zero) and the answer is ERROR_BUFFER_OVERFLOW.
int DosQueryCurrentDir(std::uint32_t drive, char* buffer, std::uint32_t* length);

// Whether a device "X:" is local or remote. A drive on NFS, CIFS/SMB or a network file
// system mounted through FUSE is remote, and so is any drive listed in
// QUINCE_REMOTE_DRIVES (for file systems not recognised here).
int DosQueryFSAttach(std::string_view device, FsAttachInfo* info);

}  // namespace os2

namespace quince {

// The file system type of the mount that holds a host path, read from a mount table in
// the form of /proc/self/mountinfo. Empty when no line covers the path.
std::string FileSystemTypeAt(std::string_view mountTable, std::string_view hostPath);

// Whether a file system type names a network file system.
bool IsNetworkFileSystem(std::string_view type);

// Whether a drive is on another machine, as DosQueryFSAttach tells it, but without reading
// the mount table for the kinds of file system that are always local.
bool DriveIsRemote(char letter);

}  // namespace quince
