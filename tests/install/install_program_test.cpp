// qweb-install from a distribution made by scripts/package: a whole unattended
// installation, then the edge cases of the command line, response files and INSTALL.CFG.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "install/autostart_entry.h"
#include "install/distribution.h"
#include "install/program_runs.h"
#include "install/service_messages.h"
#include "platform/profile.h"
#include "support/free_space.h"
#include "support/test_support.h"

namespace quince {
namespace {

namespace fs = std::filesystem;
using testing::ProgramPath;
using testing::ReadFileBytes;
using testing::RunProgram;
using testing::ScopedEnv;
using testing::SourceTree;
using testing::TempDir;
using testing::TestHome;
using testing::WriteFileBytes;

// Runs the packaged qweb-install as a separate process and judges it by exit status, log text and
// the files left behind. Each test builds a Machine, which points drives, desktop and autostart
// folder at temporary folders and pins the clock, through environment variables that the child
// inherits. Response files are written with Rsp, runs go through Install, and results are read
// back with Log, ReadFileBytes and the service calls. Cases that change the installer's folder
// copy the distribution first, because the common one is shared.
constexpr char kStamp[] = "Wed Dec 16 10:00:00 2026";

// One distribution for every case; the cases write nothing into it.
struct Distribution {
  static const fs::path& Path() { return testing::PackagedDistribution(); }
};

// The file lines of the distribution's list, in order.
std::vector<std::string> ListedFiles(const fs::path& dist) {
  std::vector<std::string> files;
  std::ifstream in(dist / "QWEB.LST");
  for (std::string line; std::getline(in, line);) {
    // getline removes the LF alone, so the CR of a CR LF line end must go before the test for an
    // empty line.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) break;
    if (std::string("*#%=+-\\~|").find(line[0]) != std::string::npos) continue;
    files.push_back(line);
  }
  return files;
}

std::string HostName(std::string name) {
  for (char& c : name)
    if (c == '\\') c = '/';
  return name;
}

// A private machine: drives, runtime, desktop, autostart folder, a pinned clock and logs.
struct Machine {
  // Members are built in this order, so the two folders must stay above the variables and paths
  // made from them; they are also destroyed last.
  TestHome home;
  TempDir run;
  ScopedEnv runtime{"QUINCE_RUNTIME", (run.path() / "q").string()};
  ScopedEnv desktop{"QUINCE_DESKTOP", (home.path() / "Desktop").string()};
  ScopedEnv autostart{"QUINCE_AUTOSTART", (home.path() / "autostart").string()};
  // Must name the same moment as kStamp, which the expected log is built from.
  ScopedEnv now{"QUINCE_NOW", "2026-12-16T10:00:00"};
  fs::path c = home.Drive('C');
  fs::path log = home.path() / "install.log";
  Machine() { fs::create_directories(c / "BRANTLE" / "KEXLOG"); }
  // This body runs before the members are destroyed, so the service is still looked up with this
  // machine's environment when it is told to stop.
  ~Machine() {
    // A service a case started ends with the case.
    if (IsServiceRunning(1)) SendShutServer(1);
  }
  fs::path Rsp(const std::string& text, const std::string& name = "T.RSP") const {
    const fs::path file = home.path() / name;
    WriteFileBytes(file, text);
    return file;
  }
  // Starts the installer that lies in dist, so this folder is also the source it copies from. The
  // status and error text come back in the result.
  testing::ProgramRun Install(std::vector<std::string> arguments, const fs::path& dist = Distribution::Path()) {
    return RunProgram((dist / "qweb-install").string(), arguments);
  }
  std::string Log() const { return ReadFileBytes(log); }
  std::string LogSwitch() const { return "/L1:" + log.string(); }
};

// Polls up to 100 times with 50 ms between, about five seconds, because the service starts and
// stops in its own time. A status other than 1 counts as not running.
bool WaitForService(bool running) {
  for (int i = 0; i < 100; ++i) {
    if ((IsServiceRunning(1) == 1) == running) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(InstallProgram, UnattendedFreshInstallation) {
  ASSERT_TRUE(fs::exists(Distribution::Path() / "qweb-install"));
  // A distribution of its own: the sample response file logs beside the installer.
  TempDir copy;
  fs::copy(Distribution::Path(), copy.path() / "dist", fs::copy_options::recursive);
  const fs::path dist = copy.path() / "dist";
  Machine m;
  // A REXX start-up file with the line of an older installation.
  const std::string oldStartup = "/* REXX */\r\n\"D:\\OLDQ\\STARTKEX\"\r\n'START PMMAIL'\r\n";
  WriteFileBytes(m.c / "STARTUP.CMD", oldStartup);
  // A scratch page of an older version, which the list deletes.
  fs::create_directories(m.c / "QUINCE");
  WriteFileBytes(m.c / "QUINCE" / "qweb.tmp", "old");

  // As an administrator's script runs it: the output read through a pipe to its end, which
  // comes when the installer ends, not when the service it started does.
  const testing::CapturedRun run =
      testing::RunCaptured(dist / "qweb-install", {"/R:" + (dist / "SAMPLE.RSP").string()}, 60);
  const std::string log = ReadFileBytes(dist / "Quince.Log");
  ASSERT_TRUE(run.ended) << "the output stayed open after the installer ended\n" << run.output;
  ASSERT_EQ(run.status, 0) << run.output << log;

  // The log, line by line, each ending in LF CR; the source is the installer's folder.
  std::string expected = std::string("CID enabled installation started at ") + kStamp + "\n\r\n\r";
  expected += "Installation options:\n\r  SourcePath=" + testing::Os2PathOf(fs::canonical(dist)) +
              "\n\r  TargetPath=C:\\QUINCE\n\r  Log1PathAndFile=Quince.Log\n\r  AllowTargetUpdate=1\n\r  AllowTargetSpaceTooLow=1\n\r  UpdateStartupCmd=1\n\r\n\r";
  expected += "QuinceWeb Installation\n\r";
  expected += "  Checking drive and directory for Quince installation...\n\r";
  const std::vector<std::string> files = ListedFiles(dist);
  for (const std::string& file : files) expected += "  Copying " + file + "...\n\r";
  expected += "  Preparing Quince database and help information...\n\r";
  expected += "  Updating STARTUP file...\n\r";
  expected += "  Starting KEX Service Process...\n\r";
  expected += "  Adding program icon to desktop...\n\r";
  expected += "  Adding Quince Pods to desktop...\n\r";
  expected += std::string("\n\rCID enabled installation completed at ") + kStamp + "\n\r\n\r";
  EXPECT_EQ(log, expected);

  // The files, the directories, the deletion.
  const fs::path target = m.c / "QUINCE";
  EXPECT_GT(files.size(), 10u);
  for (const std::string& file : files) EXPECT_TRUE(fs::exists(target / HostName(file))) << file;
  EXPECT_TRUE(fs::is_directory(target / "HTML" / "GRAPHICS"));
  EXPECT_FALSE(fs::exists(target / "qweb.tmp"));
  EXPECT_FALSE(fs::exists(target / "QWEB.LST"));
  EXPECT_TRUE(fs::exists(target / "NOTE.KEX"));
  for (const char* pod : {"Today.pod", "Week.pod", "Month.pod", "Todo.pod", "Phonebk.pod"})
    EXPECT_TRUE(fs::exists(target / "PODS" / pod)) << pod;

  // Start at boot: the quoted start line after the comment, the older line gone.
  EXPECT_EQ(ReadFileBytes(m.c / "STARTUP.CMD"), "/* REXX */\r\n\"C:\\QUINCE\\STARTKEX\"\r\n'START PMMAIL'\r\n\x1A");
  EXPECT_EQ(ReadFileBytes(m.c / "STARTUP.OLD"), oldStartup);
  const std::string entry = ReadFileBytes(AutostartEntryPath());
  EXPECT_TRUE(Has(entry, "quince-cmd")) << entry;
  EXPECT_TRUE(Has(entry, "STARTUP.CMD")) << entry;

  // The service runs from the installation and answers; it is detached from the
  // installer: no stream of the installer's, and the installation as its folder.
  ASSERT_TRUE(WaitForService(true));
  const std::vector<pid_t> services = testing::ProcessesOf(target / "vovevare");
  ASSERT_EQ(services.size(), 1u);
  const fs::path process = "/proc/" + std::to_string(services[0]);
  for (const char* stream : {"0", "1", "2"})
    EXPECT_EQ(fs::read_symlink(process / "fd" / stream), "/dev/null") << stream;
  EXPECT_EQ(fs::read_symlink(process / "cwd"), fs::canonical(target));
  const auto page = RunProgram((target / "qwebgen").string(), {"--view", "day", "-o", (m.home.path() / "day.htm").string()});
  EXPECT_EQ(page.status, 0) << page.err;
  EXPECT_FALSE(Has(page.err, "was not running")) << page.err;

  // The uninstall's way to stop it, STOPKEX.CMD, stops this installation's service and no
  // other: here another installation's, of the same user, with a queue of its own.
  TempDir other;
  fs::copy_file(target / "vovevare", other.path() / "vovevare");
  pid_t otherService = -1;
  {
    ScopedEnv otherRuntime("QUINCE_RUNTIME", (other.path() / "q").string());
    otherService = testing::StartProgram((other.path() / "vovevare").string(), {});
    ASSERT_GT(otherService, 0);
    ASSERT_TRUE(WaitForService(true));
  }
  const auto stop = RunProgram("/bin/sh", {(target / "STOPKEX.CMD").string()});
  EXPECT_EQ(stop.status, 0) << stop.err;
  EXPECT_TRUE(WaitForService(false));
  EXPECT_EQ(kill(otherService, 0), 0) << "the other installation's service was stopped too";
  kill(otherService, SIGTERM);
  waitpid(otherService, nullptr, 0);

  // The desktop: the launcher of the viewer, the link to the pages.
  const fs::path desktop = m.home.path() / "Desktop";
  const std::string launcher = ReadFileBytes(desktop / "QuinceWeb.desktop");
  EXPECT_TRUE(Has(launcher, "Exec=" + (target / "qweb").string() + "\n")) << launcher;
  EXPECT_TRUE(Has(launcher, "Path=" + target.string() + "\n")) << launcher;
  EXPECT_EQ(fs::read_symlink(desktop / "HTML"), target / "HTML");
  // And a launcher for each pod.
  for (const char* pod : {"TODAY", "WEEK", "MONTH", "TODO", "PHONEBK"})
    EXPECT_TRUE(fs::exists(desktop / ("QWEB_POD_" + std::string(pod) + ".desktop"))) << pod;

  // Where the next installation looks first.
  char stored[260] = {};
  os2::PrfQueryProfileString(os2::HINI_USERPROFILE, "Brantle QuinceWeb", "Path", "", stored, sizeof stored);
  EXPECT_STREQ(stored, "C:\\QUINCE");
}

TEST(InstallProgram, StartupErrorsInstallNothing) {
  struct Case {
    const char* what;
    std::vector<std::string> arguments;  // "@" stands for the response file
    const char* rsp;
    int status;
    std::vector<std::string> logged;  // lines, in order
  } cases[] = {
      {"bad switch", {"/X", "/T:C:\\Q"}, nullptr, 22, {"Invalid parameter found in command line:", "/X"}},
      {"unknown key", {"/R:@"}, "TargetPath=C:\\Q\r\nFoo=1\r\n", 23,
       {"Invalid keyword or value found in response file:", "Foo=1"}},
      {"missing general file", {"/G:C:\\NONE.RSP", "/T:C:\\Q"}, nullptr, 22,
       {"Sorry, cannot access general response file:", "C:\\NONE.RSP"}},
      {"missing specific file", {"/R:C:\\NONE.RSP", "/T:C:\\Q"}, nullptr, 22,
       {"Sorry, cannot access specific response file:", "C:\\NONE.RSP"}},
  };
  for (const Case& c : cases) {
    // A new machine per case, so files, log and target of one case cannot affect the next.
    Machine m;
    std::vector<std::string> arguments{m.LogSwitch()};
    // Only the argument /R:@ is replaced, and only then is c.rsp read; it is a null pointer in the
    // cases without a response file.
    for (const std::string& argument : c.arguments)
      arguments.push_back(argument == "/R:@" ? "/R:" + m.Rsp(c.rsp).string() : argument);
    const auto run = m.Install(arguments);
    EXPECT_EQ(run.status, c.status) << c.what << run.err;
    std::string lines;
    for (const std::string& line : c.logged) lines += line + "\n\r";
    const std::string log = m.Log();
    // For /X this looks for a blank line, the two logged lines and another blank line right before
    // the abort line, so nothing else may be logged between them.
    EXPECT_TRUE(Has(log, "\n\r\n\r" + lines + "\n\rCID enabled installation aborted at ")) << c.what << "\n" << log;
    EXPECT_FALSE(Has(log, "Installation options:")) << c.what;
    EXPECT_FALSE(fs::exists(m.c / "Q")) << c.what;
  }
}

TEST(InstallProgram, AnUnknownSwitchAloneLeavesTheRunInteractive) {
  Machine m;
  ScopedEnv noDisplay("DISPLAY", std::nullopt);
  ScopedEnv noWayland("WAYLAND_DISPLAY", std::nullopt);
  {
    // Interactive without a display: nobody could answer, so it says so.
    ScopedEnv windows("QUINCE_HEADLESS", std::nullopt);
    // The same /X gives 22 in StartupErrorsInstallNothing, where /T comes with it; alone it does
    // not make the run unattended.
    const auto run = m.Install({"/X"});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(Has(run.err, "no window can be shown")) << run.err;
  }
  // On the headless window system the first page is cancelled at once: exit 0, nothing
  // installed, and no unattended log.
  ScopedEnv windows("QUINCE_HEADLESS", "1");
  const auto run = m.Install({"/X"});
  EXPECT_EQ(run.status, 0) << run.err;
  // The distribution is shared, so this also depends on the other cases keeping their logs out of
  // it.
  EXPECT_FALSE(fs::exists(Distribution::Path() / "Quince.Log"));
  EXPECT_FALSE(fs::exists(m.c / "QUINCE"));
  EXPECT_TRUE(Has(ReadFileBytes(m.c / "BRANTLE" / "KEXLOG" / "KEXInst.LOG"), "Installation shutdown!"));
}

TEST(InstallProgram, RunDecisions) {
  const std::string base = "TargetPath=C:\\QW\r\n";
  struct Case {
    const char* what;
    std::string rsp;
    const char* freeSpace;  // the free bytes of drive C, or nullptr for its own
    bool existingCopy;      // C:\QW was installed before
    int status;
    std::vector<const char*> logged;
    bool installed;
  } cases[] = {
      {"normalised key", "  Target Path = C:\\QW  \r\n", nullptr, false, 0, {"  Copying vovevare..."}, true},
      {"full disk, no setting", base, "1000", false, 0, {"  May not be enough free disk space - continuing."}, true},
      {"full disk refused", base + "AllowTargetSpaceTooLow=0\r\n", "1000", false, 18,
       {"Sorry, not enough space on specified disk drive."}, false},
      {"existing copy, empty value", base + "AllowTargetUpdate=\r\n", nullptr, true, 0,
       {"  Installing over existing copy of QuinceWeb."}, true},
      {"existing copy, true", base + "AllowTargetUpdate=true\r\n", nullptr, true, 23,
       {"Sorry, cannot install over existing copy of QuinceWeb.", "CID enabled installation aborted at "}, false},
      {"last line without line end", base + "AllowTargetUpdate=1", nullptr, true, 23,
       {"ignored: the last line has no line end", "AllowTargetUpdate=1"}, false},
  };
  for (const Case& c : cases) {
    Machine m;
    if (c.existingCopy) {
      ASSERT_EQ(m.Install({"/T:C:\\QW", "/L1:" + (m.home.path() / "first.log").string()}).status, 0) << c.what;
      fs::remove(m.c / "QW" / "README.TXT");
    }
    std::optional<testing::ScopedFreeSpace> space;
    if (c.freeSpace != nullptr) space.emplace(m.c, std::stoull(c.freeSpace));
    const auto run = m.Install({"/R:" + m.Rsp(c.rsp).string(), m.LogSwitch()});
    EXPECT_EQ(run.status, c.status) << c.what << run.err;
    const std::string log = m.Log();
    for (const char* line : c.logged)
      EXPECT_TRUE(Has(log, std::string(line))) << c.what << "\n" << log;
    // Installed, or (refused over an existing copy) left as it was.
    EXPECT_EQ(fs::exists(m.c / "QW" / "README.TXT"), c.installed) << c.what;
    // No start-up option: STARTUP.CMD and the service are left alone.
    EXPECT_FALSE(fs::exists(m.c / "STARTUP.CMD")) << c.what;
    EXPECT_EQ(IsServiceRunning(1), 0) << c.what;
  }
}

TEST(InstallProgram, TargetWithoutADriveIsOnTheCurrentOne) {
  Machine m;
  // The child inherits this folder, so C is its current drive and /T:QW means C:\QW.
  fs::current_path(m.c);
  const auto run = m.Install({"/T:QW", m.LogSwitch()});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(fs::exists(m.c / "QW" / "vovevare"));
  EXPECT_TRUE(Has(ReadFileBytes(m.c / "BRANTLE" / "KEXLOG" / "KEXInst.LOG"), "Adding drive to ToPathName."));
  // The profile keeps the target as it was entered.
  char stored[260] = {};
  os2::PrfQueryProfileString(os2::HINI_USERPROFILE, "Brantle QuinceWeb", "Path", "", stored, sizeof stored);
  EXPECT_STREQ(stored, "QW");
}

TEST(InstallProgram, IncludeNesting) {
  for (int levels : {6, 7}) {
    Machine m;
    // For 6 levels this writes L0 to L6, each but the last including the next, so six includes are
    // followed. With 7, L7 exists too and the seventh include is refused with status 23.
    for (int level = 0; level <= levels; ++level) {
      std::string text = level == 0 ? "TargetPath=C:\\QW\r\n" : "* level " + std::to_string(level) + "\r\n";
      if (level < levels) text += "Include=" + (m.home.path() / ("L" + std::to_string(level + 1) + ".RSP")).string() + "\r\n";
      m.Rsp(text, "L" + std::to_string(level) + ".RSP");
    }
    const auto run = m.Install({"/R:" + (m.home.path() / "L0.RSP").string(), m.LogSwitch()});
    EXPECT_EQ(run.status, levels == 6 ? 0 : 23) << levels << run.err << m.Log();
    EXPECT_EQ(Has(m.Log(), "Invalid keyword or value found in response file:\n\rInclude="), levels == 7) << m.Log();
  }
}

TEST(InstallProgram, SameDirectoryInAnotherLetterCase) {
  Machine m;
  // The installer's own folder on drive Z: /tmp/a/dist turns into Z:\TMP\A\DIST after both loops.
  std::string upper = "Z:" + Distribution::Path().string();
  // The cast to unsigned char is needed since toupper is undefined for negative values, which a
  // plain char can hold.
  for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  for (char& ch : upper)
    if (ch == '/') ch = '\\';
  const auto run = m.Install({"/T:" + upper, m.LogSwitch()});
  // The target differs from the real folder in letter case, so the refusal shows that the
  // comparison ignores case.
  EXPECT_EQ(run.status, 23) << run.err;
  EXPECT_TRUE(Has(m.Log(), "Sorry, cannot install in same directory as installation program.\n\r")) << m.Log();
}

TEST(InstallProgram, DefaultLogBesideTheInstaller) {
  // A distribution of its own: this case writes its log into it.
  TempDir copy;
  fs::copy(Distribution::Path(), copy.path() / "dist", fs::copy_options::recursive);
  const fs::path dist = copy.path() / "dist";
  Machine m;
  const auto run = m.Install({"/T:C:\\QW"}, dist);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(Has(ReadFileBytes(dist / "Quince.Log"), "CID enabled installation completed at "));
  // A run that fails names its log as the administrator finds it.
  const auto failed = m.Install({"/T:C:\\QW", "/X"}, dist);
  EXPECT_EQ(failed.status, 22);
  EXPECT_TRUE(Has(failed.err, "; see " + (fs::canonical(dist) / "Quince.Log").string() + "\n")) << failed.err;
  EXPECT_FALSE(Has(failed.err, "Z:\\")) << failed.err;
}

// An installation over an earlier one, as an administrator updates: refused without the
// option, and with it the running service is stopped before its files are replaced and
// the new one started; what a copy killed in an earlier run left is cleared away.
TEST(InstallProgram, SecondInstallationOverTheFirst) {
  Machine m;
  const fs::path target = m.c / "QW";
  const std::string rsp = "TargetPath=C:\\QW\r\nUpdateStartupCmd=1\r\n";
  ASSERT_EQ(m.Install({"/R:" + m.Rsp(rsp).string(), "/L1:" + (m.home.path() / "first.log").string()}).status, 0);
  ASSERT_TRUE(WaitForService(true));
  const std::vector<pid_t> first = testing::ProcessesOf(target / "vovevare");
  ASSERT_EQ(first.size(), 1u);

  // Without the option: refused, nothing touched, the service as it was.
  auto run = m.Install({"/R:" + m.Rsp(rsp).string(), m.LogSwitch()});
  EXPECT_EQ(run.status, 23) << run.err;
  EXPECT_TRUE(Has(m.Log(), "Sorry, cannot install over existing copy of QuinceWeb.\n\r")) << m.Log();
  EXPECT_EQ(testing::ProcessesOf(target / "vovevare"), first);

  // A copy killed by an earlier run left its temporary beside the file it was replacing.
  const std::string folder = target.string();
  const pid_t killed = fork();
  if (killed == 0) {
    char name[4096];
    std::snprintf(name, sizeof name, "%s/qweb.qcopy%d-0", folder.c_str(), static_cast<int>(getpid()));
    const int file = open(name, O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (file >= 0 && write(file, "half a program", 14) == 14) close(file);
    pause();
    _exit(0);
  }
  ASSERT_GT(killed, 0);
  ASSERT_TRUE(testing::WaitUntil([&] { return fs::exists(target / ("qweb.qcopy" + std::to_string(killed) + "-0")); }, 10));
  kill(killed, SIGKILL);
  waitpid(killed, nullptr, 0);

  // With it: over the copy, and the service that runs afterwards is the new program.
  fs::remove(m.log);
  run = m.Install({"/R:" + m.Rsp(rsp + "AllowTargetUpdate=1\r\n").string(), m.LogSwitch()});
  EXPECT_EQ(run.status, 0) << run.err << m.Log();
  EXPECT_TRUE(Has(m.Log(), "  Installing over existing copy of QuinceWeb.\n\r")) << m.Log();
  EXPECT_TRUE(testing::WaitUntil([&] { return kill(first[0], 0) != 0; }, 10)) << "the old service still runs";
  ASSERT_TRUE(WaitForService(true));
  const std::vector<pid_t> second = testing::ProcessesOf(target / "vovevare");
  ASSERT_EQ(second.size(), 1u);
  EXPECT_NE(second[0], first[0]);
  for (const auto& entry : fs::recursive_directory_iterator(target))
    EXPECT_EQ(entry.path().filename().string().find(".qcopy"), std::string::npos) << entry.path();

  // An update that leaves the start-up alone still puts back the service it stopped.
  run = m.Install({"/T:C:\\QW", "/L1:" + (m.home.path() / "third.log").string(),
                   "/R:" + m.Rsp("AllowTargetUpdate=1\r\n", "U.RSP").string()});
  EXPECT_EQ(run.status, 0) << run.err;
  ASSERT_TRUE(WaitForService(true));
  const std::vector<pid_t> third = testing::ProcessesOf(target / "vovevare");
  ASSERT_EQ(third.size(), 1u);
  EXPECT_NE(third[0], second[0]);
}

// A target with a blank: its start line is one the start-up commands run at login.
TEST(InstallProgram, TargetWithABlankStartsItsServiceAtLogin) {
  Machine m;
  const fs::path target = m.c / "My Quince";
  const auto run = m.Install({"/R:" + m.Rsp("TargetPath=C:\\My Quince\r\nUpdateStartupCmd=1\r\n").string(), m.LogSwitch()});
  ASSERT_EQ(run.status, 0) << run.err << m.Log();
  EXPECT_EQ(ReadFileBytes(m.c / "STARTUP.CMD"), "\"C:\\My Quince\\STARTKEX\"\r\n\x1A");
  ASSERT_TRUE(WaitForService(true));
  ASSERT_EQ(SendShutServer(1), 0);
  ASSERT_TRUE(WaitForService(false));

  // The login: the autostart entry's command processor runs the boot drive's start-up file.
  const auto login = RunProgram((target / "quince-cmd").string(), {"C:\\STARTUP.CMD"});
  EXPECT_EQ(login.status, 0) << login.err;
  EXPECT_EQ(login.err, "");
  ASSERT_TRUE(WaitForService(true));
  EXPECT_EQ(testing::ProcessesOf(target / "vovevare").size(), 1u);
  // And the next installation finds it there.
  char stored[260] = {};
  os2::PrfQueryProfileString(os2::HINI_USERPROFILE, "Brantle QuinceWeb", "Path", "", stored, sizeof stored);
  EXPECT_STREQ(stored, "C:\\My Quince");
}

// A target whose name the desktop objects and start-up files would cut is refused before
// anything is done.
TEST(InstallProgram, TargetsThatCannotBeCarriedWholeAreRefused) {
  for (const char* target : {"C:\\Q;W", "C:\\Q\"W", "C:\\Q\nW"}) {
    Machine m;
    const auto run = m.Install({"/T:" + std::string(target), m.LogSwitch(), "/R:" + m.Rsp("UpdateStartupCmd=1\r\n").string()});
    EXPECT_EQ(run.status, 23) << target << run.err;
    const std::string log = m.Log();
    EXPECT_TRUE(Has(log, "Sorry, cannot install in a directory whose name holds ; or \" or a control character.\n\r"))
        << target << "\n" << log;
    EXPECT_TRUE(Has(log, "CID enabled installation aborted at ")) << target;
    EXPECT_FALSE(Has(log, "Checking drive")) << target;
    std::size_t entries = 0;
    for (const auto& entry : fs::directory_iterator(m.c)) entries += entry.path().filename() != "BRANTLE";
    EXPECT_EQ(entries, 0u) << target;
    EXPECT_FALSE(fs::exists(m.home.path() / "Desktop")) << target;
  }
}

// The interrupt and break keys do not end a run half way; the programs it starts get them
// back.
TEST(InstallProgram, TheInterruptKeysDoNotEndARun) {
  TempDir copy;
  const fs::path dist = testing::CopyDistribution(Distribution::Path(), copy.path());
  // The desktop-object program waits until the keys were pressed.
  const testing::WaitingProgram objects(dist / "iqweb");
  Machine m;
  const pid_t installer = testing::StartProgram((dist / "qweb-install").string(), {"/T:C:\\QW", m.LogSwitch()});
  ASSERT_GT(installer, 0);
  ASSERT_TRUE(objects.WaitUntilStarted(60));
  kill(installer, SIGINT);
  kill(installer, SIGQUIT);
  objects.Release();
  int status = 0;
  ASSERT_EQ(waitpid(installer, &status, 0), installer);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(Has(m.Log(), "  Adding Quince Pods to desktop...\n\r\n\rCID enabled installation completed at ")) << m.Log();
  // The program the installer started did not inherit the ignored keys.
  const std::string ignored = objects.IgnoredSignals();
  ASSERT_FALSE(ignored.empty());
  const unsigned long mask = std::stoul(ignored, nullptr, 16);
  EXPECT_EQ(mask & ((1ul << (SIGINT - 1)) | (1ul << (SIGQUIT - 1))), 0u) << ignored;
}

TEST(InstallProgram, StepMaskAndVersionWindow) {
  TempDir copy;
  fs::copy(Distribution::Path(), copy.path() / "dist", fs::copy_options::recursive);
  const fs::path dist = copy.path() / "dist";
  // INSTALL.CFG without line 10: the steps of mask 33, the desktop objects alone.
  std::string config = ReadFileBytes(dist / "INSTALL.CFG");
  config = config.substr(0, config.rfind("250"));
  WriteFileBytes(dist / "INSTALL.CFG", config);
  Machine m;
  ScopedEnv older("QUINCE_OS2_VERSION", "200");
  const auto run = m.Install({"/R:" + m.Rsp("TargetPath=C:\\QW\r\nUpdateStartupCmd=1\r\n").string(), m.LogSwitch()}, dist);
  EXPECT_EQ(run.status, 0) << run.err << m.Log();
  EXPECT_FALSE(fs::exists(m.c / "STARTUP.CMD"));
  EXPECT_FALSE(fs::exists(AutostartEntryPath()));
  EXPECT_EQ(IsServiceRunning(1), 0);
  EXPECT_FALSE(fs::exists(m.c / "QW" / "NOTE.KEX"));
  EXPECT_TRUE(fs::exists(m.home.path() / "Desktop" / "QuinceWeb.desktop"));
  // The pods' builder is listed for 2.1 and later only.
  EXPECT_TRUE(fs::exists(m.c / "QW" / "vovevare"));
  EXPECT_FALSE(fs::exists(m.c / "QW" / "bakepods"));
  EXPECT_FALSE(Has(m.Log(), "Pods"));
}

}  // namespace
}  // namespace quince
