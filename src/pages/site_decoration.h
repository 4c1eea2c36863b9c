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
std::string LinkContacts(std::string_view page);

// The rows of a schedule page's table marked as events for readers of events in pages: a
// row's TR gets the class h-event, its description cell p-name and a DATA element of class
// dt-start whose value is starts[k] for the k-th row ("2026-12-16T09:00"). Rows beyond
// starts, and pages without a description column, are left as they are; an empty start
// writes no DATA element.
std::string MarkScheduleEvents(std::string_view page, const std::vector<std::string>& starts);

// A schedule page's table with a last column "Conflict" that marks ("*") the k-th row when
// conflicts[k] is set: the overlaps the summary list found, which the table itself does not
// show. The caption spans the new column too. A page without note rows is left as it is.
std::string AddConflictColumn(std::string_view page, const std::vector<bool>& conflicts);

}  // namespace quince
