// Reading a note file. The file is read in one piece of 480 bytes; a shorter file would
// leave part of the record as it was before, so it is not taken for a note.
#include "timetext/note_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace quince {
namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

NoteFileResult ReadNoteRecordFile(const char* path, NoteRecord* note) {
  NoteFileResult result;
  InitNoteRecord(note);
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path, "rb"));
  if (!file) {
    result.error = errno;
    return result;
  }
  NoteRecord read;
  const std::size_t got = std::fread(&read, 1, sizeof read, file.get());
  if (got < sizeof read) {
    if (std::ferror(file.get())) {
      result.error = errno != 0 ? errno : EIO;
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
  result.status = kNoteFileRead;
  return result;
}

}  // namespace quince
