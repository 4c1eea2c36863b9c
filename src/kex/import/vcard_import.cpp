// vCard to phone-book entries, through libvformat.
//
// libvformat reads every version (2.1 with its quoted-printable values, 3.0, 4.0) and
// gives raw values: the escapes of 3.0 and 4.0 ("\,", "\;", "\n") are undone here. Of the
// packaged card readers it was the one that read the exports of phones, mail programs and
// address books we tried; the stricter ones refused most of them outright or hung on some.
//
// Its parser trusts its input: an empty group ("." before a name), a "." among the
// parameters, BEGIN with a binary value and the like make it read through null pointers.
// So it is never handed the file itself, only the lines an entry is made of, rebuilt from
// the scanned lines (import_text.h) in the one plain form it reads safely:
// "NAME[;ENCODING=QUOTED-PRINTABLE]:value", between "BEGIN:VCARD" and "END:VCARD".
#include <vf_iface.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

#include "kex/export/calendar_export.h"
#include "kex/import/note_import.h"

namespace quince::kex {
namespace {

// --- the text handed to the library

// The properties an entry is made of.
constexpr const char* kEntryProperties[] = {"FN", "N", "EMAIL", "TEL", "ADR", "UID"};

enum class ValueEncoding { kText, kQuotedPrintable, kBinary };

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// The encoding its parameters give a value: "ENCODING=QUOTED-PRINTABLE" or a bare
// "QUOTED-PRINTABLE" (2.1); BASE64, B and 8BIT values are no text.
ValueEncoding EncodingOf(const std::string& parameters) {
  ValueEncoding encoding = ValueEncoding::kText;
  std::size_t start = 0;
  while (start <= parameters.size()) {
    std::size_t end = parameters.find(';', start);
    if (end == std::string::npos) end = parameters.size();
    std::string parameter = Upper(parameters.substr(start, end - start));
    if (parameter.rfind("ENCODING=", 0) == 0) parameter = parameter.substr(9);
    if (parameter == "QUOTED-PRINTABLE") encoding = ValueEncoding::kQuotedPrintable;
    if (parameter == "BASE64" || parameter == "B" || parameter == "8BIT")
      return ValueEncoding::kBinary;
    start = end + 1;
  }
  return encoding;
}

// A quoted-printable value without its soft line break at the end; false when a "=" is
// not followed by two hexadecimal digits.
bool QuotedPrintableValue(std::string value, std::string* out) {
  while (!value.empty() && value.back() == '=') value.pop_back();
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '=') continue;
    if (i + 2 >= value.size() || !std::isxdigit(static_cast<unsigned char>(value[i + 1])) ||
        !std::isxdigit(static_cast<unsigned char>(value[i + 2])))
      return false;
  }
  *out = std::move(value);
  return true;
}

bool IsEntryProperty(const std::string& name) {
  for (const char* property : kEntryProperties)
    if (name == property) return true;
  return false;
}

// The cards of the scanned file in the library's plain form; cards inside a card (2.1's
// AGENT) are left out. false with error when a value cannot be read.
bool LibraryText(const ScannedFile& file, std::string* text, std::string* error) {
  int depth = 0;
  for (const ContentLine& line : file.lines) {
    if (line.name == "BEGIN" || line.name == "END") {
      const bool begin = line.name == "BEGIN";
      if (begin) ++depth;
      if (depth == 1) *text += begin ? "BEGIN:VCARD\r\n" : "END:VCARD\r\n";
      if (!begin) --depth;
      continue;
    }
    if (depth != 1 || !IsEntryProperty(line.name)) continue;
    const ValueEncoding encoding = EncodingOf(line.parameters);
    if (encoding == ValueEncoding::kBinary) continue;
    std::string value = line.value;
    // A NUL would end the value early inside the library; it is no part of a name or number.
    value.erase(std::remove(value.begin(), value.end(), '\0'), value.end());
    if (encoding == ValueEncoding::kQuotedPrintable) {
      if (!QuotedPrintableValue(value, &value)) {
        *error = "line " + std::to_string(line.number) + ": " + line.name +
                 ": a quoted-printable value with a \"=\" not followed by two hex digits";
        return false;
      }
      *text += line.name + ";ENCODING=QUOTED-PRINTABLE:" + value + "\r\n";
    } else {
      *text += line.name + ":" + value + "\r\n";
    }
  }
  return true;
}

// --- reading the library's cards

std::string Unescape(const char* raw) {
  std::string text;
  if (raw == nullptr) return text;
  for (const char* c = raw; *c != '\0'; ++c) {
    if (*c == '\\' && c[1] != '\0') {
      ++c;
      text += (*c == 'n' || *c == 'N') ? ' ' : *c;
    } else if (*c == '\r' || *c == '\n') {
      text += ' ';
    } else {
      text += *c;
    }
  }
  return text;
}

