// Finding an earlier installation, and the start line in STARTUP.CMD.
//
// Sections: names; the earlier installation; the update.
#include "install/startup_cmd.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "common/log_file.h"
#include "install/line_reader.h"
#include "platform/file_io.h"
#include "platform/file_ops.h"
#include "platform/os2_codes.h"
#include "platform/process_info.h"
#include "platform/profile.h"

namespace quince {
namespace {

// Edits STARTUP.CMD on the boot drive and reads an installation directory back out of it. Both
// directions hang on the key below: UpdateStartupCmd writes a line ending in \STARTKEX, and later
// runs find that line by the key, to drop it or to take the directory before it. The key is
// compared with a lower-case copy of each line, so it must itself stay in lower case. An update
// goes through a temporary file, and the real one is replaced only by renames at the end.
constexpr char kSearchKey[] = "\\startkex";
constexpr char kProfileApplication[] = "Brantle QuinceWeb";
constexpr char kProfileKey[] = "Path";
// The platform's longest path: the size of the result.
constexpr std::size_t kPathSize = 260;
constexpr int kStartupLineSize = 512;

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

bool BeginsWithDrive(const std::string& text) {
  return text.size() >= 2 && std::isalpha(static_cast<unsigned char>(text[0])) && text[1] == ':';
}

std::string WithExtension(const std::string& path, const char* usual, const char* whenTmp) {
  const std::size_t separator = path.find_last_of("\\/");
  const std::size_t dot = path.find_last_of('.');
  // A dot before the last separator belongs to a directory, so C:\A.B\FILE becomes C:\A.B\FILE.TMP
  // and not C:\A.TMP.
  if (dot == std::string::npos || (separator != std::string::npos && dot < separator)) return path + usual;
  const bool isTmp = Lower(path.substr(dot)) == ".tmp";
  return path.substr(0, dot) + (isTmp ? whenTmp : usual);
}

}  // namespace

// ---- Names ---------------------------------------------------------------------------

std::string StartupCmdPath() {
  // Drives count from 1, so 3 gives 'A' + 2 = 'C', which also stands in when the query fails or
  // answers outside 1 to 26.
  std::uint32_t boot = 3;
  if (os2::DosQuerySysInfo(os2::QSV_BOOT_DRIVE, os2::QSV_BOOT_DRIVE, &boot, sizeof boot) != os2::NO_ERROR ||
      boot < 1 || boot > 26)
    boot = 3;
  std::string path(1, static_cast<char>('A' + boot - 1));
  return path + ":\\STARTUP.CMD";
}

std::string TemporaryNameOf(const std::string& path) { return WithExtension(path, ".TMP", ".TM2"); }
std::string BackupNameOf(const std::string& path) { return WithExtension(path, ".OLD", ".OL2"); }

// ---- The earlier installation --------------------------------------------------------

namespace {

// The start line's command as a line names it, or empty: the token that holds the key,
// when it has a drive; its first word, or, in quotes, the quoted text, which may hold
// blanks.
std::string StartLineToken(const std::string& line) {
  const std::size_t key = Lower(line).find(kSearchKey);
  if (key == std::string::npos || key == 0) return {};
  if (line[key - 1] == '"' || IsSpace(line[key - 1])) return {};
  std::size_t start = key;
  while (start > 0 && line[start - 1] != '"' && !IsSpace(line[start - 1])) --start;
  const bool quoted = std::count(line.begin(), line.begin() + static_cast<std::ptrdiff_t>(key), '"') % 2 == 1;
  if (quoted) start = line.rfind('"', key) + 1;
  if (line.substr(start + 1, key - (start + 1)).find(':') == std::string::npos) return {};
  std::string token = line.substr(start);
  // The ReadLine's own line end is not part of the line's text.
  while (!token.empty() && (token.back() == '\n' || token.back() == '\r')) token.pop_back();
  if (quoted) {
    token.resize(std::min(token.size(), token.find('"')));
    return token;
  }
  if (!token.empty() && token.back() == '"') token.pop_back();
  token.resize(std::min(token.size(), token.find_first_of(" \t\v\f")));
  return token;
}

}  // namespace

int FindPreviousInstallation(std::string* directory) {
  directory->clear();
  char stored[kPathSize] = {};
  os2::PrfQueryProfileString(os2::HINI_USERPROFILE, kProfileApplication, kProfileKey, "", stored, sizeof stored);
  const std::string entry = stored;
  if (!entry.empty() && (BeginsWithDrive(entry) || entry.size() == 1)) {
    *directory = entry;
    return os2::NO_ERROR;
  }
  os2::HFILE file = os2::kNoFile;
  std::uint32_t action = 0;
  if (os2::DosOpen(StartupCmdPath(), &file, &action, 0, os2::FILE_NORMAL,
                   os2::OPEN_ACTION_OPEN_IF_EXISTS | os2::OPEN_ACTION_FAIL_IF_NEW,
                   os2::OPEN_ACCESS_READONLY | os2::OPEN_SHARE_DENYWRITE) != os2::NO_ERROR)
    return os2::NO_ERROR;
  std::string found;
  for (;;) {
    char line[kStartupLineSize];
    bool endOfFile = false;
    const int rc = ReadLine(file, line, sizeof line, &endOfFile);
    if (rc != os2::NO_ERROR) {
      LogLine("Error reading configuration file\n", rc);
      break;
    }
    if (line[0] == '\0') break;
    found = StartLineToken(line);
    if (!found.empty()) break;
  }
  os2::DosClose(file);
  if (found.empty()) return os2::NO_ERROR;
  const std::size_t separator = found.find_last_of("\\/");
  if (separator != std::string::npos) found.resize(separator);
  // The line may be longer than any path; the result holds one path.
  if (found.size() > kPathSize - 1) found.resize(kPathSize - 1);
  if (BeginsWithDrive(found)) *directory = found;
  return os2::NO_ERROR;
}

// ---- The update ----------------------------------------------------------------------

namespace {

int WriteAll(os2::HFILE file, const std::string& text) {
  std::uint32_t written = 0;
  return os2::DosWrite(file, text.data(), static_cast<std::uint32_t>(text.size()), &written);
}

// Writes the edited file into `temporary`. 0 or the failure's code (logged).
int WriteEditedStartup(os2::HFILE original, os2::HFILE temporary, const std::string& directory) {
  // Lines are taken whole whatever their length, so that no line is split or lost.
  std::string line;
  bool endOfFile = false;
  bool rexx = false;
  int rc = ReadWholeLine(original, &line, &endOfFile);
  if (rc != os2::NO_ERROR) {
    LogLine("STARTUP read error\n", rc);
    line.clear();
    endOfFile = false;
  } else if (line.rfind("/*", 0) == 0) {
    rexx = true;
    LogLine("STARTUP in REXX format...\n", 0);
    // The opening comment stays first, to its last line, even one without a line end.
    for (;;) {
      const bool closes = line.find("*/") != std::string::npos;
      if (!line.empty()) {
        if (line.back() != '\n') line += "\r\n";
        if ((rc = WriteAll(temporary, line)) != os2::NO_ERROR) {
          LogLine("STARTUP write error\n", rc);
          return rc;
        }
      }
      if (closes || endOfFile) break;
      if ((rc = ReadWholeLine(original, &line, &endOfFile)) != os2::NO_ERROR) {
        LogLine("STARTUP read error\n", rc);
        return rc;
      }
    }
    line.clear();
  } else {
    std::uint32_t position = 0;
    os2::DosSetFilePtr(original, 0, os2::FILE_BEGIN, &position);
    endOfFile = false;
    line.clear();
  }
  // A directory with a blank is quoted in a plain file too, so that the line stays one
  // command.
  const bool quote = rexx || directory.find_first_of(" \t") != std::string::npos;
  const std::string start = quote ? "\"" + directory + "\\STARTKEX\"\r\n" : directory + "\\STARTKEX\r\n";
  if ((rc = WriteAll(temporary, start)) != os2::NO_ERROR) {
    LogLine("Error writing KEXSTART to temp file\n", rc);
    return rc;
  }
  while (!endOfFile) {
    if ((rc = ReadWholeLine(original, &line, &endOfFile)) != os2::NO_ERROR) {
      LogLine("Error reading configuration file\n", rc);
      return rc;
    }
    if (line.empty() || Lower(line).find(kSearchKey) != std::string::npos) continue;
    if ((rc = WriteAll(temporary, line)) != os2::NO_ERROR) {
      LogLine("Error writing to temp config file\n", rc);
      return rc;
    }
  }
  if ((rc = WriteAll(temporary, std::string(1, kEndOfFileChar))) != os2::NO_ERROR) {
    LogLine("Error writing EOF to temp file\n", rc);
    return rc;
  }
  return os2::NO_ERROR;
}

}  // namespace

int UpdateStartupCmd(const std::string& directory) {
  const std::string startup = StartupCmdPath();
  const std::string temporaryName = TemporaryNameOf(startup);
  const std::string backupName = BackupNameOf(startup);
  os2::HFILE original = os2::kNoFile;
  std::uint32_t action = 0;
  // Creates an empty file when there is none, so the same copy, edit and rename steps serve a
  // first installation.
  int rc = os2::DosOpen(startup, &original, &action, 0, os2::FILE_NORMAL,
                        os2::OPEN_ACTION_OPEN_IF_EXISTS | os2::OPEN_ACTION_CREATE_IF_NEW,
                        os2::OPEN_ACCESS_READONLY | os2::OPEN_SHARE_DENYWRITE);
  if (rc != os2::NO_ERROR) {
    LogLine("Unable to open either STARTUP (CONFIG) file.\n", rc);
    return rc;
  }
  os2::DosCopy(startup, temporaryName, os2::DCPY_EXISTING);
  os2::HFILE temporary = os2::kNoFile;
  rc = os2::DosOpen(temporaryName, &temporary, &action, 0, os2::FILE_NORMAL,
                    os2::OPEN_ACTION_REPLACE_IF_EXISTS | os2::OPEN_ACTION_CREATE_IF_NEW,
                    os2::OPEN_ACCESS_WRITEONLY | os2::OPEN_SHARE_DENYREADWRITE);
  if (rc != os2::NO_ERROR) {
    os2::DosClose(original);
    LogLine("Can't open temporary configuration file\n", rc);
    return rc;
  }
  const int written = WriteEditedStartup(original, temporary, directory);
  // Both files must be closed before the renames, since OS/2 does not move an open file.
  os2::DosClose(original);
  os2::DosClose(temporary);
  if (written != os2::NO_ERROR) {
    // Nothing has changed the lines of STARTUP.CMD yet, so dropping the half-written copy undoes
    // the update.
    os2::DosDelete(temporaryName);
    return written;
  }
  // DosMove does not replace an existing file, so the last backup has to go first.
  os2::DosDelete(backupName);
  if ((rc = os2::DosMove(startup, backupName)) != os2::NO_ERROR) {
    LogLine("Can't rename old configuration file\n", rc);
    return rc;
  }
  if ((rc = os2::DosMove(temporaryName, startup)) != os2::NO_ERROR) {
    LogLine("Can't rename new configuration file\n", rc);
    // No STARTUP.CMD exists at this point; moving the backup back restores the old start-up, and
    // the caller still gets the failed move's code.
    os2::DosMove(backupName, startup);
    return rc;
  }
  return os2::NO_ERROR;
}

}  // namespace quince
