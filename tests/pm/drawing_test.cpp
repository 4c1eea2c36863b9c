// Drawing on the headless backend: a window paints when it is shown or invalidated, its
// drawing is recorded as operations and kept as a picture, the inverting mix undoes
// itself, and the picture can be written as a PNG file.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/pm/gpi.h"
#include "platform/pm/message_queue.h"
#include "platform/pm/messages.h"
#include "platform/pm/picture.h"
#include "platform/pm/resources.h"
#include "platform/pm/windows.h"
#include "pm/pm_fixture.h"
#include "support/test_support.h"

namespace quince {
namespace {

using namespace os2;

int& Paints() {
  static int paints = 0;
  return paints;
}

// Paints a dark-blue window with a cyan frame line and a caption, as the installer's
// prompt line does.
MRESULT PaintingProcedure(HWND window, ULONG message, MPARAM mp1, MPARAM mp2) {
  if (message != WM_PAINT) return WinDefWindowProc(window, message, mp1, mp2);
  ++Paints();
  RECTL area;
  HPS space = WinBeginPaint(window, NULLHANDLE, &area);
  WinFillRect(space, &area, CLR_DARKBLUE);
  GpiSetColor(space, CLR_CYAN);
  POINTL from{10, 10};
  POINTL to{190, 10};
  GpiMove(space, &from);
  GpiLine(space, &to);
  POINTL text{20, 30};
  GpiCharStringAt(space, &text, -1, "Approximate Completion");
  WinEndPaint(space);
  return 0;
}

class DrawingTest : public testing::HeadlessPmTest {
 protected:
  void SetUp() override {
    HeadlessPmTest::SetUp();
    Paints() = 0;
    ASSERT_TRUE(WinRegisterClass(anchor_, "Painting", PaintingProcedure, 0, 0));
    window_ = WinCreateWindow(HWND_DESKTOP, "Painting", "", WS_VISIBLE, 0, 0, 200, 60,
                              NULLHANDLE, HWND_TOP, 1, nullptr, nullptr);
    ASSERT_NE(window_, NULLHANDLE);
  }
  HWND window_ = NULLHANDLE;
};

TEST_F(DrawingTest, PaintingIsRecordedAndKept) {
  PumpMessages();
  EXPECT_EQ(Paints(), 1);
  const std::vector<DrawOp>& log = DrawLog(window_);
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0].kind, DrawOp::Kind::kFill);
  EXPECT_EQ(log[0].rgb, 0x000080u);
  EXPECT_EQ(log[1].kind, DrawOp::Kind::kLine);
  EXPECT_EQ(log[1].rgb, 0x00FFFFu);
  EXPECT_EQ(log[2].text, "Approximate Completion");
  EXPECT_EQ(log[2].font, "10.System Proportional");
  // The picture counts y upwards: the line is 10 pixels above the bottom edge.
  EXPECT_EQ(PictureColorAt(window_, 100, 10), 0x00FFFFu);
  EXPECT_EQ(PictureColorAt(window_, 100, 11), 0x000080u);
  EXPECT_EQ(PictureColorAt(window_, 195, 10), 0x000080u);
  EXPECT_FALSE(PictureColorAt(window_, 200, 10).has_value());
}

TEST_F(DrawingTest, InvalidatingPaintsAgainOnce) {
  PumpMessages();
  WinInvalidateRect(window_, nullptr, false);
  WinInvalidateRect(window_, nullptr, false);
  PumpMessages();
  EXPECT_EQ(Paints(), 2);
  WinShowWindow(window_, false);
  WinInvalidateRect(window_, nullptr, false);
  PumpMessages();
  EXPECT_EQ(Paints(), 2);  // a hidden window does not paint
}

TEST_F(DrawingTest, InvertingTwiceRestoresThePicture) {
  PumpMessages();
  HPS space = WinGetPS(window_);
  GpiSetMix(space, FM_INVERT);
  POINTL from{0, 0};
  POINTL corner{49, 20};
  GpiMove(space, &from);
  GpiBox(space, DRO_FILL, &corner, 0, 0);
  EXPECT_EQ(PictureColorAt(window_, 5, 5), 0xFFFF7Fu);  // dark blue turned over
  EXPECT_EQ(PictureColorAt(window_, 49, 20), 0xFFFF7Fu);  // the corner is inside
  EXPECT_EQ(PictureColorAt(window_, 50, 5), 0x000080u);
  GpiMove(space, &from);
  GpiBox(space, DRO_FILL, &corner, 0, 0);
  WinReleasePS(space);
  EXPECT_EQ(PictureColorAt(window_, 5, 5), 0x000080u);
  EXPECT_TRUE(DrawLog(window_).back().invert);
}

TEST_F(DrawingTest, FontMetricsFollowThePresentationParameter) {
  HPS space = WinGetPS(window_);
  FONTMETRICS normal;
  ASSERT_TRUE(GpiQueryFontMetrics(space, sizeof(normal), &normal));
  WinReleasePS(space);
  const char large[] = "18.Helv";
  ASSERT_TRUE(WinSetPresParam(window_, PP_FONTNAMESIZE, sizeof(large), large));
  space = WinGetPS(window_);
  FONTMETRICS bigger;
  ASSERT_TRUE(GpiQueryFontMetrics(space, sizeof(bigger), &bigger));
  POINTL box[TXTBOX_COUNT];
  ASSERT_TRUE(GpiQueryTextBox(space, 4, "100%", TXTBOX_COUNT, box));
  WinReleasePS(space);
  EXPECT_GT(normal.lAveCharWidth, 0);
  EXPECT_GT(normal.lMaxBaselineExt, normal.lMaxAscender);
  EXPECT_GT(bigger.lMaxBaselineExt, normal.lMaxBaselineExt);
  EXPECT_GT(box[TXTBOX_BOTTOMRIGHT].x, 0);
  char font[40];
  EXPECT_EQ(WinQueryPresParam(window_, PP_FONTNAMESIZE, 0, nullptr, sizeof(font), font, 0), sizeof(large));
  EXPECT_STREQ(font, "18.Helv");
}

TEST_F(DrawingTest, PictureIsWrittenAsPng) {
  PumpMessages();
  testing::TempDir dir;
  const std::filesystem::path png = dir.path() / "prompt.png";
  ASSERT_TRUE(SaveWindowPicture(window_, png.string()));
  const std::string bytes = testing::ReadFileBytes(png);
  ASSERT_GT(bytes.size(), 8u);
  EXPECT_EQ(bytes.substr(1, 3), "PNG");
  ASSERT_TRUE(CaptureWindow(window_, (dir.path() / "capture.png").string()));
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "capture.png"));
}

}  // namespace
}  // namespace quince
