// What a page of a published site carries beyond the page itself: the site's title and
// style sheet in its head, and a line of links (the index, the periods before and after,
// its calendar file) at the top of its body. The page is otherwise left byte for byte as
// it was made. And the phone book's numbers and mail addresses as links.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quince {

struct SiteLink {
  std::string label;
  std::string href;
};

struct PageDecoration {
  std::string title;       // replaces the page's title when not empty
  std::string stylesheet;  // a style sheet's address, or empty
  std::vector<SiteLink> links;  // the line of links after the body begins
};

// The page with the decoration put in. A text without a page head gets the links at its
// start and nothing else.
std::string DecoratePage(std::string_view page, const PageDecoration& decoration);

// The line of links as it stands in a page.
std::string LinkLine(const std::vector<SiteLink>& links);

// Telephone numbers (a run of at least 7 digits with blanks, dots, dashes,
// brackets and a leading "+") become tel: links, and words that look like mail addresses
// (name@host.domain) mailto: links, in the text between the tags of a page; the tags and
// what stands inside links already are left alone. The text is the page's escaped text.
// Postal codes are not numbers to call: a ZIP+4 code ("98052-6399"), a code of five and
// three digits ("01310-100") or one after the postal mark "〒". Nor is a number that ends
// where a text of cutTexts ends in the page: a field that was full, whose last number may
// have lost its end (the texts as they stand in the page, escaped).
std::string LinkContacts(std::string_view page, const std::vector<std::string>& cutTexts = {});

// One row of a schedule as an event: its start ("2026-12-16T09:00", or empty for none)
// and the note's comment, shown under the note's text (empty for none).
struct ScheduleRowEvent {
  std::string start;
  std::string description;
};

// The rows of a schedule page's table marked as events for readers of events in pages: a
// row's TR gets the class h-event, its description cell p-name and a DATA element of class
// dt-start whose value is the k-th row's start. A row with a description shows it under the
// note's text, escaped, as p-description; the name is then a SPAN of its own within the
// cell. Rows beyond rows, and pages without a description column, are left as they are.
std::string MarkScheduleEvents(std::string_view page, const std::vector<ScheduleRowEvent>& rows);

// A schedule page's table with a last column "Conflict" that marks ("*") the k-th row when
// conflicts[k] is set: the overlaps the summary list found, which the table itself does not
// show. The caption spans the new column too. A page without note rows is left as it is.
std::string AddConflictColumn(std::string_view page, const std::vector<bool>& conflicts);

}  // namespace quince
