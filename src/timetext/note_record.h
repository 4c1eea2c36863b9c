// NoteRecord: the 480-byte record in which a note travels (service buffers, note files,
// query templates), its codes, its initial values and the small predicates on it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/endian.h"
#include "timetext/time_value.h"
#include "timetext/utf8_text.h"

namespace quince {

inline constexpr std::size_t kNoteRecordSize = 480;

#pragma pack(push, 1)
struct NoteRecord {
  std::uint16_t version;        // format number; new records carry 90
  std::uint16_t selectFlags;    // template: selection bits of the summary request
  std::uint32_t noteId;         // 0: no identifier yet
  std::uint32_t groupId;        // 0: none
  TimeValue endTime;            // periodic repetition: the next occurrence
  TimeValue startTime;
  std::uint32_t duration;       // seconds
  std::int16_t status;          // template: < 0 completed, > 0 open, 0 all
  TimeValue snoozeTime;         // kept by the service
  TimeValue alarmTime;          // 0: no alarm
  TimeValue deferUntil;         // 0: not deferred
  std::uint32_t reserved38;     // cleared for a phone-book entry
  std::uint32_t reserved42;
  std::uint32_t repeatLink;     // kept by the service
  std::uint32_t repeatParent;   // non-zero: one occurrence of a repeating note
  std::uint32_t ownerId;        // 0: nobody; template: person filter
  std::uint16_t timesCount;     // shown in brackets by the times column; 0: not shown
  std::int16_t displayNext;     // coming occurrences to show (0..60)
  std::int16_t noteType;
  char who[80];
  char what[80];
  char where[80];
  char comment[80];             // phone book: the address
  char commentMore[40];         // continues comment; template: people of the filter
  std::uint32_t memoId;         // non-zero: a memo is attached
  std::int16_t priority;        // 1..100; -1 none
  std::uint16_t timeUnit;       // only the low byte is meaningful
  std::uint32_t repeatRule;     // kept by the service
  std::uint16_t repeatPattern;  // weekday bits (low byte), week-of-month bits (high byte)
  std::uint16_t repeatEvery;    // low byte: unit; high byte: every N units
  std::uint32_t alarmLead;      // startTime - alarmTime
  TimeValue repeatUntil;        // 0: forever
  std::int16_t reminderStyle;   // 1 detail .. 5 none; new records carry 6
  std::int16_t reserved450;     // 8 in new records
  std::uint16_t noteFlags;      // template: the sort-key flags
  std::uint16_t reserved454;
  std::uint16_t reserved456;
  std::uint32_t reserved458;
  TimeValue handledTime;        // when the note was accepted or returned
  std::uint32_t handledBy;      // who accepted or returned it
  std::uint16_t shareState;     // low 4 bits: sharing mode; 0x0010 accepted; 0x0020 returned
  std::uint32_t reserved472;
  std::uint32_t reserved476;
};
#pragma pack(pop)

static_assert(sizeof(NoteRecord) == kNoteRecordSize);
static_assert(offsetof(NoteRecord, version) == 0);
static_assert(offsetof(NoteRecord, selectFlags) == 2);
static_assert(offsetof(NoteRecord, noteId) == 4);
static_assert(offsetof(NoteRecord, groupId) == 8);
static_assert(offsetof(NoteRecord, endTime) == 12);
static_assert(offsetof(NoteRecord, startTime) == 16);
static_assert(offsetof(NoteRecord, duration) == 20);
static_assert(offsetof(NoteRecord, status) == 24);
static_assert(offsetof(NoteRecord, snoozeTime) == 26);
static_assert(offsetof(NoteRecord, alarmTime) == 30);
static_assert(offsetof(NoteRecord, deferUntil) == 34);
static_assert(offsetof(NoteRecord, reserved38) == 38);
static_assert(offsetof(NoteRecord, reserved42) == 42);
static_assert(offsetof(NoteRecord, repeatLink) == 46);
static_assert(offsetof(NoteRecord, repeatParent) == 50);
static_assert(offsetof(NoteRecord, ownerId) == 54);
static_assert(offsetof(NoteRecord, timesCount) == 58);
static_assert(offsetof(NoteRecord, displayNext) == 60);
static_assert(offsetof(NoteRecord, noteType) == 62);
static_assert(offsetof(NoteRecord, who) == 64);
static_assert(offsetof(NoteRecord, what) == 144);
static_assert(offsetof(NoteRecord, where) == 224);
static_assert(offsetof(NoteRecord, comment) == 304);
static_assert(offsetof(NoteRecord, commentMore) == 384);
static_assert(offsetof(NoteRecord, memoId) == 424);
static_assert(offsetof(NoteRecord, priority) == 428);
static_assert(offsetof(NoteRecord, timeUnit) == 430);
static_assert(offsetof(NoteRecord, repeatRule) == 432);
static_assert(offsetof(NoteRecord, repeatPattern) == 436);
static_assert(offsetof(NoteRecord, repeatEvery) == 438);
static_assert(offsetof(NoteRecord, alarmLead) == 440);
static_assert(offsetof(NoteRecord, repeatUntil) == 444);
static_assert(offsetof(NoteRecord, reminderStyle) == 448);
static_assert(offsetof(NoteRecord, reserved450) == 450);
static_assert(offsetof(NoteRecord, noteFlags) == 452);
static_assert(offsetof(NoteRecord, reserved454) == 454);
static_assert(offsetof(NoteRecord, reserved456) == 456);
static_assert(offsetof(NoteRecord, reserved458) == 458);
static_assert(offsetof(NoteRecord, handledTime) == 462);
static_assert(offsetof(NoteRecord, handledBy) == 466);
static_assert(offsetof(NoteRecord, shareState) == 470);
static_assert(offsetof(NoteRecord, reserved472) == 472);
static_assert(offsetof(NoteRecord, reserved476) == 476);

// Record format numbers: what a new record carries, and the range a file may carry.
inline constexpr std::uint16_t kNoteVersion = 90;
inline constexpr std::uint16_t kNoteVersionFirst = 84;
inline constexpr std::uint16_t kNoteVersionLast = 299;

// Note types.
inline constexpr std::int16_t kNoteNotation = 1;
inline constexpr std::int16_t kNoteAppointment = 2;
inline constexpr std::int16_t kNoteMeeting = 3;
inline constexpr std::int16_t kNotePhoneCall = 4;  // a phone-book entry too (start -10000)
inline constexpr std::int16_t kNoteRunProgram = 5;
inline constexpr std::int16_t kNoteToDo = 7;
inline constexpr std::int16_t kNoteAny = 9;

// Status codes.
inline constexpr std::int16_t kStatusTentative = 0;
inline constexpr std::int16_t kStatusNew = 1;
inline constexpr std::int16_t kStatusOpen = 2;
inline constexpr std::int16_t kStatusAlarmSet = 3;
inline constexpr std::int16_t kStatusDeferred = 7;
inline constexpr std::int16_t kStatusCompleted = 9;
inline constexpr std::int16_t kStatusCancelled = 14;
inline constexpr std::int16_t kStatusSnoozing = 512;  // only in the summary builder's copy

// shareState bits.
inline constexpr std::uint16_t kShareModeMask = 0x000F;
inline constexpr std::uint16_t kShareAccepted = 0x0010;
inline constexpr std::uint16_t kShareReturned = 0x0020;

// Sharing modes (shareState & kShareModeMask), as another user sees the note.
inline constexpr std::uint16_t kShareHidden = 0;
inline constexpr std::uint16_t kShareDetails = 1;
inline constexpr std::uint16_t kShareEmptyDetails = 2;
inline constexpr std::uint16_t kShareDetailsToHandler = 3;

// Fills a record with the values of a new note. The text fields get an empty first byte;
// the rest of each text field keeps what it held. Returns 0.
int InitNoteRecord(NoteRecord* note);

// A type-4 note whose start is the phone-book marker.
bool IsPhoneBookEntry(const NoteRecord& note);

// Turns a record (in practice a template) into a phone-book entry of the current person.
void MakePhoneBookEntry(NoteRecord* note);

// The note belongs to nobody or to user.
bool IsOwnNote(const NoteRecord& note, std::uint32_t user);

// user may see the details: an own note, sharing mode 1, or mode 3 for its handler.
bool CanSeeDetails(const NoteRecord& note, std::uint32_t user);

// The first occurrence of a repeating note (it carries the rule).
bool HasRepeatRule(const NoteRecord& note);

// A later occurrence of a repeating note.
bool IsRepeatOccurrence(const NoteRecord& note);

// The text of a text field: up to its NUL, and never past the field (a record from outside
// may fill a field to the end).
template <std::size_t N>
std::string_view FieldText(const char (&field)[N]) {
  return std::string_view(field, strnlen(field, N));
}

// Writes text into a text field, cut to the field's width less one, NUL-terminated. A cut
// never splits a UTF-8 character: it moves back to where the character begins.
template <std::size_t N>
void SetFieldText(char (&field)[N], std::string_view text) {
  const std::size_t length = Utf8CutLength(text, N - 1);
  std::memcpy(field, text.data(), length);
  field[length] = '\0';
}

// The unit of the note's times (the low byte of timeUnit).
inline TimeUnit NoteUnit(const NoteRecord& note) { return static_cast<TimeUnit>(note.timeUnit); }

}  // namespace quince