std::string Trimmed(std::string text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Every part of a property's value (structured ones have several), empty ones included,
// so that a part keeps its place (N: family;given;additional;prefix;suffix).
std::vector<std::string> Parts(VF_PROP_T* property) {
  std::vector<std::string> parts;
  void* value = nullptr;
  std::uint32_t count = 0;
  vf_encoding_t encoding = VF_ENC_UNKNOWN;
  if (!vf_get_prop_value(property, &value, &count, &encoding) || value == nullptr) return parts;
  if (encoding != VF_ENC_7BIT && encoding != VF_ENC_QUOTEDPRINTABLE) return parts;
  char** strings = static_cast<char**>(value);
  for (std::uint32_t i = 0; i < count; ++i) parts.push_back(Trimmed(Unescape(strings[i])));
  return parts;
}

std::string Joined(const std::vector<std::string>& parts, const char* separator) {
  std::string text;
  for (const std::string& part : parts) {
    if (part.empty()) continue;
    if (!text.empty()) text += separator;
    text += part;
  }
  return text;
}

// The values of every property of the name, each joined from its non-empty parts.
std::vector<std::string> Values(VF_OBJECT_T* card, const char* name, const char* separator) {
  std::vector<std::string> values;
  VF_PROP_T* property = nullptr;
  if (!vf_get_property(&property, card, VFGP_FIND, nullptr, name, nullptr)) return values;
  do {
    std::string value = Joined(Parts(property), separator);
    if (!value.empty()) values.push_back(value);
  } while (vf_get_next_property(&property));
  return values;
}

std::string PhoneText(std::string number) {
  if (number.size() > 4 && strncasecmp(number.c_str(), "tel:", 4) == 0) number = number.substr(4);
  return number;
}

struct ObjectList {
  VF_OBJECT_T* first = nullptr;
  ~ObjectList() {
    if (first != nullptr) vf_delete_object(first, TRUE);
  }
};

}  // namespace

bool ReadCardNotes(const ScannedFile& file, std::vector<NoteRecord>* notes, ImportReport* report,
                   std::string* error) {
  if (!file.error.empty()) {
    *error = file.error;
    return false;
  }
  std::string library;
  if (!LibraryText(file, &library, error)) return false;
  ObjectList cards;
  VF_PARSER_T* parser = nullptr;
  if (!vf_parse_init(&parser, &cards.first)) {
    *error = "line 1: libvformat could not start";
    return false;
  }
  std::vector<char> text(library.begin(), library.end());
  const bool parsed = vf_parse_text(parser, text.data(), static_cast<int>(text.size()));
  const bool ended = vf_parse_end(parser);
  if (!parsed || !ended || cards.first == nullptr) {
    *error = "line 1: libvformat could not read the cards";
    return false;
  }
  std::vector<NoteRecord> read;
  VF_OBJECT_T* card = cards.first;
  do {
    std::string who;
    if (auto names = Values(card, "FN", " "); !names.empty()) who = names.front();
    if (who.empty()) {
      // N is family;given;additional;prefix;suffix: shown as the name reads.
      VF_PROP_T* property = nullptr;
      if (vf_get_property(&property, card, VFGP_FIND, nullptr, "N", nullptr)) {
        std::vector<std::string> parts = Parts(property);
        parts.resize(5);
        who = Joined({parts[3], parts[1], parts[2], parts[0], parts[4]}, " ");
      }
    }
    if (who.empty()) {
      if (auto mails = Values(card, "EMAIL", " "); !mails.empty()) who = mails.front();
    }
    std::vector<std::string> phones = Values(card, "TEL", " ");
    for (std::string& phone : phones) phone = PhoneText(phone);
    // An address is kept line by line, as the phone book shows it (joined by ", " where it
    // shows one line per entry).
    const std::vector<std::string> addresses = Values(card, "ADR", "\n");
    if (who.empty() && phones.empty() && addresses.empty()) {
      ++report->skipped;
      continue;
    }
    NoteRecord note;
    std::memset(&note, 0, sizeof note);
    InitNoteRecord(&note);
    note.noteId = 0;
    note.noteType = kNotePhoneCall;
    note.startTime = note.endTime = PhoneBookTime;
    note.timeUnit = kUnitDay;
    PutImportText(note.who, sizeof note.who, who, report);
    PutImportText(note.what, sizeof note.what, Joined(phones, ", "), report);
    PutImportComment(&note, addresses.empty() ? std::string() : addresses.front(), report);
    if (auto uids = Values(card, "UID", ""); !uids.empty()) SetNoteUid(&note, uids.front());
    read.push_back(note);
  } while (vf_get_next_object(&card));
  report->notes += read.size();
  notes->insert(notes->end(), read.begin(), read.end());
  return true;
}

}  // namespace quince::kex
