// Selecting the notes of a summary.
//
// Layout: the filters a dated list applies; the three lists; the entry point.
#include "kex/summary_select.h"

#include <algorithm>

#include "common/id_list.h"
#include "kex/repetition.h"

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

int SelectDated(NoteStore& store, const NoteRecord& templ, std::size_t limit,
                std::vector<NoteRecord>* out, std::string* problem) {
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

  if (templ.selectFlags & kSelectOverdue) {
    std::vector<NoteRecord> notes;
    int code = store.OverdueNotes(last, &notes);
    if (code != kStoreOk) return code;
    KeepAdmitted(filter, &notes);
    if (notes.size() > limit) notes.resize(limit);
    out->insert(out->end(), notes.begin(), notes.end());
    return kStoreOk;
  }

  // The plain notes go straight to the caller's list, which may keep its room from one
  // summary to the next.
  const std::size_t before = out->size();
  int code = store.NotesOverlapping(first, last, out);
  if (code != kStoreOk) {
    out->resize(before);
    return code;
  }
  const auto plain = out->begin() + static_cast<std::ptrdiff_t>(before);
  out->erase(std::remove_if(plain, out->end(),
                            [&](const NoteRecord& note) { return !filter.Admits(note); }),
             out->end());
  std::vector<NoteRecord> repeating;
  code = store.RepeatingNotes(last, &repeating);
  if (code != kStoreOk) {
    out->resize(before);
    return code;
  }
  KeepAdmitted(filter, &repeating);
  std::vector<NoteRecord> occurrences;
  for (const NoteRecord& note : repeating)
    AppendOccurrences(note, first, last, limit, &occurrences);
  if (!occurrences.empty()) {
    std::stable_sort(occurrences.begin(), occurrences.end(), EarlierNote);
    const std::size_t middle = out->size();
    out->insert(out->end(), occurrences.begin(), occurrences.end());
    // A plain note and an occurrence with the same start and id: the plain one first.
    std::inplace_merge(out->begin() + static_cast<std::ptrdiff_t>(before),
                       out->begin() + static_cast<std::ptrdiff_t>(middle), out->end(),
                       EarlierNote);
  }
  if (out->size() - before > limit) out->resize(before + limit);
  return kStoreOk;
}

int SelectToDo(NoteStore& store, const NoteRecord& templ, std::size_t limit,
               std::vector<NoteRecord>* out) {
  std::vector<NoteRecord> notes;
  int code = store.ToDoItems(&notes);
  if (code != kStoreOk) return code;
  if (templ.selectFlags & kSelectByStatus) {
    DatedFilter filter;
    filter.type = kNoteToDo;
    filter.status = templ.status;
    KeepAdmitted(filter, &notes);
  }
  if (notes.size() > limit) notes.resize(limit);
  out->insert(out->end(), notes.begin(), notes.end());
  return kStoreOk;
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

int SelectSummary(NoteStore& store, const NoteRecord& templ, std::size_t limit,
                  std::vector<NoteRecord>* out, std::string* problem) {
  switch (SelectionOf(templ)) {
    case SummarySelection::kToDo:
      return SelectToDo(store, templ, limit, out);
    case SummarySelection::kPhoneBook: {
      std::vector<NoteRecord> notes;
      int code = store.PhoneBook(&notes);
      if (code != kStoreOk) return code;
      if (notes.size() > limit) notes.resize(limit);
      out->insert(out->end(), notes.begin(), notes.end());
      return kStoreOk;
    }
    case SummarySelection::kDated:
      break;
  }
  return SelectDated(store, templ, limit, out, problem);
}

}  // namespace quince::kex
