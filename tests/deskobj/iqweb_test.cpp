// iqweb: the launcher and the link it leaves on the desktop, and the setup strings it logs.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/test_support.h"

namespace quince {
namespace {

namespace fs = std::filesystem;
using testing::ReadFileBytes;
using testing::RunProgram;
using testing::ScopedEnv;
using testing::TestHome;

// A private desktop and a log folder, so that the program's log is written.
struct DesktopHome {
  // The order of the members matters: desktop is built from home, and desktopEnv from desktop. The
  // variable is set before a test calls RunProgram, so iqweb can see the private desktop.
  TestHome home;
  fs::path desktop = home.path() / "Desktop";
  ScopedEnv desktopEnv{"QUINCE_DESKTOP", desktop.string()};
  DesktopHome() { fs::create_directories(home.Drive('C') / "BRANTLE" / "KEXLOG"); }
  std::string Log() const { return ReadFileBytes(home.Drive('C') / "BRANTLE" / "KEXLOG" / "RudePods.LOG"); }
  // Counts what lies on the desktop, so that a test can show that nothing was added or left over.
  // The iterator skips "." and "..", and throws if the desktop folder does not exist.
  std::size_t Entries() const {
    std::size_t count = 0;
    for (const auto& entry : fs::directory_iterator(desktop)) {
      (void)entry;
      ++count;
    }
    return count;
  }
};

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(Iqweb, WithoutArgumentsMakesTheDefaultObjects) {
  DesktopHome d;
  // The HTML folder must exist, since iqweb ends with status 1 when there is nothing for the link
  // to point to.
  fs::create_directories(d.home.Drive('C') / "HTML");
  const auto run = RunProgram("iqweb", {});
  EXPECT_EQ(run.status, 0) << run.err;
  const std::string log = d.Log();
  EXPECT_TRUE(Has(log, " 0 EXENAME=C:\\QUINCE.EXE;OBJECTID=<Program>\n\r")) << log;
  EXPECT_TRUE(Has(log, " 0 STARTUPDIR=C:\\;\n\r")) << log;
  // The directory's own separator and the one before HTML: two.
  EXPECT_TRUE(Has(log, " 0 SHADOWID=C:\\\\HTML\n\r")) << log;
  const std::string launcher = ReadFileBytes(d.desktop / "Program.desktop");
  EXPECT_TRUE(Has(launcher, "Name=Program\n")) << launcher;
  // The launcher holds host paths, and the program's name has lost its .EXE there, while the setup
  // string in the log keeps it.
  EXPECT_TRUE(Has(launcher, "Exec=" + (d.home.Drive('C') / "QUINCE").string() + "\n")) << launcher;
  // The expected text has no line end, so the check also holds if the path of the drive's root
  // ends in a slash.
  EXPECT_TRUE(Has(launcher, "Path=" + (d.home.Drive('C')).string())) << launcher;
  // read_symlink returns the target as it is stored in the link, so this checks the stored path
  // itself and not just where it leads.
  EXPECT_EQ(fs::read_symlink(d.desktop / "HTML"), d.home.Drive('C') / "HTML");
}

TEST(Iqweb, InstallationDirectoryAndTitle) {
  DesktopHome d;
  const fs::path qw = d.home.Drive('D') / "QW";
  fs::create_directories(qw / "HTML");
  // The arguments are the title, the installation directory and the program. A title without angle
  // brackets is put into them to form the object id.
  const auto run = RunProgram("iqweb", {"QuinceWeb", "D:\\QW", "QUINCE.EXE"});
  EXPECT_EQ(run.status, 0) << run.err;
  const std::string log = d.Log();
  EXPECT_TRUE(Has(log, " 0 EXENAME=D:\\QW\\QUINCE.EXE;OBJECTID=<QuinceWeb>\n\r")) << log;
  EXPECT_TRUE(Has(log, " 0 STARTUPDIR=D:\\QW;\n\r")) << log;
  EXPECT_TRUE(Has(log, " 0 QuinceWeb\n\r")) << log;
  EXPECT_TRUE(Has(log, " 0 D:\\QW\n\r")) << log;
  // D:\QW does not end in a separator, so just one stands before HTML, unlike the root directory
  // in the default case.
  EXPECT_TRUE(Has(log, " 0 SHADOWID=D:\\QW\\HTML\n\r")) << log;
  const std::string launcher = ReadFileBytes(d.desktop / "QuinceWeb.desktop");
  EXPECT_TRUE(Has(launcher, "Path=" + qw.string() + "\n")) << launcher;
  EXPECT_EQ(fs::read_symlink(d.desktop / "HTML"), qw / "HTML");
}

TEST(Iqweb, TitleInAngleBracketsIsTheObjectIdAsItStands) {
  DesktopHome d;
  fs::create_directories(d.home.Drive('D') / "QW" / "HTML");
  // The brackets are not doubled in the object id, and they are left out of the launcher's file
  // name. The program's name is logged as given, without an added extension.
  const auto run = RunProgram("iqweb", {"<QW_VIEWER>", "D:\\QW", "qweb"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(Has(d.Log(), " 0 EXENAME=D:\\QW\\qweb;OBJECTID=<QW_VIEWER>\n\r")) << d.Log();
  EXPECT_TRUE(fs::exists(d.desktop / "QW_VIEWER.desktop"));
}

TEST(Iqweb, RunTwiceLeavesOneLauncherAndOneLinkThatValidate) {
  DesktopHome d;
  fs::create_directories(d.home.Drive('D') / "QW" / "HTML");
  for (int run = 0; run < 2; ++run) {
    const auto result = RunProgram("iqweb", {"QuinceWeb", "D:\\QW", "qweb"});
    ASSERT_EQ(result.status, 0) << result.err;
  }
  // One launcher and one link: the second run has to replace both, neither failing on them nor
  // adding more.
  EXPECT_EQ(d.Entries(), 2u);
  const fs::path launcher = d.desktop / "QuinceWeb.desktop";
  ASSERT_TRUE(fs::exists(launcher));
  // The skip comes after the checks that need no outside tool, so those count on every machine.
  if (!fs::exists("/usr/bin/desktop-file-validate")) GTEST_SKIP() << "desktop-file-validate missing";
  const auto check = RunProgram("/usr/bin/desktop-file-validate", {launcher.string()});
  EXPECT_EQ(check.status, 0) << check.out << check.err;
}

TEST(Iqweb, MissingHtmlFolderFailsWithAMessage) {
  DesktopHome d;
  fs::create_directories(d.home.Drive('D') / "QW");
  const auto run = RunProgram("iqweb", {"QuinceWeb", "D:\\QW", "qweb"});
  // The failure is reported through both the status and the error stream, and the message names
  // the folder by its host path, not by its drive letter.
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(Has(run.err, (d.home.Drive('D') / "QW" / "HTML").string())) << run.err;
  // The launcher does not depend on the link.
  EXPECT_TRUE(fs::exists(d.desktop / "QuinceWeb.desktop"));
}

TEST(Iqweb, AnInstallationDirectoryThatIsNoFolderChangesNothing) {
  DesktopHome d;
  fs::create_directories(d.home.Drive('D') / "QW" / "HTML");
  // A good run comes first, so that there is a launcher and a link for the failing runs to damage.
  // The blank in the title stays in the file name.
  ASSERT_EQ(RunProgram("iqweb", {"My Cal", "D:\\QW", "qweb"}).status, 0);
  const fs::path launcher = d.desktop / "My Cal.desktop";
  ASSERT_TRUE(fs::exists(launcher)) << d.Entries();
  const std::string before = ReadFileBytes(launcher);
  testing::WriteFileBytes(d.home.Drive('D') / "FILE", "x");
  struct Case {
    const char* directory;
    // A std::string because the host paths are put together at run time; a pointer into such a
    // temporary would dangle. A path that is already a host path is shown unchanged.
    std::string shown;  // what the message names
  } cases[] = {
      {"/nonexistent", "/nonexistent"},
      {"D:\\NOWHERE", (d.home.Drive('D') / "NOWHERE").string()},
      {"D:\\FILE", (d.home.Drive('D') / "FILE").string()},
  };
  for (const Case& c : cases) {
    const auto run = RunProgram("iqweb", {"My Cal", c.directory, "qweb"});
    EXPECT_EQ(run.status, 1) << c.directory;
    EXPECT_TRUE(Has(run.err, "installation directory " + c.shown + " is not a folder")) << run.err;
    // The launcher of the earlier run, and the link, are as they were.
    EXPECT_EQ(ReadFileBytes(launcher), before) << c.directory;
    EXPECT_EQ(fs::read_symlink(d.desktop / "HTML"), d.home.Drive('D') / "QW" / "HTML") << c.directory;
    EXPECT_EQ(d.Entries(), 2u) << c.directory;
  }
}

TEST(Iqweb, HelpAndTooManyArguments) {
  EXPECT_EQ(RunProgram("iqweb", {"--help"}).status, 0);
  // Too many arguments give status 2, which sets wrong usage apart from the status 1 of a run that
  // failed.
  EXPECT_EQ(RunProgram("iqweb", {"a", "b", "c", "d", "e"}).status, 2);
}

}  // namespace
}  // namespace quince
