// Current directory, program directory and process facts.
#include "common/directory_ops.h"

#include <cstring>
#include <new>

#include "common/log_file.h"
#include "platform/disk_info.h"
#include "platform/drive_path.h"
#include "platform/file_ops.h"
#include "platform/os2_codes.h"
#include "platform/process_info.h"

namespace quince {

int PathBufferSize() { return kPathBufferSize; }

// Returns 0, the system's error code, or -1 when the path does not fit. A length of 0 or less
// means "as long as the text now in buffer", so buffer must then already hold a NUL-terminated
// string.
int CurrentDirectory(char* buffer, int length) {
  if (length <= 0) length = static_cast<int>(std::strlen(buffer));
  std::uint32_t drive = 0;
  if (int rc = os2::DosQueryCurrentDisk(&drive, nullptr); rc != os2::NO_ERROR) {
    LogLine("Can't get current drive: %d\n", rc);
    if (length > 0) buffer[0] = '\0';
    return rc;
  }
  // Drives count from 1, so drive 3 gives 'C'.
  const char letter = static_cast<char>('A' + drive - 1);
  // The drive part goes in only where it fits: a tiny buffer must not be overrun.
  if (length >= 4) {
    buffer[0] = letter;
    buffer[1] = ':';
    buffer[2] = '\\';
    buffer[3] = '\0';
  }
  std::uint32_t needed = 0;
  // With no buffer this call only asks for the size, so an overflow code is the expected answer
  // and not an error.
  int rc = os2::DosQueryCurrentDir(0, nullptr, &needed);
  if (rc != os2::NO_ERROR && rc != os2::ERROR_BUFFER_OVERFLOW) {
    LogLine("Can't determine current directory name size: %d\n", rc);
    return rc;
  }
  // The sum is taken in 64 bits so that a huge size cannot wrap round and pass. Getting past this
  // check means length is at least 4, so the prefix is already written and room is at least 1.
  if (static_cast<std::int64_t>(needed) + 4 > length) {
    LogLine("Not enough space for current diretory: %d\n", 0);
    if (length >= 3) {
      buffer[0] = letter;
      buffer[1] = ':';
      buffer[2] = '\0';
    } else if (length > 0) {
      buffer[0] = '\0';
    }
    return -1;
  }
  std::uint32_t room = static_cast<std::uint32_t>(length - 3);
  rc = os2::DosQueryCurrentDir(0, buffer + 3, &room);
  if (rc != os2::NO_ERROR) {
    LogLine("Can't determine current directory: %d\n", rc);
    return rc;
  }
  return 0;
}

// Any failed query gives 0, not only a missing file.
int FileExists(const char* path) {
  if (path == nullptr) return 0;
  os2::FileStatus status;
  return os2::DosQueryPathInfo(path, &status) == os2::NO_ERROR ? 1 : 0;
}

int IsRemoteDrive(char letter) { return DriveIsRemote(letter) ? 1 : 0; }

std::string ExecutablePath() {
  os2::ProcessInfoBlock info;
  if (os2::DosGetInfoBlocks(&info) != os2::NO_ERROR) return std::string();
  return info.executable;
}

std::string ProgramDirectory() {
  std::string directory = ExecutablePath();
  const std::size_t separator = directory.find_last_of("\\/");
  if (separator == std::string::npos) return std::string();
  directory.resize(separator + 1);
  // A root keeps its backslash: "C:\A.EXE" gives "C:\", while "C:\NOTES\A.EXE" gives "C:\NOTES".
  if (directory.size() > 3) directory.pop_back();
  return directory;
}

// Gives 1 or 0, or -1 when memory runs out; -1 also tests as true, so compare with 1.
int ExistsInProgramDirectory(const char* name) {
  try {
    const std::string path = JoinDrivePath(ProgramDirectory(), name != nullptr ? name : "");
    return FileExists(path.c_str());
  } catch (const std::bad_alloc&) {
    LogLine("No memory for name buffer!\n", 0);
    return -1;
  }
}

int ProgramOnRemoteDrive() {
  const std::string directory = ProgramDirectory();
  // The first character is taken as the drive letter; an unknown directory counts as not remote.
  return directory.empty() ? 0 : IsRemoteDrive(directory[0]);
}

int CurrentProcessId(std::uint32_t* processId) {
  os2::ProcessInfoBlock info;
  const int rc = os2::DosGetInfoBlocks(&info);
  *processId = rc == os2::NO_ERROR ? info.processId : 0;
  return rc;
}

int ProcessType(std::uint32_t* type) {
  os2::ProcessInfoBlock info;
  const int rc = os2::DosGetInfoBlocks(&info);
  *type = rc == os2::NO_ERROR ? info.type : 0;
  return rc;
}

bool IsPMProcess() {
  std::uint32_t type = 0;
  // The return code can be dropped because a failed query sets type to 0, which is OS/2's
  // full-screen type and not PM.
  ProcessType(&type);
  return type == os2::PT_PM;
}

bool IsDetachedProcess() {
  std::uint32_t type = 0;
  ProcessType(&type);
  return type == os2::PT_DETACHED;
}

}  // namespace quince
