// The summary lists' process-wide state, shared by the model, delivery and row files.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/semaphore.h"
#include "service/summary_list.h"

namespace quince::summary_detail {

struct SortSlot {
  std::uint16_t index;
  std::string key;  // at most 119 characters
};

// A row as the lists keep it: the fields of its SummaryEntry, and its display line in the
// list's one store of lines. A SummaryEntry holds 406 bytes for a line of a few dozen; a
// month of 9,999 notes kept so takes a quarter of the memory.
struct StoredEntry {
  std::uint32_t noteId = 0;
  std::uint32_t ownerId = 0;
  std::uint32_t handledBy = 0;
  std::uint32_t startTime = 0;
  std::uint32_t endTime = 0;
  std::uint8_t timeUnit = 0;
  std::uint8_t noteType = 0;
  std::uint16_t flags = 0;
  std::uint16_t sortPosition = 0;
  std::uint16_t lineLength = 0;
  std::uint32_t lineAt = 0;  // in the list's lines
};

struct EntryList {
  std::vector<StoredEntry> entries;
  std::string lines;

  std::size_t size() const { return entries.size(); }
  std::string_view Line(const StoredEntry& entry) const {
    return std::string_view(lines).substr(entry.lineAt, entry.lineLength);
  }
  void clear() {
    entries.clear();
    lines.clear();
  }
  void swap(EntryList& other) {
    entries.swap(other.entries);
    lines.swap(other.lines);
  }
};

struct SummaryState {
  // The model and its delivery.
  NoteRecord model{};
  std::uint8_t kind = kKindNone;
  // The sequence number and the pending flag meet the background thread.
  std::atomic<std::uint32_t> sequence{0};
  std::atomic<bool> pending{false};
  // The service said that it could not read the notes of the delivery now published.
  std::atomic<bool> deliveryFailed{false};
  std::atomic<bool> eventCreated{false};
  // No background thread: the waiting thread reads the request queue itself.
  bool servedHere = false;

  // The published list, replaced inside the process critical section.
  EntryList published;
  int conflicts = 0;
  int handled = 0;  // accepted or returned entries

  // The delivery still being received.
  EntryList building;
  std::vector<SortSlot> keys;
  bool withKeys = false;
  std::uint16_t lastChunk = 0;
  std::uint32_t buildingSequence = 0;  // the model whose delivery is being received
  TimeUnit finestUnit = 10;
  int buildingHandled = 0;
  int buildingConflicts = 0;
};

SummaryState& State();
os2::EventSem& UpdateEvent();

}  // namespace quince::summary_detail
