// The viewer's settings in real profile files.
#include <gtest/gtest.h>

#include <filesystem>

#include "common/profile_access.h"
#include "common/selection.h"
#include "session/options.h"
#include "session/view_options.h"
#include "pages/view_display_option.h"
#include "platform/profile.h"
#include "support/test_support.h"

namespace quince {
namespace {

using testing::TestHome;

// Checks that what the option functions save comes back on a later load, and that profile values
// they reject leave the defaults in place. SetUp makes C:\QUINCE in a fresh home, moves there and
// clears the options and selection held in memory, so no test sees another's values. The tests
// then go through the save and load functions, or write raw integers to a profile first to control
// just what the loader reads. TearDown resets profile access while home_ still exists, because the
// member is destroyed after it.
class OptionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(home_.Drive('C') / "QUINCE");
    std::filesystem::current_path(home_.Drive('C') / "QUINCE");
    ResetUserOptions();
    ResetViewOptions();
    ResetSelection();
  }
  void TearDown() override { ResetProfileAccess(); }
  TestHome home_;
};

// No profile has been written in this home, so all the values below come from the loaders' own
// defaults. The default directory lies under C:\QUINCE, the directory SetUp made current.
TEST_F(OptionsTest, FirstStartDefaults) {
  LoadUserOptions();
  EXPECT_STREQ(CurrentUserOptions().defaultDir, "C:\\QUINCE\\HTML");
  EXPECT_STREQ(CurrentUserOptions().iconDir, ".\\GRAPHICS");
  EXPECT_EQ(CurrentUserOptions().autoSave, 0);
  ViewRequest request;
  LoadDialogOptions(&request);
  EXPECT_EQ(request.kind, kRequestUnset);
  EXPECT_EQ(int(request.viewUnit), 6);
  EXPECT_EQ(request.showHeaders, 1);
  EXPECT_EQ(request.showMemo, 0);
  EXPECT_EQ(request.spareOption, 1);
}

TEST_F(OptionsTest, UserOptionsRoundTrip) {
  SetFieldText(CurrentUserOptions().defaultDir, "D:\\WEB");
  SetFieldText(CurrentUserOptions().iconDir, "D:\\WEB\\ICONS");
  CurrentUserOptions().autoSave = 1;
  CurrentUserOptions().desktopShadow = 1;
  SaveUserOptions();
  // Stored as the text with its NUL, and the three values as a list.
  std::uint32_t size = 0;
  ASSERT_TRUE(os2::PrfQueryProfileSize(CurrentProfile(), "UserOptions", "DefaultDir", &size));
  // D:\WEB is 6 characters, and the NUL makes 7.
  EXPECT_EQ(size, 7u);
  // Without this reset the checks below would pass on the values still in memory, even if nothing
  // had been stored.
  ResetUserOptions();
  LoadUserOptions();
  EXPECT_STREQ(CurrentUserOptions().defaultDir, "D:\\WEB");
  EXPECT_STREQ(CurrentUserOptions().iconDir, "D:\\WEB\\ICONS");
  EXPECT_EQ(CurrentUserOptions().autoSave, 1);
  // This value was never set. Its 0 between two values of 1 shows that the list keeps its order.
  EXPECT_EQ(CurrentUserOptions().promptOverwrite, 0);
  EXPECT_EQ(CurrentUserOptions().desktopShadow, 1);
  EXPECT_TRUE(std::filesystem::exists(home_.Drive('C') / "QUINCE" / "Qweb.ini"));
}

TEST_F(OptionsTest, PodRequestIsRestored) {
  ViewRequest request;
  request.kind = kRequestPod;
  request.showLegend = 1;
  SetFieldText(request.podPath, "C:\\QUINCE\\PODS\\WEEK.POD");
  SaveDialogOptions(request);
  ViewRequest restored;
  LoadDialogOptions(&restored);
  EXPECT_EQ(restored.kind, kRequestPod);
  EXPECT_EQ(restored.showLegend, 1);
  EXPECT_STREQ(restored.podPath, "C:\\QUINCE\\PODS\\WEEK.POD");
}

TEST_F(OptionsTest, FirstValueZeroGivesAllDefaults) {
  OpenProfile(0, kViewerProfile);
  // The first value is 0 but later ones such as 2 and 8 are not, so the list exists and must be
  // ignored as a whole.
  const std::int32_t stored[12] = {0, 2, 8, 0, 1, 0, 0, 0, 0, 1, 0, 0};
  WriteProfileInts("DlgOptions", "DlgOption1", 12, stored);
  ViewRequest request;
  LoadDialogOptions(&request);
  EXPECT_EQ(request.kind, kRequestUnset);
  EXPECT_EQ(request.viewType, 0);
  EXPECT_EQ(request.showIcons, 1);
  EXPECT_EQ(request.showMemo, 0);
}

TEST_F(OptionsTest, ViewRequestTimesRoundTrip) {
  ViewRequest request;
  request.kind = kRequestView;
  request.viewUnit = 6;
  request.startTime = 1797408000;  // 2026-12-16 08:00 UTC, 00:00 Pacific
  SaveDialogOptions(request);
  ViewRequest restored;
  LoadDialogOptions(&restored);
  EXPECT_EQ(restored.startTime, 1797408000u);
  EXPECT_EQ(restored.endTime, 0u);
  // The request never set startText, so this text is made from the time.
  EXPECT_STREQ(restored.startText, "Dec 16 2026");
}

TEST_F(OptionsTest, ReadViewOptions) {
  OpenProfile(0, kFamilyProfile);
  // 219 and 300 are refused and 220 is accepted. A refused read returns -1 and leaves the display
  // option at 0, though v[2] already holds 0x0400.
  std::int32_t v[22] = {219, 0, 0x0400};
  WriteProfileInts("Brantle Quince", "ViewOptionsInfo", 22, v);
  EXPECT_EQ(ReadViewOptions(0, "Brantle Quince"), -1);
  EXPECT_EQ(ViewDisplayOption(), 0);
  v[0] = 300;
  WriteProfileInts("Brantle Quince", "ViewOptionsInfo", 22, v);
  EXPECT_EQ(ReadViewOptions(0, "Brantle Quince"), -1);
  v[0] = 220;
  v[2 + 11] = 77;
  // The flags keep only the low 16 bits: 0x12345 becomes 0x2345.
  v[2 + 12] = 0x12345;
  WriteProfileInts("Brantle Quince", "ViewOptionsInfo", 22, v);
  EXPECT_EQ(ReadViewOptions(0, "Brantle Quince"), 0);
  EXPECT_EQ(ViewDisplayOption(), 0x0400);
  EXPECT_EQ(CurrentPersonId(), 77u);
  EXPECT_EQ(CurrentPersonFlags(), 0x2345);
  EXPECT_TRUE(CurrentViewOptions().loaded);
}

}  // namespace
}  // namespace quince
