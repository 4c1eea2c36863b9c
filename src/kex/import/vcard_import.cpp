// vCard to phone-book entries, through libvformat.
//
// libvformat reads every version (2.1 with its quoted-printable values, 3.0, 4.0) and
// gives raw values: the escapes ("\\", "\,", "\;", "\n") are undone here. It splits a
// value at every ";", escaped or not, so an escaped one reaches it as a byte of our own
// (kEscapedSemicolon) and comes back as ";". Of the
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
#include <charconv>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

#include "kex/export/calendar_export.h"
#include "kex/export/calendar_fields.h"
#include "kex/import/note_import.h"

namespace quince::kex {
namespace {

// --- the text handed to the library

// The properties an entry is made of, ours included.
constexpr const char* kEntryProperties[] = {
    "FN", "N", "EMAIL", "TEL", "ADR", "UID", "CLASS", kCardWhatProperty, kCardWhereProperty,
    kCommentSplitProperty, kShareProperty, kPriorityProperty, kStatusProperty, kGroupProperty,
    kOwnerProperty};

// What an escaped ";" is while the library reads the value: a control character, which no
// name or number holds (those of the file are dropped).
constexpr char kEscapedSemicolon = '\x01';

// The value with its escaped semicolons kept from the library's splitting; an escaped
// backslash stays one pair, so that "\\;" still separates.
std::string ShieldSemicolons(const std::string& value) {
  std::string out;
  out.reserve(value.size());
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] == kEscapedSemicolon) continue;
    if (value[i] == '\\' && i + 1 < value.size()) {
      if (value[i + 1] == ';') {
        out += kEscapedSemicolon;
      } else {
        out += value[i];
        out += value[i + 1];
      }
      ++i;
      continue;
    }
    out += value[i];
  }
  return out;
}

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
    value = ShieldSemicolons(value);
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

