// A real drag on the GTK desktop under a display: the pointer drags a time, and then a
// file, from one window to another, where the drop handler announces them. The pointer is
// the display's: these tests take the right edge of the screen, where the other window
// tests put nothing, and never run beside each other.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dialogs/drop_handler.h"
#include "platform/pm/drag.h"
#include "platform/pm/drive.h"
#include "platform/pm/frame_window.h"
#include "platform/pm/message_queue.h"
#include "platform/pm/picture.h"
#include "platform/pm/windows.h"
#include "pm_gtk/gtk_fixture.h"
#include "support/test_support.h"

namespace quince {
namespace {

using namespace os2;

// Drags an item with the display's pointer between two windows and checks what the receiving
// client is told. A test describes the item, offers it on the source client and moves the pointer
// to the target client, whose drop handler answers with a time message or a file message. The
// client procedure stores either one in a static log. The tests pump messages until that log is
// filled, since the announcement need not be there when the pointer movement ends.
struct Dropped {
  std::vector<ULONG> times;
  std::vector<std::string> files;
};

Dropped& Log() {
  static Dropped dropped;
  return dropped;
}

MRESULT ClientProcedure(HWND window, ULONG message, MPARAM mp1, MPARAM mp2) {
  if (message == kDroppedTimeMessage) {
    Log().times.push_back(LONGFROMMP(mp1));
    return 0;
  }
  if (message == kDroppedFileMessage) {
    // The path is copied into the log here, so the log does not depend on the sender's buffer
    // after the message has been handled.
    Log().files.emplace_back(static_cast<const char*>(PVOIDFROMMP(mp1)));
    return 0;
  }
  return WinDefWindowProc(window, message, mp1, mp2);
}

class DragTest : public testing::GtkPmTest {
 protected:
  void SetUp() override {
    GtkPmTest::SetUp();
    Log() = Dropped{};
    // Comes before the attachment below, so the target's handler is the one this test attached.
    ResetDropHandlers();
    ASSERT_TRUE(WinRegisterClass(anchor_, "DragClient", ClientProcedure, 0, 0));
    source_ = MakeWindow("Source", 950, &sourceClient_);
    // The source spans 950 to 1100 and the target starts at 1110, so the two do not overlap and
    // the drop point belongs to one window only.
    target_ = MakeWindow("Target", 1110, &targetClient_);
    ASSERT_EQ(AttachDropHandler(targetClient_, targetClient_), 0);
    // Both windows must be on the screen before the pointer moves, or the press and the release
    // could miss them.
    ASSERT_TRUE(WaitForWindowDrawn(source_, 5000));
    ASSERT_TRUE(WaitForWindowDrawn(target_, 5000));
  }

  HWND MakeWindow(const char* title, LONG x, HWND* client) {
    // A title bar alone needs no menu resource, which is why the resource id can be 0 below.
    ULONG flags = FCF_TITLEBAR;
    const HWND frame = WinCreateStdWindow(HWND_DESKTOP, 0, &flags, "DragClient", title, 0, 0, 0, client);
    // The frame is created hidden and gets its place, size and visibility in one call, so it does
    // not first appear elsewhere on the screen.
    WinSetWindowPos(frame, HWND_TOP, x, 300, 150, 200, SWP_MOVE | SWP_SIZE | SWP_SHOW);
    return frame;
  }

  HWND source_ = NULLHANDLE, sourceClient_ = NULLHANDLE;
  HWND target_ = NULLHANDLE, targetClient_ = NULLHANDLE;
};

TEST_F(DragTest, TimeDraggedWithThePointerIsAnnounced) {
  ExternalDragItem time;
  time.type = "Quince Time";
  // The item id is itself the time, and the same number is expected back in the message.
  time.itemId = 1065600000;
  ASSERT_TRUE(OfferDrag(sourceClient_, time));
  ASSERT_TRUE(DragWithMouse(sourceClient_, 60, 60, targetClient_, 60, 60));
  EXPECT_TRUE(PumpMessagesUntil([] { return !Log().times.empty(); }, 10000));
  EXPECT_EQ(Log().times, std::vector<ULONG>{1065600000});
}

TEST_F(DragTest, FileDraggedFromAnotherProgramArrivesAsItsPath) {
  testing::TestHome home;
  std::filesystem::create_directories(home.Drive('C') / "QUINCE" / "PODS");
  testing::WriteFileBytes(home.Drive('C') / "QUINCE" / "PODS" / "Week.pod", "pod");
  ExternalDragItem file;
  file.type = "Quince Pod Data";
  // The container ends in a backslash, so joining it with the source gives
  // C:\QUINCE\PODS\Week.pod.
  file.container = "C:\\QUINCE\\PODS\\";
  file.source = "Week.pod";
  ASSERT_TRUE(OfferDrag(sourceClient_, file));
  ASSERT_TRUE(DragWithMouse(sourceClient_, 60, 60, targetClient_, 60, 60));
  EXPECT_TRUE(PumpMessagesUntil([] { return !Log().files.empty(); }, 10000));
  EXPECT_EQ(Log().files, std::vector<std::string>{"C:\\QUINCE\\PODS\\Week.pod"});
}

TEST_F(DragTest, NoteDraggedFromAnotherProgramIsRenderedIntoQuinceDat) {
  testing::TestHome home;
  std::filesystem::create_directories(home.Drive('C') / "QUINCE");
  // The note names no container, so nothing in it says where a file should go; the expected
  // QUINCE.DAT lies in this current directory.
  std::filesystem::current_path(home.Drive('C') / "QUINCE");
  ExternalDragItem note;
  note.type = "Quince View";
  // The item carries its content directly instead of naming a file, and the drop has to write it
  // out before a path can be announced.
  note.data = std::string(480, '\x54');
  ASSERT_TRUE(OfferDrag(sourceClient_, note));
  ASSERT_TRUE(DragWithMouse(sourceClient_, 60, 60, targetClient_, 60, 60));
  EXPECT_TRUE(PumpMessagesUntil([] { return !Log().files.empty(); }, 10000));
  EXPECT_EQ(Log().files, std::vector<std::string>{"C:\\QUINCE\\QUINCE.DAT"});
  // Compares length and content, so a file cut short or padded beyond the 480 bytes would fail.
  EXPECT_EQ(testing::ReadFileBytes(home.Drive('C') / "QUINCE" / "QUINCE.DAT"), note.data);
}

}  // namespace
}  // namespace quince
