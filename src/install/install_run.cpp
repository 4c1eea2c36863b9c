// RunInstallation step by step, with every status, question and error.
#include "install/install_run.h"

#include <cctype>
#include <chrono>
#include <filesystem>
#include <thread>

#include "common/directory_ops.h"
#include "common/log_file.h"
#include "common/program_start.h"
#include "install/autostart_entry.h"
#include "install/install_options.h"
#include "install/install_strings.h"
#include "install/list_copy.h"
#include "install/service_messages.h"
#include "install/startup_cmd.h"
#include "install/unattended_log.h"
#include "platform/disk_info.h"
#include "platform/file_ops.h"
#include "platform/os2_codes.h"
#include "platform/path_resolve.h"
#include "platform/process_info.h"
#include "platform/profile.h"

namespace quince {
namespace {

constexpr std::uint8_t kLocalServiceRole = 1;
constexpr std::uint8_t kDatabaseBuildRole = 3;
constexpr std::uint8_t kPodsRole = 21;
constexpr int kPodsRestartNeeded = 32;
constexpr int kPodsMinimumVersion = 210;
constexpr char kProcessorFile[] = "quince-cmd";
// The programs by which an earlier installation is known: the viewer, and the KEX service
// beside it.
constexpr char kViewerProgram[] = "QWEB.EXE";
constexpr char kServiceProgram[] = "VOVEVARE.EXE";
// How long a running service is given to end before its files are replaced.
constexpr std::chrono::seconds kServiceEndWait{10};
constexpr std::chrono::milliseconds kServiceEndPoll{50};

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

void RemoveOneTrailingSeparator(std::string* path) {
  if (!path->empty() && (path->back() == '\\' || path->back() == '/')) path->pop_back();
}

int OsVersion() {
  std::uint32_t version[2] = {};
  if (os2::DosQuerySysInfo(os2::QSV_VERSION_MAJOR, os2::QSV_VERSION_MINOR, version, sizeof version) !=
      os2::NO_ERROR)
    return 200;
  return static_cast<int>(version[0] * 10 + version[1]);
}

char CurrentDriveLetter() {
  std::uint32_t drive = 3, map = 0;
  if (os2::DosQueryCurrentDisk(&drive, &map) != os2::NO_ERROR || drive < 1 || drive > 26) return 'C';
  return static_cast<char>('A' + drive - 1);
}

// Asks a running service to end and waits, for a while, until it has. True when one ran.
bool StopRunningService() {
  int running = 0;
  SendShutServer(kLocalServiceRole, &running);
  if (running == 0) return false;
  const auto giveUp = std::chrono::steady_clock::now() + kServiceEndWait;
  while (IsServiceRunning(kLocalServiceRole) == 1) {
    if (std::chrono::steady_clock::now() >= giveUp) {
      LogLine("KEX Service Process did not end\n", -1);
      break;
    }
    std::this_thread::sleep_for(kServiceEndPoll);
  }
  return true;
}

long FileSizeOf(const std::string& path) {
  os2::FileStatus status;
  return os2::DosQueryPathInfo(path, &status) == os2::NO_ERROR ? static_cast<long>(status.size) : 0;
}

// The steps' ways of telling the user, by the mode of the run.
struct Steps {
  RunVariables* run;
  InstallUi* ui;

