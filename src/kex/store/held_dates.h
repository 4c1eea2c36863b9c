// Date-only notes in the stores: how their times are held apart from any time zone, and
// how a store hands them out as the local times of the program that reads them.
//
// A note whose unit is a day or coarser (an all-day event, a date-only due date, the
// notation of a day) names calendar dates, not instants: a holiday of Dec 24 is on Dec 24
// in Berlin, in Los Angeles and on Kiritimati alike. Every program works with local times,
// so a store holds such a note's times as wall-clock times without a zone:
//   - a start (and an alarm) as the instant that wall-clock time comes first anywhere, at
//     UTC+14;
//   - an end (and the last day of a repetition) as the instant it comes last, at UTC-12.
// The stretch a store holds therefore covers the note's local stretch in every zone, so a
// read by period, which compares the held times, finds every note that the period holds in
// any zone; the store then makes the times local and keeps the notes whose local times lie
// in the period. Notes with a time of day, phone-book entries and times outside the window
// are held as they are.
#pragma once

#include <cstddef>
#include <vector>

#include "kex/store/note_store.h"
#include "timetext/note_record.h"

namespace quince::kex {

// How far the held start lies before the local start at most, and the held end after the
// local end: the 26 hours from UTC+14 to UTC-12.
inline constexpr TimeValue kHeldDateSpread = 26 * 3600;

// Whether the note's times are dates (its unit a day or coarser, and it has a start).
bool IsDateOnlyNote(const NoteRecord& note);

// The note as a store holds it; a note that is not date-only comes back unchanged.
NoteRecord HeldNote(const NoteRecord& local);

// A held note's times made local under the process zone (kept inside the time window, so
// that the first and last days of the window keep their dates in every zone).
void MakeLocal(NoteRecord* held);

// The last instant a held note may reach in some zone: what a store indexes as its end.
TimeValue HeldReach(const NoteRecord& held);

// Whether a local note overlaps first..last (a note without an end at its start), as the
// stores' reads by period select.
bool OverlapsPeriod(const NoteRecord& note, TimeValue first, TimeValue last);

// Notes by start, then id: the order of every read of a store.
bool StoreOrderBefore(const NoteRecord& a, const NoteRecord& b);

// The reads whose SQL compares held times, narrowed to what they select in local time and
// put in their order: repeating notes that start at or before last, by start; the to-do
// list by start with the items without a time last; the overdue notes of OverdueNotes.
void KeepStartingBy(TimeValue last, std::vector<NoteRecord>* notes);
void SortToDoOrder(std::vector<NoteRecord>* notes);
void KeepOverdue(TimeValue last, std::vector<NoteRecord>* notes);

// Puts the notes of a read by period back into the store's order once their times are
// local: a date-only note can start up to kHeldDateSpread after its held start, so it waits
// until the first later note comes (or the read ends). Notes that do not overlap the
// period in local time are dropped.
class LocalPeriodOrder {
 public:
  LocalPeriodOrder(TimeValue first, TimeValue last, const NoteVisitor& visit);
  // One note as the store read it, already local; false when the visitor wants no more.
  bool Take(const NoteRecord& note);
  // Hands on the notes still waiting once the read is done.
  void Finish();

 private:
  bool Release(const NoteRecord* before);

  TimeValue first_;
  TimeValue last_;
  const NoteVisitor& visit_;
  std::vector<NoteRecord> waiting_;  // a heap: the earliest on top
  bool going_ = true;
};

}  // namespace quince::kex
