// Scanning import files: physical lines, unfolding, the structural checks.
//
// Layout: physical lines; unfolding; the structural walk (blank lines, BEGIN, END, the other
// lines); the scan; finding a component's line.
#include "kex/import/import_text.h"

#include <algorithm>
#include <cctype>

namespace quince::kex {
namespace {

struct PhysicalLine {
  std::size_t number;
  std::string text;
};

std::vector<PhysicalLine> SplitLines(const std::string& bytes) {
  std::vector<PhysicalLine> lines;
  std::size_t at = 0;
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
  if (!current.empty()) lines.push_back({number, current});
  return lines;
}

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

bool IsNameCharacter(unsigned char c) {
  return std::isalnum(c) != 0 || c == '-' || c == '_';
}

// Splits a content line into its parts; returns why it is not one, or an empty text.
std::string SplitContentLine(ContentLine* line) {
  const std::string& text = line->text;
  std::size_t at = 0;
  std::size_t nameStart = 0;
  // Group parts and the name: each at least one character, "."s between them.
  for (;;) {
    const std::size_t partStart = at;
    while (at < text.size() && IsNameCharacter(static_cast<unsigned char>(text[at]))) ++at;
    if (at == partStart) {
      const bool nextToDot = (at < text.size() && text[at] == '.') || nameStart != 0;
      return nextToDot ? "a group or name is empty" : "not a content line (NAME:value expected)";
    }
    if (at < text.size() && text[at] == '.') {
      nameStart = ++at;
      continue;
    }
    break;
  }
  if (at == text.size() || (text[at] != ';' && text[at] != ':'))
    return "not a content line (NAME:value expected)";
  line->name = Upper(text.substr(nameStart, at - nameStart));
  // The parameters run to the first colon outside quotes.
  const std::size_t parametersStart = at;
  bool quoted = false;
  for (; at < text.size(); ++at) {
    if (text[at] == '"') quoted = !quoted;
    if (text[at] == ':' && !quoted) break;
  }
  // A stray quote in a parameter: the value still starts behind the first colon.
  if (at == text.size()) at = text.find(':', parametersStart);
  if (at == std::string::npos) return "not a content line (no colon after the name)";
  if (at > parametersStart)
    line->parameters = text.substr(parametersStart + 1, at - parametersStart - 1);
  line->value = text.substr(at + 1);
  return {};
}

bool IsQuotedPrintable(const std::string& text) {
  const std::size_t colon = text.find(':');
  return Upper(text.substr(0, colon)).find("QUOTED-PRINTABLE") != std::string::npos;
}

std::string Trim(const std::string& text) {
  std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  std::size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

}  // namespace

namespace {

// Content lines unfolded, and the numbers of the blank lines that stood between them.
struct UnfoldedLines {
  std::vector<ContentLine> lines;
  std::vector<std::size_t> blankLines;
};

// Unfolds; joins quoted-printable soft line breaks of vCard 2.1 (a value line ending in "="
// continues on the next line, and a blank line after the last one is part of it).
UnfoldedLines Unfold(const std::vector<PhysicalLine>& physical, FileKind kind) {
  UnfoldedLines out;
  for (std::size_t i = 0; i < physical.size(); ++i) {
    const PhysicalLine& line = physical[i];
    if (!line.text.empty() && (line.text[0] == ' ' || line.text[0] == '\t') &&
        !out.lines.empty()) {
      out.lines.back().text += line.text.substr(1);
      continue;
    }
    if (line.text.empty()) {
      out.blankLines.push_back(line.number);
      continue;
    }
    ContentLine content;
    content.number = line.number;
    content.text = line.text;
    if (kind == FileKind::kCard && IsQuotedPrintable(line.text)) {
      while (!content.text.empty() && content.text.back() == '=' && i + 1 < physical.size()) {
        content.text.pop_back();
        ++i;
        content.text += physical[i].text;
      }
    }
    out.lines.push_back(std::move(content));
  }
  return out;
}

// What the structural check knows as it walks the lines of a file.
struct StructureWalk {
  FileKind kind = FileKind::kCalendar;
  std::string object;  // VCALENDAR or VCARD
  ScannedFile* file = nullptr;
  std::vector<std::pair<std::string, std::size_t>> open;  // names of open components
  std::string cardVersion;
  std::string calendarVersion;
  std::size_t objects = 0;

