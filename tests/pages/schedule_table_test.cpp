// The schedule table, legend and footer: entries as the summary list gives them, pages
// as they come out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/id_list.h"
#include "page_fixture.h"
#include "pages/dispatcher.h"
#include "pages/html_escape.h"
#include "pages/html_writer.h"
#include "pages/legend.h"
#include "pages/page_output.h"
#include "pages/param_string.h"
#include "pages/schedule_table.h"
#include "pages/view_request.h"
#include "support/test_support.h"
#include "support/view_builder.h"

namespace quince {
namespace {

using testing::PageTest;
using testing::View;

// Feeds invented summary rows to the page generator and compares the schedule table, legend and
// footer that come out. A test fills g_entries, then Generate reaches the rows through FakeCount
// and FakeText, which TableTest installs as the summary source. An entry is five tab-separated
// fields: markers, start, end, type and description. LegendTest goes past the generator and
// captures WriteFooter in a string. The rows must be in place before Generate is called.
std::vector<std::string> g_entries;
std::size_t FakeCount() { return g_entries.size(); }
// Rows count from one: row 1 is g_entries[0]. Row 0 and rows past the end give an empty string
// instead of reading outside the vector.
std::string FakeText(std::size_t row) {
  return row >= 1 && row <= g_entries.size() ? g_entries[row - 1] : std::string();
}

class TableTest : public PageTest {
 protected:
  // The source functions read g_entries when they are called, so a test can fill it after this has
  // run.
  void SetUp() override {
    PageTest::SetUp();
    SetNotes({});
    SetSummarySource({FakeCount, FakeText});
  }
  // g_entries is a global and outlives the fixture; left filled, its rows would show up in the
  // next table test.
  void TearDown() override {
    g_entries.clear();
    PageTest::TearDown();
  }
};

TEST(SplitTimeAndDateTest, Fields) {
  struct Case {
    const char* field;
    // Offset of the date's first character. Zero is a field that is only a date, nullopt a field
    // without one: "10:00 AM Mon 12/2" gives 9, the length of "10:00 AM " with its blank.
    std::optional<std::size_t> at;
  } cases[] = {
      {"10:00 AM Mon 12/2", 9}, {"Mon 12/2", 0},   {"10:00 AM", std::nullopt},
      {"->10:00", std::nullopt}, {"->->", std::nullopt}, {"", std::nullopt},
      {" 9:00 Wed Dec 16", 6},  {"  9:00", std::nullopt}, {"  Dec 1", 2},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitTimeAndDate(c.field), c.at) << c.field;
}

TEST(ConvertDescriptionTest, EscapesAndCutsWithoutSplittingEntities) {
  EXPECT_EQ(ConvertDescription("a\nb"), "a<BR>b");
  EXPECT_EQ(ConvertDescription("<script>&\""), "&lt;script&gt;&amp;&quot;");
  // The limit is 259 characters of converted text, counted after escaping, not of the input.
  EXPECT_EQ(ConvertDescription(std::string(300, 'a')), std::string(259, 'a'));
  // 257 characters, then a line feed (4) that does not fit whole: it is left out.
  EXPECT_EQ(ConvertDescription(std::string(257, 'a') + "\nbcd"), std::string(257, 'a') + "bc");
  // The 259th character is an ampersand: it is kept whole as its entity.
  EXPECT_EQ(ConvertDescription(std::string(258, 'a') + "&b"), std::string(258, 'a') + "&amp;");
  // 255 characters and the four of <BR> make exactly 259, so the break still fits and the b after
  // it is cut.
  EXPECT_EQ(ConvertDescription(std::string(255, 'a') + "\nb"), std::string(255, 'a') + "<BR>");
}

// Three neighbouring rows fall on Wed Dec 16 and the fourth on Thu Dec 17, so the golden page
// covers both a repeated date and a change of date.
TEST_F(TableTest, WeekShowsADateOncePerRun) {
  g_entries = {"      \t 9:00 Wed Dec 16\t\tAppointment: \tDentist",
               "      \t11:00 Wed Dec 16\t\tMeeting:     \tReview",
               "      \t14:00 Wed Dec 16\t\tPhone Call:  \tCall Bob",
               "      \t 8:00 Thu Dec 17\t\tToDo: \tTaxes"};
  EXPECT_EQ(Generate(View(kViewWeek, "today")), Golden("week.htm"));
}

// The marker bytes stand in the first field, before the first tab. The third row carries two of
// them, to show that one does not hide the other.
TEST_F(TableTest, MonthMarkers) {
  g_entries = {"\xFB x     \t 9:00 Tue Dec 1\t\tMeet: \tStandup",
               "    \x08   \t 9:00 Wed Dec 2\t\tAppt: \tWeekly review",
               "  \xFE \x08   \t10:00 Wed Dec 2\t\tNote: \tBoth"};
  EXPECT_EQ(Generate(View(kViewMonth, "today")), Golden("month.htm"));
}

// The fake source returns the same three rows whatever the filter, so differences between the
// golden pages come from the page code, not from the entries.
TEST_F(TableTest, TodoEachFilter) {
  g_entries = {"\xFB     (5)\t 9:00 Dec 1\t\t\tFile taxes", "?     \t\t\t\tCall mom",
               "!   \x14 [2 times] (10)\t\t\t\tRenew passport"};
  const struct {
    std::int16_t filter;
    const char* golden;
  } cases[] = {{kTodoAll, "todo_all.htm"},
               {kTodoCompleted, "todo_completed.htm"},
               {kTodoOpen, "todo_open.htm"}};
  for (const auto& c : cases) {
    ViewRequest request = View(kViewTodo, "");
    request.todoFilter = c.filter;
    request.showIcons = 0;
    request.showLegend = 1;  // no legend without icons
    EXPECT_EQ(Generate(request), Golden(c.golden)) << c.golden;
  }
}

// The last entry is on Dec 4 but the period ends on Dec 5, so a caption that took its end from the
// rows would differ from one that takes it from the request.
TEST_F(TableTest, CustomPeriodCaptionHasBothEnds) {
  g_entries = {"      \t 9:00 Tue Dec 1\t\tAppointment: \tA",
               "      \t 9:00 Fri Dec 4\t\tAppointment: \tB"};
  EXPECT_EQ(Generate(View(kViewCustom, "dec 1 2026", "dec 5 2026")), Golden("custom.htm"));
}

// Unlike the week, the day view repeats the date: both Dec 16 rows carry it. The date also comes
// before the time here, although the entry has them the other way round, and " 9:00" keeps its
// padding blank.
TEST_F(TableTest, DayViewDatesAreBoldInEveryRow) {
  g_entries = {"  \tTue Dec 15\t\t\tA", "  \t 9:00 Wed Dec 16\t\t\tB",
               "  \t10:00 Wed Dec 16\t\t\tC"};
  const std::string page = Generate(View(kViewDay, "today"));
  EXPECT_NE(page.find("<TR>\n<TD><B>Tue Dec 15</B>\n"), std::string::npos);
  EXPECT_NE(page.find("<TR>\n<TD><B>Wed Dec 16</B>\n<TD ALIGN=CENTER> 9:00\n"),
            std::string::npos);
  EXPECT_NE(page.find("<TR>\n<TD><B>Wed Dec 16</B>\n<TD ALIGN=CENTER>10:00\n"),
            std::string::npos);
}

TEST_F(TableTest, HiddenColumns) {
  g_entries = {"\xFB \xFE \x14 (3)\t 9:00\t10:00\tAppt: \tX"};
  ViewRequest request = View(kViewDay, "today");
  request.showMemo = 1;
  std::string page = Generate(request);
  EXPECT_NE(page.find("<TH>Start\n<TH>End\n<TH>Status\n<TH>Repeat\n<TH>Memo\n<TH>Priority\n"
                      "<TH>Type\n<TH>Description\n"),
            std::string::npos);
  // The caption spans the whole table, so its colspan must equal the number of headings: eight
  // here, and three once five columns are switched off below.
  EXPECT_NE(page.find("colspan=8>"), std::string::npos);
  request.showType = request.showStatus = request.showRepeat = request.showMemo = 0;
  request.showPriority = 0;
  page = Generate(request);
  EXPECT_NE(page.find("colspan=3>"), std::string::npos);
  EXPECT_NE(page.find("<TH>Start\n<TH>End\n<TH>Description\n<TR>\n"), std::string::npos);
  EXPECT_EQ(page.find("(3)"), std::string::npos);  // HideTodo took the priority column
}

TEST_F(TableTest, TypeIconsBySubstring) {
  // "Appointment" does not contain "Appt", so it gets note.gif just as the unknown "<x>" does,
  // while "Phone Book" and "Call" share call.gif. The colon and padding of the type field are not
  // part of the ALT text.
  g_entries = {"\t\t\tAppointment: \ta", "\t\t\tAppt: \tb",   "\t\t\tToDo: \tc",
               "\t\t\tProg: \td",        "\t\t\tPhone Book:  \te", "\t\t\tCall: \tf",
               "\t\t\t<x>: \tg"};
  const std::string page = Generate(View(kViewDay, "today"));
  for (const char* image :
       {"note.gif\" ALT=\"Appointment\"", "appt.gif\" ALT=\"Appt\"", "todo.gif\" ALT=\"ToDo\"",
        "Prog.gif\" ALT=\"Prog\"", "call.gif\" ALT=\"Phone Book\"", "call.gif\" ALT=\"Call\"",
        "note.gif\" ALT=\"&lt;x&gt;\""})
    EXPECT_NE(page.find(image), std::string::npos) << image;
}

TEST_F(TableTest, RowsAreCutAt30000) {
  // One entry more than the limit. The caption has to give the number of rows written, 30000, not
  // the number the source reports.
  g_entries.assign(30001, "\t\t\t\tx");
  const std::string page = Generate(View(kViewMonth, "today"));
  EXPECT_NE(page.find("Monthly Schedule<BR>\n30000 Notes"), std::string::npos);
  std::size_t rows = 0;
  for (std::size_t at = page.find("<TD>x\n"); at != std::string::npos;
       at = page.find("<TD>x\n", at + 1))
    ++rows;
  EXPECT_EQ(rows, 30000u);
}

// A description may hold a tab of its own, so it is everything after the entry's fourth tab. That
// inner tab starts the Address cell: "a\n    b\tc" gives "a<BR>    b" and then "c".
TEST_F(TableTest, PhoneBookAddressCells) {
  struct Case {
    const char* description;
    const char* cells;
  } cases[] = {
      {"a<b", "<TD>a&lt;b\n"},
      {"a\n    b\tc", "<TD>a<BR>    b\n<TD>c\n"},
      {"a\nb", "<TD>a<BR>b\n"},
      {"a\n    b\n    c\td\ne", "<TD>a<BR>    b<BR>    c\n<TD>d<BR>e\n"},
      {"a\nb\nc", "<TD>a<BR>b<BR>c\n<TD>a\nb\nc\n"},
  };
  for (const Case& c : cases) {
    // The last entry decides the Address column: it has a line feed.
    g_entries = {std::string("\t\t\t\t") + c.description, "\t\t\t\tlast\nline"};
    const std::string page = Generate(View(kViewPhone, ""));
    EXPECT_NE(page.find("<TH>Description\n<TH>Address\n"), std::string::npos);
    // The <TR> on either side pins the whole row, so a missing or an extra cell fails the match.
    EXPECT_NE(page.find(std::string("<TR>\n") + c.cells + "\n<TR>"), std::string::npos)
        << c.description;
  }
}

class LegendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetHtmlWriter();
    SetIconDirectory("G");
  }
  // The current parameters point at params_, a member of this fixture, so they are cleared before
  // it is destroyed.
  void TearDown() override {
    SetCurrentParams(nullptr);
    ResetHtmlWriter();
  }
  // Writes a footer for the given columns and returns its text. The parameters are moved into the
  // member because the pointer set here stays current after the return, until the next call or
  // TearDown.
  std::string Footer(std::initializer_list<KeywordId> ids, bool icons, ParamString params) {
    IdList columns(kIdListNamed);
    for (KeywordId id : ids) IdListAdd(static_cast<std::uint32_t>(id), "", &columns);
    params_ = std::move(params);
    SetCurrentParams(&params_);
    StringPageOutput out;
    // Declared after out, so the binding ends while the buffer it refers to still exists.
    ScopedPageOutput bind(&out);
    WriteFooter(columns, icons);
    return out.Text();
  }
  ParamString params_;
};

