// Desktop objects on a private desktop folder: a launcher and a shadow made twice leave
// one of each, the launcher is a valid desktop entry whose command and folder go through
// the drive map, a title in angle brackets is the object id, and what cannot be made is
// refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/desktop_object.h"
#include "support/test_support.h"

namespace os2 {
namespace {

using quince::testing::ReadFileBytes;
using quince::testing::RunProgram;
using quince::testing::ScopedEnv;
using quince::testing::TempDir;
using quince::testing::TestHome;
using quince::testing::WriteFileBytes;

// Creates desktop objects through the WinCreateObject calls and checks the files they leave. Paths
// on D: lead into a temporary home that holds the QW folder, and QUINCE_DESKTOP sends the objects
// to a temporary desktop folder. A program object becomes a .desktop file and a shadow a symbolic
// link, so the tests read files, follow links and count directory entries. WinCreateObject returns
// a handle that WinSetObjectData takes to change the object later; zero means refused.
class DesktopObjectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    quince::ResetDesktopObjects();
    std::filesystem::create_directories(home_.Drive('D') / "QW" / "HTML");
    // The file is plain "qweb" while the tests ask for QWEB.EXE, so the lookup has to bridge both
    // the case and the extension.
    WriteFileBytes(home_.Drive('D') / "QW" / "qweb", "#!/bin/sh\n");
  }

  // Counts the entries of the folder itself: a shadow to a directory is one entry and is not
  // descended into.
  std::size_t FilesOnDesktop() const {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(desktop_.path())) ++count;
    return count;
  }

  TestHome home_;
  TempDir desktop_;
  // Initialized from desktop_, so it must be declared after it; members are built in that order
  // and destroyed in reverse.
  ScopedEnv desktopEnv_{"QUINCE_DESKTOP", desktop_.path().string()};
};

TEST_F(DesktopObjectTest, LauncherAndShadowMadeTwiceLeaveOneOfEach) {
  // The second pass meets the objects of the first. With CO_UPDATEIFEXISTS it has to succeed and
  // still leave two files.
  for (int run = 0; run < 2; ++run) {
    const HOBJECT program = WinCreateObject("WPProgram", "QuinceWeb", "EXENAME=D:\\QW\\QWEB.EXE;OBJECTID=<QuinceWeb>",
                                            "<WP_DESKTOP>", CO_UPDATEIFEXISTS);
    ASSERT_NE(program, 0u);
    // The start folder arrives only after the launcher exists, so this call must update the file
    // already written; the Path line checked below comes from it.
    EXPECT_TRUE(WinSetObjectData(program, "STARTUPDIR=D:\\QW;"));
    ASSERT_NE(WinCreateObject("WPShadow", "HTML", "SHADOWID=D:\\QW\\HTML", "<WP_DESKTOP>", CO_UPDATEIFEXISTS), 0u);
  }
  EXPECT_EQ(FilesOnDesktop(), 2u);
  const std::filesystem::path launcher = desktop_.path() / "QuinceWeb.desktop";
  const std::string entry = ReadFileBytes(launcher);
  EXPECT_NE(entry.find("Type=Application\n"), std::string::npos) << entry;
  EXPECT_NE(entry.find("Name=QuinceWeb\n"), std::string::npos) << entry;
  EXPECT_NE(entry.find("Exec=" + (home_.Drive('D') / "QW" / "qweb").string() + "\n"), std::string::npos) << entry;
  EXPECT_NE(entry.find("Path=" + (home_.Drive('D') / "QW").string() + "\n"), std::string::npos) << entry;
  EXPECT_NE(entry.find("Icon="), std::string::npos) << entry;
  EXPECT_NE(std::filesystem::status(launcher).permissions() & std::filesystem::perms::owner_exec,
            std::filesystem::perms::none);
  // The shadow was given no OBJECTID, so its title is its file name.
  const std::filesystem::path shadow = desktop_.path() / "HTML";
  // Must hold before the next line, as read_symlink throws on something that is not a link.
  ASSERT_TRUE(std::filesystem::is_symlink(shadow));
  EXPECT_EQ(std::filesystem::read_symlink(shadow), home_.Drive('D') / "QW" / "HTML");
}

