// A summary delivery: chunks become entries, the complete list is sorted and published.
#include <algorithm>
#include <cstring>
#include <new>

#include "common/log_file.h"
#include "common/selection.h"
#include "platform/clock.h"
#include "platform/critical_section.h"
#include "protocol/buffer_layout.h"
#include "service/summary_list.h"
#include "service/summary_state.h"
#include "timetext/client_context.h"
#include "timetext/sort_key.h"
#include "timetext/summary_layout.h"
#include "timetext/summary_line.h"

namespace quince {

using summary_detail::SortSlot;
using summary_detail::StoredEntry;
using summary_detail::State;

namespace {

constexpr std::uint16_t kNoteFlagMarked = 0x0010;
constexpr std::uint16_t kSortDescending = 0x4000;
constexpr std::size_t kSortKeyLimit = 119;

bool IsDatedKind(std::uint8_t kind) {
  return kind == kKindDated || kind == kKindSchedule || kind == kKindLookup ||
         kind == kKindOverdue || kind == kKindInbox;
}

TimeUnit CountedUnit(const NoteRecord& note) {
  if (note.startTime < EarliestTime || note.startTime > LatestTime) return kUnitYearNoStart;
  TimeUnit unit = NoteUnit(note);
  if (unit == kUnitMinuteAlt || unit == kUnitWeek) return kUnitMinute;
  return unit;
}

bool IsSnoozing(const NoteRecord& note, bool testActive, const ClientContext& context) {
  if (!testActive || note.snoozeTime >= context.alarmReference || note.reminderStyle == 5)
    return false;
  if (note.ownerId != 0 && note.ownerId != context.userId) return false;
  return note.status == 3 || note.status == 5 || note.status == 7;
}

// A notation takes no time: a holiday or a note of the day (an all-day event a calendar
// file marks free comes in as one) overlaps nothing, however long it lasts.
bool TakesTime(const StoredEntry& entry) { return entry.noteType != kNoteNotation; }

// Marks overlapping entries over the whole list. The service delivers notes in order of
// their start, so the search for partners of an entry ends at the first later one that
// starts after it has ended.
int MarkConflicts(std::vector<StoredEntry>& entries) {
  constexpr std::uint16_t kExempt = kEntryMarked | kEntryAccepted | kEntryReturned;
  int conflicts = 0;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    StoredEntry& a = entries[i];
    if (a.startTime >= a.endTime || a.endTime < EarliestTime || (a.flags & kExempt) || !TakesTime(a))
      continue;
    for (std::size_t j = i + 1; j < entries.size(); ++j) {
      StoredEntry& b = entries[j];
      if (b.startTime >= a.endTime) break;
      if ((b.flags & kExempt) || b.startTime < EarliestTime || !TakesTime(b)) continue;
      a.flags |= kEntryConflict;
      b.flags |= kEntryConflict;
      ++conflicts;
    }
  }
  return conflicts;
}

struct RecordObserver {
  SummaryRecordObserver call = nullptr;
  void* context = nullptr;
};
RecordObserver g_recordObserver;

void BuildSummaryEntries(const ServiceBuffer& buffer, std::size_t first, std::size_t total) {
  auto& state = State();
  const ClientContext& context = CurrentContext();
  if (first == 0) {
    state.finestUnit = kUnitYearNoStart;
    state.buildingHandled = 0;
  }
  const bool snoozeTest = ClockNow() < context.alarmReference;
  const std::uint32_t user = CurrentPersonId();

  NoteRecord note;
  for (std::size_t at = first; at < total; ++at) {
    std::memcpy(&note, buffer.data() + RecordOffset(at - first), sizeof note);
    if (g_recordObserver.call != nullptr) g_recordObserver.call(note, g_recordObserver.context);
    StoredEntry& entry = state.building.entries[at];
    entry = StoredEntry{};
    entry.noteId = note.noteId;
    entry.ownerId = note.ownerId;
    entry.handledBy = note.handledBy;
    entry.startTime = note.startTime;
    entry.endTime = note.endTime;
    entry.timeUnit = static_cast<std::uint8_t>(note.timeUnit & 0xFF);
    entry.noteType = static_cast<std::uint8_t>(note.noteType & 0xFF);
    const TimeUnit unit = CountedUnit(note);
    if (unit < state.finestUnit) state.finestUnit = unit;
    std::uint16_t flags = 0;
    if (IsSnoozing(note, snoozeTest, context)) flags |= kEntrySnoozing;
    if (note.noteFlags & kNoteFlagMarked) flags |= kEntryMarked;
    if (note.status == kStatusCancelled) flags |= kEntryMarked | kEntryCancelled;
    if (note.shareState & kShareAccepted) flags |= kEntryAccepted;
    if (note.shareState & kShareReturned) flags |= kEntryReturned;
    if (note.shareState & (kShareAccepted | kShareReturned)) ++state.buildingHandled;
    if (!IsOwnNote(note, user)) {
      flags |= kEntryNotOwn;
      if (!CanSeeDetails(note, user)) flags |= kEntryDetailsHidden;
    }
    entry.flags = flags;
  }

  const std::uint8_t kind = state.kind;

  SummaryLayout layout = SummaryLineLayout(kind, NoteUnit(state.model), state.finestUnit,
                                           context.listTimeFormat, context.options);
  std::uint16_t flags2 = layout.lineFlags2 | 0x3000;
  if (!(context.displayFlags & 0x02)) flags2 |= 0x0080;
  if (context.displayFlags2 & 0x08) flags2 |= 0x8000;
  if (kind == kKindPhoneBook && !(context.displayFlags & 0x08)) flags2 |= 0x0240;

  for (std::size_t at = first; at < total; ++at) {
    std::memcpy(&note, buffer.data() + RecordOffset(at - first), sizeof note);
    StoredEntry& entry = state.building.entries[at];
    if ((entry.flags & kEntrySnoozing) && (flags2 & 0x0100)) note.status = kStatusSnoozing;
    std::string line = NoteSummaryLine(note, static_cast<int>(kSummaryLineLimit), layout.lineFlags,
                                       flags2, user, layout.timeWidth, layout.timeFlags,
                                       state.model.startTime, state.model.endTime);
    if (line.size() > kSummaryLineLimit) line.resize(kSummaryLineLimit);
    // A line ends at its first NUL, as the record's text field would end it.
    line.resize(std::strlen(line.c_str()));
    entry.lineAt = static_cast<std::uint32_t>(state.building.lines.size());
    entry.lineLength = static_cast<std::uint16_t>(line.size());
    state.building.lines.append(line);
    if (state.withKeys) {
      std::string key = NoteSortKey(note, state.model.noteFlags);
      if (key.size() > kSortKeyLimit) key.resize(kSortKeyLimit);
      state.keys[at] = SortSlot{static_cast<std::uint16_t>(at), std::move(key)};
    }
  }
}

int CompareNoCase(const std::string& a, const std::string& b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    int x = std::toupper(static_cast<unsigned char>(a[i]));
    int y = std::toupper(static_cast<unsigned char>(b[i]));
    if (x != y) return x - y;
  }
  return static_cast<int>(a.size()) - static_cast<int>(b.size());
}

