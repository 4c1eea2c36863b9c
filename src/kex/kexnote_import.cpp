// kexnote import FILE...: iCalendar and vCard files into the note database, each file in
// one transaction, whole or not at all. A file that cannot be read is reported with its
// name and line, and nothing of it is stored; the other files are still imported.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "kex/import_text.h"
#include "kex/kexnote_commands.h"
#include "kex/kexnote_db.h"
#include "kex/note_import.h"
#include "platform/clock.h"

namespace quince {
namespace {

using kex::ImportReport;

// Loads calendar and card files into one open store, a file at a time. ImportFile reads the bytes,
// lets KindOf choose the reader, and collects all notes in memory before it begins a transaction,
// so a file that fails to parse never touches the store. The report filled by the reader becomes
// the success line through ReportText. RunImportCommand goes on after a failed file and folds the
// results into one exit status.
bool EndsWith(const std::string& text, const char* tail) {
  const std::size_t length = std::strlen(tail);
  if (text.size() < length) return false;
  // Only text is lowered, so tail must be given in lower case. The cast matters because tolower is
  // undefined for negative char values.
  for (std::size_t i = 0; i < length; ++i)
    if (std::tolower(static_cast<unsigned char>(text[text.size() - length + i])) != tail[i])
      return false;
  return true;
}

// A card file by its name (.vcf, .vcard) or, for other names, by its first object.
kex::FileKind KindOf(const std::string& path, const std::string& bytes) {
  if (EndsWith(path, ".vcf") || EndsWith(path, ".vcard")) return kex::FileKind::kCard;
  if (EndsWith(path, ".ics") || EndsWith(path, ".vcs") || EndsWith(path, ".ical"))
    return kex::FileKind::kCalendar;
  const std::size_t card = bytes.find("BEGIN:VCARD");
  const std::size_t calendar = bytes.find("BEGIN:VCALENDAR");
  // find gives npos, the largest value, for a missing marker, so a marker that is present wins
  // over an absent one. With neither, the comparison is false and the file is read as a calendar.
  return card < calendar ? kex::FileKind::kCard : kex::FileKind::kCalendar;
}

// Builds the count of notes and, in brackets, only the details that are not zero: 3 notes, 1
// repeating and 2 cuts give "3 notes (1 repeating, 2 texts cut to their fields)".
std::string ReportText(const ImportReport& report) {
  std::string text = std::to_string(report.notes) + (report.notes == 1 ? " note" : " notes");
  std::string details;
  auto add = [&details](std::size_t count, const std::string& what) {
    if (count == 0) return;
    details += details.empty() ? "" : ", ";
    details += std::to_string(count) + " " + what;
  };
  add(report.repeating, report.repeating == 1 ? "repeating" : "repeating");
  if (report.expandedRules != 0)
    add(report.expandedRules,
        std::string(report.expandedRules == 1 ? "repetition rule" : "repetition rules") +
            " expanded into " + std::to_string(report.expandedNotes) +
            " notes of the next two years");
  add(report.cut, report.cut == 1 ? "text cut to its field" : "texts cut to their fields");
  add(report.skipped, report.skipped == 1 ? "item without a time or name skipped"
                                          : "items without a time or name skipped");
  return details.empty() ? text : text + " (" + details + ")";
}

int ImportFile(kex::NoteStore& store, const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return kex::Fail("import", kex::kExitNotFound, path + ": cannot be read");
  std::stringstream buffer;
  buffer << in.rdbuf();
  const std::string bytes = buffer.str();
  const kex::FileKind kind = KindOf(path, bytes);
  const kex::ScannedFile file = kex::ScanImportText(bytes, kind);

  std::vector<NoteRecord> notes;
  ImportReport report;
  std::string error;
  const bool read = kind == kex::FileKind::kCard
                        ? kex::ReadCardNotes(file, &notes, &report, &error)
                        : kex::ReadCalendarNotes(file, ClockNow(), &notes, &report, &error);
  if (!read)
    return kex::Fail("import", kex::kExitBadInput, path + ": " + error + "; nothing imported");

  if (store.Begin() != kex::kStoreOk)
    return kex::Fail("import", kex::kExitNotFound, path + ": " + store.LastError());
  // The reference is not const because AddNote may write a new id into the note.
  for (NoteRecord& note : notes) {
    if (store.AddNote(&note) != kex::kStoreOk) {
      // Copied before Rollback, so that the message still tells why AddNote failed whatever
      // Rollback does to the store's error text.
      const std::string why = store.LastError();
      store.Rollback();
      return kex::Fail("import", kex::kExitNotFound, path + ": " + why + "; nothing imported");
    }
  }
  if (store.Commit() != kex::kStoreOk) {
    store.Rollback();
    return kex::Fail("import", kex::kExitNotFound, path + ": " + store.LastError());
  }
  std::printf("%s: %s\n", path.c_str(), ReportText(report).c_str());
  return kex::kExitDone;
}

}  // namespace

int RunImportCommand(int argc, char** argv) {
  kex::CommandLine line = kex::TakeDatabaseOption(argc, argv);
  if (!line.badDb.empty()) return kex::Fail("import", kex::kExitBadInput, line.badDb);
  if (line.words.empty())
    return kex::Fail("import", kex::kExitBadInput, "usage: kexnote import FILE...");
  std::unique_ptr<kex::NoteStore> store;
  // One store serves all the files, while each file has its own transaction; a store that does not
  // open ends the command before any file is read.
  if (int status = kex::OpenNoteDatabase("import", line.database, &store); status != 0)
    return status;
  int worst = kex::kExitDone;
  for (const std::string& path : line.words) {
    const int status = ImportFile(*store, path);
    // Bad input outranks other failures, and otherwise the first failure stays. Statuses
    // kExitNotFound, 0, kExitBadInput end as kExitBadInput; a later kExitNotFound would not
    // replace it.
    if (status == kex::kExitBadInput || worst == kex::kExitDone)
      worst = status == 0 ? worst : status;
  }
  return worst;
}

}  // namespace quince
