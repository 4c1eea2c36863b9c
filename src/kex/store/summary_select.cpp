// Selecting the notes of a summary.
//
// Layout: the filters a dated list applies; the three lists; the entry point.
#include "kex/store/summary_select.h"

#include <algorithm>

#include "common/id_list.h"
#include "kex/store/repetition.h"

namespace quince::kex {
namespace {

// The people a person filter admits: one person and nobody, or the ids of a list.
struct PersonFilter {
  bool active = false;
  std::vector<std::uint32_t> people;

  bool Admits(std::uint32_t owner) const {
    return !active || std::find(people.begin(), people.end(), owner) != people.end();
  }
};

// Reads the IdList that SetPersonFilter writes into a text field of the template.
bool ReadListField(const char* field, std::size_t size, std::vector<std::uint32_t>* ids) {
  IdList list;
  if (IdListFromBlock(field, size, &list) != 0 || list.count() == 0) return false;
  for (std::size_t i = 0; i < list.count(); ++i) ids->push_back(list.IdAt(i));
  return true;
}

// false when the filter fields make no sense.
bool ReadPersonFilter(const NoteRecord& templ, PersonFilter* filter, std::string* problem) {
  const auto owner = static_cast<std::int32_t>(templ.ownerId);
  if (owner == 0) return true;
  filter->active = true;
  if (owner > 0) {
    filter->people = {templ.ownerId, 0};
    return true;
  }
  if (owner < -3) {
    *problem = "person filter with an unknown list id " + std::to_string(owner);
    return false;
  }
  // -2 says the list is long and lies in comment; the others use commentMore. A list
  // that is not where its id says is looked for in the other field too.
  const bool inComment = owner == -2;
  const bool found =
      inComment ? ReadListField(templ.comment, sizeof templ.comment, &filter->people) ||
                      ReadListField(templ.commentMore, sizeof templ.commentMore, &filter->people)
                : ReadListField(templ.commentMore, sizeof templ.commentMore, &filter->people) ||
                      ReadListField(templ.comment, sizeof templ.comment, &filter->people);
  if (!found) {
    *problem = "person filter " + std::to_string(owner) + " without a list of people";
    return false;
  }
  return true;
}

struct DatedFilter {
  std::int16_t type = 0;  // 0: every type but phone-book entries
  std::uint32_t group = 0;
  PersonFilter people;
  std::int16_t status = 0;  // with 0x8000: < 0 finished only, > 0 open only

  bool Admits(const NoteRecord& note) const {
    if (type == 0) {
      if (IsPhoneBookEntry(note)) return false;
    } else if (note.noteType != type) {
      return false;
    }
    if (group != 0 && note.groupId != group) return false;
    if (!people.Admits(note.ownerId)) return false;
    if (status < 0 && !IsFinished(note)) return false;
    if (status > 0 && IsFinished(note)) return false;
    return true;
  }
};

bool EarlierNote(const NoteRecord& a, const NoteRecord& b) {
  return a.startTime != b.startTime ? a.startTime < b.startTime : a.noteId < b.noteId;
}

void KeepAdmitted(const DatedFilter& filter, std::vector<NoteRecord>* notes) {
  notes->erase(std::remove_if(notes->begin(), notes->end(),
                              [&](const NoteRecord& note) { return !filter.Admits(note); }),
               notes->end());
}

// Hands notes on to a visitor until the limit is reached or the visitor wants no more.
class Limited {
 public:
  Limited(const NoteVisitor& visit, std::size_t limit) : visit_(visit), limit_(limit) {}
  bool operator()(const NoteRecord& note) {
    if (given_ >= limit_) return false;
    ++given_;
    return visit_(note);
  }

