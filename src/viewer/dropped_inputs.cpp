// Reading dropped note files and pods.
#include "viewer/dropped_inputs.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "common/log_file.h"
#include "common/profile_access.h"
#include "pages/pod_page.h"
#include "platform/path_resolve.h"
#include "timetext/note_file.h"

namespace quince {
namespace {

// Reads a dropped file as a raw NoteRecord or recognises it as a pod by its profile entries, and
// maps a time unit to a view type. ReadNoteFile opens through OpenNote, which resolves the path
// first and gives null when that fails. Its caller gets 1 with the note filled, or 0 with a
// freshly initialised one, so no part of a refused file reaches it.
std::FILE* OpenNote(const char* path) {
  std::filesystem::path host;
  if (ResolvePath(path, &host) != 0) return nullptr;
  return std::fopen(host.c_str(), "rb");
}

}  // namespace

int ReadNoteFile(const char* path, NoteRecord* note) {
  std::memset(note, 0, sizeof *note);
  InitNoteRecord(note);
  std::FILE* file = OpenNote(path);
  if (file == nullptr) {
    LogLine(path, errno);
    file = OpenNote(path);
    if (file == nullptr) {
      LogLine(path, errno);
      return 0;
    }
  }
  NoteRecord read;
  const std::size_t got = std::fread(&read, 1, sizeof read, file);
  std::fclose(file);
  // A short file is no note: what it held must not pass for one.
  if (got == sizeof read && read.version > 83 && read.version < 300) {
    *note = read;
    // Versions 84 to 299 get here; the texts are converted in the caller's copy, after the record
    // was accepted.
    ConvertNoteTextsToUtf8(note);
    LogLine("End Read note from file", 0);
    return 1;
  }
  // After a short read the version field may not have been filled, so 0 is logged in its place.
  LogLine("Note Version", got == sizeof read ? read.version : 0);
  std::memset(note, 0, sizeof *note);
  InitNoteRecord(note);
  return 0;
}

bool IsPodFile(const char* path) {
  OpenProfile(0, path);
  std::int32_t version[2] = {};
  ReadProfileInts(kPodApplication, "PodVersion", 2, version);
  // The pair 0, 3 is a pod at once; 1, 0 or 0, 0 leaves the answer to PodType.
  if (version[0] == 0 && version[1] != 0) return true;
  char type[kPodTypeSize] = {};
  ReadProfileStrings(kPodApplication, "PodType", kPodListSeparator, 1, type,
                     static_cast<int>(sizeof type));
  return type[0] != '\0' && std::strcmp(type, "0") != 0;
}

int ViewTypeOfUnit(TimeUnit unit) {
  if (unit == kUnitWeek) return 1;
  if (unit == kUnitMonth) return 2;
  return 0;
}

}  // namespace quince