// Closes the footer with or without a legend, so the expected texts below end in it.
constexpr char kRule[] = "<HR>This calendar generated by <B>QuinceWeb Version 1.0</B>";

// A legend needs both icons and a ShowLegend that says yes; leaving the parameter out counts as
// no. The value's case does not matter, and a plain "Y" is accepted further down.
TEST_F(LegendTest, WhenItIsWritten) {
  EXPECT_EQ(Footer({kwTypeColumn}, false, "?ShowLegend=Yes"), std::string("<P>") + kRule);
  EXPECT_EQ(Footer({kwTypeColumn}, true, "?ShowLegend=No"), std::string("<P>") + kRule);
  EXPECT_EQ(Footer({kwTypeColumn}, true, "?NoLinks=Yes"), std::string("<P>") + kRule);
  EXPECT_NE(Footer({kwTypeColumn}, true, "?ShowLegend=yes").find("QuinceWeb Legend"),
            std::string::npos);
}

TEST_F(LegendTest, TypeOnly) {
  std::string expected = "<P><TABLE WIDTH=100% BORDER=4 CELLSPACING=2 CELLPADDING=2>\n"
                         "<TR><TH ALIGN=CENTER colspan=2>QuinceWeb Legend\n<TR>\n"
                         "<TH COLSPAN=2>Note Type\n";
  const char* rows[][2] = {{"Appointment", "Appt.GIF"}, {"Meeting", "Meet.GIF"},
                           {"Notation", "Note.GIF"},    {"Phone Call", "Call.GIF"},
                           {"Run Program", "Prog.GIF"}, {"To Do", "Todo.GIF"}};
  for (auto& row : rows)
    expected += std::string("<TR>\n<TD>") + row[0] + "\n<TD ALIGN=CENTER><IMG SRC=\"G/" + row[1] +
                "\" ALT=\"" + row[0] + "\">\n";
  // The legend body has seven rows and there are six note types, so the last row is an empty <TR>.
  expected += "<TR>\n</TABLE>\n";
  expected += kRule;
  EXPECT_EQ(Footer({kwTypeColumn}, true, "?ShowLegend=Yes"), expected);
}

