// Decorating a site's pages: the head, the line of links, contact links.
//
// Layout: the head and the links; telephone numbers; mail addresses; the walk over the
// text between tags.
#include "pages/site_decoration.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "pages/html_escape.h"

namespace quince {
namespace {

// Compares with the ASCII digits directly, so the result does not depend on the locale.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// ---- telephone numbers -------------------------------------------------------------------

bool IsNumberPunctuation(char c) {
  return c == ' ' || c == '-' || c == '.' || c == '(' || c == ')';
}

// The length of a telephone number at text[at], or 0: an optional "+", then digits and
// punctuation, starting and ending with a digit (or "(" to start), with 7 to 15 digits.
std::size_t NumberAt(std::string_view text, std::size_t at) {
  // A number may not begin in the middle of a word or of another number. With "+1555..." the scan
  // has to succeed at the "+", since the "1" after it is turned down here.
  if (at > 0 && (std::isalnum(static_cast<unsigned char>(text[at - 1])) || text[at - 1] == '+'))
    return 0;
  std::size_t end = at;
  if (end < text.size() && text[end] == '+') ++end;
  if (end >= text.size() || !(IsDigit(text[end]) || text[end] == '(')) return 0;
  std::size_t digits = 0, lastDigit = 0;
  for (; end < text.size(); ++end) {
    if (IsDigit(text[end])) {
      ++digits;
      // Remembers the end of the last digit, so trailing punctuation falls outside the number:
      // "(555) 123-4567. " has 10 digits and gives length 14, without the dot and space.
      lastDigit = end + 1;
    } else if (!IsNumberPunctuation(text[end])) {
      break;
    }
  }
  if (digits < 7 || digits > 15) return 0;
  // A number followed at once by a letter is part of a word ("1234567abc").
  if (lastDigit < text.size() && std::isalpha(static_cast<unsigned char>(text[lastDigit])))
    return 0;
  return lastDigit - at;
}

bool AllDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text)
    if (!IsDigit(c)) return false;
  return true;
}

// Whether a number found at text[at] is a postal code: five digits, a dash and four (a ZIP+4
// code) or three (a code of Brazil) digits, or any number after the postal mark.
bool IsPostalCode(std::string_view text, std::size_t at, std::size_t length) {
  const std::string_view number = text.substr(at, length);
  // "12345-6789" has 10 characters and "12345-678" has 9; both have the dash at index 5 and only
  // digits on either side of it.
  if (number.size() >= 9 && number[5] == '-' && AllDigits(number.substr(0, 5)) &&
      AllDigits(number.substr(6)) && number.size() <= 10)
    return true;
  static constexpr std::string_view kPostalMark = "\xe3\x80\x92";  // 〒
  // Spaces between the mark and the number are skipped. The mark is three bytes in UTF-8, so at
  // least that many must stand before the number.
  std::size_t before = at;
  while (before > 0 && text[before - 1] == ' ') --before;
  return before >= kPostalMark.size() &&
         text.substr(before - kPostalMark.size(), kPostalMark.size()) == kPostalMark;
}

// Keeps the digits and "+" and drops the punctuation: "+1 (555) 123-4567" becomes
// "tel:+15551234567".
std::string TelTarget(std::string_view number) {
  std::string target = "tel:";
  for (char c : number)
    if (IsDigit(c) || c == '+') target.push_back(c);
  return target;
}

// ---- mail addresses ----------------------------------------------------------------------

bool IsAddressChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-' ||
         c == '+' || c == '%';
}

// The start and length of a mail address around the "@" at text[at], or length 0.
std::pair<std::size_t, std::size_t> AddressAround(std::string_view text, std::size_t at) {
  // Grows outwards from the "@" in both directions while the characters may belong to an address,
  // then checks the host that was found.
  std::size_t start = at;
  while (start > 0 && IsAddressChar(text[start - 1])) --start;
  std::size_t end = at + 1;
  while (end < text.size() && IsAddressChar(text[end])) ++end;
  // Trailing dots end a sentence, not the address.
  while (end > at + 1 && text[end - 1] == '.') --end;
  const std::string_view host = text.substr(at + 1, end - at - 1);
  const std::size_t dot = host.rfind('.');
  // The host needs a dot that is not its first character, at least two characters after the last
  // dot, and no two dots in a row. "a.b" fails because only one character follows its dot.
  if (start == at || host.empty() || dot == std::string_view::npos || dot == 0 ||
      host.size() - dot - 1 < 2 || host.find("..") != std::string_view::npos)
    return {0, 0};
  return {start, end - start};
}

