// What calendar and card files carry of a note, shared by the writer (calendar_export.h)
// and the reader (kex/import): the properties of our own for what has no standard home,
// the words they use, and how a reader takes the standard properties, so that the writer
// knows when a standard one alone would not bring a field back as it was.
//
// A note goes out as one component: a to-do item as a VTODO (its date the DUE), any other
// dated note as a VEVENT, a note without a time as a VJOURNAL. The standard properties
// carry what they can (UID, DTSTART, DTEND, DUE, RRULE, SUMMARY, CONTACT, LOCATION,
// DESCRIPTION, PRIORITY, STATUS, CLASS, CATEGORIES, VALARM, LAST-MODIFIED); X-QUINCE-TYPE
// names the note's type, and the other X-QUINCE- properties below carry the rest exactly.
// A phone-book entry goes out as one VCARD (FN, N, TEL, EMAIL, ORG, ADR, UID).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "timetext/note_record.h"

namespace quince::kex {

// Calendar components.
inline constexpr const char kTypeProperty[] = "X-QUINCE-TYPE";        // the note type's word
inline constexpr const char kUnitProperty[] = "X-QUINCE-UNIT";        // timeUnit
inline constexpr const char kStartProperty[] = "X-QUINCE-START";      // a date's time of day
inline constexpr const char kEndProperty[] = "X-QUINCE-END";          // an end DTEND cannot say
inline constexpr const char kDurationProperty[] = "X-QUINCE-DURATION";  // duration, seconds
// The repetition's fields as the note holds them: "EVERY=n;PATTERN=n;UNTIL=time;RULE=n".
inline constexpr const char kRepeatProperty[] = "X-QUINCE-REPEAT";
// "who": the SUMMARY is the who text (the note has no what).
inline constexpr const char kSummaryProperty[] = "X-QUINCE-SUMMARY";
// Bytes of the DESCRIPTION that the comment field holds, where it holds fewer than it could.
inline constexpr const char kCommentSplitProperty[] = "X-QUINCE-COMMENT-SPLIT";
inline constexpr const char kPriorityProperty[] = "X-QUINCE-PRIORITY";  // 1..100 and others
inline constexpr const char kStatusProperty[] = "X-QUINCE-STATUS";      // the status's word
inline constexpr const char kShareProperty[] = "X-QUINCE-SHARE";        // shareState, whole
inline constexpr const char kGroupProperty[] = "X-QUINCE-GROUP";        // the group's name
inline constexpr const char kOwnerProperty[] = "X-QUINCE-OWNER";        // the owner's name
inline constexpr const char kDeferProperty[] = "X-QUINCE-DEFER-UNTIL";
inline constexpr const char kReminderProperty[] = "X-QUINCE-REMINDER";  // reminderStyle
inline constexpr const char kDisplayNextProperty[] = "X-QUINCE-DISPLAY-NEXT";
inline constexpr const char kTimesProperty[] = "X-QUINCE-TIMES";        // timesCount
inline constexpr const char kFlagsProperty[] = "X-QUINCE-FLAGS";        // noteFlags
// Cards: the phone-book texts that TEL, EMAIL and ORG do not bring back as they were.
inline constexpr const char kCardWhatProperty[] = "X-QUINCE-WHAT";
inline constexpr const char kCardWhereProperty[] = "X-QUINCE-WHERE";

// The reminder style of a new note, which is not written.
inline constexpr std::int16_t kNewReminderStyle = 6;

// The word of a note type (notation, appointment, meeting, call, program, todo), or its
// number for another code; and back (nothing for a text that is neither).
std::string CalendarTypeWord(std::int16_t type);
std::optional<std::int16_t> TypeOfCalendarWord(std::string_view word);

// The word of a status (tentative, new, open, alarm, deferred, completed, cancelled), or
// its number; and back.
std::string CalendarStatusWord(std::int16_t status);
std::optional<std::int16_t> StatusOfCalendarWord(std::string_view word);

// The calendar component a note goes out as.
enum class ComponentKind { kEvent, kToDo, kJournal };
ComponentKind ComponentKindOf(const NoteRecord& note);

// The STATUS value a note's status has in a component of that kind; empty when none fits.
std::string StandardStatus(ComponentKind kind, std::int16_t status);
// The status a reader gives a component from its STATUS value alone (empty when it has
// none), with or without an alarm (an alarm makes a new note's status "alarm set").
std::int16_t StatusOfStandard(ComponentKind kind, std::string_view status, bool alarm);

// The CLASS value of a sharing mode; and the mode a CLASS value gives. PUBLIC is what most
// calendar programs write for every event (and what a missing CLASS means), so it gives the
// mode of a new note, private: a calendar imported or synced into the workgroup's store is
// never shown to the others unasked. A note shared here carries its mode in our own
// property beside CLASS, so that it comes back shared.
const char* ClassOfShare(std::uint16_t shareState);
std::uint16_t ShareOfClass(std::string_view value);

// The unit a reader gives a note from its start alone: a day for a date, seconds when the
// time has seconds, else minutes; a year for a note without a start.
TimeUnit UnitOfStart(TimeValue start, bool date);

// Whether the note's times are written as dates (VALUE=DATE).
bool WrittenAsDates(const NoteRecord& note);

// How much of a text the comment field takes when a reader fills it (the rest runs on into
// commentMore): the longest part of at most 79 bytes that ends between characters.
std::size_t NaturalCommentLength(std::string_view text);

}  // namespace quince::kex
