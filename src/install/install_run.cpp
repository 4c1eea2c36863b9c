// The installation run: its start values, its steps (a function each, with every status,
// question and error, run in order by RunInstallation), and the path it records.
//
// Sections: start values; the steps; the run.
#include "install/install_run.h"

#include <cctype>
#include <chrono>
#include <filesystem>
#include <thread>

#include "common/directory_ops.h"
#include "common/install_layout.h"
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
#include "platform/drive_path.h"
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
  // Asks for major and minor together. Major 20 with minor 30 gives 230; a failed query gives 200,
  // which is below kPodsMinimumVersion, so the pods are then skipped.
  if (os2::DosQuerySysInfo(os2::QSV_VERSION_MAJOR, os2::QSV_VERSION_MINOR, version, sizeof version) !=
      os2::NO_ERROR)
    return 200;
  return static_cast<int>(version[0] * 10 + version[1]);
}

char CurrentDriveLetter() {
  std::uint32_t drive = 3, map = 0;
  // Drives count from 1 for A, so 3 gives C. A failed query or a number outside 1 to 26 also gives
  // C.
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
  // A file that cannot be queried counts as empty, so the time estimate in step 8 works without
  // it.
  return os2::DosQueryPathInfo(path, &status) == os2::NO_ERROR ? static_cast<long>(status.size) : 0;
}

// The desktop-object program's argument text: three quoted arguments.
std::string DesktopObjectArguments(const ProductConfig& config, std::string target) {
  // "C:\QUINCE\" loses its last separator, "C:\" is kept because its length is 3, and a bare "C:"
  // gains one so that it names the root.
  if (target.size() > 3 && (target.back() == '\\' || target.back() == '/')) target.pop_back();
  if (!target.empty() && target.back() == ':') target += '\\';
  return "\"" + config.Line(7) + "\" \"" + target + "\" \"" + config.Line(8) + "\"";
}

}  // namespace

// ---- Start values -------------------------------------------------------------------