  // Keeps the first problem found.
  void Fail(std::size_t number, const std::string& why) {
    if (file->error.empty()) file->error = "line " + std::to_string(number) + ": " + why;
  }
};

void CheckBlankLine(StructureWalk& walk, std::size_t number) {
  // Legacy vCalendar exports (VERSION 1.x) separate their components by blank lines.
  if (walk.kind == FileKind::kCalendar && !walk.open.empty() &&
      (walk.calendarVersion.empty() || walk.calendarVersion == "2.0"))
    walk.Fail(number, "blank line inside " + walk.open.back().first);
  if (walk.kind == FileKind::kCard && !walk.open.empty() && walk.cardVersion != "2.1")
    walk.Fail(number, "blank line inside a card of version " +
                          (walk.cardVersion.empty() ? std::string("(none yet)")
                                                    : walk.cardVersion));
}

void CheckBegin(StructureWalk& walk, const ContentLine& line, const std::string& value) {
  if (value.empty()) walk.Fail(line.number, "BEGIN without a component name");
  // Calendar components may stand alone, outside a VCALENDAR (RFC 2445's examples).
  const bool bareComponent =
      walk.kind == FileKind::kCalendar &&
      (value == "VEVENT" || value == "VTODO" || value == "VJOURNAL" || value == "VFREEBUSY" ||
       value == "VTIMEZONE" || value == "VALARM");
  if (walk.open.empty() && value != walk.object && !bareComponent)
    walk.Fail(line.number, "BEGIN:" + value + " where " + walk.object + " was expected");
  if (walk.open.empty()) {
    ++walk.objects;
    walk.cardVersion.clear();
    walk.calendarVersion.clear();
  }
  walk.open.emplace_back(value, line.number);
}

void CheckEnd(StructureWalk& walk, const ContentLine& line, const std::string& value) {
  if (walk.open.empty())
    walk.Fail(line.number, "END:" + value + " without its BEGIN");
  else if (walk.open.back().first != value)
    walk.Fail(line.number,
              "END:" + value + " where END:" + walk.open.back().first + " was expected");
  else
    walk.open.pop_back();
}

// Every other line: inside an object, and the object's version where it is given.
void CheckProperty(StructureWalk& walk, const ContentLine& line) {
  if (walk.open.empty()) {
    walk.Fail(line.number, line.name + " outside any " + walk.object);
  } else if (walk.kind == FileKind::kCalendar && line.name == "VERSION" &&
             walk.open.size() == 1) {
    walk.calendarVersion = Trim(line.value);
  } else if (walk.kind == FileKind::kCard && line.name == "VERSION" && walk.open.size() == 1) {
    const std::string& raw = line.value;
    walk.cardVersion = raw;
    if (raw != "2.1" && raw != "3.0" && raw != "4.0")
      walk.Fail(line.number, "VERSION '" + raw + "' is not 2.1, 3.0 or 4.0");
  }
}

}  // namespace

ScannedFile ScanImportText(const std::string& bytes, FileKind kind) {
  ScannedFile file;
  UnfoldedLines unfolded = Unfold(SplitLines(bytes), kind);
  StructureWalk walk;
  walk.kind = kind;
  walk.object = kind == FileKind::kCalendar ? "VCALENDAR" : "VCARD";
  walk.file = &file;
  std::size_t blank = 0;
  for (ContentLine& line : unfolded.lines) {
    // The blank lines that stood between the previous content line and this one.
    for (; blank < unfolded.blankLines.size() && unfolded.blankLines[blank] < line.number;
         ++blank)
      CheckBlankLine(walk, unfolded.blankLines[blank]);
    if (const std::string why = SplitContentLine(&line); !why.empty()) {
      walk.Fail(line.number, why);
      continue;
    }
    const std::string value = Upper(Trim(line.value));
    if (line.name == "BEGIN") CheckBegin(walk, line, value);
    else if (line.name == "END") CheckEnd(walk, line, value);
    else CheckProperty(walk, line);
    if (kind == FileKind::kCard && line.name == "END" && walk.open.empty() &&
        walk.cardVersion.empty() && value == "VCARD")
      walk.Fail(line.number, "a card without VERSION ends here");
  }
  if (!walk.open.empty())
    walk.Fail(walk.open.back().second,
              walk.open.back().first + " is not ended (no END:" + walk.open.back().first + ")");
  if (walk.objects == 0 && file.error.empty())
    file.error = "line 1: no " + walk.object +
                 (kind == FileKind::kCalendar ? " or calendar component" : "") + " in the file";
  file.lines = std::move(unfolded.lines);

  if (kind == FileKind::kCalendar) {
    for (const ContentLine& line : file.lines) {
      file.text += line.text;
      file.text += "\r\n";
    }
  }
  return file;
}

std::size_t LineOfComponent(const ScannedFile& file, const std::string& name, std::size_t n) {
  for (const ContentLine& line : file.lines) {
    if (line.name != "BEGIN") continue;
    if (Upper(Trim(line.value)) != name) continue;
    if (n == 0) return line.number;
    --n;
  }
  return 0;
}

}  // namespace quince::kex