TEST_F(DesktopObjectTest, LauncherIsAValidDesktopEntry) {
  // A folder with a blank and a program argument with characters the command line quotes.
  std::filesystem::create_directories(home_.Drive('D') / "My Apps");
  // Only the folder was created, not "run me": a launcher may name a program that is not there,
  // whereas a shadow of a missing target is refused. The file is named after the OBJECTID, not
  // after the title with its backslash and percent sign.
  ASSERT_NE(WinCreateObject("WPProgram", "Quince\\Web 100%",
                            "EXENAME=D:\\My Apps\\run me;PARAMETERS=-notefile \"C:\\A B\\x$.not\";OBJECTID=<Quince Web>",
                            "<WP_DESKTOP>", CO_REPLACEIFEXISTS),
            0u);
  const std::filesystem::path launcher = desktop_.path() / "Quince Web.desktop";
  ASSERT_TRUE(std::filesystem::exists(launcher));
  // Needs desktop-file-validate installed at this path; the test fails without it.
  const quince::testing::ProgramRun run = RunProgram("/usr/bin/desktop-file-validate", {launcher.string()});
  EXPECT_EQ(run.status, 0) << run.out << run.err << ReadFileBytes(launcher);
  // Quoted, "\" and "$" escaped in the quotes, then every backslash once more.
  EXPECT_NE(ReadFileBytes(launcher).find("-notefile \"C:\\\\\\\\A B\\\\\\\\x\\\\$.not\""), std::string::npos)
      << ReadFileBytes(launcher);
}

TEST_F(DesktopObjectTest, TitleInAngleBracketsIsTheObjectId) {
  ASSERT_NE(WinCreateObject("WPProgram", "<QuinceWeb>", "EXENAME=D:\\QW\\QWEB.EXE", "<WP_DESKTOP>", CO_UPDATEIFEXISTS), 0u);
  EXPECT_TRUE(std::filesystem::exists(desktop_.path() / "QuinceWeb.desktop"));
  // A page's shadow is named after its path, so that saving it again replaces it.
  WriteFileBytes(home_.Drive('D') / "QW" / "HTML" / "Day.htm", "<p>");
  for (int run = 0; run < 2; ++run) {
    // The colon and the backslashes each turn into an underscore, so "D:\QW\HTML\Day.htm" becomes
    // "D__QW_HTML_Day.htm".
    ASSERT_NE(WinCreateObject("WPShadow", "Shadow", "SHADOWID=D:\\QW\\HTML\\Day.htm;OBJECTID=<D:\\QW\\HTML\\Day.htm>",
                              "<WP_DESKTOP>", CO_UPDATEIFEXISTS),
              0u);
  }
  EXPECT_TRUE(std::filesystem::is_symlink(desktop_.path() / "D__QW_HTML_Day.htm"));
  // The launcher and one shadow: the second pass replaced the link instead of adding another.
  EXPECT_EQ(FilesOnDesktop(), 2u);
}

TEST_F(DesktopObjectTest, WhatCannotBeMadeIsRefused) {
  // The first four calls fail for different reasons: an unsupported class, an unknown folder, a
  // program without EXENAME and a shadow whose target does not exist.
  EXPECT_EQ(WinCreateObject("WPFolder", "X", "", "<WP_DESKTOP>", CO_UPDATEIFEXISTS), 0u);
  EXPECT_EQ(WinCreateObject("WPProgram", "X", "EXENAME=D:\\QW\\QWEB.EXE", "<WP_NOWHERE>", CO_UPDATEIFEXISTS), 0u);
  EXPECT_EQ(WinCreateObject("WPProgram", "X", "STARTUPDIR=D:\\QW", "<WP_DESKTOP>", CO_UPDATEIFEXISTS), 0u);
  EXPECT_EQ(WinCreateObject("WPShadow", "Gone", "SHADOWID=D:\\QW\\NOSUCH", "<WP_DESKTOP>", CO_UPDATEIFEXISTS), 0u);
  ASSERT_NE(WinCreateObject("WPShadow", "HTML", "SHADOWID=D:\\QW\\HTML", "<WP_DESKTOP>", CO_FAILIFEXISTS), 0u);
  // The same call as the one before, which succeeded; CO_FAILIFEXISTS turns the existing link into
  // a refusal.
  EXPECT_EQ(WinCreateObject("WPShadow", "HTML", "SHADOWID=D:\\QW\\HTML", "<WP_DESKTOP>", CO_FAILIFEXISTS), 0u);
  EXPECT_FALSE(WinSetObjectData(12345, "STARTUPDIR=D:\\QW"));
  // Only the one accepted shadow is there, so a refused call leaves no file behind.
  EXPECT_EQ(FilesOnDesktop(), 1u);
}

TEST(DesktopFolderTest, ChosenFolderWins) {
  TempDir chosen;
  ScopedEnv env("QUINCE_DESKTOP", chosen.path().string());
  EXPECT_EQ(quince::DesktopDirectory(), chosen.path());
  EXPECT_EQ(quince::ObjectFileName("<C:\\QUINCE\\HTML\\Day.htm>"), "C__QUINCE_HTML_Day.htm");
  // Slashes become underscores and the leading dots are dropped: "../../etc" turns into
  // ".._.._etc" and then "_.._etc", a single name that cannot climb out of the desktop folder.
  EXPECT_EQ(quince::ObjectFileName("<../../etc>"), "_.._etc");
}

}  // namespace
}  // namespace os2
