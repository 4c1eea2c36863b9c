// Drive letters, OS/2 paths resolved to host paths, and the errno translation.
#include "platform/drive_map.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_ops.h"
#include "platform/host_error.h"
#include "platform/os2_codes.h"
#include "platform/path_resolve.h"
#include "support/test_support.h"

namespace quince {
namespace {

namespace fs = std::filesystem;
using testing::ScopedEnv;
using testing::TestHome;

// Checks the translation between OS/2 paths and host paths in both directions, and the table that
// turns errno values into OS/2 codes. The drive tests start from a TestHome, build a small tree
// below its drives directory, change settings through ScopedEnv, and compare the answers with host
// paths put together by hand. Environment variables and the working directory belong to the whole
// process, so a test that needs a certain current drive sets the directory itself before it asks.
void Touch(const fs::path& path) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << "x";
}

// A failed resolve is recorded together with the path and the function goes on, because an ASSERT
// cannot be used in a function that returns a value. The caller's own comparison then runs as
// well.
fs::path Resolved(std::string_view os2Path) {
  fs::path host;
  EXPECT_EQ(ResolvePath(os2Path, &host), 0) << os2Path;
  return host;
}

// Where the drives live: QUINCE_HOME, else XDG_DATA_HOME (when absolute), else HOME, else
// the home the password file gives the user.
TEST(DriveMap, HomeFromTheEnvironmentAndThePasswordFile) {
  // The last two rows end at the password file, so their expected path is built from the entry of
  // whoever runs the test.
  const passwd* user = getpwuid(getuid());
  ASSERT_NE(user, nullptr);
  const std::string fromFile = std::string(user->pw_dir) + "/.local/share/quince";
  struct Case {
    // A missing value and an empty string are separate cases that must both fall through: the
    // third row has an empty QUINCE_HOME and a relative XDG_DATA_HOME, so HOME decides and gives
    // /h/.local/share/quince.
    std::optional<std::string> quince, xdg, home;
    std::string expected;
  } cases[] = {
      {"/q", "/x", "/h", "/q"},
      {std::nullopt, "/x", "/h", "/x/quince"},
      {"", "relative", "/h", "/h/.local/share/quince"},
      {std::nullopt, std::nullopt, "", fromFile},
      {std::nullopt, std::nullopt, std::nullopt, fromFile},
  };
  // Every row sets all three variables, so nothing from the surrounding environment decides a
  // result.
  for (const Case& test : cases) {
    ScopedEnv quince("QUINCE_HOME", test.quince);
    ScopedEnv xdg("XDG_DATA_HOME", test.xdg);
    ScopedEnv home("HOME", test.home);
    EXPECT_EQ(QuinceHome().string(), test.expected) << test.expected;
  }
}

TEST(DriveMap, LettersMapToDirectoriesOfTheHome) {
  TestHome home;
  fs::path root;
  // A drive nobody used yet does not exist for a look, and is made on first use.
  EXPECT_EQ(DriveRoot('d', &root, DriveUse::kLookOnly), os2::ERROR_INVALID_DRIVE);
  // The refused look must leave no directory behind, or asking about a drive would bring it into
  // being.
  EXPECT_FALSE(fs::exists(home.path() / "drives" / "d"));
  ASSERT_EQ(DriveRoot('d', &root), 0);
  EXPECT_EQ(root, home.path() / "drives" / "d");
  EXPECT_TRUE(fs::is_directory(root));
  ASSERT_EQ(DriveRoot('Z', &root), 0);
  EXPECT_EQ(root, fs::path("/"));
  // '[' is the character right after 'Z', so it catches a range check that is one too wide.
  for (char bad : {'1', ':', '\0', '['}) EXPECT_EQ(DriveRoot(bad, &root), os2::ERROR_INVALID_DRIVE);
}

TEST(DriveMap, EnvironmentMapsAndRemovesDrives) {
  TestHome home;
  testing::TempDir elsewhere;
  // The three settings are an existing directory, an empty value that takes the drive away, and a
  // directory that does not exist. The last two both make the drive invalid.
  ScopedEnv mapped("QUINCE_DRIVE_Q", elsewhere.path().string());
  ScopedEnv removed("QUINCE_DRIVE_R", "");
  ScopedEnv missing("QUINCE_DRIVE_S", (elsewhere.path() / "gone").string());
  fs::path root;
  ASSERT_EQ(DriveRoot('q', &root), 0);
  EXPECT_EQ(root, elsewhere.path());
  EXPECT_EQ(DriveRoot('R', &root), os2::ERROR_INVALID_DRIVE);
  EXPECT_EQ(DriveRoot('S', &root), os2::ERROR_INVALID_DRIVE);
  EXPECT_FALSE(fs::exists(elsewhere.path() / "gone"));  // never made for the user
  EXPECT_EQ(ResolvePath("R:\\FILE", &root), os2::ERROR_INVALID_DRIVE);

  // Bit 0 stands for A, so Q is bit 16 and C is bit 2. D has neither a setting nor a directory at
  // this point, which is why its bit 3 must be clear.
  const std::uint32_t map = MappedDrives();
  EXPECT_TRUE(map & (1u << ('Q' - 'A')));
  EXPECT_FALSE(map & (1u << ('R' - 'A')));
  EXPECT_TRUE(map & (1u << ('C' - 'A')));  // the boot drive
  EXPECT_TRUE(map & (1u << 25));           // Z:
  EXPECT_FALSE(map & (1u << ('D' - 'A')));
}

TEST(DriveMap, BootDrive) {
  TestHome home;
  EXPECT_EQ(BootDriveLetter(), 'C');
  ScopedEnv boot("QUINCE_BOOT_DRIVE", "e");
  EXPECT_EQ(BootDriveLetter(), 'E');
  // A digit is no drive letter, so the answer falls back to C and does not keep the earlier E.
  ScopedEnv bad("QUINCE_BOOT_DRIVE", "7");
  EXPECT_EQ(BootDriveLetter(), 'C');
}

TEST(PathResolve, DrivesSeparatorsAndDots) {
  TestHome home;
  const fs::path c = home.Drive('c');
  fs::create_directories(c / "TOOLS" / "WEB");
  // Paths without a drive or without a leading separator start from here, and C is the current
  // drive because this directory lies inside its tree.
  fs::current_path(c / "TOOLS");
  // Most of these targets do not exist, since resolving must also serve files about to be created.
  // A leading backslash means the root of the current drive, while a leading slash without a drive
  // is already a host path.
  struct Case {
    const char* os2;
    fs::path host;
  } cases[] = {
      {"C:\\a\\b", c / "a" / "b"},
      {"C:/a/b", c / "a" / "b"},
      {"c:\\a\\\\b\\", c / "a" / "b"},
      {"C:", c / "TOOLS"},  // the current directory of the current drive
      {"C:\\", c},
      {"C:name", c / "TOOLS" / "name"},
      {"D:name", home.path() / "drives" / "d" / "name"},  // another drive stands at its root
      {"WEB\\x.htm", c / "TOOLS" / "WEB" / "x.htm"},
      {".\\WEB\\..\\y", c / "TOOLS" / "y"},
      {"\\top", c / "top"},
      {"C:\\..\\..\\etc\\passwd", c / "etc" / "passwd"},  // never above the drive's root
      {"..\\..\\..", c},
      {"/usr/bin", fs::path("/usr/bin")},
      {"Z:\\usr\\bin", fs::path("/usr/bin")},
  };
  for (const Case& test : cases) EXPECT_EQ(Resolved(test.os2), test.host) << test.os2;
  fs::path host;
  // An empty path is an error and does not stand for the current directory.
  EXPECT_EQ(ResolvePath("", &host), os2::ERROR_PATH_NOT_FOUND);
  // A name without a drive takes its letter from the working directory, still C:\TOOLS here.
  EXPECT_EQ(DriveLetterOfPath("x.htm"), 'C');
  EXPECT_EQ(DriveLetterOfPath("d:\\x"), 'D');
  EXPECT_EQ(DriveLetterOfPath("/tmp"), 'Z');
}

TEST(PathResolve, NamesMatchWithoutRegardToCase) {
  TestHome home;
  const fs::path c = home.Drive('c');
  Touch(c / "QUINCE.DAT");
  Touch(c / "SUB" / "Deeper" / "QUINCE.DAT");
  EXPECT_EQ(Resolved("C:\\Quince.dat"), c / "QUINCE.DAT");
  // Each component is matched on its own, so the spelling may differ at every level.
  EXPECT_EQ(Resolved("c:\\sub\\DEEPER\\quince.Dat"), c / "SUB" / "Deeper" / "QUINCE.DAT");
  // New names keep their case, below existing directories found case-insensitively too.
  EXPECT_EQ(Resolved("C:\\sub\\New.Txt"), c / "SUB" / "New.Txt");
  // "sub" is found as SUB, but NewDir is missing, so from there on the rest is taken as written.
  EXPECT_EQ(Resolved("C:\\sub\\NewDir\\more\\A.b"), c / "SUB" / "NewDir" / "more" / "A.b");
}

TEST(PathResolve, ExactNameWinsOverOtherCases) {
  TestHome home;
  const fs::path c = home.Drive('c');
  // Both files can exist side by side only on a case-sensitive host file system. 'A' sorts before
  // 'a' in byte order, which decides the mixed spelling at the end.
  Touch(c / "a.txt");
  Touch(c / "A.TXT");
  EXPECT_EQ(Resolved("C:\\a.txt"), c / "a.txt");
  EXPECT_EQ(Resolved("C:\\A.TXT"), c / "A.TXT");
  // Neither matches exactly: the first in byte order, whatever the directory's order.
  EXPECT_EQ(Resolved("C:\\a.TXT"), c / "A.TXT");
}

// What the resolver keeps of a folder: a name another program makes there later is found
// once the folder's time moved; a reading made while the folder's time was recent is not
// trusted, since a change within the same tick leaves the time as it was; and the process's
// own changes through the platform drop what was kept even when the time tells nothing.
TEST(PathResolve, KeptFoldersFollowTheirChanges) {
  TestHome home;
  const fs::path c = home.Drive('c');
  const fs::path old = c / "OLD";
  const fs::path recent = c / "RECENT";
  fs::create_directories(old);
  fs::create_directories(recent);
  const auto longAgo = fs::file_time_type::clock::now() - std::chrono::hours(1);
  fs::last_write_time(old, longAgo);

  // Kept, then changed by someone else: the moved time makes the folder read again.
  EXPECT_EQ(Resolved("C:\\OLD\\later.txt"), old / "later.txt");
  Touch(old / "LATER.TXT");
  EXPECT_EQ(Resolved("C:\\OLD\\later.txt"), old / "LATER.TXT");

  // Read while recent, changed within the same tick (the time put back): read again.
  const auto recentTime = fs::last_write_time(recent);
  EXPECT_EQ(Resolved("C:\\RECENT\\same.txt"), recent / "same.txt");
  Touch(recent / "SAME.TXT");
  fs::last_write_time(recent, recentTime);
  EXPECT_EQ(Resolved("C:\\RECENT\\same.txt"), recent / "SAME.TXT");

  // The process's own delete, with the folder's time put back: the listing follows it.
  const fs::path listed = c / "LISTED";
  Touch(listed / "a");
  Touch(listed / "B");
  fs::last_write_time(listed, longAgo);
  std::vector<std::string> names;
  ASSERT_EQ(ListFolder("C:\\LISTED", &names), 0);
  EXPECT_EQ(names, (std::vector<std::string>{"B", "a"}));
  ASSERT_EQ(os2::DosDelete("C:\\LISTED\\A"), 0);
  fs::last_write_time(listed, longAgo);
  ASSERT_EQ(ListFolder("C:\\LISTED", &names), 0);
  EXPECT_EQ(names, (std::vector<std::string>{"B"}));
  EXPECT_EQ(ListFolder("C:\\NOWHERE", &names), os2::ERROR_PATH_NOT_FOUND);
}

TEST(DriveMap, HostPathsShownAsOs2Paths) {
  TestHome home;
  const fs::path c = home.Drive('c');
  fs::create_directories(c / "QUINCE" / "deep");
  // QWEB was never created: the translation works on the path and does not need the file.
  EXPECT_EQ(Os2PathOfHost(c / "QUINCE" / "QWEB"), "C:\\QUINCE\\QWEB");
  EXPECT_EQ(Os2PathOfHost(c), "C:\\");
  EXPECT_EQ(Os2PathOfHost("/usr/bin/env"), "Z:\\usr\\bin\\env");
  EXPECT_EQ(Os2PathOfHost("/"), "Z:\\");
  // A drive mapped inside another's directory is the nearer one.
  ScopedEnv inner("QUINCE_DRIVE_Q", (c / "QUINCE").string());
  // The path lies inside both C and Q. The longer directory wins, giving Q:\deep\f and not
  // C:\QUINCE\deep\f.
  EXPECT_EQ(Os2PathOfHost(c / "QUINCE" / "deep" / "f"), "Q:\\deep\\f");
  // A name that only starts like a drive directory is not inside it.
  std::string beside = (fs::canonical(home.path()) / "drives" / "cx").string().substr(1);
  // The expected text starts from the canonical home, so links in the temporary path are already
  // resolved, and its leading slash was cut because "Z:\" supplies the separator.
  for (char& ch : beside)
    if (ch == '/') ch = '\\';
  EXPECT_EQ(Os2PathOfHost(home.path() / "drives" / "cx"), "Z:\\" + beside);
}

// What a person reads for a path is its host path; what does not resolve stays as given.
TEST(PathResolve, HostPathTextForPeople) {
  TestHome home;
  const fs::path c = home.Drive('c');
  Touch(c / "QUINCE" / "HTML" / "DAY.HTM");
  ScopedEnv noDrive("QUINCE_DRIVE_R", "");
  struct Case {
    const char* os2;
    std::string shown;
  } cases[] = {
      {"C:\\QUINCE\\HTML\\Day.htm", (c / "QUINCE" / "HTML" / "DAY.HTM").string()},
      {"c:/quince/html/New.htm", (c / "QUINCE" / "HTML" / "New.htm").string()},
      {"Z:\\tmp\\x", "/tmp/x"},
      {"/var/www/index.htm", "/var/www/index.htm"},
      {"R:\\NOWHERE\\X", "R:\\NOWHERE\\X"},
      {"", ""},
  };
  for (const Case& test : cases) EXPECT_EQ(HostPathText(test.os2), test.shown) << test.os2;
}

// What a person types is kept as a drive path: a host path under a drive's folder becomes
// that drive's path, one elsewhere a path of Z:; drive and relative paths stay as typed.
TEST(PathResolve, TypedPathsAreKeptAsDrivePaths) {
  TestHome home;
  const fs::path c = home.Drive('c');
  Touch(c / "QUINCE" / "HTML" / "DAY.HTM");
  struct Case {
    std::string typed;
    std::string kept;
  } cases[] = {
      {(c / "QUINCE" / "HTML" / "Mine.htm").string(), "C:\\QUINCE\\HTML\\Mine.htm"},
      {(c / "QUINCE" / "HTML" / ".." / "HTML" / "Mine.htm").string(), "C:\\QUINCE\\HTML\\Mine.htm"},
      {"/tmp/x.htm", "Z:\\tmp\\x.htm"},
      {"C:\\QUINCE\\HTML\\Day.htm", "C:\\QUINCE\\HTML\\Day.htm"},
      {"HTML\\Day.htm", "HTML\\Day.htm"},
      {"", ""},
  };
  for (const Case& test : cases) EXPECT_EQ(Os2PathOfTyped(test.typed), test.kept) << test.typed;
  // Shown and typed back, a drive path comes back as itself.
  EXPECT_EQ(Os2PathOfTyped(HostPathText("C:\\QUINCE\\HTML\\Mine.htm")), "C:\\QUINCE\\HTML\\Mine.htm");
}

TEST(DriveMap, CurrentDriveFollowsTheWorkingDirectory) {
  TestHome home;
  const fs::path c = home.Drive('c');
  fs::create_directories(c / "TOOLS" / "WEB");
  fs::current_path(c / "TOOLS" / "WEB");
  char drive = 0;
  std::string directory;
  ASSERT_EQ(CurrentDriveAndDirectory(&drive, &directory), 0);
  EXPECT_EQ(drive, 'C');
  // The directory comes back without the drive and without a leading backslash, so a drive's root
  // is the empty string.
  EXPECT_EQ(directory, "TOOLS\\WEB");
  fs::current_path(c);
  ASSERT_EQ(CurrentDriveAndDirectory(&drive, &directory), 0);
  EXPECT_EQ(drive, 'C');
  EXPECT_EQ(directory, "");
  // The host root is outside C's directory, so only Z is left to hold it.
  fs::current_path("/");
  ASSERT_EQ(CurrentDriveAndDirectory(&drive, &directory), 0);
  EXPECT_EQ(drive, 'Z');
  EXPECT_EQ(directory, "");
}

// The drives are looked up once and kept; a drive made or taken away afterwards, in the
// drives directory or by a setting, is still seen at the next question.
TEST(DriveMap, DrivesMadeOrTakenAwayLaterAreSeen) {
  TestHome home;
  const fs::path c = home.Drive('c');
  const fs::path inside = home.path() / "drives" / "e" / "WORK";
  // This first question fills the table that the later changes must not leave stale.
  EXPECT_EQ(Os2PathOfHost(c / "A"), "C:\\A");
  // Only the prefix is compared, because the rest depends on where the temporary home lies.
  EXPECT_EQ(Os2PathOfHost(inside).substr(0, 3), "Z:\\");
  fs::create_directories(inside);
  EXPECT_EQ(Os2PathOfHost(inside), "E:\\WORK");
  fs::remove_all(home.path() / "drives" / "e");
  EXPECT_EQ(Os2PathOfHost(inside).substr(0, 3), "Z:\\");
  // The same with a drives directory last changed long ago, whose table is kept.
  fs::last_write_time(home.path() / "drives",
                      fs::file_time_type::clock::now() - std::chrono::hours(1));
  // Asking here makes the table be kept against the old time stamp; creating the directory next
  // gives the drives directory a new one.
  EXPECT_EQ(Os2PathOfHost(inside).substr(0, 3), "Z:\\");
  fs::create_directories(inside);
  EXPECT_EQ(Os2PathOfHost(inside), "E:\\WORK");

  // This directory is outside the drives directory, so removing it later does not change that
  // directory's time stamp and must be noticed in another way.
  const fs::path elsewhere = home.path() / "elsewhere";
  fs::create_directories(elsewhere / "SUB");
  ScopedEnv mapped("QUINCE_DRIVE_M", elsewhere.string());
  EXPECT_EQ(Os2PathOfHost(elsewhere / "SUB"), "M:\\SUB");
  fs::remove_all(elsewhere);
  // The setting still names the directory, but a mapping whose target is gone no longer counts as
  // a drive.
  EXPECT_EQ(Os2PathOfHost(elsewhere / "SUB").substr(0, 3), "Z:\\");
}

TEST(HostError, ErrnoBecomesThePlatformCode) {
  // Several errno values share one code: EACCES, EPERM, EISDIR and EEXIST all become access
  // denied.
  struct Case {
    int error;
    int code;
  } cases[] = {
      {0, os2::NO_ERROR},
      {ENOENT, os2::ERROR_FILE_NOT_FOUND},
      {ENOTDIR, os2::ERROR_PATH_NOT_FOUND},
      {EACCES, os2::ERROR_ACCESS_DENIED},
      {EPERM, os2::ERROR_ACCESS_DENIED},
      {EISDIR, os2::ERROR_ACCESS_DENIED},
      {EEXIST, os2::ERROR_ACCESS_DENIED},
      {EMFILE, os2::ERROR_TOO_MANY_OPEN_FILES},
      {EBADF, os2::ERROR_INVALID_HANDLE},
      {ENOMEM, os2::ERROR_NOT_ENOUGH_MEMORY},
      {EXDEV, os2::ERROR_NOT_SAME_DEVICE},
      {EROFS, os2::ERROR_WRITE_PROTECT},
      {EWOULDBLOCK, os2::ERROR_SHARING_VIOLATION},
      {EINVAL, os2::ERROR_INVALID_PARAMETER},
      {ENOSPC, os2::ERROR_DISK_FULL},
      {ENAMETOOLONG, os2::ERROR_FILENAME_EXCED_RANGE},
      {EIO, os2::ERROR_GEN_FAILURE},
  };
  for (const Case& test : cases)
    EXPECT_EQ(os2::Os2CodeFromErrno(test.error), test.code) << "errno " << test.error;

  testing::TempDir dir;
  // ENOENT alone cannot tell a missing file from a missing directory. Given the path, the
  // translation separates them by whether the parent exists.
  const fs::path inExisting = dir.path() / "missing.txt";
  const fs::path inMissing = dir.path() / "nodir" / "missing.txt";
  EXPECT_EQ(os2::Os2CodeFromErrno(ENOENT, &inExisting), os2::ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(os2::Os2CodeFromErrno(ENOENT, &inMissing), os2::ERROR_PATH_NOT_FOUND);
}

}  // namespace
}  // namespace quince