// ---- the text between tags ---------------------------------------------------------------

// The page positions at which a cut field's text ends.
std::vector<std::size_t> CutEnds(std::string_view page, const std::vector<std::string>& cutTexts) {
  std::vector<std::size_t> ends;
  for (const std::string& cut : cutTexts) {
    // An empty text would be found at every position and so mark every number as cut.
    if (cut.empty()) continue;
    // Texts are matched byte for byte, so they must be spelled as they stand in the page. Each
    // search resumes one character on, so overlapping matches count too.
    for (std::size_t at = page.find(cut); at != std::string_view::npos; at = page.find(cut, at + 1))
      ends.push_back(at + cut.size());
  }
  // LinkText looks these positions up with a binary search, which needs them in order.
  std::sort(ends.begin(), ends.end());
  return ends;
}

// text is the page's text from offset on.
void LinkText(std::string_view text, std::size_t offset, const std::vector<std::size_t>& cutEnds,
              std::string* out) {
  // plain is where the text not yet copied to out begins, and at is where the scan stands. Text
  // passed over without a link stays between the two and is copied before the next link or at the
  // end.
  std::size_t plain = 0;
  for (std::size_t at = 0; at < text.size();) {
    if (text[at] == '@') {
      const auto [start, length] = AddressAround(text, at);
      // The address begins before the "@", in text already scanned. If it began before plain, part
      // of it would be written twice, so it is not linked then.
      if (length > 0 && start >= plain) {
        const std::string_view address = text.substr(start, length);
        out->append(text.substr(plain, start - plain));
        out->append("<A HREF=\"mailto:");
        out->append(address);
        out->append("\">");
        out->append(address);
        out->append("</A>");
        plain = at = start + length;
        continue;
      }
    }
    if (const std::size_t length = at >= plain ? NumberAt(text, at) : 0; length > 0) {
      // A number that ends exactly where a cut field ends may have lost digits, so it gets no
      // link. The cut ends are page positions, hence the offset: with offset 100, at 5 and length
      // 12 the position looked up is 117.
      if (IsPostalCode(text, at, length) ||
          std::binary_search(cutEnds.begin(), cutEnds.end(), offset + at + length)) {
        // Skips the whole number, so that no part of it is tried again as a number; plain does not
        // move, so it is copied later as ordinary text.
        at += length;
        continue;
      }
      const std::string_view number = text.substr(at, length);
      out->append(text.substr(plain, at - plain));
      out->append("<A HREF=\"" + TelTarget(number) + "\">");
      out->append(number);
      out->append("</A>");
      plain = at = at + length;
      continue;
    }
    ++at;
  }
  out->append(text.substr(plain));
}

// name must be given in capitals, as only the page's side is converted; at must not lie past the
// end of the page, or the subtraction would wrap around.
bool StartsTag(std::string_view page, std::size_t at, std::string_view name) {
  if (page.size() - at < name.size()) return false;
  for (std::size_t k = 0; k < name.size(); ++k)
    if (std::toupper(static_cast<unsigned char>(page[at + k])) != name[k]) return false;
  return true;
}

}  // namespace

// ---- the head and the links --------------------------------------------------------------

std::string LinkLine(const std::vector<SiteLink>& links) {
  std::string line = "<P CLASS=\"site-links\">";
  for (std::size_t k = 0; k < links.size(); ++k) {
    if (k > 0) line += " | ";
    line += "<A HREF=\"" + EscapeHtml(links[k].href) + "\">" + EscapeHtml(links[k].label) + "</A>";
  }
  line += "</P>\n";
  return line;
}

