// The HTML writer primitives.
#include "pages/html_writer.h"

#include <string>

#include "pages/html_escape.h"
#include "pages/keywords.h"
#include "pages/page_output.h"
#include "pages/param_string.h"
#include "platform/drive_path.h"

namespace quince {
namespace {

constexpr std::size_t kAdministratorAddressLimit = 127;

// Shared by all pages of the process: a setting made once stays for every later page until
// ResetHtmlWriter puts both strings back to empty.
struct HtmlWriterState {
  std::string iconDirectory;
  std::string administratorAddress;
};
HtmlWriterState g_writer;

// Every Html... primitive ends here. With no page output bound the text is dropped without a sign,
// so a caller must bind its output before the first primitive.
void Emit(std::string_view text) {
  if (PageOutput* output = CurrentPageOutput()) output->Write(text);
}

void EmitNumber(int value) { Emit(std::to_string(value)); }

constexpr std::string_view kBeginRow = "<TR>\n";
// A row's end is a bare line feed, with no closing tag. HtmlEndRow and AppendHtmlEndRow share this
// constant, so written and appended tables stay the same byte for byte.
constexpr std::string_view kEndRow = "\n";

// A cell as the text before its content, the content and the text after it. An empty
// cell is written without a line end.
struct CellPieces {
  std::string_view before;
  std::string_view text;
  std::string_view after;
};

// The alignment counts only for a cell with text; an empty one gets the plain opening and two
// blanks. The pieces are views into the caller's text, so they must be used while that text still
// lives.
CellPieces CellOf(std::string_view text, CellAlign align) {
  if (text.empty()) return {"<TD>  ", {}, {}};
  return {align == CellAlign::Centre ? "<TD ALIGN=CENTER>" : "<TD>", text, "\n"};
}

}  // namespace

// An empty argument leaves its attribute out. The "#" of a colour is written here, so colours are
// passed without it: "FFFFFF" gives BGCOLOR="#FFFFFF".
void HtmlBeginPage(std::string_view title, std::string_view background,
                   std::string_view bgcolor, std::string_view textcolor) {
  Emit("<HTML><TITLE>");
  Emit(title);
  Emit("</TITLE>\n");
  // Note texts are UTF-8: said in the page itself, every browser reads the page alike
  // instead of guessing.
  Emit("<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">\n");
  Emit("<BODY ");
  if (!background.empty()) {
    Emit("BACKGROUND=\"");
    Emit(background);
    Emit("\"");
  }
  if (!bgcolor.empty()) {
    Emit(" BGCOLOR=\"#");
    Emit(bgcolor);
    Emit("\"");
  }
  if (!textcolor.empty()) {
    Emit(" TEXT=\"#");
    Emit(textcolor);
    Emit("\"");
  }
  Emit(">\n");
}

void HtmlEndPage() { Emit("</BODY></HTML>\n"); }

void HtmlText(std::string_view text) {
  if (!text.empty()) Emit(text);
}

void HtmlLink(std::string_view label, std::string_view href) {
  Emit("<A HREF=\"");
  Emit(href);
  Emit("\">");
  Emit(label);
  Emit("</A>\n");
}

// The width is a percentage. Spacing and padding are half the border, rounded down: 5 gives 2 for
// both, 1 gives 0. A width or border of 0 or less writes none of its attributes.
void HtmlBeginTable(int border, int width) {
  Emit("<TABLE ");
  if (width > 0) {
    Emit("WIDTH=");
    EmitNumber(width);
    Emit("% ");
  }
  if (border > 0) {
    Emit("BORDER=");
    EmitNumber(border);
    Emit(" CELLSPACING=");
    EmitNumber(border / 2);
    Emit(" CELLPADDING=");
    EmitNumber(border / 2);
  }
  Emit(">\n");
}

void HtmlEndTable() { Emit("</TABLE>\n"); }

void HtmlBeginRow() { Emit(kBeginRow); }

void HtmlEndRow() { Emit(kEndRow); }

void AppendHtmlBeginRow(std::string* out) { out->append(kBeginRow); }

void AppendHtmlEndRow(std::string* out) { out->append(kEndRow); }

void HtmlHeaderCell(std::string_view text) {
  Emit("<TH>");
  Emit(text);
  Emit("\n");
}

void HtmlSpanHeaderCell(std::string_view text, int colspan) {
  Emit("<TH COLSPAN=");
  EmitNumber(colspan);
  Emit(">");
  Emit(text);
  Emit("\n");
}

void HtmlCell(std::string_view text, CellAlign align) {
  const CellPieces cell = CellOf(text, align);
  Emit(cell.before);
  if (!cell.text.empty()) Emit(cell.text);
  if (!cell.after.empty()) Emit(cell.after);
}

void AppendHtmlCell(std::string* out, std::string_view text, CellAlign align) {
  const CellPieces cell = CellOf(text, align);
  out->append(cell.before);
  out->append(cell.text);
  out->append(cell.after);
}

// The text ends by opening the next row, so the cells that follow need no HtmlBeginRow of their
// own.
void HtmlCaptionRow(std::string_view text, int colspan, int alignment) {
  Emit("<TR><TH ");
  switch (alignment) {
    case kCaptionLeft:
      Emit("ALIGN=LEFT ");
      break;
    case kCaptionCentre:
      Emit("ALIGN=CENTER ");
      break;
    case kCaptionRight:
      Emit("ALIGN=RIGHT ");
      break;
    default:
      break;
  }
  Emit("colspan=");
  EmitNumber(colspan);
  Emit(">");
  Emit(text);
  Emit("\n<TR>\n");
}

void HtmlStandardHead(std::string_view params, std::optional<std::string_view> title) {
  std::string textColour = ParamGet(params, kwFGCOLOR).value_or("");
  // Cut to the six digits of a colour: "0000FF80" becomes "0000FF". Without the parameter it stays
  // empty and the page gets no TEXT attribute.
  if (textColour.size() > 6) textColour.resize(6);
  const std::string background = ParamGet(params, kwBGCOLOR).value_or("FFFFFF");
  // Only a missing title brings the default; one that is given but empty is kept empty.
  const std::string pageTitle = title ? std::string(*title) : KeywordText(kwDefaultTitle);
  // The icon directory is the user's setting: it goes into an attribute escaped.
  HtmlBeginPage(pageTitle, JoinDrivePath(EscapeHtml(g_writer.iconDirectory), "BACKG.GIF"), background, textColour);
}

void HtmlErrorBlock(std::string_view function, int value) {
  Emit("<P><B>An error occured.  The function <EM>");
  Emit(function);
  Emit("</EM> returned the value ");
  EmitNumber(value);
  Emit(".  Please report this to your ");
  // The label closes the bold text opened at the start of the block, which works because HtmlLink
  // writes its label as it stands.
  HtmlLink("administrator.</B>", "mailto:" + g_writer.administratorAddress);
}

void SetIconDirectory(std::string_view directory) { g_writer.iconDirectory = directory; }
// The reference is to the live setting, so it shows later changes; copy the string to keep a value
// over SetIconDirectory or ResetHtmlWriter.
const std::string& IconDirectory() { return g_writer.iconDirectory; }

void SetAdministratorAddress(std::string_view address) {
  g_writer.administratorAddress = address.substr(0, kAdministratorAddressLimit);
}
const std::string& AdministratorAddress() { return g_writer.administratorAddress; }

void ResetHtmlWriter() { g_writer = HtmlWriterState{}; }

}  // namespace quince
