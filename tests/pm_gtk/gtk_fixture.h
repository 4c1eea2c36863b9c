// A window system on the GTK desktop for one test. It needs a display: scripts/test runs
// these tests under one virtual display. Pictures go to QUINCE_SCREENSHOTS when that names
// a folder (to look at them), else to a temporary folder.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/pm/drive.h"
#include "platform/pm/pm_state.h"
#include "support/test_support.h"

namespace quince::testing {

class GtkPmTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr) {
      GTEST_FAIL() << "the GTK tests need a display; scripts/test runs them under Xvfb";
    }
    unsetenv("QUINCE_HEADLESS");
    setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", 0);
    anchor_ = os2::WinInitialize(0);
    ASSERT_NE(anchor_, os2::NULLHANDLE);
    ASSERT_EQ(ActivePmBackend(), PmBackend::kGtk);
    queue_ = os2::WinCreateMsgQueue(anchor_, 0);
    ClearPmRecords();
  }
  void TearDown() override { ResetPm(); }

  // Where a picture of this test goes.
  std::string PicturePath(const std::string& name) const {
    const char* keep = std::getenv("QUINCE_SCREENSHOTS");
    const std::filesystem::path folder = keep != nullptr && keep[0] != '\0' ? std::filesystem::path(keep) : pictures_.path();
    std::filesystem::create_directories(folder);
    return (folder / name).string();
  }

  os2::HAB anchor_ = os2::NULLHANDLE;
  os2::HMQ queue_ = os2::NULLHANDLE;
  TempDir pictures_;
};

}  // namespace quince::testing
