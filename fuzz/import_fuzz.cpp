// Fuzz target for kexnote import, without a database: any bytes, read as the kind of file
// their first object names (as a file without a known ending is read), must be read or
// refused with the line to blame, without a crash, a read outside them or a run away.
// Every note read holds texts of valid UTF-8 that end inside their fields.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "kex/import/note_import.h"
#include "platform/clock.h"
#include "platform/time_zone.h"
#include "timetext/utf8_text.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

template <std::size_t N>
void RequireText(const char (&field)[N]) {
  const std::string_view text = quince::FieldText(field);
  Require(text.size() < N);
  Require(quince::IsValidUtf8(text));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("QUINCE_TZ", "PST8PDT", 1);
  setenv("QUINCE_NOW", "2026-12-16T10:00:00", 1);
  quince::SetProcessTimeZone();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quince;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  std::vector<NoteRecord> notes;
  kex::ImportReport report;
  std::string error;
  const kex::FileKind kind = kex::ImportKindOf("", bytes);
  if (!kex::ReadImportFile(bytes, kind, ClockNow(), &notes, &report, &error)) {
    Require(error.rfind("line ", 0) == 0);
    Require(notes.empty());
    return 0;
  }
  Require(notes.size() == report.notes);
  Require(report.expandedNotes <= kex::kMostExpandedPerFile);
  for (const NoteRecord& note : notes) {
    RequireText(note.who);
    RequireText(note.what);
    RequireText(note.where);
    RequireText(note.comment);
    RequireText(note.commentMore);
  }
  return 0;
}
