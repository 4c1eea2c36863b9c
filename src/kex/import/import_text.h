// The text of a calendar or card file before a library parses it: lines unfolded, their
// numbers kept, and the structure checked, so that a malformed file is reported with its
// line (the libraries say only that something failed, or nothing).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace quince::kex {

// One unfolded content line and the number of its first physical line. The parts are
// filled for a line of sound syntax: [group "."] name *(";" parameter) ":" value.
struct ContentLine {
  std::size_t number = 0;
  std::string text;
  std::string name;        // upper case, without group and parameters
  std::string parameters;  // as written, without the first ";" (quoted values kept)
  std::string value;       // behind the first colon outside a quoted parameter
};

struct ScannedFile {
  std::vector<ContentLine> lines;
  std::string error;  // empty when the structure is sound: "line N: why"
  // For a calendar, the text handed to the parser: the content lines as unfolded here.
  // (A card reader builds its own from the lines.)
  std::string text;
};

enum class FileKind { kCalendar, kCard };

// Reads the bytes: a byte-order mark is skipped, CRLF, LF and a lone CR end lines, folded
// lines are joined (and for cards the soft line breaks of quoted-printable values). Checks
// that every line has a name (letters, digits, "-", "_"; behind a group of such parts
// with "."s between them, none empty), its parameters with their quotes closed, and a
// colon; that BEGIN and END pair up; that the file holds VCALENDAR (kCalendar) or VCARD
// (kCard) objects; and for cards that their VERSION is 2.1, 3.0 or 4.0 and that no blank
// line stands inside a card of version 3.0 or 4.0.
ScannedFile ScanImportText(const std::string& bytes, FileKind kind);

// The line of the n-th (from 0) BEGIN of a component named name; 0 when there is none.
std::size_t LineOfComponent(const ScannedFile& file, const std::string& name, std::size_t n);

}  // namespace quince::kex
