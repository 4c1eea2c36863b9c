// Free space, current drive and directory, and the local-or-remote test of drives.
#include "platform/disk_info.h"

#include <sys/statfs.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

#include "platform/drive_map.h"
#include "platform/host_error.h"
#include "platform/os2_codes.h"

namespace os2 {
namespace {

namespace fs = std::filesystem;

// Answers the platform's disk queries from the Linux file systems behind the drive letters. Each
// query turns a drive number or device name into a letter, the drive map turns the letter into a
// host folder, and the system is asked about that folder. Whether a drive is remote is settled by
// a list in the environment or by the type of the mount that covers its folder, read from the
// process's mount table. Letters are compared in upper case throughout, and the results go back as
// OS/2 codes and structures.
char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// The letter of a drive number, 0 meaning the current drive; 0 when there is none.
char LetterOfDrive(std::uint32_t drive) {
  if (drive == 0) {
    char current = 'Z';
    std::string directory;
    if (quince::CurrentDriveAndDirectory(&current, &directory) != NO_ERROR) return 0;
    return current;
  }
  // Numbers run from 1 for A to 26 for Z, so 3 gives 'C'.
  if (drive > 26) return 0;
  return static_cast<char>('A' + drive - 1);
}

// A table that cannot be read gives an empty text. No mount is then found, and the drive counts as
// local unless it is listed as remote.
std::string ReadMountTable() {
  std::ifstream in("/proc/self/mountinfo");
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Expects an upper-case letter. Each character of the variable is tested by itself, so "n:,r:"
// lists N and R and the punctuation does no harm.
bool ListedAsRemote(char letter) {
  const char* listed = std::getenv("QUINCE_REMOTE_DRIVES");
  if (listed == nullptr) return false;
  for (const char* c = listed; *c != '\0'; ++c)
    if (Upper(*c) == letter) return true;
  return false;
}

}  // namespace

int DosQueryFSInfo(std::uint32_t drive, std::uint32_t level, FsAllocate* info) {
  if (level != FSIL_ALLOC) return ERROR_INVALID_LEVEL;
  const char letter = LetterOfDrive(drive);
  if (letter == 0) return ERROR_INVALID_DRIVE;
  fs::path root;
  if (int rc = quince::DriveRoot(letter, &root); rc != NO_ERROR) return rc;
  struct statvfs space {};
  if (statvfs(root.c_str(), &space) != 0) return Os2CodeFromErrno(errno);

  constexpr std::uint64_t kSector = 512;
  const std::uint64_t fragment = space.f_frsize != 0 ? space.f_frsize : space.f_bsize;
  // A fragment of 4096 bytes gives units of 8 sectors. One smaller than a sector still gives 1,
  // and the block counts below are scaled to the larger unit.
  const std::uint64_t sectorsPerUnit = std::max<std::uint64_t>(1, fragment / kSector);
  const std::uint64_t unitBytes = sectorsPerUnit * kSector;
  const std::uint64_t units = static_cast<std::uint64_t>(space.f_blocks) * fragment / unitBytes;
  // Counts the blocks open to ordinary users, without those the file system reserves for the
  // superuser.
  const std::uint64_t available = static_cast<std::uint64_t>(space.f_bavail) * fragment / unitBytes;
  // Caps the counts so that units times unit size fits in 32 bits: with units of 4096 bytes the
  // limit is 1048575, and a larger disk reports just under 4 GB.
  const std::uint64_t limit = UINT32_MAX / unitBytes;
  info->fileSystemId = static_cast<std::uint32_t>(space.f_fsid);
  info->sectorsPerUnit = static_cast<std::uint32_t>(sectorsPerUnit);
  info->units = static_cast<std::uint32_t>(std::min(units, limit));
  info->unitsAvailable = static_cast<std::uint32_t>(std::min(available, limit));
  info->bytesPerSector = static_cast<std::uint16_t>(kSector);
  return NO_ERROR;
}

int DosQueryCurrentDisk(std::uint32_t* drive, std::uint32_t* driveMap) {
  char letter = 'Z';
  std::string directory;
  if (int rc = quince::CurrentDriveAndDirectory(&letter, &directory); rc != NO_ERROR) return rc;
  *drive = static_cast<std::uint32_t>(letter - 'A' + 1);
  // Bit 0 stands for A, so drive C sets 0x4. The current drive's bit is set even when the map does
  // not have it.
  if (driveMap != nullptr) *driveMap = quince::MappedDrives() | (1u << (letter - 'A'));
  return NO_ERROR;
}

int DosQueryCurrentDir(std::uint32_t drive, char* buffer, std::uint32_t* length) {
  char current = 'Z';
  std::string directory;
  if (int rc = quince::CurrentDriveAndDirectory(&current, &directory); rc != NO_ERROR) return rc;
  // The drive is looked up even when it is not the current one, so an unmapped letter gives an
  // error and not an empty directory.
  const char letter = drive == 0 ? current : LetterOfDrive(drive);
  if (letter == 0) return ERROR_INVALID_DRIVE;
  fs::path root;
  if (int rc = quince::DriveRoot(letter, &root); rc != NO_ERROR) return rc;
  // The process has one working directory; every other drive stands at its root.
  if (letter != current) directory.clear();
  // The length counts the closing zero: "DATA" needs 5. On overflow the caller gets the needed
  // size back, so a first call with a null buffer can ask for it.
  const std::size_t needed = directory.size() + 1;
  if (buffer == nullptr || *length < needed) {
    *length = static_cast<std::uint32_t>(needed);
    return ERROR_BUFFER_OVERFLOW;
  }
  std::memcpy(buffer, directory.c_str(), needed);
  *length = static_cast<std::uint32_t>(needed);
  return NO_ERROR;
}

int DosQueryFSAttach(std::string_view device, FsAttachInfo* info) {
  // Takes "C:" and "C:\" (or with "/"), and no longer path.
  const bool form =
      (device.size() == 2 || (device.size() == 3 && (device[2] == '\\' || device[2] == '/'))) &&
      device[1] == ':';
  if (!form) return ERROR_INVALID_DRIVE;
  const char letter = Upper(device[0]);
  fs::path root;
  if (int rc = quince::DriveRoot(letter, &root); rc != NO_ERROR) return rc;
  std::error_code error;
  // The mount table holds real paths, so links in the drive's root are resolved before the two are
  // compared. If that fails, the root is used as it stands.
  fs::path canonical = fs::canonical(root, error);
  if (error) canonical = root;
  info->fileSystem = quince::FileSystemTypeAt(ReadMountTable(), canonical.string());
  info->type = (quince::IsNetworkFileSystem(info->fileSystem) || ListedAsRemote(letter))
                   ? FSAT_REMOTEDRV
                   : FSAT_LOCALDRV;
  return NO_ERROR;
}

}  // namespace os2

namespace quince {
namespace {

// Mount points in the table escape blanks, tabs, newlines and backslashes as \ooo.
std::string Unescape(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // "\040" gives 0*64 + 4*8 + 0 = 32, a blank. The first digit ends at 3 so that the value fits
    // in a byte; a backslash without three such digits is kept as text.
    if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '3' &&
        text[i + 2] >= '0' && text[i + 2] <= '7' && text[i + 3] >= '0' && text[i + 3] <= '7') {
      out += static_cast<char>((text[i + 1] - '0') * 64 + (text[i + 2] - '0') * 8 +
                               (text[i + 3] - '0'));
      i += 3;
    } else {
      out += text[i];
    }
  }
  return out;
}

// The pieces point into the line and are valid only as long as its text is. Several blanks in a
// row give no empty field.
std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t start = 0;
  while (start < line.size()) {
    std::size_t end = line.find(' ', start);
    if (end == std::string_view::npos) end = line.size();
    if (end > start) fields.push_back(line.substr(start, end - start));
    start = end + 1;
  }
  return fields;
}