// A value as it was written: the escapes undone, line breaks as line breaks; a backslash
// before any other character is kept with it, as no escape of the standard.
std::string Unescape(const char* raw) {
  std::string text;
  if (raw == nullptr) return text;
  for (const char* c = raw; *c != '\0'; ++c) {
    if (*c == kEscapedSemicolon) {
      text += ';';
    } else if (*c == '\\' && c[1] != '\0') {
      ++c;
      if (*c == 'n' || *c == 'N') text += '\n';
      else if (*c == '\\' || *c == ',' || *c == ';') text += *c;
      else text += std::string("\\") + *c;
    } else if (*c == '\r') {
      text += '\n';
      if (c[1] == '\n') ++c;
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

// A property's value whole, as written (parts of a structured one joined by ";"); nothing
// when the card has none.
std::optional<std::string> WholeValue(VF_OBJECT_T* card, const char* name) {
  VF_PROP_T* property = nullptr;
  if (!vf_get_property(&property, card, VFGP_FIND, nullptr, name, nullptr)) return std::nullopt;
  void* value = nullptr;
  std::uint32_t count = 0;
  vf_encoding_t encoding = VF_ENC_UNKNOWN;
  if (!vf_get_prop_value(property, &value, &count, &encoding) || value == nullptr)
    return std::string();
  if (encoding != VF_ENC_7BIT && encoding != VF_ENC_QUOTEDPRINTABLE) return std::nullopt;
  char** strings = static_cast<char**>(value);
  std::string text;
  for (std::uint32_t i = 0; i < count; ++i) text += (i == 0 ? "" : ";") + Unescape(strings[i]);
  return text;
}

template <class Integer>
std::optional<Integer> NumberOf(const std::optional<std::string>& text) {
  if (!text || text->empty()) return std::nullopt;
  long long value = 0;
  const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
  if (error != std::errc() || end != text->data() + text->size()) return std::nullopt;
  if (value < static_cast<long long>(std::numeric_limits<Integer>::min()) ||
      value > static_cast<long long>(std::numeric_limits<Integer>::max()))
    return std::nullopt;
  return static_cast<Integer>(value);
}

// The phone-book entry of one card of the library's.
ItemOutcome ReadCard(VF_OBJECT_T* card, CalendarItem* item, ImportReport* report) {
  *item = CalendarItem();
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
  if (who.empty() && phones.empty() && addresses.empty()) return ItemOutcome::kNoTime;
  NoteRecord& note = item->note;
  std::memset(&note, 0, sizeof note);
  InitNoteRecord(&note);
  note.noteId = 0;
  note.noteType = kNotePhoneCall;
  note.startTime = note.endTime = PhoneBookTime;
  note.timeUnit = kUnitDay;
  PutImportText(note.who, sizeof note.who, who, report);
  // Ours say the texts exactly where the standard properties cannot.
  PutImportText(note.what, sizeof note.what,
                WholeValue(card, kCardWhatProperty).value_or(Joined(phones, ", ")), report);
  PutImportText(note.where, sizeof note.where, WholeValue(card, kCardWhereProperty).value_or(""),
                report);
  const std::string address = addresses.empty() ? std::string() : addresses.front();
  if (auto split = NumberOf<std::uint16_t>(WholeValue(card, kCommentSplitProperty)))
    PutImportComment(&note, address, *split, report);
  else
    PutImportComment(&note, address, report);
  if (auto share = NumberOf<std::uint16_t>(WholeValue(card, kShareProperty)))
    note.shareState = *share;
  else if (auto level = WholeValue(card, "CLASS"))
    note.shareState = ShareOfClass(Upper(Trimmed(*level)));
  if (auto priority = NumberOf<std::int16_t>(WholeValue(card, kPriorityProperty)))
    note.priority = *priority;
  if (auto status = WholeValue(card, kStatusProperty))
    if (auto code = StatusOfCalendarWord(*status)) note.status = *code;
  item->names.group = WholeValue(card, kGroupProperty).value_or("");
  item->names.owner = WholeValue(card, kOwnerProperty).value_or("");
  if (auto uids = Values(card, "UID", ""); !uids.empty()) SetNoteUid(&note, uids.front());
  return ItemOutcome::kNote;
}

struct ObjectList {
  VF_OBJECT_T* first = nullptr;
  ~ObjectList() {
    if (first != nullptr) vf_delete_object(first, TRUE);
  }
};

// The library's cards of a scanned file; false with the error when it cannot be read.
bool ParseCards(const ScannedFile& file, ObjectList* cards, std::string* error) {
  if (!file.error.empty()) {
    *error = file.error;
    return false;
  }
  std::string library;
  if (!LibraryText(file, &library, error)) return false;
  VF_PARSER_T* parser = nullptr;
  if (!vf_parse_init(&parser, &cards->first)) {
    *error = "line 1: libvformat could not start";
    return false;
  }
  std::vector<char> text(library.begin(), library.end());
  const bool parsed = vf_parse_text(parser, text.data(), static_cast<int>(text.size()));
  const bool ended = vf_parse_end(parser);
  if (!parsed || !ended || cards->first == nullptr) {
    *error = "line 1: libvformat could not read the cards";
    return false;
  }
  return true;
}

}  // namespace

bool ReadCardNotes(const ScannedFile& file, std::vector<NoteRecord>* notes, ImportReport* report,
                   std::string* error, std::vector<NoteNames>* names) {
  ObjectList cards;
  if (!ParseCards(file, &cards, error)) return false;
  std::vector<NoteRecord> read;
  std::vector<NoteNames> named;
  VF_OBJECT_T* card = cards.first;
  do {
    CalendarItem item;
    if (ReadCard(card, &item, report) != ItemOutcome::kNote) {
      ++report->skipped;
      continue;
    }
    read.push_back(item.note);
    named.push_back(item.names);
  } while (vf_get_next_object(&card));
  report->notes += read.size();
  notes->insert(notes->end(), read.begin(), read.end());
  if (names != nullptr) names->insert(names->end(), named.begin(), named.end());
  return true;
}

bool NoteFromCardText(const std::string& text, CalendarItem* item, ItemOutcome* outcome,
                      ImportReport* report, std::string* error) {
  ObjectList cards;
  if (!ParseCards(ScanImportText(text, FileKind::kCard), &cards, error)) return false;
  *outcome = ReadCard(cards.first, item, report);
  return true;
}

}  // namespace quince::kex
