// Reading and running a start-up command file line by line.
#include "install/startup_processor.h"

#include <cctype>
#include <cstdio>

#include "common/log_file.h"
#include "common/program_start.h"
#include "install/line_reader.h"
#include "platform/file_io.h"
#include "platform/file_ops.h"
#include "platform/os2_codes.h"

namespace quince {
namespace {

// Reads a command file line by line, sorts each line with ClassifyStartupLine and starts only
// those that come down to a bare drive path. RunStartupFile owns the file handle and the inComment
// flag, which must pass through the lines in file order so that a comment can span several. A path
// then goes through CommandFileOf, which ties it to a file on disk, and StartProgram runs it to
// its end before the next line is read. Lines that are not run and programs that fail are
// reported, and the loop goes on.
std::string Trimmed(const std::string& text) {
  std::size_t first = 0, last = text.size();
  while (first < last && std::isspace(static_cast<unsigned char>(text[first]))) ++first;
  while (last > first && std::isspace(static_cast<unsigned char>(text[last - 1]))) --last;
  return text.substr(first, last - first);
}

bool IsDrivePath(const std::string& text) {
  return text.size() > 3 && std::isalpha(static_cast<unsigned char>(text[0])) && text[1] == ':' &&
         (text[2] == '\\' || text[2] == '/');
}

bool HasBlank(const std::string& text) {
  for (char c : text)
    if (std::isspace(static_cast<unsigned char>(c)) || c == '"') return true;
  return false;
}

bool EndsWithCmd(const std::string& text) {
  if (text.size() < 4) return false;
  std::string tail = text.substr(text.size() - 4);
  for (char& c : tail) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return tail == ".CMD";
}

bool IsFile(const std::string& path) {
  os2::FileStatus status;
  return os2::DosQueryPathInfo(path, &status) == os2::NO_ERROR && (status.attributes & os2::FILE_DIRECTORY) == 0;
}

// The command file a name stands for: itself, or with ".CMD" as the command processor
// looks for it. Empty when neither is a file.
std::string CommandFileOf(const std::string& name) {
  // A name with another extension is not tried as it stands: C:\A\B.EXE is looked for as
  // C:\A\B.EXE.CMD.
  if (EndsWithCmd(name)) return IsFile(name) ? name : std::string();
  return IsFile(name + ".CMD") ? name + ".CMD" : std::string();
}

void Report(const char* what, const std::string& line) {
  std::fprintf(stderr, "quince-cmd: %s: %s\n", what, line.c_str());
  LogLine(what, 0);
  LogLine(line.c_str(), 0);
}

}  // namespace

StartupLine ClassifyStartupLine(const std::string& line, bool* inComment) {
  std::string text = Trimmed(line);
  if (*inComment) {
    const std::size_t close = text.find("*/");
    if (close == std::string::npos) return {};
    *inComment = false;
    text = Trimmed(text.substr(close + 2));
  }
  if (text.rfind("/*", 0) == 0) {
    const std::size_t close = text.find("*/", 2);
    if (close == std::string::npos) {
      *inComment = true;
      return {};
    }
    text = Trimmed(text.substr(close + 2));
  }
  if (text.empty()) return {};
  // The REXX form, and a plain line whose directory has a blank: the command as a quoted
  // string, which is one path however many blanks it holds.
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
    text = text.substr(1, text.size() - 2);
    if (IsDrivePath(text) && text.find('"') == std::string::npos && Trimmed(text) == text)
      return {StartupLineKind::kCommandFile, text};
    return {StartupLineKind::kUnknown, {}};
  }
  // Unquoted, a blank would begin the arguments, which this processor does not run.
  if (IsDrivePath(text) && !HasBlank(text)) return {StartupLineKind::kCommandFile, text};
  return {StartupLineKind::kUnknown, {}};
}

int RunStartupFile(const std::string& path) {
  os2::HFILE file = os2::kNoFile;
  std::uint32_t action = 0;
  const int opened = os2::DosOpen(path, &file, &action, 0, os2::FILE_NORMAL,
                                  os2::OPEN_ACTION_OPEN_IF_EXISTS | os2::OPEN_ACTION_FAIL_IF_NEW,
                                  os2::OPEN_ACCESS_READONLY | os2::OPEN_SHARE_DENYNONE);
  if (opened != os2::NO_ERROR) return opened;
  bool inComment = false;
  for (bool endOfFile = false; !endOfFile;) {
    std::string line;
    if (ReadWholeLine(file, &line, &endOfFile) != os2::NO_ERROR) break;
    const StartupLine taken = ClassifyStartupLine(line, &inComment);
    if (taken.kind == StartupLineKind::kNothing) continue;
    const std::string shown = Trimmed(line);
    if (taken.kind == StartupLineKind::kUnknown) {
      Report("not run, not understood", shown);
      continue;
    }
    // Looked up only when its turn comes, so a command file made by an earlier line is found.
    const std::string commandFile = CommandFileOf(taken.commandFile);
    if (commandFile.empty()) {
      Report("not run, no such command file", shown);
      continue;
    }
    const int ran = StartProgram("", commandFile, "", os2::ExecMode::kSynchronous, kStartProcess);
    if (ran != os2::NO_ERROR) Report("command file failed", shown);
  }
  os2::DosClose(file);
  return os2::NO_ERROR;
}

}  // namespace quince
