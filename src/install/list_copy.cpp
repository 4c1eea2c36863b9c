// The list file's directives, the diskette prompt, and the file routines of the run.
//
// Sections: file routines; free space and directories; the list.
#include "install/list_copy.h"

#include <cstring>

#include "common/log_file.h"
#include "install/install_options.h"
#include "install/install_strings.h"
#include "install/line_reader.h"
#include "install/unattended_log.h"
#include "platform/disk_info.h"
#include "platform/drive_path.h"
#include "platform/file_io.h"
#include "platform/file_ops.h"
#include "platform/os2_codes.h"

namespace quince {
namespace {

// Installs files by walking a list whose lines start with a directive character or are file names
// themselves. CopyByList moves the ruler, sets the range of versions, makes or deletes things
// under the target, or hands a name to CopyOneListed, which waits for the file and copies it. A
// version range governs the names after it until another replaces it. A failed copy ends the walk
// with its code.
constexpr std::size_t kPromptTextLimit = 75;
// Lines of the list: the system's longest path less one.
constexpr int kListLineSize = 260;

std::string InDirectory(const std::string& directory, const std::string& name) {
  // A name that begins with "\" brings its own separator.
  if (!name.empty() && name[0] == '\\') return directory + name;
  return JoinDrivePath(directory, name);
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

}  // namespace

// ---- File routines -------------------------------------------------------------------

int InstallFileExists(const std::string& name) {
  os2::HFILE file = os2::kNoFile;
  std::uint32_t action = 0;
  // Fail-if-new keeps the probe from creating the file it looks for. Any failure to open, an empty
  // drive included, counts as absent.
  const int rc = os2::DosOpen(name, &file, &action, 0, os2::FILE_NORMAL,
                              os2::OPEN_ACTION_OPEN_IF_EXISTS | os2::OPEN_ACTION_FAIL_IF_NEW,
                              os2::OPEN_ACCESS_READONLY | os2::OPEN_SHARE_DENYNONE);
  if (rc != os2::NO_ERROR) return 0;
  os2::DosClose(file);
  return 1;
}

int CopyListedFile(const std::string& name, const std::string& from, const std::string& to) {
  const std::string source = InDirectory(from, name);
  const std::string target = InDirectory(to, name);
  // The copy cannot replace a read-only file, so an existing target loses that attribute first.
  os2::FileStatus status;
  if (os2::DosQueryPathInfo(target, &status) == os2::NO_ERROR)
    os2::DosSetPathInfo(target, status.attributes & ~os2::FILE_READONLY);
  const int copied = os2::DosCopy(source, target, os2::DCPY_EXISTING);
  // Files from a write-protected medium arrive read-only; the installation's are not.
  if (os2::DosQueryPathInfo(target, &status) == os2::NO_ERROR)
    os2::DosSetPathInfo(target, status.attributes & ~os2::FILE_READONLY);
  return copied;
}

std::string TextWithName(const char* text, const std::string& name) {
  std::string line = text;
  // The comparison comes before the subtraction because size_t cannot go below 0. A text of 30
  // characters leaves 45 for the name; one of 75 or more is kept whole and gets no name.
  const std::size_t room = kPromptTextLimit > line.size() ? kPromptTextLimit - line.size() : 0;
  line += name.substr(0, room);
  return line;
}

// ---- Free space and directories ------------------------------------------------------

int CheckFreeSpace(const std::string& path, std::uint32_t neededBytes) {
  std::uint32_t drive = 0;
  // Drives count from A = 1, so "D:\QW" gives 4. A path without a letter keeps 0, the current
  // drive; a character outside A to Z becomes 27, beyond the last drive.
  if ((path.size() >= 2 && path[1] == ':') || path.size() == 1) {
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(path[0])));
    drive = letter >= 'A' && letter <= 'Z' ? static_cast<std::uint32_t>(letter - 'A' + 1) : 27;
  }
  os2::FsAllocate info;
  const int rc = os2::DosQueryFSInfo(drive, os2::FSIL_ALLOC, &info);
  if (rc != os2::NO_ERROR) {
    LogLine("Disk drive does not exist.\n", rc);
    return rc;
  }
  // The platform's arithmetic: an unsigned 32-bit product.
  const std::uint32_t freeBytes = info.unitsAvailable * info.sectorsPerUnit * info.bytesPerSector;
  if (freeBytes < neededBytes) {
    LogLine("Not enough disk space to complete installation.\n", -1);
    return -1;
  }
  return os2::NO_ERROR;
}

