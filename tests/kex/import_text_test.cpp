// Scanning import files: line ends, folding, soft line breaks, the structural checks.
#include "kex/import/import_text.h"

#include <gtest/gtest.h>

namespace quince::kex {
namespace {

// A continuation line loses its line end and one leading blank: of the two blanks before "two",
// the second stays as the space between the words. The doubled carriage return still ends just one
// line.
TEST(ImportText, UnfoldsAndKeepsLineNumbers) {
  // The byte order mark is a literal of its own, since the B of BEGIN would otherwise be read as
  // part of the last hex escape.
  auto file = ScanImportText(
      "\xEF\xBB\xBF"
      "BEGIN:VCALENDAR\r\nSUMMARY:one\r\n  two\r\r\nEND:VCALENDAR\r\n",
      FileKind::kCalendar);
  EXPECT_EQ(file.error, "");
  ASSERT_EQ(file.lines.size(), 3u);
  EXPECT_EQ(file.lines[1].text, "SUMMARY:one two");
  // Third in the list but fourth in the file: the folded piece still counts as a line, so errors
  // point to the place an editor shows.
  EXPECT_EQ(file.lines[2].number, 4u);
}

// The last soft break joins an empty line to the value, so that line is used up and does not count
// as a blank line inside the card.
TEST(ImportText, JoinsQuotedPrintableSoftBreaksOfCards) {
  auto file = ScanImportText(
      "BEGIN:VCARD\nVERSION:2.1\nNOTE;ENCODING=QUOTED-PRINTABLE:=C3=91=\n=C3=91=\n\nEND:VCARD\n",
      FileKind::kCard);
  EXPECT_EQ(file.error, "");
  EXPECT_EQ(file.lines[2].text, "NOTE;ENCODING=QUOTED-PRINTABLE:=C3=91=C3=91");
}

// The whole message is compared, line number included. A component left open is reported at its
// BEGIN, a missing VERSION at the END of the card.
TEST(ImportText, StructuralErrorsNameTheirLine) {
  struct Case {
    const char* text;
    FileKind kind;
    const char* error;
  } cases[] = {
      {"BEGIN:VCALENDAR\n\nEND:VCALENDAR\n", FileKind::kCalendar,
       "line 2: blank line inside VCALENDAR"},
      {"BEGIN:VCALENDAR\nBEGIN:VEVENT\nEND:VCALENDAR\n", FileKind::kCalendar,
       "line 3: END:VCALENDAR where END:VEVENT was expected"},
      {"BEGIN:VCALENDAR\nno colon here\nEND:VCALENDAR\n", FileKind::kCalendar,
       "line 2: not a content line (NAME:value expected)"},
      {"BEGIN:VCALENDAR\nVERSION:2.0\n", FileKind::kCalendar,
       "line 1: VCALENDAR is not ended (no END:VCALENDAR)"},
      {"", FileKind::kCalendar, "line 1: no VCALENDAR or calendar component in the file"},
      {"BEGIN:VCARD\nVERSION:5.0\nEND:VCARD\n", FileKind::kCard,
       "line 2: VERSION '5.0' is not 2.1, 3.0 or 4.0"},
      {"BEGIN:VCARD\nFN:x\nEND:VCARD\n", FileKind::kCard,
       "line 3: a card without VERSION ends here"},
      {"BEGIN:VCARD\nVERSION:3.0\n\nFN:x\nEND:VCARD\n", FileKind::kCard,
       "line 3: blank line inside a card of version 3.0"},
  };
  for (const Case& c : cases) EXPECT_EQ(ScanImportText(c.text, c.kind).error, c.error) << c.text;
  // A bare event is a calendar of its own; a legacy vCalendar may hold blank lines.
  EXPECT_EQ(ScanImportText("BEGIN:VEVENT\nSUMMARY:x\nEND:VEVENT\n", FileKind::kCalendar).error, "");
  EXPECT_EQ(
      ScanImportText("BEGIN:VCALENDAR\nVERSION:1.0\n\nEND:VCALENDAR\n", FileKind::kCalendar).error,
      "");
}

}  // namespace
}  // namespace quince::kex
