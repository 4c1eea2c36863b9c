// Reading a note file. The file is read in one piece of 480 bytes; a shorter file would
// leave part of the record as it was before, so it is not taken for a note.
#include "timetext/note_file.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "platform/file_io.h"
#include "platform/os2_codes.h"

namespace quince {
namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// A text's length as UTF-8 reads it: when the text fills its field to the end, a character
// cut short there does not count.
std::size_t Utf8Length(std::string_view text, bool full) {
  return full ? Utf8LengthWithoutCutEnd(text) : text.size();
}

template <std::size_t N>
bool IsFull(const char (&field)[N]) {
  return FieldText(field).size() == N - 1;
}

// Checks one field; with dropCut the character cut short at its end is removed.
template <std::size_t N>
bool CheckField(char (&field)[N], bool dropCut) {
  const std::string_view text = FieldText(field);
  const std::size_t length = Utf8Length(text, IsFull(field));
  if (!IsValidUtf8(text.substr(0, length))) return false;
  if (dropCut) field[length] = '\0';
  return true;
}

// The comment runs on into commentMore, so a character may stand across the two.
bool CheckComment(NoteRecord* note, bool dropCut) {
  const std::string joined =
      std::string(FieldText(note->comment)) + std::string(FieldText(note->commentMore));
  const bool inMore = note->commentMore[0] != '\0';
  const bool full = inMore ? IsFull(note->commentMore) : IsFull(note->comment);
  const std::size_t length = Utf8Length(joined, full);
  if (!IsValidUtf8(std::string_view(joined).substr(0, length))) return false;
  if (dropCut && length < joined.size()) {
    if (inMore) note->commentMore[length - FieldText(note->comment).size()] = '\0';
    else note->comment[length] = '\0';
  }
  return true;
}

template <std::size_t N>
void ConvertField(char (&field)[N]) {
  const std::string converted = Utf8FromCodePage850(FieldText(field));
  SetFieldText(field, converted);
}

}  // namespace

bool ConvertNoteTextsToUtf8(NoteRecord* note) {
  const bool utf8 = CheckField(note->who, false) && CheckField(note->what, false) &&
                    CheckField(note->where, false) && CheckComment(note, false);
  if (utf8) {
    CheckField(note->who, true);
    CheckField(note->what, true);
    CheckField(note->where, true);
    CheckComment(note, true);
    return false;
  }
  ConvertField(note->who);
  ConvertField(note->what);
  ConvertField(note->where);
  ConvertField(note->comment);
  ConvertField(note->commentMore);
  return true;
}

NoteFileResult ReadNoteRecordFile(const char* path, NoteRecord* note) {
  NoteFileResult result;
  InitNoteRecord(note);
  std::FILE* opened = nullptr;
  if (const int code = OpenFileStream(path, StreamMode::kRead, &opened); code != 0) {
    result.error = code;
    return result;
  }
  std::unique_ptr<std::FILE, FileCloser> file(opened);
  NoteRecord read;
  const std::size_t got = std::fread(&read, 1, sizeof read, file.get());
  if (got < sizeof read) {
    if (std::ferror(file.get())) {
      result.error = os2::ERROR_READ_FAULT;
      return result;
    }
    result.status = kNoteFileShort;
    return result;
  }
  if (!IsAcceptedNoteVersion(read.version)) {
    result.status = kNoteFileForeign;
    result.version = read.version;
    return result;
  }
  std::memcpy(note, &read, sizeof read);
  ConvertNoteTextsToUtf8(note);
  result.status = kNoteFileRead;
  return result;
}

}  // namespace quince
