// Texts of imported notes into their fields: valid UTF-8, cut between characters.
#include <cstring>

#include "kex/import/note_import.h"
#include "timetext/utf8_text.h"

namespace quince::kex {
namespace {

// The text as valid UTF-8, with its ill-formed sequences counted.
std::string ValidText(const std::string& text, ImportReport* report) {
  if (IsValidUtf8(text)) return text;
  return ReplaceInvalidUtf8(text, &report->invalidUtf8);
}

void PutValidText(char* field, std::size_t size, std::string_view text, ImportReport* report) {
  const std::size_t length = Utf8CutLength(text, size - 1);
  if (length < text.size()) ++report->cut;
  std::memcpy(field, text.data(), length);
  field[length] = '\0';
}

}  // namespace

void PutImportText(char* field, std::size_t size, const std::string& text, ImportReport* report) {
  PutValidText(field, size, ValidText(text, report), report);
}

void PutImportComment(NoteRecord* note, const std::string& text, ImportReport* report) {
  const std::string valid = ValidText(text, report);
  const std::string_view all(valid);
  const std::size_t first = Utf8CutLength(all, sizeof note->comment - 1);
  PutValidText(note->comment, sizeof note->comment, all.substr(0, first), report);
  PutValidText(note->commentMore, sizeof note->commentMore, all.substr(first), report);
}

void PutImportComment(NoteRecord* note, const std::string& text, std::size_t split,
                      ImportReport* report) {
  const std::string valid = ValidText(text, report);
  const std::string_view all(valid);
  // Only a split between characters that leaves both parts room in their fields.
  if (split <= sizeof note->comment - 1 && split <= all.size() &&
      Utf8CutLength(all, split) == split && all.size() - split <= sizeof note->commentMore - 1) {
    PutValidText(note->comment, sizeof note->comment, all.substr(0, split), report);
    PutValidText(note->commentMore, sizeof note->commentMore, all.substr(split), report);
    return;
  }
  PutImportComment(note, valid, report);
}

}  // namespace quince::kex
