// The page dispatcher: parameter strings, templates, and whole pages against a scripted
// service.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstring>

#include "page_fixture.h"
#include "pages/dispatcher.h"
#include "pages/html_writer.h"
#include "pages/param_string.h"
#include "pages/view_display_option.h"
#include "pages/view_request.h"
#include "platform/os2_codes.h"
#include "support/local_time.h"
#include "support/packed_value.h"
#include "support/test_support.h"
#include "support/view_builder.h"

namespace quince {
namespace {

using testing::Local;
using testing::Value;
using testing::PageTest;
using testing::ReadFileBytes;
using testing::View;
using testing::WriteFileBytes;

TEST(RequestParamsTest, PairsByViewType) {
  struct Case {
    std::uint8_t type;
    std::int16_t filter;
    int mask;
    const char* params;
  } cases[] = {
      {0, 0, 1, "?ViewType=DayView?StartTime=s?NoLinks=Yes?NoHeaders=No?HIDECol=HideMemo"},
      {9, 0, 1, "?ViewType=DayView?StartTime=s?NoLinks=Yes?NoHeaders=No?HIDECol=HideMemo"},
      {1, 0, 2, "?ViewType=WeekView?StartTime=s?NoLinks=Yes?NoHeaders=No?HIDECol=HideMemo"},
      {2, 0, 4, "?ViewType=MonthView?StartTime=s?NoLinks=Yes?NoHeaders=No?HIDECol=HideMemo"},
      {3, 9, 8,
       "?ViewType=TodoView?EndTime=e?LookupEndTime=e?Status=Completed?StartTime=s?NoLinks=Yes"
       "?NoHeaders=No?HIDECol=HideMemo"},
      {3, -9, 8,
       "?ViewType=TodoView?EndTime=e?LookupEndTime=e?Status=Open?StartTime=s?NoLinks=Yes"
       "?NoHeaders=No?HIDECol=HideMemo"},
      {3, 0, 8,
       "?ViewType=TodoView?EndTime=e?LookupEndTime=e?StartTime=s?NoLinks=Yes?NoHeaders=No"
       "?HIDECol=HideMemo"},
      {4, 0, 16, "?ViewType=PhoneView?StartTime=s?NoLinks=Yes?NoHeaders=No?HIDECol=HideMemo"},
      {5, 0, 64,
       "?ViewType=LookupView?EndTime=e?LookupStartTime=s?LookupEndTime=e?StartTime=s"
       "?NoLinks=Yes?NoHeaders=No?HIDECol=HideMemo"},
      {6, 0, 64,
       "?ViewType=LookupView?EndTime=e?LookupStartTime=s?LookupEndTime=e?StartTime=s"
       "?NoLinks=Yes?NoHeaders=No?HIDECol=HideMemo"},
  };
  for (const Case& c : cases) {
    ViewRequest request = View(c.type, "s", "e");
    request.todoFilter = c.filter;
    int mask = 0;
    EXPECT_EQ(RequestParams(request, &mask), c.params) << int(c.type);
    EXPECT_EQ(mask, c.mask) << int(c.type);
  }
}

TEST(RequestParamsTest, OptionsColumnsAndColour) {
  ViewRequest request;
  request.kind = kRequestNote;
  request.showMemo = 1;
  EXPECT_EQ(RequestParams(request, nullptr), "?NoLinks=Yes?NoHeaders=No");

  request.showHeaders = 0;
  request.showIcons = 0;
  request.showLegend = 1;
  request.showType = request.showStatus = request.showRepeat = 0;
  request.showMemo = request.showPriority = 0;
  request.hasBgColour = 1;
  request.bgColour[0] = 0x0A;
  request.bgColour[1] = 0xbc;
  request.bgColour[2] = 0xF0;
  EXPECT_EQ(RequestParams(request, nullptr),
            "?NoLinks=Yes?ShowLegend=Yes?NoIcons=Yes?NoHeaders=Yes?HIDECol=HideType"
            "?HIDECol=HideStatus?HIDECol=HideRepeat?HIDECol=HideMemo?HIDECol=HideTodo"
            "?BGCOLOR=0ABCF0");
}

TEST_F(PageTest, DayPageGolden) {
  const TimeValue day = Local(2026, 12, 16);
  NoteRecord dentist = Note(1, kNoteAppointment, day + 9 * 3600, day + 10 * 3600, "Dentist");
  NoteRecord meeting =
      Note(2, kNoteMeeting, day + 9 * 3600 + 1800, day + 10 * 3600 + 1800,
           "Plan <b>budget</b> & \"costs\"");
  SetFieldText(meeting.who, "Ann");
  SetFieldText(meeting.where, "Room 4");
  meeting.memoId = 7;
  NoteRecord todo = Note(3, kNoteToDo, day + 14 * 3600, day + 14 * 3600,
                         "<script>alert(1)</script>");
  todo.status = kStatusCompleted;
  SetNotes({dentist, meeting, todo});

  ViewRequest request = View(kViewDay);
  request.showMemo = 1;
  EXPECT_EQ(Generate(request), Golden("day.htm"));

  ASSERT_FALSE(Models().empty());
  const NoteRecord sent = Models().back();
  EXPECT_EQ(Value(sent.startTime), day);
  EXPECT_EQ(Value(sent.timeUnit), kUnitDay);
  // The template is kept beside the program for whoever asks why a page came out empty.
  const std::string log = ReadFileBytes(home_.path() / "Note.log");
  ASSERT_EQ(log.size(), sizeof(NoteRecord));
  NoteRecord logged;
  std::memcpy(&logged, log.data(), sizeof logged);
  EXPECT_EQ(Value(logged.startTime), day);
  EXPECT_EQ(Value(logged.noteType), kNoteAny);
  // The start was written back as a date, and the output went back to the scratch file.
  ASSERT_NE(CurrentParams(), nullptr);
  EXPECT_EQ(ParamGet(*CurrentParams(), "StartTime"), "Dec 16 2026");
  EXPECT_TRUE(std::filesystem::exists(home_.path() / "qweb.tmp"));
  EXPECT_EQ(ReadFileBytes(home_.path() / "qweb.tmp"), "");
}

TEST_F(PageTest, EmptyDayHasNoTableTags) {
  SetNotes({});
  EXPECT_EQ(Generate(View(kViewDay)), Golden("empty_day.htm"));
}

TEST_F(PageTest, PhoneBookGolden) {
  NoteRecord carol = Note(1, kNotePhoneCall, PhoneBookTime, PhoneBookTime, "");
  SetFieldText(carol.who, "Carol <Jones>");
  NoteRecord bob = Note(2, kNotePhoneCall, PhoneBookTime, PhoneBookTime, "");
  SetFieldText(bob.who, "Bob Smith");
  SetFieldText(bob.what, "555-1234");
  SetFieldText(bob.comment, "1 Main St\nSpringfield");
  // Sent in the wrong order: the list sorts them by last name.
  SetNotes({bob, carol});
  EXPECT_EQ(Generate(View(kViewPhone)), Golden("phone.htm"));
  const NoteRecord sent = Models().back();
  EXPECT_EQ(Value(sent.noteType), kNotePhoneCall);
  EXPECT_EQ(Value(sent.startTime), PhoneBookTime);
  EXPECT_EQ(Value(sent.endTime), PhoneBookTime + 1);
  EXPECT_EQ(Value(sent.noteFlags) & 0x0101, 0x0101);
}

TEST_F(PageTest, NotePageGolden) {
  const TimeValue day = Local(2026, 12, 16);
  SetNotes({Note(1, kNoteAppointment, day + 9 * 3600, day + 10 * 3600, "Dentist")});
  ViewRequest request;
  request.kind = kRequestNote;
  request.hasNote = 1;
  request.note = Note(9, kNoteAppointment, day, day, "dropped");
  request.note.timeUnit = kUnitDay;
  request.note.reminderStyle = 0x0302;  // the low byte is the display kind: a schedule
  EXPECT_EQ(Generate(request), Golden("note.htm"));
  EXPECT_EQ(Value(Models().back().noteId), 9u);
}

TEST_F(PageTest, TodoTemplates) {
  SetNotes({});
  struct Case {
    std::int16_t filter;
    std::uint16_t selectFlags;
    std::int16_t status;
  } cases[] = {{kTodoAll, 0x2000, 1}, {kTodoCompleted, 0xA000, -9}, {kTodoOpen, 0xA000, 9}};
  for (const Case& c : cases) {
    ViewRequest request = View(kViewTodo, "", "");
    request.todoFilter = c.filter;
    Generate(request);
    const NoteRecord sent = Models().back();
    EXPECT_EQ(Value(sent.noteType), kNoteToDo);
    EXPECT_EQ(Value(sent.startTime), 0u);
    EXPECT_EQ(Value(sent.endTime), LatestTime);
    EXPECT_EQ(Value(sent.selectFlags), c.selectFlags) << c.filter;
    EXPECT_EQ(Value(sent.status), c.status) << c.filter;
    EXPECT_EQ(Value(sent.priority), 0);
  }
}

TEST_F(PageTest, CurrentPeriodRule) {
  SetNotes({});
  SetViewDisplayOption(0x0400);
  Generate(View(kViewWeek, "today"));
  NoteRecord sent = Models().back();
  EXPECT_EQ(Value(sent.repeatParent), 86400u);
  EXPECT_EQ(Value(sent.displayNext), 9);
  // Another week than this one: nothing added.
  Generate(View(kViewWeek, "dec 30 2026"));
  sent = Models().back();
  EXPECT_EQ(Value(sent.repeatParent), 0u);
  EXPECT_EQ(Value(sent.displayNext), 0);
  // 0x0800 adds it whatever the period.
  SetViewDisplayOption(0x0800);
  Generate(View(kViewWeek, "dec 30 2026"));
  EXPECT_EQ(Value(Models().back().repeatParent), 86400u);
}

TEST_F(PageTest, CustomPeriodWithoutEnd) {
  SetNotes({});
  Generate(View(kViewCustom, "dec 1 2026", ""));
  ASSERT_NE(CurrentParams(), nullptr);
  EXPECT_FALSE(ParamGet(*CurrentParams(), "EndTime"));
  EXPECT_FALSE(ParamGet(*CurrentParams(), "LookupEndTime"));
  const NoteRecord sent = Models().back();
  EXPECT_EQ(Value(sent.startTime), Local(2026, 12, 1));
  EXPECT_EQ(Value(sent.endTime), Local(2026, 12, 2) - 1);  // the service's default: one unit
}

// An end that names a day takes in the whole day: the period of "dec 1" to "dec 3" ends at
// the last second of the third; an end with a time of day ends at that time.
TEST_F(PageTest, CustomPeriodEndsWithItsLastDay) {
  SetNotes({});
  Generate(View(kViewCustom, "dec 1 2026", "dec 3 2026"));
  EXPECT_EQ(Value(Models().back().endTime), Local(2026, 12, 4) - 1);
  Generate(View(kViewCustom, "dec 1 2026", "dec 3 2026 3pm"));
  EXPECT_EQ(Value(Models().back().endTime), Local(2026, 12, 3, 15, 0));
}

// The scratch files are made new: a file of that name that a running process holds or
// another user made, or a link to another file, is left alone and never removed by the
// clean-up; ours are, and so are those a process that has gone left behind.
TEST_F(PageTest, ScratchFilesAreNeverAnotherFile) {
  SetNotes({});
  const std::filesystem::path here = std::filesystem::current_path();
  WriteFileBytes(here / "qweb.tmp", "held by another");
  const int held = open((here / "qweb.tmp").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  WriteFileBytes(here / "victim", "precious");
  std::filesystem::create_symlink(here / "victim", here / "Note.log");
  BindScratchOutput();
  Generate(View(kViewDay));
  RemoveScratchFiles();
  EXPECT_EQ(ReadFileBytes(here / "qweb.tmp"), "held by another");
  EXPECT_EQ(ReadFileBytes(here / "victim"), "precious");
  EXPECT_TRUE(std::filesystem::is_symlink(here / "Note.log"));
  close(held);
  std::filesystem::remove(here / "Note.log");
  if (geteuid() == 0) {
    // Another user's file, which nobody holds.
    WriteFileBytes(here / "Note.log", "another user's");
    ASSERT_EQ(chown((here / "Note.log").c_str(), 65534, 65534), 0);
    BindScratchOutput();
    Generate(View(kViewDay));
    RemoveScratchFiles();
    EXPECT_EQ(ReadFileBytes(here / "Note.log"), "another user's");
    std::filesystem::remove(here / "Note.log");
  }

  // What a process that was killed left behind: nobody holds them any longer.
  WriteFileBytes(here / "qweb.tmp", "left by a crash");
  WriteFileBytes(here / "Note.log", "left by a crash");
  BindScratchOutput();
  Generate(View(kViewDay));
  EXPECT_EQ(std::filesystem::file_size(here / "Note.log"), sizeof(NoteRecord));
  EXPECT_NE(ReadFileBytes(here / "qweb.tmp"), "left by a crash");
  RemoveScratchFiles();
  EXPECT_FALSE(std::filesystem::exists(here / "qweb.tmp"));
  EXPECT_FALSE(std::filesystem::exists(here / "Note.log"));
}

// A program that wants its scratch files only when something goes to them: a page makes
// none and no folder; text written between pages makes the folder and qweb.tmp; no copy of
// the request is kept.
TEST_F(PageTest, ScratchFilesOnFirstWriteOnly) {
  SetNotes({});
  const std::filesystem::path folder = std::filesystem::current_path() / "scratch";
  int made = 0;
  ScratchPolicy policy;
  policy.makeFolder = [&] {
    ++made;
    std::filesystem::create_directory(folder);
    return folder;
  };
  policy.onFirstWrite = true;
  policy.requestCopies = false;
  SetScratchPolicy(std::move(policy));
  BindScratchOutput();
  Generate(View(kViewDay));
  EXPECT_EQ(made, 0);
  EXPECT_FALSE(std::filesystem::exists(folder));
  HtmlText("between pages");
  EXPECT_EQ(made, 1);
  RemoveScratchFiles();
  EXPECT_FALSE(std::filesystem::exists(folder / "qweb.tmp"));
  EXPECT_FALSE(std::filesystem::exists(folder / "Note.log"));
}

TEST_F(PageTest, KindNineMakesAnEmptyPageAndKindZeroNone) {
  ViewRequest request;
  request.kind = kRequestUnset;
  EXPECT_EQ(Generate(request), "");
  EXPECT_TRUE(Models().empty());
  request.kind = kRequestNone;
  EXPECT_EQ(GeneratePage("none.htm", request), -1);
  EXPECT_FALSE(std::filesystem::exists(home_.path() / "none.htm"));
}

TEST_F(PageTest, PageThatCannotBeOpened) {
  std::string text, title;
  SetPageMessageHandler([&](const std::string& t, const std::string& h) {
    text = t;
    title = h;
  });
  EXPECT_EQ(GeneratePage("nowhere\\page.htm", View(kViewDay)), os2::ERROR_PATH_NOT_FOUND);
  // The platform's text, naming the page as a person reads it, and the system's reason.
  EXPECT_EQ(text, "Error opening " + (std::filesystem::current_path() / "nowhere" / "page.htm").string() +
                      ".  Does the directory exist? (No such file or directory)");
  EXPECT_EQ(title, "Error");
  EXPECT_TRUE(Models().empty());
}

TEST_F(PageTest, FailedSendWritesTheErrorBlock) {
  ViewRequest request = View(kViewDay);
  request.showHeaders = 0;
  service_.reset();  // nobody answers the buffer request
  const std::string page = GenerateFailing(request, kPageNoDelivery);
  EXPECT_EQ(page.rfind("<P><B>An error occured.  The function <EM>SetSummaryDisplayModel()</EM>"
                       " returned the value ", 0),
            0u);
  EXPECT_EQ(page.find("<TABLE"), std::string::npos);
}

TEST_F(PageTest, AmpersandInTheStartSplitsIt) {
  SetNotes({});
  Generate(View(kViewDay, "today&NoHeaders=Yes"));
  ASSERT_NE(CurrentParams(), nullptr);
  EXPECT_EQ(ParamGet(*CurrentParams(), "StartTime"), "Dec 16 2026");
  // The smuggled pair comes first, so it is the one read: no page head.
  EXPECT_EQ(ParamGet(*CurrentParams(), "NoHeaders"), "Yes");
  EXPECT_EQ(ReadFileBytes(home_.path() / "page.htm").rfind("<TR><TH", 0), 0u);
}

}  // namespace
}  // namespace quince
