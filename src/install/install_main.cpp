// qweb-install: installs QuinceWeb from a distribution folder, interactively or, with any
// switch, unattended with a log and an exit status for administrators.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "common/directory_ops.h"
#include "common/install_layout.h"
#include "common/log_file.h"
#include "install/install_options.h"
#include "install/install_run.h"
#include "install/install_strings.h"
#include "install/install_window.h"
#include "install/unattended_log.h"
#include "platform/drive_map.h"
#include "platform/path_resolve.h"
#include "platform/process_info.h"

namespace {

using namespace quince;

// Runs the installer from start to exit status. main gathers switches first, then the general and
// the specific response file, and only then opens the unattended log, because those files may name
// it. INSTALL.CFG supplies the step mask and the title. If no startup error was found, either
// UnattendedRun or the window carries out the installation, and the run's exit code goes to the
// logs. Only an unattended run passes that code on as the process status.
constexpr std::uint8_t kInstallerRole = 8;
constexpr std::size_t kTitleLimit = 79;

// An unattended run answers every question from its options and shows nothing.
class UnattendedUi : public InstallUi {
 public:
  void Prompt(const std::string&) override {}
  bool Ask(const std::string&) override { return false; }
  void Fail(const std::string&) override {}
  bool Note(const std::string&) override { return false; }
  void RulerSeconds(int) override {}
  void RulerPercent(int) override {}
  bool Abandoned() override { return false; }
};

// Holds one error only: a later failure replaces an earlier one, and the last is what gets logged.
struct StartupError {
  int message = 0;  // 0: none
  std::string item;
};

void PrintUsage(std::FILE* out) {
  std::fprintf(out,
               "usage: qweb-install [/S:SOURCE] [/T:TARGET] [/L1:LOGFILE] [/G:GENERAL.RSP] [/R:SPECIFIC.RSP]\n"
               "Without a switch the installer asks its questions in a window. Any switch makes the\n"
               "run unattended: questions are answered from the options and response files, the run\n"
               "is logged (default Quince.Log beside the installer) and the exit status tells the\n"
               "outcome: 0 installed, 8 no such drive, 18 too little space, 22 bad command line or\n"
               "response file missing, 23 refused or failed (see the log).\n"
               "Installed in the system's folders, it installs from PREFIX/share/quinceweb and\n"
               "logs to $XDG_DATA_HOME/quince/Quince.Log.\n");
}

std::string TitleOf(const ProductConfig& config) {
  std::string title = config.Line(1).empty() ? std::string(InstallString(2))
                                             : config.Line(1) + InstallString(502);
  // Cuts the finished title, suffix included, to 79 characters.
  if (title.size() > kTitleLimit) title.resize(kTitleLimit);
  return title;
}

int UnattendedRun(RunVariables* run, const InstallOptions& options, const ProductConfig& config) {
  UnattendedUi ui;
  // The order matters: this sets installerDirectory, which StartUnattendedRun falls back on when
  // no source is given, and StartUnattendedRun then replaces the target and startup choice made
  // here.
  SetInitialRunValues(run, options);
  StartUnattendedRun(run, options);
  RunInstallation(run, options, config, &ui);
  // An unattended run records where it installed even when it stopped.
  RecordInstallationPath(*run);
  return run->exitCode;
}

}  // namespace

int main(int argc, char** argv) {
  DeclareProcessType(3);
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    PrintUsage(stdout);
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("qweb-install %s\n", QUINCE_VERSION);
    return 0;
  }
  OpenLogFile(kInstallerRole);
  LogLine("Installation startup!\n", 0);
  // A half-done installation is worse than none: the interrupt and break keys do not end
  // the run (the programs it starts get them back).
  std::signal(SIGINT, SIG_IGN);
  std::signal(SIGQUIT, SIG_IGN);

  InstallOptions options;
  ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc), &options);
  RunVariables run;
  StartupError startupError;
  if (options.unattended && !options.invalidArgument.empty()) {
    startupError = {84, options.invalidArgument};
    run.exitCode = kExitBadCommandLine;
  }
  if (!options.generalResponse.empty() && ReadResponseFile(options.generalResponse, 0, &options) != 0) {
    startupError = {86, options.generalResponse};
    run.exitCode = kExitBadCommandLine;
  }
  if (!options.specificResponse.empty() && ReadResponseFile(options.specificResponse, 0, &options) != 0) {
    startupError = {87, options.specificResponse};
    run.exitCode = kExitBadCommandLine;
  }
  // Installed in the system's folders, the installer's distribution is among the program's
  // data files, which the user cannot write: the run's log goes to the user's data folder.
  std::string installerDirectory = ProgramDataDirectory();
  if (!installerDirectory.empty() && installerDirectory.back() == '\\') installerDirectory.pop_back();
  std::string logDirectory = installerDirectory;
  if (InstalledInSystemFolders()) {
    std::error_code ignored;
    std::filesystem::create_directories(UserDataFolder(), ignored);
    logDirectory = Os2PathOfHost(UserDataFolder());
  }
  std::string logName;
  if (options.unattended) {
    logName = UnattendedLogName(options.logFile, logDirectory);
    OpenUnattendedLog(logName);
  }
  if (startupError.message != 0) {
    RunLogLine(InstallString(startupError.message), -1);
    RunLogLine(startupError.item, -1);
  }
  for (const std::string& ignored : options.ignoredLastLines) {
    RunLogLine("ignored: the last line has no line end", 0);
    RunLogLine(ignored, 0);
  }
  if (!options.invalidResponseLine.empty()) {
    run.exitCode = kExitRefused;
    RunLogLine(InstallString(85), run.exitCode);
    RunLogLine(options.invalidResponseLine, run.exitCode);
    startupError.message = 85;
  }

  ProductConfig config;
  ReadProductConfig(installerDirectory, &config);
  const long mask = ConfigNumber(config.Line(10));
  if (mask != 0) {
    run.stepMask = static_cast<int>(mask);
    LogLine("Installation options set... %d\n", run.stepMask);
  }
  run.title = TitleOf(config);

  if (startupError.message == 0) {
    if (options.unattended) {
      UnattendedRun(&run, options, config);
    } else {
      run.exitCode = 0;
      SetInitialRunValues(&run, options);
      if (RunInteractiveInstaller(&run, options, config) != 0) {
        std::fprintf(stderr,
                     "qweb-install: no window can be shown (no display); install unattended instead,\n"
                     "e.g. qweb-install /R:SAMPLE.RSP\n");
        LogLine("Installation shutdown!\n", 0);
        CloseLogFile();
        return 1;
      }
    }
  }
  if (options.unattended) CloseUnattendedLog(run.exitCode);
  LogLine("Installation exit code: %d\n", run.exitCode);
  LogLine("Installation shutdown!\n", 0);
  CloseLogFile();
  if (!options.unattended) return 0;
  if (run.exitCode != 0) {
    std::fprintf(stderr, "qweb-install: the installation did not complete (code 0x%04X); see %s\n",
                 static_cast<unsigned>(run.exitCode), HostPathText(logName).c_str());
  }
  return ExitStatusOf(run.exitCode);
}
