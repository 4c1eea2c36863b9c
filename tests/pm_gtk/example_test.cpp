// The example program shows its main window with the start page and its icons, the view
// dialog and a message box, and leaves a picture of each.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/pm/picture.h"
#include "pm_gtk/gtk_fixture.h"
#include "support/test_support.h"

namespace quince {
namespace {

TEST(ExampleTest, ExampleShowsItsWindowsAndLeavesPictures) {
  if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr) {
    GTEST_FAIL() << "the example needs a display; scripts/test runs it under Xvfb";
  }
  testing::TempDir pictures;
  const char* keep = std::getenv("QUINCE_SCREENSHOTS");
  const std::filesystem::path folder = keep != nullptr && keep[0] != '\0' ? std::filesystem::path(keep) : pictures.path();
  std::filesystem::create_directories(folder);
  const std::filesystem::path example = testing::ProgramPath("x").parent_path().parent_path() / "tests" / "window_example";
  testing::ScopedEnv compositing("WEBKIT_DISABLE_COMPOSITING_MODE", "1");
  const testing::ProgramRun run = testing::RunProgram(example.string(), {"--screenshots", folder.string()});
  ASSERT_EQ(run.status, 0) << run.err;
  for (const char* name : {"example-frame.png", "example-dialog.png", "example-message.png"}) {
    const std::optional<PictureSummary> summary = SummarizePicture((folder / name).string());
    ASSERT_TRUE(summary.has_value()) << name;
    EXPECT_GT(summary->colors, 16) << name;
  }
  // The title bar and the menu bar hold dark text.
  EXPECT_GT(DarkPixelsInRows((folder / "example-frame.png").string(), 0, 80), 100);
}

}  // namespace
}  // namespace quince
