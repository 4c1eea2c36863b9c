// The summary lists' process-wide state, shared by the model, delivery and row files.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/semaphore.h"
#include "service/summary_list.h"

namespace quince::summary_detail {

struct SortSlot {
  std::uint16_t index;
  std::string key;  // at most 119 characters
};

struct SummaryState {
  // The model and its delivery.
  NoteRecord model{};
  std::uint8_t kind = kKindNone;
  // The sequence number and the pending flag meet the background thread.
  std::atomic<std::uint32_t> sequence{0};
  std::atomic<bool> pending{false};
  std::atomic<bool> eventCreated{false};
  // No background thread: the waiting thread reads the request queue itself.
  bool servedHere = false;

  // The published list, replaced inside the process critical section.
  std::vector<SummaryEntry> published;
  int conflicts = 0;
  int handled = 0;  // accepted or returned entries

  // The delivery still being received.
  std::vector<SummaryEntry> building;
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
