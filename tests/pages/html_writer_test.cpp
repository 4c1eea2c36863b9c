// The HTML writer's fragments, byte for byte.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

#include "pages/html_writer.h"
#include "pages/page_output.h"

namespace quince {
namespace {

// Checks the exact bytes the HTML writer's calls put on a page. Written binds a fresh in-memory
// page, runs the calls it is given and returns the text, so each expectation sees one fragment
// alone. The icon directory and the administrator's address are set in one call and used by later
// ones, which is why the writer is reset around each test. The last two tests work below Written:
// one binds outputs by hand to see where text lands, the other writes through a C file.
class HtmlWriterTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetHtmlWriter(); }
  void TearDown() override { ResetHtmlWriter(); }

  // What the writer calls in body put on a page.
  static std::string Written(const std::function<void()>& body) {
    // Declared before bound and so destroyed after it: the binding ends while the page still
    // exists.
    StringPageOutput page;
    ScopedPageOutput bound(&page);
    body();
    return page.Text();
  }
};

// Zero and negative numbers leave their attribute out, but the blank after TABLE stays. The
// spacing and padding follow the border: 0 for border 1, 2 for borders 4 and 5.
TEST_F(HtmlWriterTest, Tables) {
  struct Case {
    int border;
    int width;
    const char* text;
  } cases[] = {
      {0, 100, "<TABLE WIDTH=100% >\n"},
      {4, 0, "<TABLE BORDER=4 CELLSPACING=2 CELLPADDING=2>\n"},
      {0, 0, "<TABLE >\n"},
      {5, 0, "<TABLE BORDER=5 CELLSPACING=2 CELLPADDING=2>\n"},
      {1, 50, "<TABLE WIDTH=50% BORDER=1 CELLSPACING=0 CELLPADDING=0>\n"},
      {-3, -1, "<TABLE >\n"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Written([&] { HtmlBeginTable(c.border, c.width); }), c.text)
        << c.border << "/" << c.width;
  EXPECT_EQ(Written([] { HtmlEndTable(); }), "</TABLE>\n");
}

// Empty cell text, null or not, gives two blanks with no line end and drops the alignment. The
// last argument of HtmlCaptionRow picks the side: 1 left, 2 centre, 4 right; 0 and 3 write no
// ALIGN.
TEST_F(HtmlWriterTest, RowsAndCells) {
  struct Case {
    std::function<void()> call;
    const char* text;
  } cases[] = {
      {[] { HtmlBeginRow(); }, "<TR>\n"},
      {[] { HtmlEndRow(); }, "\n"},
      {[] { HtmlCell("Lunch", CellAlign::Default); }, "<TD>Lunch\n"},
      {[] { HtmlCell("Lunch", CellAlign::Centre); }, "<TD ALIGN=CENTER>Lunch\n"},
      {[] { HtmlCell("", CellAlign::Default); }, "<TD>  "},
      {[] { HtmlCell("", CellAlign::Centre); }, "<TD>  "},
      {[] { HtmlCell(std::string_view{}, CellAlign::Centre); }, "<TD>  "},
      {[] { HtmlHeaderCell("Start"); }, "<TH>Start\n"},
      {[] { HtmlSpanHeaderCell("Legend", 3); }, "<TH COLSPAN=3>Legend\n"},
      {[] { HtmlCaptionRow("Today", 4, 1); }, "<TR><TH ALIGN=LEFT colspan=4>Today\n<TR>\n"},
      {[] { HtmlCaptionRow("Today", 4, 2); }, "<TR><TH ALIGN=CENTER colspan=4>Today\n<TR>\n"},
      {[] { HtmlCaptionRow("Today", 4, 4); }, "<TR><TH ALIGN=RIGHT colspan=4>Today\n<TR>\n"},
      {[] { HtmlCaptionRow("Today", 4, 3); }, "<TR><TH colspan=4>Today\n<TR>\n"},
      {[] { HtmlCaptionRow("Today", 2, 0); }, "<TR><TH colspan=2>Today\n<TR>\n"},
      {[] { HtmlText("a < b & c"); }, "a < b & c"},  // written as given
      {[] { HtmlText(""); }, ""},
      {[] { HtmlLink("Home", "QWEB.HTM"); }, "<A HREF=\"QWEB.HTM\">Home</A>\n"},
      {[] { HtmlEndPage(); }, "</BODY></HTML>\n"},
  };
  // A std::function has no readable form in a failure message, so the row number, counted from 1,
  // says which case failed.
  int row = 0;
  for (const Case& c : cases) {
    ++row;
    EXPECT_EQ(Written(c.call), c.text) << "row " << row;
  }
}

// Colours are passed without the "#", which the writer adds.
TEST_F(HtmlWriterTest, BeginPageWritesOnlyThePresentAttributes) {
  EXPECT_EQ(Written([] { HtmlBeginPage("T", "", "", ""); }),
            "<HTML><TITLE>T</TITLE>\n"
            "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">\n"
            "<BODY >\n");
  EXPECT_EQ(Written([] { HtmlBeginPage("T", "B.GIF", "FFFFFF", "000000"); }),
            "<HTML><TITLE>T</TITLE>\n"
            "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">\n"
            "<BODY BACKGROUND=\"B.GIF\" BGCOLOR=\"#FFFFFF\" "
            "TEXT=\"#000000\">\n");
  // With no background the blank in front of BGCOLOR is still written, hence two blanks after
  // BODY.
  EXPECT_EQ(Written([] { HtmlBeginPage("T", "", "C0C0C0", ""); }),
            "<HTML><TITLE>T</TITLE>\n"
            "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">\n"
            "<BODY  BGCOLOR=\"#C0C0C0\">\n");
}

TEST_F(HtmlWriterTest, StandardHead) {
  // No backslash at the end here, so one is put in before BACKG.GIF; the directory set next
  // already ends in one and gets no second.
  SetIconDirectory("C:\\QUINCE\\GRAPHICS");
  EXPECT_EQ(Written([] { HtmlStandardHead("?ViewType=DayView", std::nullopt); }),
            "<HTML><TITLE>QuinceWeb 1.0 </TITLE>\n"
            "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">\n"
            "<BODY BACKGROUND=\"C:\\QUINCE\\GRAPHICS\\BACKG.GIF\" BGCOLOR=\"#FFFFFF\">\n");

  SetIconDirectory("C:\\ICONS\\");
  // The colours come out of the parameter string. The seven digits 1234567 are cut to six, and
  // C0C0C0 replaces the FFFFFF used when no BGCOLOR is given.
  EXPECT_EQ(Written([] { HtmlStandardHead("?FGCOLOR=1234567?BGCOLOR=C0C0C0", "Week"); }),
            "<HTML><TITLE>Week</TITLE>\n"
            "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">\n"
            "<BODY BACKGROUND=\"C:\\ICONS\\BACKG.GIF\" BGCOLOR=\"#C0C0C0\" "
            "TEXT=\"#123456\">\n");

  SetIconDirectory("");
  // An empty title is kept as empty; only nullopt, as in the first case, brings in the standard
  // title.
  EXPECT_EQ(Written([] { HtmlStandardHead("?", ""); }),
            "<HTML><TITLE></TITLE>\n"
            "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">\n"
            "<BODY BACKGROUND=\"\\BACKG.GIF\" BGCOLOR=\"#FFFFFF\">\n");
}

TEST_F(HtmlWriterTest, ErrorBlock) {
  // No address has been set since SetUp, so the link ends right after "mailto:".
  EXPECT_EQ(Written([] { HtmlErrorBlock("SetSummaryDisplayModel()", -1); }),
            "<P><B>An error occured.  The function <EM>SetSummaryDisplayModel()</EM> "
            "returned the value -1.  Please report this to your "
            "<A HREF=\"mailto:\">administrator.</B></A>\n");
  SetAdministratorAddress("help@example.org");
  EXPECT_EQ(Written([] { HtmlErrorBlock("F()", 121); }),
            "<P><B>An error occured.  The function <EM>F()</EM> returned the value 121.  "
            "Please report this to your <A HREF=\"mailto:help@example.org\">"
            "administrator.</B></A>\n");
  // An address that is too long is cut, not refused: 200 characters become 127.
  SetAdministratorAddress(std::string(200, 'a'));
  EXPECT_EQ(AdministratorAddress().size(), 127u);
}

TEST_F(HtmlWriterTest, OutputGoesOnlyWhereItIsBound) {
  StringPageOutput scratch;
  StringPageOutput page;
  BindPageOutput(&scratch);
  HtmlText("before ");
  {
    ScopedPageOutput bound(&page);
    HtmlText("page");
  }
  // Landing in scratch shows that the end of the scope brings back the output bound before it, not
  // none at all.
  HtmlText("after");
  // Unbinding also keeps the writer from holding a pointer to scratch once the test returns.
  BindPageOutput(nullptr);
  HtmlText("dropped");
  EXPECT_EQ(page.Text(), "page");
  EXPECT_EQ(scratch.Text(), "before after");
}

TEST_F(HtmlWriterTest, FileOutputRemembersAFailedWrite) {
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  FilePageOutput output(file);
  {
    ScopedPageOutput bound(&output);
    HtmlBeginRow();
  }
  EXPECT_FALSE(output.Failed());
  // A stream that was just written must be repositioned or flushed before it is read; this also
  // goes back to the first byte.
  std::rewind(file);
  // Zeroed, and read one byte short of its size, so the text is terminated for EXPECT_STREQ.
  char text[16] = {};
  EXPECT_EQ(std::fread(text, 1, sizeof text - 1, file), 5u);
  EXPECT_STREQ(text, "<TR>\n");
  std::fclose(file);

  // On Linux every write to this device fails for lack of space.
  std::FILE* full = std::fopen("/dev/full", "w");
  if (full == nullptr) GTEST_SKIP() << "no /dev/full here";
  // Unbuffered, so the write reaches the device at once. A buffer could take the four bytes and
  // fail only at a later flush, after Failed() was asked.
  std::setvbuf(full, nullptr, _IONBF, 0);
  FilePageOutput failing(full);
  failing.Write("text");
  EXPECT_TRUE(failing.Failed());
  std::fclose(full);
}

}  // namespace
}  // namespace quince