// Works on the first title and body tags, matched in capitals. The title is replaced and the
// stylesheet and links are added only where the decoration supplies them.
std::string DecoratePage(std::string_view page, const PageDecoration& decoration) {
  std::string out(page);
  const std::size_t titleOpen = out.find("<TITLE>");
  const std::size_t titleClose = out.find("</TITLE>");
  const std::size_t body = out.find("<BODY");
  const std::size_t bodyEnd = body == std::string::npos ? std::string::npos : out.find(">\n", body);
  const std::string links = decoration.links.empty() ? "" : LinkLine(decoration.links);
  // Without a usable title and body the links go in front of the page, and the title and
  // stylesheet are left out.
  if (titleOpen == std::string::npos || titleClose == std::string::npos ||
      bodyEnd == std::string::npos || titleClose < titleOpen)
    return links + out;
  // From the back, so that the positions found stay valid.
  out.insert(bodyEnd + 2, links);
  std::string head;
  if (!decoration.stylesheet.empty())
    head = "\n<LINK REL=\"stylesheet\" HREF=\"" + EscapeHtml(decoration.stylesheet) + "\">";
  // 8 is the length of "</TITLE>" and 7 below that of "<TITLE>". An empty head inserts nothing.
  out.insert(titleClose + 8, head);
  if (!decoration.title.empty())
    out.replace(titleOpen + 7, titleClose - titleOpen - 7, EscapeHtml(decoration.title));
  return out;
}

// Finds the Description column by counting headings, then copies the page row by row, pairing the
// n-th note row with rows[n]. A page without a table, headings or that column comes back
// unchanged.
std::string MarkScheduleEvents(std::string_view page, const std::vector<ScheduleRowEvent>& rows) {
  // The headings follow the caption row, one "<TH>" line each; the note rows follow them,
  // each "<TR>\n" and its cells, every cell "<TD" up to the next.
  const std::size_t lastHeading = page.rfind("\n<TH>");
  const std::size_t tableEnd = page.rfind("</TABLE>");
  if (lastHeading == std::string_view::npos || tableEnd == std::string_view::npos ||
      tableEnd < lastHeading)
    return std::string(page);
  int description = -1, column = 0;
  // The start of the heading row, so that the count begins with its first column and description
  // is a zero-based cell index.
  const std::size_t headings = page.rfind("<TR>\n", lastHeading);
  for (std::size_t at = page.find("<TH>", headings); at != std::string_view::npos && at <= lastHeading + 1;
       at = page.find("<TH>", at + 4), ++column)
    if (page.substr(at, 16) == "<TH>Description\n") description = column;
  if (description < 0) return std::string(page);

  std::string out(page.substr(0, lastHeading + 1));
  std::size_t at = lastHeading + 1;
  std::size_t row = 0;
  for (std::size_t next; (next = page.find("<TR>\n", at)) != std::string_view::npos && next < tableEnd;
       at = next) {
    out.append(page.substr(at, next - at));
    std::size_t rowEnd = page.find("<TR>\n", next + 5);
    if (rowEnd == std::string_view::npos || rowEnd > tableEnd) rowEnd = tableEnd;
    // Rows beyond the supplied events are copied as they are.
    if (row >= rows.size()) {
      out.append(page.substr(next, rowEnd - next));
      next = rowEnd;
      ++row;
      continue;
    }
    out.append("<TR CLASS=\"h-event\">\n");
    std::size_t cell = next + 5;
    for (int k = 0; cell < rowEnd; ++k) {
      // The search starts past the current "<TD", so it finds the next cell; the last cell runs to
      // the end of the row.
      std::size_t cellEnd = page.find("<TD", cell + 3);
      if (cellEnd == std::string_view::npos || cellEnd > rowEnd) cellEnd = rowEnd;
      std::string_view text = page.substr(cell, cellEnd - cell);
      if (k == description && text.substr(0, 4) == "<TD>") {
        // The cell's text runs to its line feed; what follows it belongs to the row.
        const std::size_t feed = text.find('\n');
        const std::string_view body = text.substr(4, feed == std::string_view::npos ? feed : feed - 4);
        const ScheduleRowEvent& event = rows[row];
        // Without a longer description the whole cell is the event's name. Otherwise a span marks
        // just the name, so the description added after it in the same cell does not become part
        // of it.
        if (event.description.empty()) {
          out.append("<TD CLASS=\"p-name\">");
          out.append(body);
        } else {
          out.append("<TD><SPAN CLASS=\"p-name\">");
          out.append(body);
          out.append("</SPAN><BR><I CLASS=\"p-description\">");
          AppendDescription(&out, event.description);
          out.append("</I>");
        }
        if (!event.start.empty())
          out.append("<DATA CLASS=\"dt-start\" VALUE=\"" + event.start + "\"></DATA>");
        // Puts back the line feed and whatever followed it in the row, after the added markup.
        if (feed != std::string_view::npos) out.append(text.substr(feed));
      } else {
        out.append(text);
      }
      cell = cellEnd;
    }
    next = rowEnd;
    ++row;
  }
  out.append(page.substr(at));
  return out;
}