bool TargetNameIsUsable(const std::string& target) {
  // Setup strings are cut at ";", arguments and start lines quoted with '"', and a line
  // ends at a control character.
  for (char c : target)
    if (c == ';' || c == '"' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
  return true;
}

void SetInitialRunValues(RunVariables* run, const InstallOptions& options) {
  std::string directory = ProgramDataDirectory();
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

// ---- The steps ----------------------------------------------------------------------

namespace {

// What a step tells the run: go on with the next step, or end it with the state RUN_OVER
// (the dialogs start again) or RUN_ON (the run has ended).
constexpr int kGoOn = 0;

// One run of the steps: what they read, what they hand on to the later ones, and their
// ways of telling the user, by the mode of the run.
class InstallSteps {
 public:
  InstallSteps(RunVariables* run, const InstallOptions& options, const ProductConfig& config, InstallUi* ui)
      : run_(run), options_(options), config_(config), ui_(ui) {}

  // The source and the target as full paths without a trailing separator; a target whose
  // name the objects and start-up files would cut is refused whole.
  int TakePaths() {
    from_ = run_->source;
    to_ = run_->target;
    if (to_.size() >= 2 && to_[1] != ':') {
      LogLine("Adding drive to ToPathName.\n", 0);
      to_ = std::string(1, CurrentDriveLetter()) + ":" + to_;
    }
    RemoveOneTrailingSeparator(&from_);
    RemoveOneTrailingSeparator(&to_);
    if (TargetNameIsUsable(run_->target)) return kGoOn;
    if (!run_->unattended) return Error(41, -1, kExitRefused);
    return Stop(kExitRefused, 41);
  }

  int RefuseOrAllowTheInstallersDirectory() {
    run_->sameDirectory = Lower(to_) == Lower(from_);
    if (!run_->sameDirectory) return kGoOn;
    return AskOrAllow(30, options_.allowSame == "1", 35, kExitRefused, 34);
  }

  int CheckTheSpace() {
    Status(10);
    long needed = ConfigNumber(config_.Line(run_->sameDirectory ? 4 : 3));
    if (needed == 0) needed = run_->sameDirectory ? 300000 : 1500000;
    const int space = CheckFreeSpace(to_, static_cast<std::uint32_t>(needed));
    if (space == os2::ERROR_INVALID_DRIVE) return Error(19, space, kExitTargetDriveMissing);
    if (space == os2::NO_ERROR) return kGoOn;
    return AskOrAllow(22, options_.allowLowSpace != "0", 33, kExitSpaceTooLow, 20);
  }

  int MakeTheTargetDirectory() {
    const int made = CreatePath(to_);
    return made == os2::NO_ERROR ? kGoOn : Error(14, made, kExitRefused);
  }

  // An existing copy is known by the programs this distribution installs.
  int AskAboutAnExistingCopy() {
    if (!ProgramFileExists(to_, kViewerProgram)) return kGoOn;
    const int question = ProgramFileExists(to_, kServiceProgram) ? 29 : 21;
    const bool allowed = !options_.allowUpdate.empty() && options_.allowUpdate[0] == '1';
    if (const int end = AskOrAllow(question, allowed, 37, kExitRefused, 36); end != kGoOn) return end;
    if (!run_->unattended) {
      // The database is looked at as well: the estimate grows with it.
      run_->extraSeconds += 10 + static_cast<int>((FileSizeOf(JoinDrivePath(to_, "NOTE.KEX")) / 50) * 35 / 1000);
      ui_->RulerSeconds(run_->baseSeconds + run_->extraSeconds);
    }
    return kGoOn;
  }

  // A service that runs holds the files the copy replaces: it ends first, once the run is
  // sure to copy, and the new one starts when the files are in place.
  int StopARunningService() {
    serviceStopped_ = (run_->stepMask & kStepShutService) && StopRunningService();
    return kGoOn;
  }

  int CopyTheFiles() {
    const std::string listName = config_.Line(2).empty() ? "QNET.LST" : config_.Line(2);
    const int copied = CopyByList(run_, ui_, listName, from_, to_);
    return copied == os2::NO_ERROR ? kGoOn : Error(15, copied, kExitRefused);
  }

  int PrepareTheDatabase() {
    if (!(run_->stepMask & kStepBuildDatabase)) return kGoOn;
    Status(11);
    const int built = SpawnByRole(kDatabaseBuildRole, to_, "");
    return built == os2::NO_ERROR ? kGoOn : Error(16, built, kExitRefused);
  }

  // The start line in STARTUP.CMD, and the desktop's autostart entry that runs it.
  int StartAtLogin() {
    if (run_->noStartup || !(run_->stepMask & kStepStartup)) return kGoOn;
    if (run_->previousDirectory != run_->target) {
      Status(12);
      if (const int updated = UpdateStartupCmd(to_); updated != os2::NO_ERROR) {
        if (const int end = Error(17, updated, kGoOnUnattended); end != kGoOn) return end;
      }
    }
    // The boot drive's start-up file means something here only when the desktop runs it.
    std::filesystem::path processor;
    if (ResolvePath(JoinDrivePath(to_, kProcessorFile), &processor) != 0 ||
        EnsureAutostartEntry(processor.string(), StartupCmdPath()) != 0)
      LogLine("Can't write the autostart entry\n", -1);
    return kGoOn;
  }

  // The service now: asked for, or because the run stopped the one that ran.
  int StartTheService() {
    if (!(run_->stepMask & kStepStartService) || (run_->noStartup && !serviceStopped_)) return kGoOn;
    Status(13);
    SetStartModeFlags(StartModeFlags() | kStartQuinceForReporter);
    // The service of this family is its own program; the reporter's programs that would
    // otherwise start it are not part of it.
    const int started = SpawnByRole(kLocalServiceRole, to_, "");
    if (started == os2::NO_ERROR) return kGoOn;
    LogLine("Can't run server via reporter\n", started);
    return Error(18, 18, kGoOnUnattended);
  }

  int MakeTheDesktopObjects() {
    if (!(run_->stepMask & kStepDesktopObjects)) return kGoOn;
    Status(config_.Line(6).empty() ? 25 : 26);
    const std::string program = JoinDrivePath(run_->source, config_.Line(6));
    // Its result is not looked at: the objects are a convenience.
    StartProgram("", program, DesktopObjectArguments(config_, run_->target), os2::ExecMode::kSynchronous,
                 kStartProcess);
    return kGoOn;
  }

  int AddThePods() {
    if (!(run_->stepMask & kStepPods)) return kGoOn;
    if (run_->version < kPodsMinimumVersion) {
      run_->podsSkipped = true;
      return kGoOn;
    }
    Status(50);
    const int baked = SpawnByRole(kPodsRole, to_, "");
    if (baked == kPodsRestartNeeded) {
      run_->restartNeeded = true;
      return kGoOn;
    }
    return baked == os2::NO_ERROR ? kGoOn : Error(51, baked, kExitRefused);
  }

 private:
  // An error that an unattended run logs and goes on from.
  static constexpr std::uint16_t kGoOnUnattended = 0;

  // A step's text in the prompt line, and in both logs when unattended.
  void Status(int id) {
    ui_->Prompt(InstallString(id));
    if (run_->unattended) RunLogLine(InstallString(id), 0);
  }

  // Unattended: the message in both logs with the exit code, which the run ends with.
  int Stop(std::uint16_t exitCode, int messageId) {
    RunLogLine(InstallString(messageId), exitCode);
    run_->exitCode = exitCode;
    return RUN_ON;
  }

  // An error, its message in the logs: interactive, the user sees it and the dialogs start
  // again; unattended, the run ends with `exitCode`, or goes on with kGoOnUnattended.
  int Error(int messageId, int logNumber, std::uint16_t exitCode) {
    RunLogLine(InstallString(messageId), logNumber);
    if (!run_->unattended) {
      ui_->Fail(InstallString(messageId));
      return RUN_OVER;
    }
    if (exitCode == kGoOnUnattended) return kGoOn;
    run_->exitCode = exitCode;
    return RUN_ON;
  }

  // A question: interactive, the user answers it (no: the dialogs start again); unattended,
  // the option answers it: allowed, the status `goingOn` and on; else the run stops.
  int AskOrAllow(int question, bool allowed, int goingOn, std::uint16_t exitCode, int refusal) {
    if (!run_->unattended) return ui_->Ask(InstallString(question)) ? kGoOn : RUN_OVER;
    if (!allowed) return Stop(exitCode, refusal);
    Status(goingOn);
    return kGoOn;
  }

  RunVariables* run_;
  const InstallOptions& options_;
  const ProductConfig& config_;
  InstallUi* ui_;
  std::string from_, to_;
  bool serviceStopped_ = false;
};

using Step = int (InstallSteps::*)();

// The run, in order. The service is stopped only once every question has been answered.
constexpr Step kSteps[] = {
    &InstallSteps::TakePaths,
    &InstallSteps::RefuseOrAllowTheInstallersDirectory,
    &InstallSteps::CheckTheSpace,
    &InstallSteps::MakeTheTargetDirectory,
    &InstallSteps::AskAboutAnExistingCopy,
    &InstallSteps::StopARunningService,
    &InstallSteps::CopyTheFiles,
    &InstallSteps::PrepareTheDatabase,
    &InstallSteps::StartAtLogin,
    &InstallSteps::StartTheService,
    &InstallSteps::MakeTheDesktopObjects,
    &InstallSteps::AddThePods,
};

}  // namespace

// ---- The run ------------------------------------------------------------------------

int RunInstallation(RunVariables* run, const InstallOptions& options, const ProductConfig& config,
                    InstallUi* ui) {
  InstallSteps steps(run, options, config, ui);
  for (const Step step : kSteps) {
    // A run given up (its window closed) ends before its next step.
    if (ui->Abandoned()) return RUN_OVER;
    if (const int end = (steps.*step)(); end != kGoOn) return end;
  }
  return RUN_ON;
}

void RecordInstallationPath(const RunVariables& run) {
  // Stores run.target as given, without the drive or separator changes RunInstallation makes to
  // its own copy.
  os2::PrfWriteProfileString(os2::HINI_USERPROFILE, "Brantle QuinceWeb", "Path", run.target.c_str());
}

}  // namespace quince
