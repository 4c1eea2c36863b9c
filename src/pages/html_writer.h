// The HTML writer: every fragment of markup a page holds is written by one of these
// primitives, byte for byte, to the current page output. Upper-case tags, unquoted numeric
// attributes, rows and cells that are opened and never closed: this is the page format.
//
// Arguments are written as they stand; text from notes and users is escaped by the caller
// where it enters a page, never here.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quince {

enum class CellAlign { Default, Centre };

// Alignment codes of HtmlCaptionRow; other values write no ALIGN attribute.
inline constexpr int kCaptionLeft = 1;
inline constexpr int kCaptionCentre = 2;
inline constexpr int kCaptionRight = 4;

void HtmlBeginPage(std::string_view title, std::string_view background,
                   std::string_view bgcolor, std::string_view textcolor);
void HtmlEndPage();
void HtmlText(std::string_view text);
void HtmlLink(std::string_view label, std::string_view href);
void HtmlBeginTable(int border, int width);
void HtmlEndTable();
void HtmlBeginRow();
void HtmlEndRow();
void HtmlHeaderCell(std::string_view text);
void HtmlSpanHeaderCell(std::string_view text, int colspan);
void HtmlCell(std::string_view text, CellAlign align);
void HtmlCaptionRow(std::string_view text, int colspan, int alignment);

// The same row and cell text appended to a string, for a caller that writes a long table
// a row at a time.
void AppendHtmlBeginRow(std::string* out);
void AppendHtmlEndRow(std::string* out);
void AppendHtmlCell(std::string* out, std::string_view text, CellAlign align);

// The head of every generated page, from the colours of the parameter string, the title
// (or the default title when none is given) and the icon directory's background image.
void HtmlStandardHead(std::string_view params, std::optional<std::string_view> title);

// The block written into a page when a request to the service failed.
void HtmlErrorBlock(std::string_view function, int value);

// The writer's settings: the icon directory (from the user's options) and the address
// that the error block asks the reader to write to (empty unless configured; at most 127
// characters are kept).
void SetIconDirectory(std::string_view directory);
const std::string& IconDirectory();
void SetAdministratorAddress(std::string_view address);
const std::string& AdministratorAddress();
void ResetHtmlWriter();

}  // namespace quince
