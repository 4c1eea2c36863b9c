// kexnote export --ics [--from T] [--to T] FILE: the notes of a period (all notes without
// one) as an iCalendar file, every note once with its UID, a repeating note with its rule.
// The UIDs carry the database's stamp, so that importing the file here again replaces the
// notes instead of copying them.
#include <algorithm>
#include <cstdio>
#include <fstream>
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

  CalendarExport options;
  options.database = DatabaseStamp(store);
  options.user = store.DefaultOwner();
  options.now = ClockNow();
  const std::string text = CalendarFileText(list, options);
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  out.close();
  if (!out) return Fail("export", kExitBadInput, "cannot write " + file);
  return kExitDone;
}

}  // namespace quince::kex
