// Program start by role.
#include "common/program_start.h"

#include <atomic>
#include <cctype>

#include "common/log_file.h"
#include "common/directory_ops.h"
#include "platform/drive_path.h"
#include "platform/os2_codes.h"

namespace quince {
namespace {

// Maps a role number to a program with its arguments and start mode, then starts it as a session
// or a child process. SpawnRole and SpawnRoleIn both lead to SpawnByRole, which takes an entry
// from LookUpRole, lets StartsAsSession override its mode and tries up to four paths through
// StartProgram. StartProgram wraps command files, settles the default mode and hands over to
// StartSession or StartProcess. The flag byte below steers both the choice of program and the
// mode, so it has to be set before a role is spawned.
std::atomic<std::uint8_t> g_startModeFlags{0x01};

constexpr int ERROR_ENVVAR_NOT_FOUND = 203;

struct RoleProgram {
  std::string program;
  std::string alternate;
  std::string arguments;
  std::string title;
  int startMode = kStartProcess;
  os2::ExecMode exec = os2::ExecMode::kAsynchronous;
};

// Inside such a process, roles 1 and 27 are started as an asynchronous child; elsewhere the mode
// is left to the flags.
bool CallerIsPMOrDetached() { return IsPMProcess() == 1 || IsDetachedProcess() == 1; }

// "-local C: "\QUINCE"": the keyword and where the programs are.
std::string ProgramLocationArgument(const char* keyword) {
  // "C:\QUINCE\" loses its trailing backslash, while "C:\" is only 3 characters long and keeps it,
  // giving C: "\" rather than an empty path.
  std::string directory = ProgramDirectory();
  if (directory.size() > 3)
    while (!directory.empty() && directory.back() == '\\') directory.pop_back();
  std::string argument = keyword;
  // Without a drive letter and colon there is nothing to split, so the keyword goes alone.
  if (directory.size() < 2) return argument;
  argument += ' ';
  argument += directory[0];
  argument += ": \"";
  argument += directory.substr(2);
  argument += '"';
  return argument;
}

bool LookUpRole(std::uint8_t role, std::string_view callerArguments, RoleProgram* entry) {
  const std::uint8_t flags = StartModeFlags();
  using os2::ExecMode;
  switch (role) {
    case 1:
    case 27: {
      // The service outlives whoever starts it (the viewer, the installer), so it is
      // detached from every caller: it never holds its starter's output or folder.
      const bool pm = CallerIsPMOrDetached();
      *entry = {"VOVEVARE.EXE", "", role == 27 ? "-net" : "", "KEX Service Process",
                pm ? kStartProcess : kStartDefault, ExecMode::kBackground};
      return true;
    }
    case 2:
    case 28:
      *entry = {"KEXKEEP.EXE", "", role == 28 ? "-net" : "", "", kStartProcess,
                ExecMode::kAsynchronous};
      return true;
    case 3:
    case 29:
      *entry = {"KEXBUILD.EXE", "", role == 29 ? "-net" : "", "", kStartProcess,
                ExecMode::kSynchronous};
      return true;
    case 4:
      if (flags & kStartQuinceForReporter)
        *entry = {"QUINCE.EXE", "KEX.EXE", "-r", "", kStartProcess, ExecMode::kAsynchronous};
      else
        *entry = {"KEX.EXE", "", "-r", "", kStartProcess, ExecMode::kAsynchronous};
      return true;
    case 5:
      *entry = {(flags & kStartQuinceForClient) ? "QUINCE.EXE" : "KEX.EXE", "",
                std::string(callerArguments), "", kStartDefault, ExecMode::kBackground};
      return true;
    case 10:
      if (flags & kStartPrintForPrint)
        *entry = {"KEXPRINT.EXE", "KEXTEXT.EXE", "", "", kStartProcess, ExecMode::kAsynchronous};
      else
        *entry = {"KEXTEXT.EXE", "", "", "", kStartProcess, ExecMode::kAsynchronous};
      return true;
    case 11:
      *entry = {"KEXVIO.EXE", "", "-f", "", kStartProcess, ExecMode::kBackground};
      return true;
    case 12:
      *entry = {"JOTTER.EXE", "JOTTER1.EXE", "-d", "", kStartSession, ExecMode::kAsynchronous};
      return true;
    case 14:
    case 40:
      *entry = {"KEXAGENT.EXE", "", role == 14 ? "-local" : "-net", "", kStartProcess,
                role == 14 ? ExecMode::kAsynchronous : ExecMode::kBackground};
      return true;
    case 15:
    case 41:
      *entry = {"KEXMB.EXE", "", std::string(callerArguments), "", kStartSession,
                ExecMode::kAsynchronous};
      return true;
    case 16:
    case 42:
      *entry = {"KEXTASK.CMD", "", role == 42 ? "-net" : "", "", kStartProcess,
                ExecMode::kBackground};
      return true;
    case 18:
    case 44:
      *entry = {"KEXDOWN.CMD", "", ProgramLocationArgument(role == 18 ? "-local" : "-net"), "",
                kStartSession, ExecMode::kAsynchronous};
      return true;
    case 21:
      *entry = {"BAKEPODS.EXE", "", "", "", kStartProcess, ExecMode::kSynchronous};
      return true;
    default:
      return false;
  }
}

// These codes mean that another path is worth trying. Any other failure ends the search in
// SpawnByRole.
bool IsNotFound(int code) {
  return code == os2::ERROR_FILE_NOT_FOUND || code == os2::ERROR_PATH_NOT_FOUND ||
         code == ERROR_ENVVAR_NOT_FOUND;
}

}  // namespace

std::uint8_t StartModeFlags() { return g_startModeFlags.load(); }
void SetStartModeFlags(std::uint8_t flags) { g_startModeFlags.store(flags); }

// Overrides the mode from LookUpRole for the main program. With flags 0x21, role 4 gives true;
// role 1 gives true too, unless the caller is a PM process. With 0x29 the never-session bit makes
// every role false.
bool StartsAsSession(std::uint8_t role) {
  const std::uint8_t flags = StartModeFlags();
  if (flags & kStartNeverSession) return false;
  switch (role) {
    case 1:
      return (flags & (kStartQuinceForReporter | kStartPrintForPrint)) != 0 && IsPMProcess() != 1;
    case 4:
      return (flags & kStartQuinceForReporter) != 0;
    case 5:
      return (flags & kStartQuinceForClient) != 0;
    case 10:
      return (flags & kStartPrintForPrint) != 0;
    case 12:
      return true;
    default:
      return false;
  }
}

int SpawnRole(std::uint8_t role, std::string_view arguments) {
  const std::string directory = ProgramDirectory();
  // Roles 1 and 4 are refused before anything is started when VOVEVARE.EXE is not in the program
  // directory, even though role 4 runs a different program.
  if ((role == 1 || role == 4) && !ProgramFileExists(directory, "VOVEVARE.EXE"))
    return os2::ERROR_FILE_NOT_FOUND;
  return SpawnByRole(role, directory, arguments);
}

int SpawnRoleIn(std::uint8_t role, std::string_view directory) {
  return SpawnByRole(role, directory, "");
}

int SpawnByRole(std::uint8_t role, std::string_view directory, std::string_view arguments) {
  RoleProgram entry;
  if (!LookUpRole(role, arguments, &entry)) {
    LogLine("Bad Role to SpawnByRole: %d\n", role);
    return -1;
  }
  RoleProgram main = entry;
  if (StartsAsSession(role)) {
    main.startMode = kStartSession;
    main.exec = os2::ExecMode::kAsynchronous;
  }
  int code = StartProgram(main.title, JoinDrivePath(directory, main.program), main.arguments,
                          main.exec, main.startMode);
  if (code == os2::NO_ERROR || !IsNotFound(code)) return code;
  code = StartProgram(main.title, main.program, main.arguments, main.exec, main.startMode);
  if (IsNotFound(code) && !entry.alternate.empty()) {
    code = StartProgram(entry.title, JoinDrivePath(directory, entry.alternate), entry.arguments,
                        entry.exec, entry.startMode);
    if (IsNotFound(code))
      code = StartProgram(entry.title, entry.alternate, entry.arguments, entry.exec,
                          entry.startMode);
  }
  if (code != os2::NO_ERROR) LogLine("Can't spawn session/process: %d\n", code);
  return code;
}

int StartProgram(std::string_view title, std::string_view path, std::string_view arguments,
                 os2::ExecMode exec, int startMode) {
  std::string program(path);
  std::string words(arguments);
  auto endsWithCmd = [](const std::string& text) {
    if (text.size() <= 4) return false;
    std::string tail = text.substr(text.size() - 4);
    for (char& c : tail) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return tail == ".CMD";
  };
  if (endsWithCmd(program)) {
    // A path with a blank stays one argument of the command processor.
    const bool blank = program.find_first_of(" \t") != std::string::npos;
    words = "/c " + (blank ? "\"" + program + "\"" : program) + (words.empty() ? "" : " " + words);
    program = "CMD.EXE";
  }
  if (startMode == kStartDefault) startMode = StartModeFlags() & kStartModeMask;
  if (startMode & kStartSession) return StartSession(title, program, words);
  return StartProcess(program, words, exec);
}

int StartSession(std::string_view title, std::string_view path, std::string_view arguments) {
  int code = os2::DosStartSession(title, path, arguments);
  if (code != os2::NO_ERROR) LogLine("Can't start session: %d\n", code);
  return code;
}

int StartProcess(std::string_view path, std::string_view arguments, os2::ExecMode exec) {
  os2::ResultCodes result;
  int code = os2::DosExecPgm(path, arguments, exec, &result);
  if (code != os2::NO_ERROR) {
    LogLine("Can't start process: %d\n", code);
    return code;
  }
  // The result codes describe a finished program, so they are read only when the call waited for
  // its end.
  if (exec != os2::ExecMode::kSynchronous) return os2::NO_ERROR;
  // A program that did not end by a normal exit has no meaningful result of its own, so -1 stands
  // for it.
  if (result.terminationCode != os2::TC_EXIT) {
    LogLine("Bad term code for synch process: %d\n", result.terminationCode);
    return -1;
  }
  if (result.resultCode != 0) {
    LogLine("Synch process exited with non-zero result: %d\n", result.resultCode);
    // The child's own exit code is passed up in place of a system error code.
    return result.resultCode;
  }
  return os2::NO_ERROR;
}

bool ProgramFileExists(std::string_view directory, std::string_view fileName) {
  std::string found;
  const std::string path = directory.empty() ? std::string(fileName)
                                             : JoinDrivePath(directory, fileName);
  // A path with a separator, so that FindProgram does not look along PATH.
  const std::string local = directory.empty() ? ".\\" + path : path;
  return os2::FindProgram(local, &found) == os2::NO_ERROR;
}

}  // namespace quince
