// Reading dropped note files and pods.
#include "session/dropped_inputs.h"

#include <cstring>

#include "common/log_file.h"
#include "common/profile_access.h"
#include "pages/pod_page.h"
#include "timetext/note_file.h"

namespace quince {

int ReadNoteFile(const char* path, NoteRecord* note, NoteFileBeep beep) {
  // The one reader of note files does the reading; here are the viewer's second try and
  // its log lines.
  NoteFileResult read = ReadNoteRecordFile(path, note);
  if (read.status == kNoteFileUnreadable) {
    if (beep != nullptr) beep(1000, 100);
    LogLine(path, read.error);
    read = ReadNoteRecordFile(path, note);
    if (read.status == kNoteFileUnreadable) {
      LogLine(path, read.error);
      if (beep != nullptr) beep(100, 500);
      return 0;
    }
  }
  if (read.status == kNoteFileRead) {
    LogLine("End Read note from file", 0);
    return 1;
  }
  LogLine("Note Version", read.version);
  return 0;
}

bool IsPodFile(const char* path) {
  OpenProfile(0, path);
  std::int32_t version[2] = {};
  ReadProfileInts(kPodApplication, "PodVersion", 2, version);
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