// Appends a heading and then one cell to each row. Rows are found by "<TR" without its closing
// bracket, so rows that MarkScheduleEvents has given a class are found too.
std::string AddConflictColumn(std::string_view page, const std::vector<bool>& conflicts) {
  const std::size_t lastHeading = page.rfind("\n<TH>");
  const std::size_t tableEnd = page.rfind("</TABLE>");
  if (lastHeading == std::string_view::npos || tableEnd == std::string_view::npos ||
      tableEnd < lastHeading)
    return std::string(page);
  const std::size_t headingsEnd = page.find('\n', lastHeading + 1) + 1;
  std::string out(page.substr(0, headingsEnd));
  // The caption spans every column.
  if (const std::size_t span = out.find("colspan="); span != std::string::npos) {
    // 8 is the length of "colspan="; the number is read up to the tag's ">", so "colspan=6>"
    // becomes "colspan=7>".
    const std::size_t digits = span + 8;
    const std::size_t close = out.find('>', digits);
    const int columns = std::atoi(out.substr(digits, close - digits).c_str());
    out.replace(digits, close - digits, std::to_string(columns + 1));
  }
  out.append("<TH>Conflict\n");
  std::size_t at = headingsEnd, row = 0;
  while (at < tableEnd) {
    // at stands on the current row's own "<TR", so the search starts one character later. The text
    // up to the next row is copied first, which puts the new cell last in its row.
    std::size_t next = page.find("<TR", at + 1);
    if (next == std::string_view::npos || next > tableEnd) next = tableEnd;
    out.append(page.substr(at, next - at));
    // A row without an entry in conflicts gets the blank cell, so that every row keeps the same
    // number of columns.
    const bool conflict = row < conflicts.size() && conflicts[row];
    out.append(conflict ? "<TD ALIGN=CENTER>*\n" : "<TD>  \n");
    at = next;
    ++row;
  }
  out.append(page.substr(tableEnd));
  return out;
}

// Splits the page at its tags: tags are copied unchanged, so attributes gain no links, and each
// piece of text between them goes to LinkText by itself. A number or address broken by a tag is
// therefore not joined.
std::string LinkContacts(std::string_view page, const std::vector<std::string>& cutTexts) {
  // Positions refer to page and not to the growing out, which is why LinkText receives at as its
  // offset.
  const std::vector<std::size_t> cutEnds = CutEnds(page, cutTexts);
  std::string out;
  out.reserve(page.size() + page.size() / 8);
  bool insideLink = false;
  std::size_t at = 0;
  while (at < page.size()) {
    const std::size_t tag = page.find('<', at);
    const std::string_view text = page.substr(at, tag == std::string_view::npos ? tag : tag - at);
    // Text inside an existing link is copied as it is, since links must not be nested.
    if (insideLink) out.append(text);
    else LinkText(text, at, cutEnds, &out);
    if (tag == std::string_view::npos) break;
    const std::size_t close = page.find('>', tag);
    // A tag that is never closed runs to the end of the page and is copied whole.
    const std::size_t end = close == std::string_view::npos ? page.size() : close + 1;
    // The space in "A " keeps other tags that begin with the same letter, such as "<ADDRESS>",
    // from counting as links.
    if (StartsTag(page, tag + 1, "A ")) insideLink = true;
    if (StartsTag(page, tag + 1, "/A>")) insideLink = false;
    out.append(page.substr(tag, end - tag));
    at = end;
  }
  return out;
}

}  // namespace quince
