// The month grid as a table: which day each note stands on, the days of other months, the
// week's first day, a full day's "+N more", and note texts that stay text.
#include "pages/month_grid.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "pages/html_writer.h"
#include "support/local_time.h"

namespace quince {
namespace {

using testing::Local;

GridNote Note(TimeValue start, TimeValue end, std::string text, std::string time = "") {
  GridNote note;
  note.start = start;
  note.end = end;
  note.type = 2;
  note.typeLabel = "Appt";
  note.timeText = std::move(time);
  note.text = std::move(text);
  return note;
}

GridSettings December(bool mondayFirst = false) {
  GridSettings grid;
  grid.year = 2026;
  grid.month = 12;
  grid.mondayFirst = mondayFirst;
  grid.now = Local(2026, 12, 16, 10);
  grid.perDay = 3;
  return grid;
}

// The cells of the grid in order, each the text from its <TD to the next.
std::vector<std::string> Cells(const std::string& table) {
  std::vector<std::string> cells;
  std::size_t at = table.find("<TD");
  while (at != std::string::npos) {
    const std::size_t next = table.find("<TD", at + 3);
    std::string cell = table.substr(at, next == std::string::npos ? std::string::npos : next - at);
    if (const std::size_t row = cell.find("<TR"); row != std::string::npos) cell.resize(row);
    if (const std::size_t end = cell.find("</TABLE>"); end != std::string::npos) cell.resize(end);
    cells.push_back(cell);
    at = next;
  }
  return cells;
}

int Count(const std::string& text, const std::string& piece) {
  int n = 0;
  for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
    ++n;
  return n;
}

class MonthGridTest : public ::testing::Test {
 protected:
  void SetUp() override { SetIconDirectory("GRAPHICS"); }
  void TearDown() override { ResetHtmlWriter(); }
};

// December 2026 begins on a Tuesday and ends on a Thursday: with Sunday first, two days of
// November lead and two of January trail, five weeks in all; with Monday first one leads
// and three trail.
TEST_F(MonthGridTest, WeeksAndTheDaysOfOtherMonths) {
  for (const bool monday : {false, true}) {
    std::string out;
    AppendMonthGrid(&out, December(monday), {});
    const std::vector<std::string> cells = Cells(out);
    ASSERT_EQ(cells.size(), 35u) << monday;
    const int lead = monday ? 1 : 2;
    for (int k = 0; k < 35; ++k) {
      const bool dimmed = k < lead || k >= lead + 31;
      EXPECT_EQ(cells[k].find("#E4E4E4") != std::string::npos, dimmed) << monday << " cell " << k;
    }
    EXPECT_NE(cells[0].find(monday ? ">30<" : ">29<"), std::string::npos) << cells[0];
    EXPECT_NE(cells[lead].find("<B>1</B>"), std::string::npos);
    EXPECT_NE(cells[lead + 30].find("<B>31</B>"), std::string::npos);
    EXPECT_NE(cells[34].find(monday ? ">3<" : ">2<"), std::string::npos) << cells[34];
    EXPECT_NE(out.find(monday ? "<TH WIDTH=14%>Monday\n<TH WIDTH=14%>Tuesday"
                              : "<TH WIDTH=14%>Sunday\n<TH WIDTH=14%>Monday"),
              std::string::npos);
    // Today is marked, once.
    EXPECT_EQ(Count(out, "<I>Today</I>"), 1);
    EXPECT_NE(cells[lead + 15].find("<I>Today</I>"), std::string::npos);
  }
}

// Notes on the first and the last day, one across the month's end (on each of its days of
// the month, its event classes once), one that ends at midnight (not on the next day).
TEST_F(MonthGridTest, NotesStandOnTheDaysTheyCover) {
  const std::vector<GridNote> notes = {
      Note(Local(2026, 12, 1, 9), Local(2026, 12, 1, 10), "First", "9:00 AM"),
      Note(Local(2026, 11, 30, 20), Local(2026, 12, 2, 8), "From November"),
      Note(Local(2026, 12, 10, 22), Local(2026, 12, 11), "Till midnight"),
      Note(Local(2026, 12, 30), Local(2027, 1, 2), "Trip"),
      Note(Local(2026, 12, 31, 23, 30), 0, "Last"),
  };
  std::string out;
  AppendMonthGrid(&out, December(), notes);
  const std::vector<std::string> cells = Cells(out);
  auto day = [&](int d) { return cells[1 + d]; };  // two leading days: the 1st is cell 2
  EXPECT_NE(day(1).find("First"), std::string::npos);
  EXPECT_NE(day(1).find("DATETIME=\"2026-12-01T09:00\">9:00 AM</TIME>"), std::string::npos);
  for (int d : {1, 2}) EXPECT_NE(day(d).find("From November"), std::string::npos) << d;
  EXPECT_EQ(day(3).find("From November"), std::string::npos);
  EXPECT_EQ(cells[1].find("From November"), std::string::npos);  // November 30: not asked for
  EXPECT_NE(day(10).find("Till midnight"), std::string::npos);
  EXPECT_EQ(day(11).find("Till midnight"), std::string::npos);
  for (int d : {30, 31}) EXPECT_NE(day(d).find("Trip"), std::string::npos) << d;
  EXPECT_EQ(Count(out, "Trip"), 2);
  EXPECT_EQ(cells[33].find("Trip"), std::string::npos);  // January 1st is dimmed and empty
  EXPECT_NE(day(31).find("Last"), std::string::npos);
  // The event classes stand once per note, on the day it begins (or the month's first).
  EXPECT_EQ(Count(out, "CLASS=\"h-event\""), 5);
  EXPECT_EQ(Count(out, "CLASS=\"p-name\""), 5);
  EXPECT_NE(day(31).find("-&gt; <SPAN>Trip"), std::string::npos);
}

// A timed note shows its end: after its start on a note of one day, as "until" on the last
// day of a longer one, whose event carries it as data; a note of whole days shows none. Its
// comment stands under its text on the day of its event, escaped.
TEST_F(MonthGridTest, EndTimesAndComments) {
  GridNote dentist = Note(Local(2026, 12, 16, 9), Local(2026, 12, 16, 10), "Dentist", "9:00 AM");
  dentist.endText = "10:00 AM";
  dentist.comment = "Bring the <x-rays> & the card";
  GridNote train = Note(Local(2026, 12, 17, 23), Local(2026, 12, 18, 1), "Night train", "11:00 PM");
  train.endText = "1:00 AM";
  train.comment = "Car 4";
  GridNote trip = Note(Local(2026, 12, 30), Local(2027, 1, 2), "Trip");
  trip.endText = "12:00 AM";
  std::string out;
  AppendMonthGrid(&out, December(), {dentist, train, trip});
  const std::vector<std::string> cells = Cells(out);
  auto day = [&](int d) { return cells[1 + d]; };
  EXPECT_NE(day(16).find("<TIME CLASS=\"dt-start\" DATETIME=\"2026-12-16T09:00\">9:00 AM</TIME>&ndash;"
                         "<TIME CLASS=\"dt-end\" DATETIME=\"2026-12-16T10:00\">10:00 AM</TIME> "
                         "<SPAN CLASS=\"p-name\">Dentist</SPAN><BR>"
                         "<I CLASS=\"p-description\">Bring the &lt;x-rays&gt; &amp; the card</I>"),
            std::string::npos)
      << day(16);
  EXPECT_NE(day(17).find(">11:00 PM</TIME><DATA CLASS=\"dt-end\" VALUE=\"2026-12-18T01:00\"></DATA> "
                         "<SPAN CLASS=\"p-name\">Night train</SPAN><BR><I CLASS=\"p-description\">Car 4</I>"),
            std::string::npos)
      << day(17);
  EXPECT_NE(day(18).find("-&gt; until <TIME>1:00 AM</TIME> <SPAN>Night train</SPAN></FONT>"),
            std::string::npos)
      << day(18);
  EXPECT_EQ(Count(out, "Car 4"), 1);
  EXPECT_EQ(out.find("12:00 AM"), std::string::npos);  // the trip has no time of day
}

// A day with more notes than fit shows the first ones and a link to its schedule; a day
// with exactly as many shows them all.
TEST_F(MonthGridTest, AFullDayLinksToItsSchedule) {
  std::vector<GridNote> notes;
  for (int k = 0; k < 7; ++k)
    notes.push_back(Note(Local(2026, 12, 21, 8 + k), 0, "Meeting " + std::to_string(k)));
  for (int k = 0; k < 3; ++k) notes.push_back(Note(Local(2026, 12, 22, 8 + k), 0, "Call"));
  const GridSettings grid = December();
  std::string out;
  AppendMonthGrid(&out, grid, notes);
  const std::vector<std::string> cells = Cells(out);
  const std::string& day21 = cells[1 + 21];
  for (int k = 0; k < 7; ++k)
    EXPECT_EQ(day21.find("Meeting " + std::to_string(k)) != std::string::npos, k < 3) << k;
  EXPECT_NE(day21.find("<A HREF=\"day-2026-12-21.htm\">+4 more</A>"), std::string::npos) << day21;
  EXPECT_EQ(cells[1 + 22].find("more"), std::string::npos);
  EXPECT_EQ(OverfullDays(grid, notes), std::vector<int>{21});
  EXPECT_EQ(DayPageName(2026, 12, 21), "day-2026-12-21.htm");
}

// Note texts and labels are escaped; a long text is cut between characters.
TEST_F(MonthGridTest, TextsStayText) {
  GridNote note = Note(Local(2026, 12, 5, 9), 0, "<script>alert(\"x\")</script> & co", "9:00 AM");
  note.typeLabel = "<b>";
  GridNote longText = Note(Local(2026, 12, 6), 0, std::string(39, 'a') + "\xc3\xa9" + "tail");
  std::string out;
  AppendMonthGrid(&out, December(), {note, longText});
  EXPECT_EQ(out.find("<script>"), std::string::npos);
  EXPECT_NE(out.find("&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt; &amp; co"),
            std::string::npos);
  EXPECT_NE(out.find("ALT=\"&lt;b&gt;\""), std::string::npos);
  // The cut falls before the two-byte character that would straddle the limit.
  EXPECT_NE(out.find(std::string(39, 'a') + "...</SPAN>"), std::string::npos);
  EXPECT_TRUE(std::regex_search(out, std::regex("IMG SRC=\"GRAPHICS/appt.gif\"")));
}

}  // namespace
}  // namespace quince