TEST_F(LegendTest, NoIconColumnsGivesSpanZeroAndSevenEmptyRows) {
  EXPECT_EQ(Footer({kwDescription}, true, "?ShowLegend=Y"),
            std::string("<P><TABLE WIDTH=100% BORDER=4 CELLSPACING=2 CELLPADDING=2>\n"
                        "<TR><TH ALIGN=CENTER colspan=0>QuinceWeb Legend\n<TR>\n"
                        "<TR>\n<TR>\n<TR>\n<TR>\n<TR>\n<TR>\n<TR>\n</TABLE>\n") +
                kRule);
}

// The columns are passed as repeat, status, type, but the groups come out as type, status,
// repetition: their order is fixed. Three groups of two cells give the colspan of 6.
TEST_F(LegendTest, AllThreeGroups) {
  const std::string page =
      Footer({kwRepeat, kwStatusColumn, kwTypeColumn}, true, "?ShowLegend=Yes");
  EXPECT_NE(page.find("colspan=6>QuinceWeb Legend\n<TR>\n<TH COLSPAN=2>Note Type\n"
                      "<TH COLSPAN=2>Note Status\n<TH COLSPAN=2>Repetition\n"),
            std::string::npos);
  // Each body row takes the entry with the same position from the groups side by side, here the
  // second of each.
  EXPECT_NE(page.find("<TR>\n<TD>Meeting\n<TD ALIGN=CENTER><IMG SRC=\"G/Meet.GIF\" "
                      "ALT=\"Meeting\">\n<TD>Alarm set\n<TD ALIGN=CENTER><IMG "
                      "SRC=\"G/Alarm.gif\" ALT=\"Alarm set\">\n<TD>Future Repetition\n"
                      "<TD ALIGN=CENTER><IMG SRC=\"G/repeat.gif\" ALT=\"Future Repetition\">\n"
                      "<TR>\n<TD>Notation\n"),
            std::string::npos);
}

}  // namespace
}  // namespace quince
