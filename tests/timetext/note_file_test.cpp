// Note files: versions accepted and refused, files too short to be a note.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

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
  EXPECT_EQ(Value(missing.error), ENOENT);
  NoteFileResult folder = ReadNoteRecordFile(dir.path().c_str(), &note);
  EXPECT_EQ(Value(folder.status), kNoteFileUnreadable);
  EXPECT_NE(folder.error, 0);
}

}  // namespace
}  // namespace quince
