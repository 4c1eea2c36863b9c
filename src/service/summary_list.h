// Summary lists: a page sends a model (a note record as query template and a summary
// kind); the service delivers the matching notes in chunks to the request queue; the
// background thread hands each chunk here, and the finished list is published as rows
// with a display line each, for the page to read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/endian.h"
#include "platform/service_buffer.h"
#include "timetext/note_record.h"

namespace quince {

inline constexpr std::size_t kMaxSummaryEntries = 9999;
inline constexpr std::size_t kSummaryLineLimit = 400;
inline constexpr int kSummaryWaitCap = 15000;  // ms

// Summary kinds.
inline constexpr std::uint8_t kKindDated = 1;
inline constexpr std::uint8_t kKindSchedule = 2;
inline constexpr std::uint8_t kKindToDo = 3;
inline constexpr std::uint8_t kKindLookup = 4;
inline constexpr std::uint8_t kKindNone = 5;
inline constexpr std::uint8_t kKindOverdue = 6;
inline constexpr std::uint8_t kKindInbox = 8;
inline constexpr std::uint8_t kKindPhoneBook = 9;
inline constexpr std::uint8_t kKindFloating = 10;

// Entry flags.
inline constexpr std::uint16_t kEntryMarked = 0x0001;
inline constexpr std::uint16_t kEntryConflict = 0x0002;
inline constexpr std::uint16_t kEntrySnoozing = 0x0004;
inline constexpr std::uint16_t kEntryCancelled = 0x0008;
inline constexpr std::uint16_t kEntryAccepted = 0x0010;
inline constexpr std::uint16_t kEntryReturned = 0x0020;
inline constexpr std::uint16_t kEntryDetailsHidden = 0x0080;
inline constexpr std::uint16_t kEntryNotOwn = 0x0100;

// One row of a summary list as a record: the note's fields, its flags, its place in the
// sorted order and its display line (at most 400 characters). The lists keep their rows
// more compactly; SummaryEntryAt gives a row in this form.
#pragma pack(push, 1)
struct SummaryEntry {
  std::uint32_t noteId;
  std::uint32_t ownerId;
  std::uint32_t handledBy;
  std::uint32_t startTime;
  std::uint32_t endTime;
  std::uint8_t timeUnit;
  std::uint8_t noteType;
  std::uint16_t flags;
  std::uint16_t sortPosition;
  char line[406];
};
#pragma pack(pop)

static_assert(sizeof(SummaryEntry) == 432);
static_assert(offsetof(SummaryEntry, noteId) == 0);
static_assert(offsetof(SummaryEntry, ownerId) == 4);
static_assert(offsetof(SummaryEntry, handledBy) == 8);
static_assert(offsetof(SummaryEntry, startTime) == 12);
static_assert(offsetof(SummaryEntry, endTime) == 16);
static_assert(offsetof(SummaryEntry, timeUnit) == 20);
static_assert(offsetof(SummaryEntry, noteType) == 21);
static_assert(offsetof(SummaryEntry, flags) == 22);
static_assert(offsetof(SummaryEntry, sortPosition) == 24);
static_assert(offsetof(SummaryEntry, line) == 26);

// The model.
void ResetSummaryModel();
int SetSummaryDisplayModel(const NoteRecord& model, std::uint8_t kind);
void SummaryModel(NoteRecord* model, std::uint8_t* kind);
std::uint8_t SummaryKind();
TimeValue SummaryStart();
TimeUnit SummaryUnit();
bool SummaryIsDated(std::uint8_t kind);  // 0: the current kind
std::string SummaryTitle(const NoteRecord* model, std::uint8_t kind);
std::uint32_t SummarySequence();

// Waiting for a delivery.
void MarkSummaryPending();
// 0 when the delivery is published; 121 when it did not come in time, 343 when the service
// went away before it was complete, kSummaryNotRead when the service said that it could not
// read the notes (all logged), or the semaphore's code.
inline constexpr int kSummaryNotRead = -1;
int WaitForSummary(int milliseconds);
// Whether the last delivery was the service's word that it could not read the notes (its
// database not there): the published list is then empty and no answer.
bool SummaryDeliveryFailed();
void SummaryArrived();
// A program without a background thread (a page generator that makes one page) has the
// thread that waits for a delivery read the request queue itself meanwhile.
void ServeRequestsWhileWaiting(bool on);
bool SummaryPending();

// A chunk of a delivery (messages 30 and 31).
int ReceiveSummaryChunk(const ServiceBuffer& buffer, bool append);

// A program that keeps the notes of a page beside it (a calendar file) is handed every note
// record of the deliveries that follow, as they are taken into the list, on the thread
// that receives them; nullptr stops it.
using SummaryRecordObserver = void (*)(const NoteRecord& note, void* context);
void ObserveSummaryRecords(SummaryRecordObserver observer, void* context);

// The published list; rows count from 1.
std::size_t SummaryCount();
std::string SummaryEntryText(std::size_t row);
// The same text into a string the caller keeps (and reuses from row to row).
void SummaryEntryTextInto(std::size_t row, std::string* text);
TimeValue SummaryEntryStart(std::size_t row);
std::uint32_t SummaryEntryNoteId(std::size_t row);
std::uint16_t SummaryEntryFlags(std::size_t row);
// A row as its whole record; false for a row outside the list.
bool SummaryEntryAt(std::size_t row, SummaryEntry* entry);
int SummaryConflictCount();

// Where a display-line column's text begins behind a leading time; none when the column
// is only a time (or a bullet).
std::optional<std::size_t> SplitTimePrefix(std::string_view text);

// Back to the state of a new process (tests).
void ResetSummaryLists();

}  // namespace quince
