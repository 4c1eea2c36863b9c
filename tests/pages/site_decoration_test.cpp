// A site's page: its title, style sheet and line of links put in, the rest left as it was;
// the phone book's numbers and addresses as links.
#include "pages/site_decoration.h"

#include <gtest/gtest.h>

#include <string>

namespace quince {
namespace {

constexpr const char kPage[] =
    "<HTML><TITLE>QuinceWeb 1.0 </TITLE>\n"
    "<BODY BACKGROUND=\"G\\BACKG.GIF\" BGCOLOR=\"#FFFFFF\">\n"
    "<TABLE>\n</TABLE>\n</BODY></HTML>\n";

TEST(SiteDecorationTest, TitleStyleSheetAndLinksGoIn) {
  PageDecoration decoration;
  decoration.title = "Ann's <calendar>";
  decoration.stylesheet = "site.css?a=1&b=2";
  decoration.links = {{"Index", "index.htm"}, {"Next: \"Jan\"", "grid-2027-01.htm"}};
  EXPECT_EQ(DecoratePage(kPage, decoration),
            "<HTML><TITLE>Ann's &lt;calendar&gt;</TITLE>\n"
            "<LINK REL=\"stylesheet\" HREF=\"site.css?a=1&amp;b=2\">\n"
            "<BODY BACKGROUND=\"G\\BACKG.GIF\" BGCOLOR=\"#FFFFFF\">\n"
            "<P CLASS=\"site-links\"><A HREF=\"index.htm\">Index</A> | "
            "<A HREF=\"grid-2027-01.htm\">Next: &quot;Jan&quot;</A></P>\n"
            "<TABLE>\n</TABLE>\n</BODY></HTML>\n");
  // Nothing asked for, nothing changed.
  EXPECT_EQ(DecoratePage(kPage, PageDecoration{}), kPage);
  // A page made without its head gets the links in front.
  decoration.title.clear();
  EXPECT_EQ(DecoratePage("<TABLE>\n", decoration).rfind("<P CLASS=\"site-links\">", 0), 0u);
}

TEST(SiteDecorationTest, NumbersAndAddressesBecomeLinks) {
  const struct {
    const char* text;
    const char* linked;
  } cases[] = {
      {"555-0101", "<A HREF=\"tel:5550101\">555-0101</A>"},
      {"Bob<BR>    +1 (555) 010-2000, x", "Bob<BR>    <A HREF=\"tel:+15550102000\">+1 (555) 010-2000</A>, x"},
      {"mail ann.lee@example.org.", "mail <A HREF=\"mailto:ann.lee@example.org\">ann.lee@example.org</A>."},
      // Too few digits, too many, part of a word, no domain: left alone.
      {"room 101-12", "room 101-12"},
      {"1234567890123456", "1234567890123456"},
      {"ab1234567", "ab1234567"},
      {"1234567abc", "1234567abc"},
      {"ann@localhost and @ alone", "ann@localhost and @ alone"},
      // Markup is not text: attributes and existing links stay as they are.
      {"<IMG SRC=\"x5551234567.gif\" ALT=\"a@b.com\">", "<IMG SRC=\"x5551234567.gif\" ALT=\"a@b.com\">"},
      {"<A HREF=\"x\">5550101</A> 5550102",
       "<A HREF=\"x\">5550101</A> <A HREF=\"tel:5550102\">5550102</A>"},
  };
  for (const auto& c : cases) EXPECT_EQ(LinkContacts(c.text), c.linked) << c.text;
}

// The rows of a schedule's table become events: the row's class, the description's name
// and the start as data; the caption, headings and empty cells stay as they were.
TEST(SiteDecorationTest, ScheduleRowsAreMarkedAsEvents) {
  const std::string table =
      "<TABLE WIDTH=100% BORDER=8 CELLSPACING=4 CELLPADDING=4>\n"
      "<TR><TH ALIGN=LEFT colspan=3>Daily Schedule<BR>\n2 Notes\n<TR>\n"
      "<TH>Start\n<TH>Type\n<TH>Description\n"
      "<TR>\n<TD ALIGN=CENTER>  9:00 AM\n<TD>  <TD>Dentist<BR>    Dr. Brown\n\n"
      "<TR>\n<TD>  <TD>  <TD>  \n"
      "<TR>\n<TD>x\n<TD>y\n<TD>No start\n\n"
      "</TABLE>\n<P><HR>";
  EXPECT_EQ(MarkScheduleEvents(table, {{"2026-12-16T09:00", ""}, {"2026-12-16T10:00", ""}, {"", ""}}),
            "<TABLE WIDTH=100% BORDER=8 CELLSPACING=4 CELLPADDING=4>\n"
            "<TR><TH ALIGN=LEFT colspan=3>Daily Schedule<BR>\n2 Notes\n<TR>\n"
            "<TH>Start\n<TH>Type\n<TH>Description\n"
            "<TR CLASS=\"h-event\">\n<TD ALIGN=CENTER>  9:00 AM\n<TD>  "
            "<TD CLASS=\"p-name\">Dentist<BR>    Dr. Brown"
            "<DATA CLASS=\"dt-start\" VALUE=\"2026-12-16T09:00\"></DATA>\n\n"
            "<TR CLASS=\"h-event\">\n<TD>  <TD>  <TD CLASS=\"p-name\">  "
            "<DATA CLASS=\"dt-start\" VALUE=\"2026-12-16T10:00\"></DATA>\n"
            "<TR CLASS=\"h-event\">\n<TD>x\n<TD>y\n<TD CLASS=\"p-name\">No start\n\n"
            "</TABLE>\n<P><HR>");
  // Rows beyond the starts given, and a table without descriptions, stay as they are.
  const std::string marked = MarkScheduleEvents(table, {{"2026-12-16T09:00", ""}});
  EXPECT_EQ(marked.find("<TR CLASS"), marked.rfind("<TR CLASS"));
  const std::string noDescription = "<TR><TH>c\n<TR>\n<TH>Start\n<TR>\n<TD>9\n</TABLE>\n";
  EXPECT_EQ(MarkScheduleEvents(noDescription, {{"2026-12-16T09:00", ""}}), noDescription);
}

// A note's comment shows under its text, escaped, with its own class; the name keeps its.
TEST(SiteDecorationTest, ACommentShowsUnderTheNotesText) {
  const std::string table =
      "<TR><TH ALIGN=LEFT colspan=2>Daily Schedule<BR>\n2 Notes\n<TR>\n"
      "<TH>Start\n<TH>Description\n"
      "<TR>\n<TD>9:00 AM\n<TD>Dentist<BR>    Dr. Brown\n\n"
      "<TR>\n<TD>10:00 AM\n<TD>Haircut\n\n"
      "</TABLE>\n";
  EXPECT_EQ(MarkScheduleEvents(table, {{"2026-12-16T09:00", "Bring the <x-rays>\n& the card"},
                                       {"2026-12-16T10:00", ""}}),
            "<TR><TH ALIGN=LEFT colspan=2>Daily Schedule<BR>\n2 Notes\n<TR>\n"
            "<TH>Start\n<TH>Description\n"
            "<TR CLASS=\"h-event\">\n<TD>9:00 AM\n<TD><SPAN CLASS=\"p-name\">Dentist<BR>    Dr. Brown"
            "</SPAN><BR><I CLASS=\"p-description\">Bring the &lt;x-rays&gt;<BR>&amp; the card</I>"
            "<DATA CLASS=\"dt-start\" VALUE=\"2026-12-16T09:00\"></DATA>\n\n"
            "<TR CLASS=\"h-event\">\n<TD>10:00 AM\n<TD CLASS=\"p-name\">Haircut"
            "<DATA CLASS=\"dt-start\" VALUE=\"2026-12-16T10:00\"></DATA>\n\n"
            "</TABLE>\n");
}

// Address lines of real address books: their postal codes are not numbers to call, while
// the numbers beside them are.
TEST(SiteDecorationTest, PostalCodesAreNotNumbers) {
  const struct {
    const char* text;
    const char* linked;
  } cases[] = {
      {"6544 Battleford Drive<BR>Raleigh<BR>NC<BR>27613-3502<BR>U.S.A.",
       "6544 Battleford Drive<BR>Raleigh<BR>NC<BR>27613-3502<BR>U.S.A."},
      {"One Microsoft Way<BR>Redmond<BR>WA<BR>98052-6399<BR>USA",
       "One Microsoft Way<BR>Redmond<BR>WA<BR>98052-6399<BR>USA"},
      {"123 Main Street, Any Town, CA 91921-1234, U.S.A.",
       "123 Main Street, Any Town, CA 91921-1234, U.S.A."},
      {"Suite 101<BR>38777 West Six Mile Road<BR>Livonia<BR>MI<BR>48152<BR>USA",
       "Suite 101<BR>38777 West Six Mile Road<BR>Livonia<BR>MI<BR>48152<BR>USA"},
      {"Av. Paulista 1578, 01310-100 S\xc3\xa3o Paulo", "Av. Paulista 1578, 01310-100 S\xc3\xa3o Paulo"},
      {"\xe3\x80\x92" "100-0001 Tokyo", "\xe3\x80\x92" "100-0001 Tokyo"},
      {"\xe3\x80\x92 100-0001 Tokyo", "\xe3\x80\x92 100-0001 Tokyo"},
      // A number of the same shape without the postal mark, and a longer one, are numbers.
      {"Tokyo 100-0001", "Tokyo <A HREF=\"tel:1000001\">100-0001</A>"},
      {"WA 98052-6399-12", "WA <A HREF=\"tel:98052639912\">98052-6399-12</A>"},
      {"(905) 555-1234<BR>98052-6399",
       "<A HREF=\"tel:9055551234\">(905) 555-1234</A><BR>98052-6399"},
  };
  for (const auto& c : cases) EXPECT_EQ(LinkContacts(c.text), c.linked) << c.text;
}

// A number that ends where a full field ended may have lost its last digits: not a link.
// The same number elsewhere, and the whole numbers of the field, still are.
TEST(SiteDecorationTest, NumbersCutAtAFullFieldsEndAreNotLinks) {
  const std::string field = "905-555-1234, 905-666-1234, 905-111-1";
  const std::string page = "<TD>John<BR>    " + field + "\n<TD>905-111-1 x\n";
  EXPECT_EQ(LinkContacts(page, {field}),
            "<TD>John<BR>    <A HREF=\"tel:9055551234\">905-555-1234</A>, "
            "<A HREF=\"tel:9056661234\">905-666-1234</A>, 905-111-1\n"
            "<TD><A HREF=\"tel:9051111\">905-111-1</A> x\n");
  // Without the cut text every number links.
  EXPECT_NE(LinkContacts(page).find(">905-111-1</A>\n"), std::string::npos);
}

TEST(SiteDecorationTest, ConflictsAsAColumn) {
  const std::string table =
      "<TABLE WIDTH=100% BORDER=8 CELLSPACING=4 CELLPADDING=4>\n"
      "<TR><TH ALIGN=LEFT colspan=2>Daily Schedule<BR>\n2 Notes\n<TR>\n"
      "<TH>Start\n<TH>Description\n"
      "<TR>\n<TD>9:00 AM\n<TD>Dentist\n\n"
      "<TR CLASS=\"h-event\">\n<TD>9:30 AM\n<TD>  \n"
      "</TABLE>\n<P><HR>";
  EXPECT_EQ(AddConflictColumn(table, {false, true}),
            "<TABLE WIDTH=100% BORDER=8 CELLSPACING=4 CELLPADDING=4>\n"
            "<TR><TH ALIGN=LEFT colspan=3>Daily Schedule<BR>\n2 Notes\n<TR>\n"
            "<TH>Start\n<TH>Description\n<TH>Conflict\n"
            "<TR>\n<TD>9:00 AM\n<TD>Dentist\n\n<TD>  \n"
            "<TR CLASS=\"h-event\">\n<TD>9:30 AM\n<TD>  \n<TD ALIGN=CENTER>*\n"
            "</TABLE>\n<P><HR>");
}

}  // namespace
}  // namespace quince
