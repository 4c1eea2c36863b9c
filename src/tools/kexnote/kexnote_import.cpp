// kexnote import FILE...: iCalendar and vCard files into the note database, each file in
// one transaction, whole or not at all. A file that cannot be read is reported with its
// name and line, and nothing of it is stored; the other files are still imported.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <set>
#include <string>
#include <vector>

#include "kex/export/calendar_export.h"
#include "tools/kexnote/kexnote_commands.h"
#include "tools/kexnote/kexnote_db.h"
#include "kex/import/note_import.h"
#include "platform/clock.h"
#include "protocol/typed_item_record.h"
#include "timetext/utf8_text.h"

namespace quince {
namespace {

using kex::ImportReport;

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
            (report.expandedNotes == 1 ? " note" : " notes") +
            " from the start to two years ahead");
  add(report.leftOut, std::string(report.leftOut == 1 ? "occurrence" : "occurrences") +
                          " left out (a rule gives at most its latest " +
                          std::to_string(kex::kMostExpandedPerRule) + ", a file at most " +
                          std::to_string(kex::kMostExpandedPerFile) + ")");
  add(report.movedIntoWindow,
      std::string(report.movedIntoWindow == 1 ? "repetition" : "repetitions") +
          " begun before 1980 starting at the first occurrence from then on");
  add(report.outsideWindow.size(),
      std::string(report.outsideWindow.size() == 1 ? "item" : "items") +
          " outside the years 1980 to 2037 left out");
  add(report.cut, report.cut == 1 ? "text cut to its field" : "texts cut to their fields");
  add(report.skipped, report.skipped == 1 ? "item without a time or name skipped"
                                          : "items without a time or name skipped");
  return details.empty() ? text : text + " (" + details + ")";
}

// Why a file named for import cannot be read, in the words a user knows.
std::string WhyUnreadable(const std::string& path) {
  std::error_code error;
  const auto status = std::filesystem::status(path, error);
  if (status.type() == std::filesystem::file_type::not_found) return "No such file";
  if (status.type() == std::filesystem::file_type::directory) return "is a directory";
  return "cannot be read";
}

// Items with a UID replace the notes that an earlier import of the same UID made, and a
// UID of a note exported from this database names that note: those notes are deleted, and
// such an item keeps the note's id. Whether the store did it.
bool ReplaceByUid(kex::NoteStore& store, std::vector<NoteRecord>* notes, std::size_t* replaced) {
  const std::uint32_t database =
      static_cast<std::uint32_t>(store.Setting(kex::kCalendarStampSetting, 0));
  std::set<std::uint32_t> tags, ids;
  for (NoteRecord& note : *notes) {
    kex::SettleNoteUid(&note, database);
    // An id stands for one note: items of the file that name it again get ids of their own.
    if (note.noteId != 0 && !ids.insert(note.noteId).second) note.noteId = 0;
    if (kex::NoteUidTag(note) != 0) tags.insert(kex::NoteUidTag(note));
  }
  if (tags.empty() && ids.empty()) return true;
  // On a workgroup's server only the user's own notes are the user's to replace; a note of
  // another user that the file names comes in as a copy.
  const std::uint32_t user = store.DefaultOwner();
  auto ours = [user](const NoteRecord& note) { return user == 0 || note.ownerId == user; };
  std::set<std::uint32_t> gone = ids;
  std::set<std::uint32_t> stored, others;
  const int visited = kex::VisitEveryNote(store, [&](const NoteRecord& note) {
    stored.insert(note.noteId);
    if (!ours(note)) others.insert(note.noteId);
    else if (tags.count(kex::NoteUidTag(note))) gone.insert(note.noteId);
  });
  if (visited != kex::kStoreOk) return false;
  for (NoteRecord& note : *notes)
    if (others.count(note.noteId)) note.noteId = 0;
  for (std::uint32_t id : gone) {
    if (!stored.count(id) || others.count(id)) continue;
    if (store.DeleteNote(id) != kex::kStoreOk) return false;
    ++*replaced;
  }
  return true;
}

// The ids of the groups and persons that imported notes name: a group that the database
// lacks is made, a person is only found (persons are users, whom others make); on a
// workgroup's server every note is the user's own.
class NamedItems {
 public:
  explicit NamedItems(kex::NoteStore& store) : store_(store) {}

