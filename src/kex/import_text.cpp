// Scanning import files: physical lines, unfolding, the structural checks.
#include "kex/import_text.h"

#include <algorithm>
#include <cctype>

namespace quince::kex {
namespace {

// One line as it stands in the file, before unfolding. The number counts from 1 and is what error
// messages quote, so it must survive the joining of lines later on.
struct PhysicalLine {
  std::size_t number;
  std::string text;
};

std::vector<PhysicalLine> SplitLines(const std::string& bytes) {
  std::vector<PhysicalLine> lines;
  std::size_t at = 0;
  // Skipping the mark keeps its three bytes from becoming part of the first name, which ValidName
  // would then refuse.
  if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) at = 3;
  std::size_t number = 1;
  std::string current;
  for (; at < bytes.size(); ++at) {
    const char c = bytes[at];
    if (c == '\r' || c == '\n') {
      lines.push_back({number++, current});
      current.clear();
      // CRLF ends one line; so does the CR CR LF that some exporters write.
      if (c == '\r') {
        std::size_t next = at + 1;
        while (next < bytes.size() && bytes[next] == '\r') ++next;
        if (next < bytes.size() && bytes[next] == '\n') at = next;
      }
    } else {
      current += c;
    }
  }
  // Text after the last line end still counts as a line; a file that ends with a line end gets no
  // extra empty one.
  if (!current.empty()) lines.push_back({number, current});
  return lines;
}

std::string Upper(std::string text) {
  // toupper is undefined for negative values, which bytes above 0x7F can be where char is signed,
  // hence the cast.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// The name of a content line (group and parameters cut off), upper case.
std::string NameOf(const std::string& text) {
  std::size_t end = text.find_first_of(";:");
  std::string name = text.substr(0, end);
  // "item1.tel;type=home:5" is first cut to "item1.tel", then to "tel".
  if (std::size_t dot = name.find('.'); dot != std::string::npos) name = name.substr(dot + 1);
  return Upper(name);
}

std::string ValueOf(const std::string& text) {
  // The value starts behind the first colon outside a quoted parameter.
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // With X;P="a:b":c the colon between the quotes is passed over and the value is "c".
    if (text[i] == '"') quoted = !quoted;
    if (text[i] == ':' && !quoted) return text.substr(i + 1);
  }
  return {};
}

bool IsQuotedPrintable(const std::string& text) {
  const std::size_t colon = text.find(':');
  // Only the part before the first colon is searched, so a value that merely mentions the encoding
  // does not count.
  return Upper(text.substr(0, colon)).find("QUOTED-PRINTABLE") != std::string::npos;
}

bool ValidName(const std::string& text) {
  std::size_t end = text.find_first_of(";:");
  if (end == std::string::npos || end == 0) return false;
  for (std::size_t i = 0; i < end; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (!std::isalnum(c) && c != '-' && c != '.' && c != '_') return false;
  }
  return true;
}

std::string Trim(const std::string& text) {
  std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  std::size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

}  // namespace

ScannedFile ScanImportText(const std::string& bytes, FileKind kind) {
  ScannedFile file;
  const std::vector<PhysicalLine> physical = SplitLines(bytes);
  const std::string object = kind == FileKind::kCalendar ? "VCALENDAR" : "VCARD";
  // Keeps the first failure only; later ones are dropped while the scan goes on, so the lines and
  // the text are filled in even for a malformed file.
  auto fail = [&file](std::size_t number, const std::string& why) {
    if (file.error.empty()) file.error = "line " + std::to_string(number) + ": " + why;
  };

  // Unfold; join quoted-printable soft line breaks of vCard 2.1 (a value line ending in
  // "=" continues on the next line, and a blank line after the last one is part of it).
  std::vector<ContentLine> lines;
  // Blank lines are only noted in this pass: whether one is allowed depends on the VERSION, which
  // the second pass reads.
  std::vector<std::size_t> blankLines;
  for (std::size_t i = 0; i < physical.size(); ++i) {
    const PhysicalLine& line = physical[i];
    // A first line that starts with a space has nothing to continue; it becomes a content line and
    // fails ValidName.
    if (!line.text.empty() && (line.text[0] == ' ' || line.text[0] == '\t') && !lines.empty()) {
      // Only one leading character belongs to the fold; further spaces are part of the text.
      lines.back().text += line.text.substr(1);
      continue;
    }
    if (line.text.empty()) {
      blankLines.push_back(line.number);
      continue;
    }
    ContentLine content{line.number, line.text, {}};
    if (kind == FileKind::kCard && IsQuotedPrintable(line.text)) {
      while (!content.text.empty() && content.text.back() == '=' && i + 1 < physical.size()) {
        content.text.pop_back();
        ++i;
        content.text += physical[i].text;
      }
    }
    lines.push_back(std::move(content));
  }

  std::vector<std::pair<std::string, std::size_t>> open;  // names of open components
  std::string cardVersion;
  std::string calendarVersion;
  std::size_t objects = 0;
  // Index into blankLines, whose numbers ascend; it only moves forward, so no blank line is judged
  // twice.
  std::size_t blank = 0;
  for (ContentLine& line : lines) {
    // A blank line that stood between the previous content line and this one.
    while (blank < blankLines.size() && blankLines[blank] < line.number) {
      // Legacy vCalendar exports (VERSION 1.x) separate their components by blank lines.
      if (kind == FileKind::kCalendar && !open.empty() &&
          (calendarVersion.empty() || calendarVersion == "2.0"))
        fail(blankLines[blank], "blank line inside " + open.back().first);
      if (kind == FileKind::kCard && !open.empty() && cardVersion != "2.1")
        fail(blankLines[blank],
             "blank line inside a card of version " +
                 (cardVersion.empty() ? std::string("(none yet)") : cardVersion));
      ++blank;
    }
    if (!ValidName(line.text)) {
      fail(line.number, "not a content line (NAME:value expected)");
      // The name stays empty, so LineOfComponent passes over this line.
      continue;
    }
    line.name = NameOf(line.text);
    const std::string value = Upper(Trim(ValueOf(line.text)));
    if (line.name == "BEGIN") {
      if (value.empty()) fail(line.number, "BEGIN without a component name");
      // Calendar components may stand alone, outside a VCALENDAR (RFC 2445's examples).
      const bool bareComponent =
          kind == FileKind::kCalendar &&
          (value == "VEVENT" || value == "VTODO" || value == "VJOURNAL" || value == "VFREEBUSY" ||
           value == "VTIMEZONE" || value == "VALARM");
      if (open.empty() && value != object && !bareComponent)
        fail(line.number, "BEGIN:" + value + " where " + object + " was expected");
      // Only an outermost BEGIN counts as an object, and it clears the versions so that a second
      // card cannot pass on the VERSION of the first.
      if (open.empty()) {
        ++objects;
        cardVersion.clear();
        calendarVersion.clear();
      }
      // Pushed even after a failure above, so that the component's own END still finds its
      // partner.
      open.emplace_back(value, line.number);
    } else if (line.name == "END") {
      if (open.empty())
        fail(line.number, "END:" + value + " without its BEGIN");
      else if (open.back().first != value)
        fail(line.number, "END:" + value + " where END:" + open.back().first + " was expected");
      else
        open.pop_back();
    } else if (open.empty()) {
      fail(line.number, line.name + " outside any " + object);
    } else if (kind == FileKind::kCalendar && line.name == "VERSION" && open.size() == 1) {
      // With exactly one component open, a VERSION inside a nested component cannot replace that
      // of the object.
      calendarVersion = Trim(ValueOf(line.text));
    } else if (kind == FileKind::kCard && line.name == "VERSION" && open.size() == 1) {
      const std::string raw = ValueOf(line.text);
      // Compared untrimmed, unlike the calendar's: "VERSION: 3.0" is refused for its space.
      cardVersion = raw;
      if (raw != "2.1" && raw != "3.0" && raw != "4.0")
        fail(line.number, "VERSION '" + raw + "' is not 2.1, 3.0 or 4.0");
    }
    // Runs after the pop above, so an empty stack here means that the outermost card has just
    // closed.
    if (kind == FileKind::kCard && line.name == "END" && open.empty() && cardVersion.empty() &&
        value == "VCARD")
      fail(line.number, "a card without VERSION ends here");
  }
  // The innermost open component is named: if both VCALENDAR and VEVENT lack their END, the error
  // points to the BEGIN of VEVENT.
  if (!open.empty())
    fail(open.back().second,
         open.back().first + " is not ended (no END:" + open.back().first + ")");
  if (objects == 0 && file.error.empty())
    file.error = "line 1: no " + object +
                 (kind == FileKind::kCalendar ? " or calendar component" : "") + " in the file";
  file.lines = std::move(lines);

  // The text for the parser: content lines as unfolded here, CRLF-terminated; for cards of
  // version 2.1 the blank line that ends a base64 value is kept.
  for (std::size_t i = 0, b = 0; i < file.lines.size(); ++i) {
    file.text += file.lines[i].text;
    file.text += "\r\n";
    // For the last content line the bound is SIZE_MAX, so it takes in the blank lines left over at
    // the end.
    const std::size_t next = i + 1 < file.lines.size() ? file.lines[i + 1].number : SIZE_MAX;
    bool blankFollows = false;
    while (b < blankLines.size() && blankLines[b] < next) {
      if (blankLines[b] > file.lines[i].number) blankFollows = true;
      ++b;
    }
    if (blankFollows && kind == FileKind::kCard) file.text += "\r\n";
  }
  return file;
}

// Counts in file order at every nesting depth. The name must be given in upper case, because the
// values are raised to it before the comparison.
std::size_t LineOfComponent(const ScannedFile& file, const std::string& name, std::size_t n) {
  for (const ContentLine& line : file.lines) {
    if (line.name != "BEGIN") continue;
    if (Upper(Trim(ValueOf(line.text))) != name) continue;
    if (n == 0) return line.number;
    --n;
  }
  return 0;
}

}  // namespace quince::kex
