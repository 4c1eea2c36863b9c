// The drop handler with drags made by the test (headless): which types are accepted, a
// time announced by its item id, files from the desktop announced by their own path, a
// dragged note rendered by its source into QUINCE.DAT, and sources that refuse.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/log_file.h"
#include "dialogs/drop_handler.h"
#include "platform/pm/drag.h"
#include "platform/pm/drive.h"
#include "platform/pm/message_queue.h"
#include "platform/pm/resources.h"
#include "platform/pm/windows.h"
#include "pm/pm_fixture.h"
#include "support/test_support.h"

namespace quince {
namespace {

using namespace os2;

// What the two window procedures below have seen since SetUp last cleared it.
struct Announced {
  std::vector<std::string> files;  // 4246, the path as it was when the message came
  std::vector<ULONG> times;        // 4247
  int others = 0;                  // messages the handled window's own procedure saw
};

// The window procedures are plain functions without access to the fixture, so they share this one
// record with the tests.
Announced& Log() {
  static Announced announced;
  return announced;
}

MRESULT NotifiedProcedure(HWND window, ULONG message, MPARAM mp1, MPARAM mp2) {
  if (message == kDroppedFileMessage) {
    // The text is copied at once, so the record stays as it is even if the sender uses its buffer
    // again for the next drop.
    Log().files.emplace_back(static_cast<const char*>(PVOIDFROMMP(mp1)));
    return 0;
  }
  if (message == kDroppedTimeMessage) {
    Log().times.push_back(LONGFROMMP(mp1));
    return 0;
  }
  return WinDefWindowProc(window, message, mp1, mp2);
}

MRESULT TargetProcedure(HWND window, ULONG message, MPARAM mp1, MPARAM mp2) {
  // Counts the drag messages that get through the handler to the window's own procedure, then
  // gives them the default treatment.
  if (message >= DM_DISCARDOBJECT && message <= DM_DROP) ++Log().others;
  return WinDefWindowProc(window, message, mp1, mp2);
}

// Sets up two windows: target_, which items are dragged over and dropped on, and notified_, which
// is told about the file or time that was dropped.
class DropHandlerTest : public testing::HeadlessPmTest {
 protected:
  void SetUp() override {
    // The base class comes first, because registering the window classes needs its anchor block.
    HeadlessPmTest::SetUp();
    // The record, the handlers and the external drags outlive a single test, so what an earlier
    // test left is cleared before anything new is attached.
    Log() = Announced{};
    ResetDropHandlers();
    ResetExternalDrags();
    // A short delay keeps the tests with repeated render requests quick.
    SetRenderRetryDelay(5);
    quince_ = home_.Drive('C') / "QUINCE";
    std::filesystem::create_directories(quince_ / "PODS");
    // The tests expect the rendered QUINCE.DAT in this folder, so it is made the working folder
    // before anything is dropped.
    std::filesystem::current_path(quince_);
    ASSERT_TRUE(WinRegisterClass(anchor_, "Notified", NotifiedProcedure, 0, 0));
    ASSERT_TRUE(WinRegisterClass(anchor_, "Target", TargetProcedure, 0, 0));
    notified_ = WinCreateWindow(HWND_DESKTOP, "Notified", "", 0, 0, 0, 0, 0, NULLHANDLE, HWND_TOP, 1, nullptr, nullptr);
    // The window is visible and 50 by 50, so the point 5, 5 used by the tests lies inside it.
    target_ = WinCreateWindow(HWND_DESKTOP, "Target", "", WS_VISIBLE, 0, 0, 50, 50, NULLHANDLE, HWND_TOP, 2, nullptr, nullptr);
    // Both windows must exist before the handler is attached. If an assertion fails in SetUp, the
    // body of the test does not run.
    ASSERT_EQ(AttachDropHandler(target_, notified_), 0);
  }

  static ExternalDragItem Item(std::string type, ULONG id = 0xFFFFFFFF) {
    ExternalDragItem item;
    item.type = std::move(type);
    item.itemId = id;
    return item;
  }