int CreatePath(const std::string& path) {
  const std::size_t length = path.size();
  if ((length == 1 && IsSeparator(path[0])) || (length == 2 && path[1] == ':') ||
      (length == 3 && path[1] == ':' && IsSeparator(path[2])))
    return os2::NO_ERROR;
  // Makes parents before children: "C:\A\B" yields "C:\A" at i = 3 and the whole path at i = 6.
  // The lower limit of 2 keeps "C:" from being taken for a directory.
  for (std::size_t i = 0; i <= length; ++i) {
    std::string part;
    if (i == length) {
      part = path;
    } else if (i >= 2 && i + 1 < length && IsSeparator(path[i + 1])) {
      part = path.substr(0, i + 1);
    } else {
      continue;
    }
    const int rc = os2::DosCreateDir(part);
    // An existing directory answers with access denied, so that code is let through. An existing
    // file answers the same way, which is why the finished path is queried below.
    if (rc != os2::NO_ERROR && rc != os2::ERROR_ACCESS_DENIED) {
      LogLine("Can't create or access path component.\n", rc);
      return rc;
    }
  }
  os2::FileStatus status;
  if (os2::DosQueryPathInfo(path, &status) == os2::NO_ERROR && (status.attributes & os2::FILE_DIRECTORY) == 0) {
    LogLine("Path conflicts with file name\n", -1);
    return -1;
  }
  return os2::NO_ERROR;
}

// ---- The list ------------------------------------------------------------------------

namespace {

// Both bounds are inclusive and 0 means no bound, so a fresh window lets every version through.
struct VersionWindow {
  long lower = 0;
  long upper = 0;
};

long DirectiveNumber(const char* rest) { return ConfigNumber(rest); }

std::string DirectiveName(const char* rest) {
  while (*rest == ' ') ++rest;
  return rest;
}

bool OutsideWindow(const VersionWindow& window, long version) {
  return (window.lower != 0 && window.lower > version) || (window.upper != 0 && window.upper < version);
}

// Scales the list's percentage to a run that is longer by the extra seconds. With a base of 60 and
// 30 extra, scale is 1500, so 50 shows as 33 and 100 as 66; the rest of the ruler is left to the
// extra time.
void ReportPercent(RunVariables* run, InstallUi* ui, long percent) {
  long shown = percent;
  // A base of 0 cannot divide; the percentage is then shown as it stands.
  if (run->extraSeconds > 0 && run->baseSeconds > 0) {
    const long scale = (static_cast<long>(run->extraSeconds) + run->baseSeconds) * 1000 / run->baseSeconds;
    if (scale > 0) shown = percent * 1000 / scale;
  }
  ui->RulerPercent(static_cast<int>(shown));
}

// The file line's part of the list: the diskette prompt, the copy. 0 or the copy's code.
int CopyOneListed(RunVariables* run, InstallUi* ui, const std::string& name, const std::string& from,
                  const std::string& to) {
  while (!InstallFileExists(InDirectory(from, name))) {
    if (run->unattended) {
      RunLogLine(TextWithName(InstallString(39), name), 0);
      run->exitCode = kExitRefused;
      // Leaving the loop does not skip the copy: it is still tried, and its error code is what
      // stops the list.
      break;
    }
    if (!ui->Note(InstallString(31))) {
      LogLine("Diskette change canceled.\n", -1);
      break;
    }
  }
  const std::string copying = TextWithName(InstallString(38), name) + "...";
  ui->Prompt(copying);
  const int copied = CopyListedFile(name, from, to);
  if (copied != os2::NO_ERROR) {
    RunLogLine(TextWithName(InstallString(40), name), copied);
    return copied;
  }
  if (run->unattended) RunLogLine(copying, 0);
  return os2::NO_ERROR;
}

}  // namespace