// A mount point must end where a path component ends: "/mnt/a" covers "/mnt/a/b" but not
// "/mnt/ab". The root is handled apart because it ends in the slash itself.
bool Covers(const std::string& mountPoint, std::string_view path) {
  if (mountPoint == "/") return !path.empty() && path[0] == '/';
  if (path.substr(0, mountPoint.size()) != mountPoint) return false;
  return path.size() == mountPoint.size() || path[mountPoint.size()] == '/';
}

}  // namespace

// The longest mount point that covers the path decides: with "/" and "/mnt/n" mounted, "/mnt/n/x"
// gets the type of the second. The result is empty when none covers it.
std::string FileSystemTypeAt(std::string_view mountTable, std::string_view hostPath) {
  std::string type;
  std::size_t bestLength = 0;
  bool found = false;
  std::size_t start = 0;
  while (start < mountTable.size()) {
    std::size_t end = mountTable.find('\n', start);
    if (end == std::string_view::npos) end = mountTable.size();
    const std::vector<std::string_view> fields = Fields(mountTable.substr(start, end - start));
    start = end + 1;
    // id parent major:minor root mount-point options [optional...] - type source options
    if (fields.size() < 7) continue;
    // The number of optional fields varies, so the type can only be found from the lone "-" that
    // ends them. The search starts after the six fixed fields, and a line with no type after the
    // dash is skipped.
    std::size_t dash = 6;
    while (dash < fields.size() && fields[dash] != "-") ++dash;
    if (dash + 1 >= fields.size()) continue;
    const std::string mountPoint = Unescape(fields[4]);
    // Later lines are mounted over earlier ones at the same point, so they win a tie.
    if (Covers(mountPoint, hostPath) && (!found || mountPoint.size() >= bestLength)) {
      found = true;
      bestLength = mountPoint.size();
      type = std::string(fields[dash + 1]);
    }
  }
  return type;
}

