// kexnote export --ics [--from T] [--to T] FILE: the notes of a period (all notes without
// one) as an iCalendar file, every note once with its UID, a repeating note with its rule;
// kexnote export --vcf FILE: the phone book as vCards. Every field of the notes goes out,
// and the UIDs carry the database's stamp, so that importing the file here again replaces
// the notes instead of copying them, and brings them back as they were.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <random>
#include <string>
#include <vector>

#include "kex/export/calendar_export.h"
#include "tools/kexnote/kexnote_db.h"
#include "platform/clock.h"

namespace quince::kex {
namespace {

// The database's stamp, made on first use.
std::uint32_t DatabaseStamp(NoteStore& store) {
  auto stamp = static_cast<std::uint32_t>(store.Setting(kCalendarStampSetting, 0));
  if (stamp != 0) return stamp;
  std::random_device random;
  while (stamp == 0) stamp = random();
  if (store.Begin() != kStoreOk) return 0;
  if (store.PutSetting(kCalendarStampSetting, stamp) != kStoreOk || store.Commit() != kStoreOk) {
    store.Rollback();
    return 0;
  }
  return stamp;
}

// The names of the persons and groups that notes name by id, looked up once each.
class ItemNames {
 public:
  explicit ItemNames(NoteStore& store) : store_(store) {}
  std::string Of(std::uint16_t type, std::uint32_t id) {
    if (id == 0) return {};
    auto [found, made] = names_.try_emplace({type, id});
    StoredItem item;
    if (made && store_.ItemById(id, &item) == kStoreOk && item.type == type)
      found->second = item.name;
    return found->second;
  }

 private:
  NoteStore& store_;
  std::map<std::pair<std::uint16_t, std::uint32_t>, std::string> names_;
};

// Every field, so that an import brings the notes back as they are; persons and groups go
// by name, which another database knows them by.
CalendarExport WholeExport(NoteStore& store, ItemNames* names) {
  CalendarExport options;
  options.database = DatabaseStamp(store);
  options.user = store.DefaultOwner();
  // A file is one user's (the server shows each user what the user may see).
  options.allDetails = store.DefaultOwner() == 0;
  options.now = ClockNow();
  options.wholeNotes = true;
  options.namesOf = [names](const NoteRecord& note) {
    return NoteNames{names->Of(kItemPerson, note.ownerId), names->Of(kItemGroup, note.groupId)};
  };
  return options;
}

int WriteExport(const std::string& file, const std::string& text) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  out.close();
  if (!out) return Fail("export", kExitBadInput, "cannot write " + file);
  return kExitDone;
}

}  // namespace

int ExportCalendarFile(NoteStore& store, const std::vector<std::string>& words) {
  const char* usage = "usage: kexnote export --ics [--from T] [--to T] FILE";
  std::string file, from, to;
  for (std::size_t i = 1; i < words.size(); ++i) {
    if ((words[i] == "--from" || words[i] == "--to") && i + 1 < words.size()) {
      (words[i] == "--from" ? from : to) = words[i + 1];
      ++i;
    } else if (words[i].rfind("--", 0) == 0 || !file.empty()) {
      return Fail("export", kExitBadInput, usage);
    } else {
      file = words[i];
    }
  }
  if (file.empty()) return Fail("export", kExitBadInput, usage);
  TimeValue first = 0, last = UINT32_MAX;
  std::string problem;
  if (!from.empty()) {
    auto read = ReadTimeText(from, ClockNow(), &problem);
    if (!read) return Fail("export", kExitBadInput, "--from: " + problem);
    first = read->start;
  }
  if (!to.empty()) {
    auto read = ReadTimeText(to, first != 0 ? first : ClockNow(), &problem);
    if (!read) return Fail("export", kExitBadInput, "--to: " + problem);
    last = read->last;
  }
  if (last < first) return Fail("export", kExitBadInput, "--to lies before --from");

  // The notes that lie in the period, the repeating ones that began before it and still
  // repeat in it, and without a period the notes without a time as well.
  const bool everything = from.empty() && to.empty();
  std::vector<NoteRecord> list;
  const int code = VisitEveryNote(store, [&](const NoteRecord& note) {
    if (IsPhoneBookEntry(note)) return;
    const TimeValue end = note.endTime > note.startTime ? note.endTime : note.startTime;
    const bool dated = InTimeWindow(note.startTime);
    const bool inPeriod = dated && note.startTime <= last && end >= first;
    const bool repeatsInto = dated && HasRepeatRule(note) && note.startTime <= last &&
                             (note.repeatUntil == 0 || note.repeatUntil >= first);
    if (inPeriod || repeatsInto || (everything && !dated)) list.push_back(note);
  });
  if (code != kStoreOk) return Fail("export", kExitNotFound, store.LastError());
  std::stable_sort(list.begin(), list.end(), [](const NoteRecord& a, const NoteRecord& b) {
    return a.startTime < b.startTime;
  });

  ItemNames names(store);
  return WriteExport(file, CalendarFileText(list, WholeExport(store, &names)));
}

int ExportCardFile(NoteStore& store, const std::vector<std::string>& words) {
  if (words.size() != 2 || words[1].rfind("--", 0) == 0)
    return Fail("export", kExitBadInput, "usage: kexnote export --vcf FILE");
  std::vector<NoteRecord> book;
  if (store.PhoneBook(&book) != kStoreOk) return Fail("export", kExitNotFound, store.LastError());
  ItemNames names(store);
  return WriteExport(words[1], CardFileText(book, WholeExport(store, &names)));
}

}  // namespace quince::kex
