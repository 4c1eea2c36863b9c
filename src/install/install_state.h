// The installer's records: the options (command line and response files), the product
// configuration (INSTALL.CFG), the run variables, and the interface through which the
// run's steps reach the user: the window in an interactive run, the logs in an
// unattended one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quince {

// Text options of up to 299 characters.
inline constexpr std::size_t kOptionSize = 300;
// INSTALL.CFG lines of up to 99 characters.
inline constexpr std::size_t kConfigLineSize = 100;
inline constexpr int kConfigLines = 10;

struct InstallOptions {
  std::string target = "C:\\Quince";
  std::string source;  // empty: the installer's own directory
  std::string updateStartup;
  std::string logFile = "Quince.Log";
  std::string allowUpdate;
  std::string allowSame;
  std::string allowLowSpace;
  std::string specificResponse;
  std::string generalResponse;
  bool unattended = false;
  std::string invalidArgument;      // the last argument no switch matched
  std::string invalidResponseLine;  // the last response-file line no key matched
  // Last lines of response files that had no line end, and were therefore not taken.
  std::vector<std::string> ignoredLastLines;
};

struct ProductConfig {
  std::string lines[kConfigLines] = {"Quince Net", "QNET.LST", "0", "0"};
  const std::string& Line(int number) const { return lines[number - 1]; }
};

// Exit codes of an unattended run, as the installer's log writes them.
inline constexpr std::uint16_t kExitTargetDriveMissing = 0x0800;
inline constexpr std::uint16_t kExitSpaceTooLow = 0x1208;
inline constexpr std::uint16_t kExitBadCommandLine = 0x1600;
inline constexpr std::uint16_t kExitRefused = 0x1604;

// The steps StepMask selects.
inline constexpr int kStepStartup = 0x02;
inline constexpr int kStepBuildDatabase = 0x08;
inline constexpr int kStepStartService = 0x10;
inline constexpr int kStepDesktopObjects = 0x20;
inline constexpr int kStepShutService = 0x40;
inline constexpr int kStepPods = 0x80;
inline constexpr int kDefaultStepMask = 0x21;

// Run state and answers.
inline constexpr int RUN_OVER = 21;
inline constexpr int RUN_ON = 22;

struct RunVariables {
  std::string installerDirectory;
  std::string source;
  std::string target;  // as entered
  std::string previousDirectory;
  std::string title;
  bool noStartup = false;
  bool unattended = false;
  bool sameDirectory = false;
  bool podsSkipped = false;
  bool restartNeeded = false;
  std::uint16_t exitCode = 0;
  int stepMask = kDefaultStepMask;
  int baseSeconds = 90;
  int extraSeconds = 0;
  int version = 240;
};

// What the run's steps ask of the side that shows them.
class InstallUi {
 public:
  virtual ~InstallUi() = default;
  // One line in the prompt line (the text must stay valid until the next one).
  virtual void Prompt(const std::string& text) = 0;
  // A yes/no question: true for yes.
  virtual bool Ask(const std::string& text) = 0;
  // An error: the run starts again from the dialogs.
  virtual void Fail(const std::string& text) = 0;
  // The diskette prompt: true to look again, false to give up.
  virtual bool Note(const std::string& text) = 0;
  // The ruler: a new expected total, and the copy phase's progress.
  virtual void RulerSeconds(int seconds) = 0;
  virtual void RulerPercent(int percent) = 0;
  // Whether the run has been given up (its window closed): the run then ends before its
  // next step or file.
  virtual bool Abandoned() = 0;
};

}  // namespace quince