  // false with the store's error when a group cannot be made.
  bool Resolve(const kex::NoteNames& names, NoteRecord* note) {
    note->ownerId = store_.DefaultOwner();
    if (note->ownerId == 0 && !names.owner.empty()) note->ownerId = Find(kex::kItemPerson, names.owner);
    note->groupId = 0;
    if (names.group.empty()) return true;
    // A group's name is at most as long as a lookup gives it back.
    const std::string group = names.group.substr(0, Utf8CutLength(names.group, kGroupNameLength));
    note->groupId = Find(kex::kItemGroup, group);
    if (note->groupId != 0) return true;
    kex::StoredItem item;
    item.type = kex::kItemGroup;
    item.name = group;
    kex::InitItemRecord(item.type, 0, item.name, item.record);
    if (store_.AddItem(&item) != kex::kStoreOk) return false;
    ids_[{kex::kItemGroup, group}] = note->groupId = item.id;
    return true;
  }

 private:
  std::uint32_t Find(std::uint16_t type, const std::string& name) {
    auto [found, made] = ids_.try_emplace({type, name}, 0);
    kex::StoredItem item;
    if (made && store_.ItemByName(type, name, 0, &item) == kex::kStoreOk) found->second = item.id;
    return found->second;
  }

  kex::NoteStore& store_;
  std::map<std::pair<std::uint16_t, std::string>, std::uint32_t> ids_;
};

int ImportFile(kex::NoteStore& store, const std::string& path) {
  std::error_code probe;
  if (std::filesystem::is_directory(path, probe))
    return kex::Fail("import", kex::kExitNotFound, path + ": " + WhyUnreadable(path));
  std::ifstream in(path, std::ios::binary);
  if (!in) return kex::Fail("import", kex::kExitNotFound, path + ": " + WhyUnreadable(path));
  std::stringstream buffer;
  buffer << in.rdbuf();
  const std::string bytes = buffer.str();
  std::vector<NoteRecord> notes;
  std::vector<kex::NoteNames> names;
  ImportReport report;
  std::string error;
  const TimeValue now = ClockNow();
  if (!kex::ReadImportFile(bytes, kex::ImportKindOf(path, bytes), now, &notes, &report, &error,
                           &names))
    return kex::Fail("import", kex::kExitBadInput, path + ": " + error + "; nothing imported");

  if (store.Begin() != kex::kStoreOk)
    return kex::Fail("import", kex::kExitNotFound, path + ": " + store.LastError());
  std::size_t replaced = 0;
  if (!ReplaceByUid(store, &notes, &replaced)) {
    const std::string why = store.LastError();
    store.Rollback();
    return kex::Fail("import", kex::kExitNotFound, path + ": " + why + "; nothing imported");
  }
  NamedItems items(store);
  for (std::size_t i = 0; i < notes.size(); ++i) {
    NoteRecord& note = notes[i];
    // A note that the file does not say was changed earlier changes now, in this database.
    if (kex::NoteChangeTime(note) == 0) kex::SetNoteChangeTime(&note, now);
    if (!items.Resolve(names[i], &note) || store.AddNote(&note) != kex::kStoreOk) {
      const std::string why = store.LastError();
      store.Rollback();
      return kex::Fail("import", kex::kExitNotFound, path + ": " + why + "; nothing imported");
    }
  }
  if (store.Commit() != kex::kStoreOk) {
    store.Rollback();
    return kex::Fail("import", kex::kExitNotFound, path + ": " + store.LastError());
  }
  std::string text = ReportText(report);
  if (replaced != 0)
    text += ", replacing " + std::to_string(replaced) + (replaced == 1 ? " note" : " notes") +
            " of an earlier import or export";
  std::printf("%s: %s\n", path.c_str(), text.c_str());
  for (const std::string& item : report.outsideWindow)
    std::printf("%s: left out, outside the years 1980 to 2037: %s\n", path.c_str(),
                kex::TerminalText(item).c_str());
  if (report.invalidUtf8 != 0)
    std::fprintf(stderr, "kexnote import: %s: %zu invalid UTF-8 %s replaced by U+FFFD\n",
                 path.c_str(), report.invalidUtf8,
                 report.invalidUtf8 == 1 ? "sequence" : "sequences");
  return kex::kExitDone;
}

}  // namespace

int RunImportCommand(int argc, char** argv) {
  kex::CommandLine line = kex::TakeDatabaseOption(argc, argv);
  if (!line.dbError.empty()) return kex::Fail("import", kex::kExitBadInput, line.dbError);
  if (line.words.empty())
    return kex::Fail("import", kex::kExitBadInput, "usage: kexnote import FILE...");
  std::unique_ptr<kex::NoteStore> store;
  if (int status = kex::OpenNoteDatabase("import", line, &store); status != 0)
    return status;
  int worst = kex::kExitDone;
  for (const std::string& path : line.words) {
    const int status = ImportFile(*store, path);
    if (status == kex::kExitBadInput || worst == kex::kExitDone)
      worst = status == 0 ? worst : status;
  }
  return worst;
}

}  // namespace quince