int CopyByList(RunVariables* run, InstallUi* ui, const std::string& listName, const std::string& from,
               const std::string& to) {
  // The list is copied to the target and read there, so the source diskette can be changed while
  // the list stays open.
  if (!run->sameDirectory) {
    const int copied = CopyListedFile(listName, from, to);
    if (copied != os2::NO_ERROR) return copied;
  }
  const std::string listPath = InDirectory(to, listName);
  os2::HFILE list = os2::kNoFile;
  std::uint32_t action = 0;
  const int opened = os2::DosOpen(listPath, &list, &action, 0, os2::FILE_NORMAL,
                                  os2::OPEN_ACTION_OPEN_IF_EXISTS | os2::OPEN_ACTION_FAIL_IF_NEW,
                                  os2::OPEN_ACCESS_READONLY | os2::OPEN_SHARE_DENYREADWRITE |
                                      os2::OPEN_FLAGS_NOINHERIT);
  if (opened != os2::NO_ERROR) {
    LogLine("Can't open list file for copy\n", opened);
    return opened;
  }
  int result = os2::NO_ERROR;
  VersionWindow window;
  // The last line may arrive together with the end-of-file flag, so the flag is tested only after
  // that line is handled. Giving up the run leaves result at 0.
  for (bool endOfFile = false; !endOfFile && result == os2::NO_ERROR;) {
    // A run given up stops between files; the caller sees why.
    if (ui->Abandoned()) break;
    char line[kListLineSize];
    const int read = ReadTrimmedLine(list, line, sizeof line, &endOfFile);
    if (read != os2::NO_ERROR) {
      LogLine("Error reading list file\n", read);
      result = read;
      break;
    }
    // An empty line ends the list, and so does the end of the file.
    if (line[0] == '\0') break;
    const char* rest = line + 1;
    switch (line[0]) {
      case '*':
        break;
      // Counts only when nothing is copied, and then sets the seconds just as '#' does.
      case '|':
        if (!run->sameDirectory) break;
        [[fallthrough]];
      case '#':
        run->baseSeconds = static_cast<int>(DirectiveNumber(rest));
        ui->RulerSeconds(run->baseSeconds + run->extraSeconds);
        break;
      case '%':
        if (!run->sameDirectory) ReportPercent(run, ui, DirectiveNumber(rest));
        break;
      case '=':
        window.lower = window.upper = DirectiveNumber(rest);
        break;
      case '+':
        window.lower = DirectiveNumber(rest);
        window.upper = 0;
        break;
      case '-':
        window.lower = 0;
        // Excludes the number itself: 300 gives an upper bound of 299.
        window.upper = DirectiveNumber(rest) - 1;
        break;
      case '\\':
        // CreatePath logs its own failure and the list goes on. Neither this nor the deletion
        // below heeds the version window.
        CreatePath(InDirectory(to, DirectiveName(rest)));
        break;
      case '~':
        os2::DosDelete(InDirectory(to, DirectiveName(rest)));
        break;
      default:
        // Here the whole line is the name, first character included. With a single directory the
        // files are already in place, so names are passed over.
        if (run->sameDirectory || OutsideWindow(window, run->version)) break;
        result = CopyOneListed(run, ui, line, from, to);
        break;
    }
  }
  // The list was opened denying others all access, so it must be closed before it can be deleted.
  // Only the copy made above is removed, not a list used in place.
  os2::DosClose(list);
  if (!run->sameDirectory) os2::DosDelete(listPath);
  return result;
}

}  // namespace quince
