// The text of a calendar or card file before a library parses it: lines unfolded, their
// numbers kept, and the structure checked, so that a malformed file is reported with its
// line (the libraries say only that something failed, or nothing).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace quince::kex {

// One unfolded content line and the number of its first physical line.
struct ContentLine {
  std::size_t number = 0;
  std::string text;
  std::string name;  // upper case, without group and parameters
};

struct ScannedFile {
  std::vector<ContentLine> lines;
  std::string error;  // empty when the structure is sound: "line N: why"
  // The text handed to the parser: the original with vCard 2.1 quoted-printable soft line
  // breaks joined (phones write a blank line after the last one).
  std::string text;
};

enum class FileKind { kCalendar, kCard };

// Reads the bytes: a byte-order mark is skipped, CRLF, LF and a lone CR end lines, folded
// lines are joined. Checks that BEGIN and END pair up, that every line has a name and a
// colon, that the file holds VCALENDAR (kCalendar) or VCARD (kCard) objects, and for cards
// that their VERSION is 2.1, 3.0 or 4.0 and that no blank line stands inside a card of
// version 3.0 or 4.0.
ScannedFile ScanImportText(const std::string& bytes, FileKind kind);

// The line of the n-th (from 0) BEGIN of a component named name; 0 when there is none.
std::size_t LineOfComponent(const ScannedFile& file, const std::string& name, std::size_t n);

}  // namespace quince::kex