  testing::TestHome home_;
  std::filesystem::path quince_;
  HWND notified_ = NULLHANDLE;
  HWND target_ = NULLHANDLE;
};

TEST_F(DropHandlerTest, OnlyQuinceTypesMayBeDropped) {
  // Only the first name in a list of types decides: "Quince Time,Plain Text" is accepted and
  // "Plain Text,Quince View" is not. Case matters, and an empty type is refused.
  struct Case {
    const char* type;
    bool accepted;
  };
  const Case cases[] = {
      {"Quince View", true},         {"Quince Time", true},        {"Quince Date", true},
      {"Quince Time and Date", true}, {"Quince Pod Data", true},    {"Quince Time,Plain Text", true},
      {"Plain Text", false},         {"Plain Text,Quince View", false}, {"quince view", false},
      {"", false},
  };
  for (const Case& entry : cases) {
    const DragOverAnswer answer = DragOverWindow(target_, {Item(entry.type)}, 5, 5);
    EXPECT_EQ(answer.indicator, entry.accepted ? DOR_DROP : DOR_NODROP) << entry.type;
    EXPECT_EQ(answer.operation, entry.accepted ? DO_COPY : DO_UNKNOWN) << entry.type;
  }
  // A drop is refused as well, not just the drag over the window. The messages are pumped before
  // the check so that a posted announcement would be noticed.
  EXPECT_FALSE(DropOnWindow(target_, {Item("Plain Text")}, 5, 5));
  PumpMessages();
  EXPECT_TRUE(Log().files.empty());
  EXPECT_TRUE(Log().times.empty());
}

TEST_F(DropHandlerTest, TimeIsAnnouncedByItsItemIdEvenWhenItNamesAFile) {
  // The item carries a container and a source name like a file would, yet only its id, 1065600000,
  // is announced, and its source is never asked to render.
  ExternalDragItem time = Item("Quince Time", 1065600000);
  time.container = "C:\\QUINCE\\";
  time.source = "NOTE.DAT";
  ASSERT_TRUE(DropOnWindow(target_, {time}, 5, 5));
  PumpMessages();
  EXPECT_EQ(Log().times, std::vector<ULONG>{1065600000});
  EXPECT_TRUE(Log().files.empty());
  EXPECT_EQ(ExternalRenderRequests(), 0);
}

TEST_F(DropHandlerTest, FilesFromTheDesktopArriveAsTheirOwnPath) {
  // The first two rows differ in which part brings the separator: "PODS\" with "WEEK.POD", and
  // "PODS" with "\TODAY.POD". Each path must end up with exactly one.
  struct Case {
    const char* type;
    const char* container;
    const char* source;
    const char* path;
  };
  const Case cases[] = {
      {"Quince Pod Data", "C:\\QUINCE\\PODS\\", "WEEK.POD", "C:\\QUINCE\\PODS\\WEEK.POD"},
      {"Quince Pod Data", "C:\\QUINCE\\PODS", "\\TODAY.POD", "C:\\QUINCE\\PODS\\TODAY.POD"},
      // A note file shows at once too: no source would ever report it rendered.
      {"Quince View", "C:\\QUINCE\\", "Dentist.not", "C:\\QUINCE\\Dentist.not"},
  };
  for (const Case& entry : cases) {
    // Cleared for each row, so the comparison below also shows that the drop was announced just
    // once.
    Log().files.clear();
    ExternalDragItem file = Item(entry.type);
    file.container = entry.container;
    file.source = entry.source;
    ASSERT_TRUE(DropOnWindow(target_, {file}, 5, 5));
    PumpMessages();
    EXPECT_EQ(Log().files, std::vector<std::string>{entry.path}) << entry.source;
  }
  EXPECT_EQ(ExternalRenderRequests(), 0);
}

TEST_F(DropHandlerTest, DraggedNoteIsRenderedIntoQuinceDat) {
  ExternalDragItem note = Item("Quince View");
  // The note has no container and no source name, only data, so the handler has to ask the source
  // to render it.
  note.data = std::string(480, '\x2A');
  ASSERT_TRUE(DropOnWindow(target_, {note}, 5, 5));
  PumpMessages();
  EXPECT_EQ(Log().files, std::vector<std::string>{"C:\\QUINCE\\QUINCE.DAT"});
  EXPECT_EQ(testing::ReadFileBytes(quince_ / "QUINCE.DAT"), note.data);
  EXPECT_EQ(ExternalRenderRequests(), 1);
  // The handler keeps the path as well, and it matches the one that was announced.
  EXPECT_STREQ(DropPath(), "C:\\QUINCE\\QUINCE.DAT");
}

TEST_F(DropHandlerTest, SourceThatAsksToRetryIsAskedUpToFiveTimes) {
  ExternalDragItem slow = Item("Quince View");
  slow.data = "rendered at last";
  // Four refusals and then success make 4 + 1 = 5 requests, the last one allowed.
  slow.refusals = 4;
  ASSERT_TRUE(DropOnWindow(target_, {slow}, 5, 5));
  PumpMessages();
  EXPECT_EQ(ExternalRenderRequests(), 5);
  EXPECT_EQ(Log().files.size(), 1u);
  EXPECT_EQ(testing::ReadFileBytes(quince_ / "QUINCE.DAT"), "rendered at last");

  // Starts the request count again; otherwise the second drop would bring it to 10. The old
  // QUINCE.DAT is removed too, since its absence is checked at the end.
  ResetExternalDrags();
  Log().files.clear();
  std::filesystem::remove(quince_ / "QUINCE.DAT");
  // Now the fifth request is refused as well. There is no sixth, so no file is written and nothing
  // is announced, although the drop itself was accepted.
  slow.refusals = 5;
  ASSERT_TRUE(DropOnWindow(target_, {slow}, 5, 5));
  PumpMessages();
  EXPECT_EQ(ExternalRenderRequests(), 5);
  EXPECT_TRUE(Log().files.empty());
  EXPECT_FALSE(std::filesystem::exists(quince_ / "QUINCE.DAT"));
}

TEST_F(DropHandlerTest, SourceThatRefusesWithoutRetryIsAskedOnce) {
  ExternalDragItem refusing = Item("Quince View");
  refusing.refusals = 1;
  // Without the offer to retry, a single refusal ends the matter.
  refusing.retry = false;
  ASSERT_TRUE(DropOnWindow(target_, {refusing}, 5, 5));
  PumpMessages();
  EXPECT_EQ(ExternalRenderRequests(), 1);
  EXPECT_TRUE(Log().files.empty());
}

TEST_F(DropHandlerTest, OtherManipulationMessagesBeepAndGoOn) {
  // Empties the beep log, so that the entries counted below come from these two messages alone.
  ClearPmRecords();
  WinSendMsg(target_, DM_RENDERFILE, 0, 0);
  WinSendMsg(target_, DM_DROPHELP, 0, 0);
  ASSERT_EQ(BeepLog().size(), 2u);
  EXPECT_EQ(BeepLog()[0].frequency, 1000u);
  EXPECT_EQ(BeepLog()[0].duration, 1000u);
  // Besides the beep, both messages still reach the window's own procedure.
  EXPECT_EQ(Log().others, 2);
}

TEST_F(DropHandlerTest, RenderCompleteIsLogged) {
  // The fixture makes no log folder, so this test makes one before it opens the log.
  std::filesystem::create_directories(home_.Drive('C') / "BRANTLE" / "KEXLOG");
  OpenLogFile(9);
  ExternalDragItem note = Item("Quince View");
  note.data = "x";
  ASSERT_TRUE(DropOnWindow(target_, {note}, 5, 5));
  PumpMessages();
  // The name is fetched while the log is open and serves only to explain a failure.
  const std::string logName = LogFileName(9);
  // The log is closed before it is read, so that no text is still waiting in a buffer. The test
  // then joins whatever files the folder holds and does not depend on the log's name.
  CloseLogFile();
  std::string hostLog;
  for (const auto& entry : std::filesystem::directory_iterator(home_.Drive('C') / "BRANTLE" / "KEXLOG")) {
    hostLog += testing::ReadFileBytes(entry.path());
  }
  EXPECT_NE(hostLog.find("Render Complete"), std::string::npos) << logName;
  EXPECT_NE(hostLog.find("ulItemID"), std::string::npos);
}

}  // namespace
}  // namespace quince