// Tries the cheap answers first: the environment's list, then the file system's magic number, and
// the mount table last. A drive without a root counts as local.
bool DriveIsRemote(char letter) {
  letter = os2::Upper(letter);
  if (os2::ListedAsRemote(letter)) return true;
  std::filesystem::path root;
  if (DriveRoot(letter, &root, DriveUse::kLookOnly) != os2::NO_ERROR) return false;
  // The kinds of file system that are never on another machine answer without the mount
  // table, which is long to read on a machine with many mounts.
  static constexpr unsigned long kLocal[] = {
      0xEF53,      // ext2, ext3, ext4
      0x58465342,  // xfs
      0x9123683E,  // btrfs
      0x01021994,  // tmpfs
      0x794C7630,  // overlay
      0x2FC12FC1,  // zfs
      0xF2F52010,  // f2fs
      0x858458F6,  // ramfs
      0x73717368,  // squashfs
  };
  struct statfs facts {};
  // A failed call or a number not in the list decides nothing and leads on to the mount table.
  if (statfs(root.c_str(), &facts) == 0)
    for (unsigned long local : kLocal)
      if (static_cast<unsigned long>(facts.f_type) == local) return false;
  const char device[3] = {letter, ':', '\0'};
  os2::FsAttachInfo info;
  return os2::DosQueryFSAttach(device, &info) == os2::NO_ERROR &&
         info.type == os2::FSAT_REMOTEDRV;
}

// Names must match exactly, with their "fuse." prefix. An unknown type counts as local, so a drive
// of such a type has to be listed in QUINCE_REMOTE_DRIVES to be remote.
bool IsNetworkFileSystem(std::string_view type) {
  static constexpr std::string_view kNetwork[] = {
      "nfs",           "nfs4",           "cifs",
      "smb3",          "smbfs",          "ncpfs",
      "afs",           "ceph",           "glusterfs",
      "lustre",        "davfs",          "fuse.sshfs",
      "fuse.rclone",   "fuse.s3fs",      "fuse.glusterfs",
      "fuse.smbnetfs", "fuse.curlftpfs", "fuse.ceph",
      "fuse.gcsfuse",  "fuse.juicefs"};
  for (std::string_view network : kNetwork)
    if (type == network) return true;
  return false;
}

}  // namespace quince
