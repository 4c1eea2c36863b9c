// Reading the published summary list, row by row.
#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/critical_section.h"
#include "service/summary_list.h"
#include "service/summary_state.h"

namespace quince {

using summary_detail::State;

namespace {

// The fields of a row, copied inside the critical section so that a new list published
// meanwhile never pairs with an old count.
bool CopyRow(std::size_t row, summary_detail::StoredEntry* entry) {
  CritSecLock lock;
  const auto& state = State();
  // Row 1 is entries[0]; row 0, and any row of an empty list, is refused.
  if (row < 1 || row > state.published.size()) return false;
  *entry = state.published.entries[row - 1];
  return true;
}

}  // namespace

// The count holds only for the moment of the call, as a new list may be published before a row is
// read. The row readers therefore check the range again themselves.
std::size_t SummaryCount() {
  CritSecLock lock;
  return State().published.size();
}

int SummaryConflictCount() {
  CritSecLock lock;
  return State().conflicts;
}

void SummaryEntryTextInto(std::size_t row, std::string* text) {
  // Cleared first, so a row outside the list gives an empty text and not that of the row before.
  text->clear();
  CritSecLock lock;
  const auto& state = State();
  if (row < 1 || row > state.published.size()) return;
  const summary_detail::StoredEntry& entry = state.published.entries[row - 1];
  // One conflict or handled note anywhere gives every row a prefix, plain rows getting two blanks.
  // Returned goes before accepted, and accepted before conflict.
  if (state.conflicts > 0 || state.handled > 0) {
    if (entry.flags & kEntryReturned) text->append("~\x1F ");
    else if (entry.flags & kEntryAccepted) text->append("~\x1E ");
    else if (entry.flags & kEntryConflict) text->append("~* ");
    else text->append("  ");
  }
  // The line lies in the text shared by the whole list, so it must be copied while the lock is
  // held.
  text->append(state.published.Line(entry));
}

std::string SummaryEntryText(std::size_t row) {
  std::string text;
  SummaryEntryTextInto(row, &text);
  return text;
}

bool SummaryEntryAt(std::size_t row, SummaryEntry* out) {
  CritSecLock lock;
  const auto& state = State();
  if (row < 1 || row > state.published.size()) return false;
  const summary_detail::StoredEntry& entry = state.published.entries[row - 1];
  // Zeroing the record also ends the line: at most 405 of its 406 bytes are copied below, so a NUL
  // always remains.
  std::memset(out, 0, sizeof *out);
  out->noteId = entry.noteId;
  out->ownerId = entry.ownerId;
  out->handledBy = entry.handledBy;
  out->startTime = entry.startTime;
  out->endTime = entry.endTime;
  out->timeUnit = entry.timeUnit;
  out->noteType = entry.noteType;
  out->flags = entry.flags;
  out->sortPosition = entry.sortPosition;
  const std::string_view line = state.published.Line(entry);
  std::memcpy(out->line, line.data(), std::min(line.size(), sizeof out->line - 1));
  return true;
}

TimeValue SummaryEntryStart(std::size_t row) {
  summary_detail::StoredEntry entry;
  return CopyRow(row, &entry) ? entry.startTime : 0;
}

std::uint32_t SummaryEntryNoteId(std::size_t row) {
  summary_detail::StoredEntry entry;
  return CopyRow(row, &entry) ? entry.noteId : 0;
}

// 0 stands for a row outside the list as well as for one without flags.
std::uint16_t SummaryEntryFlags(std::size_t row) {
  summary_detail::StoredEntry entry;
  return CopyRow(row, &entry) ? entry.flags : 0;
}

// Steps over an optional lead character, bullets, digits with colons, and AM or PM. In "10:30 AM
// Meeting" the first step takes the 1, the digit loop runs to 5, AM ends at 8, and the result is
// 9, the M of Meeting. "10:30" alone gives none.
std::optional<std::size_t> SplitTimePrefix(std::string_view text) {
  auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  std::size_t at = 0;
  if (at < text.size() && (isDigit(text[at]) || text[at] == ' ')) {
    ++at;
    if (at < text.size() && text[at] == ' ') ++at;
  }
  bool bullet = false;
  while (at < text.size() && (text[at] == '-' || text[at] == '>' || text[at] == '*')) {
    bullet = true;
    ++at;
  }
  int colons = 0;
  while (at < text.size() && (isDigit(text[at]) || text[at] == ':')) {
    if (text[at] == ':') ++colons;
    ++at;
  }
  while (at < text.size() && text[at] == ' ') ++at;
  if (text.substr(at, 2) == "AM" || text.substr(at, 2) == "PM") {
    at += 2;
    while (at < text.size() && text[at] == ' ') ++at;
  }
  if (at < text.size() && colons > 0) return at;
  if (colons > 0 || bullet) return std::nullopt;
  // Without a colon a number is not a time, so "12 eggs" begins at 0. Blank text gives none.
  std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return std::nullopt;
  return first;
}

void ResetSummaryLists() {
  auto& state = State();
  CritSecLock lock;
  state.model = NoteRecord{};
  // Makes the next model getter set up the default model through EnsureModel.
  state.kind = kKindNone;
  state.sequence = 0;
  state.pending = false;
  state.deliveryFailed = false;
  state.published.clear();
  state.conflicts = 0;
  state.handled = 0;
  state.building.clear();
  state.keys.clear();
  state.withKeys = false;
  state.lastChunk = 0;
  // The first model sent after this has a number of at least 1, so its first chunk starts a new
  // list.
  state.buildingSequence = 0;
  state.servedHere = false;
  state.finestUnit = kUnitYearNoStart;
  state.buildingHandled = 0;
  state.buildingConflicts = 0;
}

}  // namespace quince
