// Note files: versions accepted and refused, files too short to be a note.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>

#include "platform/os2_codes.h"
#include "support/note_builder.h"
#include "support/packed_value.h"
#include "support/test_support.h"
#include "timetext/note_file.h"

namespace quince {
namespace {

using testing::Value;

using testing::TempDir;

std::string WriteNoteFile(const TempDir& dir, const char* name, std::uint16_t version,
                          std::size_t size) {
  std::string bytes(size, '\0');
  if (size >= 2) {
    bytes[0] = static_cast<char>(version & 0xFF);
    bytes[1] = static_cast<char>(version >> 8);
  }
  if (size > 64 + 5) std::memcpy(bytes.data() + 64, "Ann", 4);
  const std::string path = (dir.path() / name).string();
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<long>(bytes.size()));
  return path;
}

TEST(NoteFile, VersionsAndSizes) {
  TempDir dir;
  struct Case {
    std::uint16_t version;
    std::size_t size;
    NoteFileStatus status;
  } cases[] = {
      {83, 480, kNoteFileForeign},
      {84, 480, kNoteFileRead},
      {90, 480, kNoteFileRead},
      {299, 480, kNoteFileRead},
      {300, 480, kNoteFileForeign},
      {0, 480, kNoteFileForeign},
      {90, 479, kNoteFileShort},  // would leave the last byte of the record unread
      {90, 0, kNoteFileShort},
      {90, 600, kNoteFileRead},  // a note is the first 480 bytes
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    const std::string path = WriteNoteFile(dir, "note.dat", c.version, c.size);
    NoteRecord note;
    std::memset(&note, 0x55, sizeof note);
    const NoteFileResult result = ReadNoteRecordFile(path.c_str(), &note);
    EXPECT_EQ(Value(result.status), c.status) << "row " << i + 1;
    if (c.status == kNoteFileRead) {
      EXPECT_EQ(Value(note.version), c.version) << "row " << i + 1;
      EXPECT_EQ(FieldText(note.who), "Ann") << "row " << i + 1;
    } else {
      // Refused: the values of a new record.
      EXPECT_EQ(Value(note.version), kNoteVersion) << "row " << i + 1;
      EXPECT_EQ(Value(note.noteType), kNoteAny) << "row " << i + 1;
      EXPECT_EQ(FieldText(note.who), "") << "row " << i + 1;
    }
    if (c.status == kNoteFileForeign) {
      EXPECT_EQ(Value(result.version), c.version) << "row " << i + 1;
    }
  }
}

TEST(NoteFile, UnreadableFiles) {
  TempDir dir;
  NoteRecord note;
  NoteFileResult missing = ReadNoteRecordFile((dir.path() / "none.dat").c_str(), &note);
  EXPECT_EQ(Value(missing.status), kNoteFileUnreadable);
  EXPECT_EQ(Value(missing.error), os2::ERROR_OPEN_FAILED);  // the platform's word for it
  NoteFileResult folder = ReadNoteRecordFile(dir.path().c_str(), &note);
  EXPECT_EQ(Value(folder.status), kNoteFileUnreadable);
  EXPECT_NE(folder.error, 0);
}

// Texts of notes from elsewhere: UTF-8 stays, code page 850 becomes UTF-8.
TEST(NoteFile, TextsAreReadAsUtf8) {
  auto fill = [](char* field, std::size_t size, const std::string& text) {
    std::memset(field, 0, size);
    std::memcpy(field, text.data(), std::min(text.size(), size));
  };
  std::string fullCut(78, 'a');  // a full field whose last character was cut at a byte
  fullCut += "\xC3";
  const std::string euro = "\xE2\x82\xAC";
  struct Case {
    std::string who;
    std::string comment;
    std::string commentMore;
    std::string whoRead;
    std::string commentRead;
    bool converted;
  } cases[] = {
      {"M\xC3\xBCller", "Caf\xC3\xA9", "", "M\xC3\xBCller", "Caf\xC3\xA9", false},
      {"M\x81ller", "Caf\x82", "", "M\xC3\xBCller", "Caf\xC3\xA9", true},
      // One text in code page 850 makes all of them code page 850.
      {"Ann", "Caf\x82", "", "Ann", "Caf\xC3\xA9", true},
      {fullCut, "x", "", std::string(78, 'a'), "x", false},
      // A character across comment and commentMore is whole.
      {"Ann", std::string(77, 'c') + euro.substr(0, 2), euro.substr(2), "Ann",
       std::string(77, 'c') + euro.substr(0, 2), false},
      // Grown by the conversion, a text is cut at a character to its field.
      {std::string(79, '\x82'), "", "", [] {
         std::string s;
         for (int i = 0; i < 39; ++i) s += "\xC3\xA9";
         return s;
       }(),
       "", true},
      // Not cut short where the field is not full: code page 850.
      {"ab\xC3", "", "", "ab\xE2\x94\x9C", "", true},
  };
  TempDir dir;
  int row = 0;
  for (const Case& c : cases) {
    ++row;
    NoteRecord note = testing::NewNote();
    fill(note.who, sizeof note.who, c.who);
    fill(note.comment, sizeof note.comment, c.comment);
    fill(note.commentMore, sizeof note.commentMore, c.commentMore);
    const std::string path = (dir.path() / "note.dat").string();
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(&note), sizeof note);
    NoteRecord read;
    ASSERT_EQ(ReadNoteRecordFile(path.c_str(), &read).status, kNoteFileRead) << "row " << row;
    EXPECT_EQ(FieldText(read.who), c.whoRead) << "row " << row;
    EXPECT_EQ(FieldText(read.comment), c.commentRead) << "row " << row;
    NoteRecord again = note;
    EXPECT_EQ(ConvertNoteTextsToUtf8(&again), c.converted) << "row " << row;
  }
}

}  // namespace
}  // namespace quince