 private:
  const NoteVisitor& visit_;
  std::size_t limit_;
  std::size_t given_ = 0;
};

int VisitList(const std::vector<NoteRecord>& notes, Limited& give) {
  for (const NoteRecord& note : notes)
    if (!give(note)) break;
  return kStoreOk;
}

int VisitDated(NoteStore& store, const NoteRecord& templ, std::size_t limit,
               const NoteVisitor& visit, std::string* problem) {
  const TimeValue first = templ.startTime;
  const TimeValue last = templ.endTime;
  if (last < first) {
    *problem = "summary period ends before it starts";
    return kStoreOk;
  }
  DatedFilter filter;
  filter.type = templ.noteType == kNoteAny ? 0 : templ.noteType;
  filter.group = templ.groupId;
  if (templ.selectFlags & kSelectByStatus) filter.status = templ.status;
  if (!ReadPersonFilter(templ, &filter.people, problem)) return kStoreOk;
  Limited give(visit, limit);

  if (templ.selectFlags & kSelectOverdue) {
    std::vector<NoteRecord> notes;
    int code = store.OverdueNotes(last, &notes);
    if (code != kStoreOk) return code;
    KeepAdmitted(filter, &notes);
    return VisitList(notes, give);
  }

  // The occurrences of repeating notes are few and known first; the plain notes stream
  // from the database in their order, and each occurrence goes out just before the first
  // plain note that does not start before it (a plain note and an occurrence with the same
  // start and id: the plain one first).
  std::vector<NoteRecord> repeating;
  int code = store.RepeatingNotes(last, &repeating);
  if (code != kStoreOk) return code;
  KeepAdmitted(filter, &repeating);
  std::vector<NoteRecord> occurrences;
  for (const NoteRecord& note : repeating)
    AppendOccurrences(note, first, last, limit, &occurrences);
  std::stable_sort(occurrences.begin(), occurrences.end(), EarlierNote);

  std::size_t next = 0;
  code = store.VisitNotesOverlapping(first, last, [&](const NoteRecord& note) {
    if (!filter.Admits(note)) return true;
    for (; next < occurrences.size() && EarlierNote(occurrences[next], note); ++next)
      if (!give(occurrences[next])) return false;
    return give(note);
  });
  if (code != kStoreOk) return code;
  for (; next < occurrences.size(); ++next)
    if (!give(occurrences[next])) break;
  return kStoreOk;
}

int VisitToDo(NoteStore& store, const NoteRecord& templ, std::size_t limit,
              const NoteVisitor& visit) {
  std::vector<NoteRecord> notes;
  int code = store.ToDoItems(&notes);
  if (code != kStoreOk) return code;
  if (templ.selectFlags & kSelectByStatus) {
    DatedFilter filter;
    filter.type = kNoteToDo;
    filter.status = templ.status;
    KeepAdmitted(filter, &notes);
  }
  Limited give(visit, limit);
  return VisitList(notes, give);
}

}  // namespace

bool IsFinished(const NoteRecord& note) {
  return note.status == kStatusCompleted || note.status == kStatusCancelled;
}

SummarySelection SelectionOf(const NoteRecord& templ) {
  if (templ.selectFlags & kSelectToDo) return SummarySelection::kToDo;
  if ((templ.selectFlags & kSelectPhoneBook) && !(templ.selectFlags & kSelectLookup))
    return SummarySelection::kPhoneBook;
  return SummarySelection::kDated;
}

int VisitSummary(NoteStore& store, const NoteRecord& templ, std::size_t limit,
                 const NoteVisitor& visit, std::string* problem) {
  switch (SelectionOf(templ)) {
    case SummarySelection::kToDo:
      return VisitToDo(store, templ, limit, visit);
    case SummarySelection::kPhoneBook: {
      std::vector<NoteRecord> notes;
      int code = store.PhoneBook(&notes);
      if (code != kStoreOk) return code;
      Limited give(visit, limit);
      return VisitList(notes, give);
    }
    case SummarySelection::kDated:
      break;
  }
  return VisitDated(store, templ, limit, visit, problem);
}

int SelectSummary(NoteStore& store, const NoteRecord& templ, std::size_t limit,
                  std::vector<NoteRecord>* out, std::string* problem) {
  const std::size_t before = out->size();
  const int code = VisitSummary(store, templ, limit, AppendingTo(out), problem);
  if (code != kStoreOk) out->resize(before);
  return code;
}

}  // namespace quince::kex
