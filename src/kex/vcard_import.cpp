// vCard to phone-book entries, through libvformat.
//
// libvformat reads every version (2.1 with its quoted-printable values, 3.0, 4.0) and
// gives raw values: the escapes of 3.0 and 4.0 ("\,", "\;", "\n") are undone here. Of the
// packaged card readers it was the one that read the exports of phones, mail programs and
// address books we tried; the stricter ones refused most of them outright or hung on some.
#include <vf_iface.h>

#include <cstring>
#include <vector>

#include "kex/note_import.h"

namespace quince::kex {
namespace {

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

// Every value of a property (structured ones come in parts).
std::vector<std::string> Parts(VF_PROP_T* property) {
  std::vector<std::string> parts;
  for (std::uint32_t i = 0; i < 16; ++i) {
    const char* part = vf_get_prop_value_string(property, i);
    if (part == nullptr) break;
    parts.push_back(Trimmed(Unescape(part)));
  }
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

// The values of every property of the name, each joined from its parts.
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
  ObjectList cards;
  VF_PARSER_T* parser = nullptr;
  if (!vf_parse_init(&parser, &cards.first)) {
    *error = "line 1: libvformat could not start";
    return false;
  }
  std::vector<char> text(file.text.begin(), file.text.end());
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
    const std::vector<std::string> addresses = Values(card, "ADR", ", ");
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
    const std::string address = addresses.empty() ? std::string() : addresses.front();
    const std::size_t first = sizeof note.comment - 1;
    PutImportText(note.comment, sizeof note.comment, address.substr(0, first), report);
    if (address.size() > first)
      PutImportText(note.commentMore, sizeof note.commentMore, address.substr(first), report);
    read.push_back(note);
  } while (vf_get_next_object(&card));
  report->notes += read.size();
  notes->insert(notes->end(), read.begin(), read.end());
  return true;
}

}  // namespace quince::kex
