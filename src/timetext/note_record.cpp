// Initial values of a note and the predicates on a note record.
#include "timetext/note_record.h"

#include "common/selection.h"
#include "platform/clock.h"

namespace quince {

// Sets the fields one by one without clearing the record as a whole, so a field added to
// NoteRecord holds whatever the memory held until it gets a line here.
int InitNoteRecord(NoteRecord* note) {
  note->version = kNoteVersion;
  note->selectFlags = 0;
  // IsRepeatOccurrence takes noteId 0 as the mark of an occurrence, so a new record starts with
  // the clock value instead.
  note->noteId = ClockNow();
  note->groupId = 0;
  note->endTime = 0;
  note->startTime = 0;
  note->duration = 0;
  note->status = kStatusNew;
  // Offsets 26 to 61: snoozeTime up to displayNext.
  note->snoozeTime = 0;
  note->alarmTime = 0;
  note->deferUntil = 0;
  note->reserved38 = 0;
  note->reserved42 = 0;
  note->repeatLink = 0;
  note->repeatParent = 0;
  note->ownerId = 0;
  note->timesCount = 0;
  note->displayNext = 0;
  note->noteType = kNoteAny;
  // Only the first byte of each text: callers that fill a text write it whole anyway.
  note->who[0] = '\0';
  note->what[0] = '\0';
  note->where[0] = '\0';
  note->comment[0] = '\0';
  note->commentMore[0] = '\0';
  note->memoId = 0;
  note->priority = -1;
  note->timeUnit = kUnitUnspecified;
  // Offsets 432 to 447.
  note->repeatRule = 0;
  note->repeatPattern = 0;
  note->repeatEvery = 0;
  note->alarmLead = 0;
  note->repeatUntil = 0;
  note->reminderStyle = 6;
  note->reserved450 = 8;
  // Offsets 452 to 479.
  note->noteFlags = 0;
  note->reserved454 = 0;
  note->reserved456 = 0;
  note->reserved458 = 0;
  note->handledTime = 0;
  note->handledBy = 0;
  note->shareState = 0;
  note->reserved472 = 0;
  note->reserved476 = 0;
  return 0;
}

bool IsPhoneBookEntry(const NoteRecord& note) {
  return note.noteType == kNotePhoneCall && note.startTime == PhoneBookTime;
}

// Works in place: the texts, noteId, status and alarm fields stay as they were.
void MakePhoneBookEntry(NoteRecord* note) {
  note->startTime = PhoneBookTime;
  note->endTime = PhoneBookTime;
  note->duration = 0;
  note->noteType = kNotePhoneCall;
  note->ownerId = CurrentPersonId();
  // Keeps the sharing mode and drops the accepted and returned bits, in step with the handler
  // fields cleared below: 0x0013 becomes 0x0003.
  note->shareState &= kShareModeMask;
  note->handledBy = 0;
  note->handledTime = 0;
  note->repeatLink = 0;
  // Only an occurrence loses its repeat values; with repeatParent 0 the rule stays, and
  // HasRepeatRule can still be true afterwards.
  if (note->repeatParent != 0) {
    note->repeatParent = 0;
    note->displayNext = 0;
    note->repeatRule = 0;
    note->repeatPattern = 0;
    note->repeatEvery = 0;
  }
  note->reserved38 = 0;
  note->noteFlags &= static_cast<std::uint16_t>(~0x6000u);
}

// Owner 0 matches whatever user is passed, so CanSeeDetails shows such a note under every sharing
// mode.
bool IsOwnNote(const NoteRecord& note, std::uint32_t user) {
  return note.ownerId == 0 || note.ownerId == user;
}

bool CanSeeDetails(const NoteRecord& note, std::uint32_t user) {
  // Without the mask an accepted note, say 0x0011, would not compare equal to mode 1.
  const std::uint16_t mode = note.shareState & kShareModeMask;
  return IsOwnNote(note, user) || mode == kShareDetails ||
         (mode == kShareDetailsToHandler && user == note.handledBy);
}

// One non-zero field of the three is enough; repeatParent is not looked at.
bool HasRepeatRule(const NoteRecord& note) {
  return note.repeatRule != 0 || note.repeatEvery != 0 || note.repeatPattern != 0;
}

// A record with noteId 0 counts even when its repeatParent is 0.
bool IsRepeatOccurrence(const NoteRecord& note) {
  return note.repeatParent != 0 || note.noteId == 0;
}

}  // namespace quince
