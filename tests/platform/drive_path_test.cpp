// A name joined to its folder: one rule for the separator at the folder's end.
#include "platform/drive_path.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/path_resolve.h"
#include "support/test_support.h"

namespace quince {
namespace {

TEST(DrivePath, OneSeparatorBetweenFolderAndName) {
  struct Case {
    const char* folder;
    const char* joined;
  } cases[] = {
      {"C:\\QUINCE", "C:\\QUINCE\\QWEB.INI"},
      {"C:\\QUINCE\\", "C:\\QUINCE\\QWEB.INI"},
      {"C:/QUINCE/", "C:/QUINCE/QWEB.INI"},  // a typed folder keeps its own separators
      {"C:/QUINCE", "C:/QUINCE\\QWEB.INI"},
      {"C:", "C:\\QWEB.INI"},                // the drive's root
      {"\\", "\\QWEB.INI"},
      {"", "\\QWEB.INI"},                    // no folder: the current drive's root
      {"C:\\MY NOTES", "C:\\MY NOTES\\QWEB.INI"},
  };
  int row = 0;
  for (const Case& test : cases) {
    ++row;
    EXPECT_EQ(JoinDrivePath(test.folder, "QWEB.INI"), test.joined) << "row " << row;
    EXPECT_EQ(FolderWithSeparator(test.folder) + "QWEB.INI", test.joined) << "row " << row;
  }
}

TEST(DrivePath, EveryFormOfAFolderFindsTheSameFile) {
  testing::TestHome home;
  std::filesystem::create_directories(home.Drive('c') / "QUINCE");
  std::filesystem::path expected;
  ASSERT_EQ(ResolvePath("C:\\QUINCE\\QWEB.INI", &expected), 0);
  for (const char* folder : {"C:\\QUINCE", "C:\\QUINCE\\", "C:/QUINCE/", "c:/quince"}) {
    std::filesystem::path host;
    ASSERT_EQ(ResolvePath(JoinDrivePath(folder, "QWEB.INI"), &host), 0) << folder;
    EXPECT_EQ(host, expected) << folder;
  }
}

}  // namespace
}  // namespace quince
