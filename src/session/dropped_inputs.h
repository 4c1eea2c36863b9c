// What can be dropped on the viewer or named on its command line: a note file (one saved
// note record), a pod file (a saved view) or a time.
#pragma once

#include "timetext/note_record.h"
#include "timetext/time_value.h"

namespace quince {

// How a reader with a window tells the user that a note file cannot be opened: a short
// high tone after the first failed try, a long low one after the second.
using NoteFileBeep = void (*)(unsigned frequency, unsigned milliseconds);

// 1 when a note of an accepted version was read, 0 otherwise (the record then holds the
// values of a new note). path is an OS/2 path.
int ReadNoteFile(const char* path, NoteRecord* note, NoteFileBeep beep = nullptr);

// Whether the file is a pod; it stays open as the current profile.
bool IsPodFile(const char* path);

// 1 for a week, 2 for a month, 0 for every other unit.
int ViewTypeOfUnit(TimeUnit unit);

}  // namespace quince