  void Status(int id) {
    ui->Prompt(InstallString(id));
    if (run->unattended) RunLogLine(InstallString(id), 0);
  }
  // Unattended: the message in both logs, the code, and the run ends.
  int Stop(std::uint16_t code, int messageId) {
    RunLogLine(InstallString(messageId), code);
    run->exitCode = code;
    return RUN_ON;
  }
  // The message in the logs; interactive runs show it and start again.
  int Error(int messageId, int code) {
    RunLogLine(InstallString(messageId), code);
    if (!run->unattended) ui->Fail(InstallString(messageId));
    return RUN_OVER;
  }
};

// The desktop-object program's argument text: three quoted arguments.
std::string DesktopObjectArguments(const ProductConfig& config, std::string target) {
  if (target.size() > 3 && (target.back() == '\\' || target.back() == '/')) target.pop_back();
  if (!target.empty() && target.back() == ':') target += '\\';
  return "\"" + config.Line(7) + "\" \"" + target + "\" \"" + config.Line(8) + "\"";
}

}  // namespace

bool TargetNameIsUsable(const std::string& target) {
  // Setup strings are cut at ";", arguments and start lines quoted with '"', and a line
  // ends at a control character.
  for (char c : target)
    if (c == ';' || c == '"' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
  return true;
}

void SetInitialRunValues(RunVariables* run, const InstallOptions& options) {
  std::string directory = ProgramDirectory();
  RemoveOneTrailingSeparator(&directory);
  run->installerDirectory = directory;
  run->unattended = options.unattended;
  run->source = options.unattended && !options.source.empty() ? options.source : directory;
  FindPreviousInstallation(&run->previousDirectory);
  if (!run->previousDirectory.empty()) {
    run->target = run->previousDirectory;
  } else {
    std::uint32_t boot = 3;
    os2::DosQuerySysInfo(os2::QSV_BOOT_DRIVE, os2::QSV_BOOT_DRIVE, &boot, sizeof boot);
    run->target = "C:\\QUINCE";
    if (boot >= 1 && boot <= 26) run->target[0] = static_cast<char>('A' + boot - 1);
  }
  run->noStartup = false;
  run->version = OsVersion();
}

void StartUnattendedRun(RunVariables* run, const InstallOptions& options) {
  run->source = options.source.empty() ? run->installerDirectory : options.source;
  run->target = options.target;
  run->noStartup = options.updateStartup != "1";
  UnattendedLine(InstallString(83));
  UnattendedLine("  SourcePath=" + run->source);
  UnattendedLine("  TargetPath=" + options.target);
  UnattendedLine("  Log1PathAndFile=" + options.logFile);
  UnattendedLine("  AllowTargetUpdate=" + options.allowUpdate);
  UnattendedLine("  AllowTargetSpaceTooLow=" + options.allowLowSpace);
  UnattendedLine("  UpdateStartupCmd=" + options.updateStartup);
  UnattendedLine("");
  UnattendedLine(run->title);
}

int RunInstallation(RunVariables* run, const InstallOptions& options, const ProductConfig& config,
                    InstallUi* ui) {
  Steps steps{run, ui};
  // 2. The source and the target as full paths without a trailing separator.
  std::string from = run->source;
  std::string to = run->target;
  if (to.size() >= 2 && to[1] != ':') {
    LogLine("Adding drive to ToPathName.\n", 0);
    to = std::string(1, CurrentDriveLetter()) + ":" + to;
  }
  RemoveOneTrailingSeparator(&from);
  RemoveOneTrailingSeparator(&to);
  // A target whose name the objects and start-up files would cut is refused whole.
  if (!TargetNameIsUsable(run->target)) {
    if (!run->unattended) return steps.Error(41, -1);
    return steps.Stop(kExitRefused, 41);
  }

  // 3. Into the installer's own directory.
  run->sameDirectory = Lower(to) == Lower(from);
  if (run->sameDirectory) {
    if (!run->unattended) {
      if (!ui->Ask(InstallString(30))) return RUN_OVER;
    } else if (options.allowSame == "1") {
      steps.Status(35);
    } else {
      return steps.Stop(kExitRefused, 34);
    }
  }

  // 4 to 6. Space on the target's drive.
  steps.Status(10);
  long needed = ConfigNumber(config.Line(run->sameDirectory ? 4 : 3));
  if (needed == 0) needed = run->sameDirectory ? 300000 : 1500000;
  const int space = CheckFreeSpace(to, static_cast<std::uint32_t>(needed));
  if (space == os2::ERROR_INVALID_DRIVE) {
    steps.Error(19, space);
    if (!run->unattended) return RUN_OVER;
    run->exitCode = kExitTargetDriveMissing;
    return RUN_ON;
  }
  if (space != os2::NO_ERROR) {
    if (!run->unattended) {
      if (!ui->Ask(InstallString(22))) return RUN_OVER;
    } else if (options.allowLowSpace == "0") {
      return steps.Stop(kExitSpaceTooLow, 20);
    } else {
      steps.Status(33);
    }
  }

  // 7. The target directory.
  if (const int made = CreatePath(to); made != os2::NO_ERROR) {
    steps.Error(14, made);
    if (!run->unattended) return RUN_OVER;
    run->exitCode = kExitRefused;
    return RUN_ON;
  }

  // 8. An existing copy, known by the programs this distribution installs.
  if (ProgramFileExists(to, kViewerProgram)) {
    const int question = ProgramFileExists(to, kServiceProgram) ? 29 : 21;
    const int extra = 10 + static_cast<int>((FileSizeOf(to + "\\NOTE.KEX") / 50) * 35 / 1000);
    if (!run->unattended) {
      if (!ui->Ask(InstallString(question))) return RUN_OVER;
      run->extraSeconds += extra;
      ui->RulerSeconds(run->baseSeconds + run->extraSeconds);
    } else if (!options.allowUpdate.empty() && options.allowUpdate[0] == '1') {
      steps.Status(37);
    } else {
      return steps.Stop(kExitRefused, 36);
    }
  }

  // 1. A service that runs holds the files the copy replaces: it ends first, once the run
  // is sure to copy, and the new one starts when the files are in place.
  if (ui->Abandoned()) return RUN_OVER;
  const bool serviceStopped = (run->stepMask & kStepShutService) && StopRunningService();

  // 9. The files.
  const std::string listName = config.Line(2).empty() ? "QNET.LST" : config.Line(2);
  if (const int copied = CopyByList(run, ui, listName, from, to); copied != os2::NO_ERROR) {
    steps.Error(15, copied);
    if (!run->unattended) return RUN_OVER;
    run->exitCode = kExitRefused;
    return RUN_ON;
  }

  // 10. The database.
  if (ui->Abandoned()) return RUN_OVER;
  if (run->stepMask & kStepBuildDatabase) {
    steps.Status(11);
    if (const int built = SpawnByRole(kDatabaseBuildRole, to, ""); built != os2::NO_ERROR) {
      steps.Error(16, built);
      if (!run->unattended) return RUN_OVER;
      run->exitCode = kExitRefused;
      return RUN_ON;
    }
  }

  // 11. Start at boot, and the service now: asked for, or because the run stopped the one
  // that ran.
  if (ui->Abandoned()) return RUN_OVER;
  if (!run->noStartup) {
    if ((run->stepMask & kStepStartup) && run->previousDirectory != run->target) {
      steps.Status(12);
      const int updated = UpdateStartupCmd(to);
      if (updated != os2::NO_ERROR) {
        steps.Error(17, updated);
        if (!run->unattended) return RUN_OVER;
      }
    }
    if (run->stepMask & kStepStartup) {
      // The boot drive's start-up file means something here only when the desktop runs it.
      std::filesystem::path processor;
      if (ResolvePath(to + "\\" + kProcessorFile, &processor) != 0 ||
          EnsureAutostartEntry(processor.string(), StartupCmdPath()) != 0)
        LogLine("Can't write the autostart entry\n", -1);
    }
  }
  if ((run->stepMask & kStepStartService) && (!run->noStartup || serviceStopped)) {
    steps.Status(13);
    SetStartModeFlags(StartModeFlags() | kStartQuinceForReporter);
    // The service of this family is its own program; the reporter's programs that would
    // otherwise start it are not part of it.
    if (const int started = SpawnByRole(kLocalServiceRole, to, ""); started != os2::NO_ERROR) {
      LogLine("Can't run server via reporter\n", started);
      RunLogLine(InstallString(18), 18);
      if (!run->unattended) {
        ui->Fail(InstallString(18));
        return RUN_OVER;
      }
    }
  }

  // 12. The desktop objects.
  if (ui->Abandoned()) return RUN_OVER;
  if (run->stepMask & kStepDesktopObjects) {
    steps.Status(config.Line(6).empty() ? 25 : 26);
    std::string program = run->source;
    if (program.empty() || program.back() != '\\') program += '\\';
    program += config.Line(6);
    // Its result is not looked at: the objects are a convenience.
    StartProgram("", program, DesktopObjectArguments(config, run->target), os2::ExecMode::kSynchronous,
                 kStartProcess);
  }

  // 13. The pods.
  if (ui->Abandoned()) return RUN_OVER;
  if (run->stepMask & kStepPods) {
    if (run->version < kPodsMinimumVersion) {
      run->podsSkipped = true;
    } else {
      steps.Status(50);
      const int baked = SpawnByRole(kPodsRole, to, "");
      if (baked == kPodsRestartNeeded) {
        run->restartNeeded = true;
      } else if (baked != os2::NO_ERROR) {
        steps.Error(51, baked);
        if (!run->unattended) return RUN_OVER;
        run->exitCode = kExitRefused;
        return RUN_ON;
      }
    }
  }
  return RUN_ON;
}

void RecordInstallationPath(const RunVariables& run) {
  os2::PrfWriteProfileString(os2::HINI_USERPROFILE, "Brantle QuinceWeb", "Path", run.target.c_str());
}

}  // namespace quince