void SortByKeys() {
  auto& state = State();
  const bool descending = (state.model.noteFlags & kSortDescending) != 0;
  std::stable_sort(state.keys.begin(), state.keys.end(),
                   [descending](const SortSlot& a, const SortSlot& b) {
                     int order = CompareNoCase(a.key, b.key);
                     return descending ? order > 0 : order < 0;
                   });
  for (std::size_t position = 0; position < state.keys.size(); ++position)
    state.building.entries[state.keys[position].index].sortPosition =
        static_cast<std::uint16_t>(position);
  std::stable_sort(state.building.entries.begin(), state.building.entries.end(),
                   [](const StoredEntry& a, const StoredEntry& b) {
                     return a.sortPosition < b.sortPosition;
                   });
  state.keys.clear();
}

void Publish() {
  auto& state = State();
  {
    CritSecLock lock;
    state.published.swap(state.building);
    state.conflicts = state.buildingConflicts;
    state.handled = state.buildingHandled;
  }
  state.building.clear();
  state.keys.clear();
  SummaryArrived();
}

}  // namespace

void ObserveSummaryRecords(SummaryRecordObserver observer, void* context) {
  g_recordObserver = RecordObserver{observer, context};
}

int ReceiveSummaryChunk(const ServiceBuffer& buffer, bool append) {
  auto& state = State();
  if (buffer.size() < kBufferHeaderSize) return 0;
  const std::uint32_t sequence = buffer.U32(kBufferSequence);
  if (sequence != state.sequence.load()) return 0;  // an older model's

  if (DeliveryFailed(buffer)) {
    // No list: the one being received is dropped and an empty one published, marked as no
    // answer, so that no one waits and no one takes it for the notes.
    state.building.clear();
    state.keys.clear();
    state.buildingConflicts = 0;
    state.buildingHandled = 0;
    state.lastChunk = 0;
    state.buildingSequence = sequence;
    state.deliveryFailed = true;
    Publish();
    return 0;
  }
  const std::size_t count = RecordCount(buffer);
  const std::uint16_t chunk = buffer.U16(kBufferChunk);
  // A chunk continues only the delivery of its own model: when a model is replaced before
  // its last chunk came, the next model's first chunk starts a list of its own instead of
  // following the stale entries.
  const bool sameDelivery = state.buildingSequence == sequence;
  const bool continuing = sameDelivery && (append || chunk > 1 || state.lastChunk != 0);
  state.lastChunk = chunk;
  state.buildingSequence = sequence;

  const std::size_t held = continuing ? state.building.size() : 0;
  const std::size_t total = std::min(kMaxSummaryEntries, held + count);
  try {
    if (!continuing) {
      state.building.clear();
      state.keys.clear();
      state.buildingConflicts = 0;
    }
    state.withKeys = state.model.noteFlags != 0;
    // A delivery in several chunks gets room for the largest list at once, so that it never
    // moves what it holds; one that comes whole takes just its own size. Room that is only
    // reserved is not touched: it costs memory only as the rows fill it.
    std::vector<StoredEntry>& entries = state.building.entries;
    if (chunk != 0 && entries.capacity() < kMaxSummaryEntries) {
      entries.reserve(kMaxSummaryEntries);
      state.building.lines.reserve(kMaxSummaryEntries * kSummaryLineLimit);
    }
    entries.resize(total);
    if (state.withKeys) state.keys.resize(total);
  } catch (const std::bad_alloc&) {
    LogLine("No (not enough) memory for new summary list.\n", 0);
    state.building.clear();
    state.keys.clear();
    return 0;
  }
  if (total > held) BuildSummaryEntries(buffer, held, total);
  if (chunk != 0) return 0;  // more to come
  // Conflicts are marked over the whole list, in the order of delivery. Only the finished
  // list is ever seen, so marking it once, when the last chunk is in, gives what marking
  // after every chunk would, without going over the list again and again.
  if (IsDatedKind(state.kind)) state.buildingConflicts = MarkConflicts(state.building.entries);
  if (state.withKeys) SortByKeys();
  Publish();
  return 0;
}

}  // namespace quince
