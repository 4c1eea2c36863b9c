// One note as one calendar component.
//
// Layout: who sees what; repetition rules; times; texts and states; the alarm; the
// component. The standard properties go first, each followed by what of ours it needs to
// bring the field back exactly (calendar_fields.h), which a whole note carries.
#include <cstdio>
#include <ctime>
#include <string>

#include "kex/export/calendar_export.h"
#include "kex/export/calendar_fields.h"
#include "kex/export/calendar_lines.h"
#include "platform/clock.h"
#include "timetext/calendar.h"

namespace quince::kex {
namespace {

constexpr const char kHiddenText[] = "(No details available.)";

// ---- who sees what -------------------------------------------------------------------------

enum class Visibility { kWhole, kTimeOnly, kLeftOut };

Visibility VisibilityOf(const NoteRecord& note, const CalendarExport& options) {
  if (options.allDetails || CanSeeDetails(note, options.user)) return Visibility::kWhole;
  return options.leaveOutPrivate ? Visibility::kLeftOut : Visibility::kTimeOnly;
}

// What one component is written from.
struct Writing {
  const NoteRecord& note;
  const CalendarExport& options;
  ComponentKind kind;
  bool whole;  // every field, for reading back
  std::string out;

  void Line(const std::string& line) { AppendLine(&out, line); }
  void Number(const char* name, long long value) { Line(std::string(name) + ":" + std::to_string(value)); }
};

// ---- repetition rules ----------------------------------------------------------------------

// The repetition's bit that says it keeps the UTC time of its first occurrence (as the
// service's repetitions read it).
constexpr std::uint32_t kRuleKeepsUtc = 0x0001;

int MonthOfStart(TimeValue t, bool utc) {
  std::tm fields;
  if (utc) {
    const time_t value = static_cast<time_t>(t);
    gmtime_r(&value, &fields);
  } else {
    BreakDownTime(t, &fields);
  }
  return fields.tm_mon + 1;
}

// The rule a note holds, as an RRULE value; empty when it holds none.
std::string RuleOf(const NoteRecord& note) {
  static const char* const kDays[] = {"SU", "MO", "TU", "WE", "TH", "FR", "SA"};
  const int unit = note.repeatEvery & 0xFF;
  const int every = (note.repeatEvery >> 8) & 0xFF;
  const bool utc = (note.repeatRule & kRuleKeepsUtc) != 0;
  std::string rule;
  if (unit >= kUnitDay && unit <= kUnitYear) {
    static const char* const kFrequencies[] = {"DAILY", "WEEKLY", "MONTHLY", "YEARLY"};
    rule = std::string("FREQ=") + kFrequencies[unit - kUnitDay];
    if (every > 1) rule += ";INTERVAL=" + std::to_string(every);
  } else if ((note.repeatPattern & 0x9F7F) != 0) {
    const int weekdays = note.repeatPattern & 0x7F;
    const int weeks = (note.repeatPattern >> 8) & 0x9F;
    const bool yearly = (note.repeatPattern & 0x4000) != 0;
    if (weekdays == 0) return {};  // weeks without days: nothing to repeat on
    rule = weeks == 0 && !yearly ? "FREQ=WEEKLY" : yearly ? "FREQ=YEARLY" : "FREQ=MONTHLY";
    std::string days;
    for (int day = 0; day < 7; ++day) {
      if ((weekdays & (1 << day)) == 0) continue;
      auto add = [&](const std::string& position) {
        days += (days.empty() ? "" : ",") + position + kDays[day];
      };
      if (weeks == 0) add("");
      for (int k = 0; k < 5; ++k)
        if (weeks & (1 << k)) add(std::to_string(k + 1));
      if (weeks & 0x80) add("-1");
    }
    rule += ";BYDAY=" + days;
    if (yearly) rule += ";BYMONTH=" + std::to_string(MonthOfStart(note.startTime, utc));
  } else {
    return {};
  }
  if (note.repeatUntil != 0 && note.repeatUntil < LatestTime)
    rule += ";UNTIL=" + (WrittenAsDates(note) && !utc ? LocalStamp(note.repeatUntil, true)
                                                      : UtcStamp(note.repeatUntil));
  return rule;
}

// The repetition's fields exactly, for our reader: the rule of another calendar says the
// same days in its own terms (a weekly pattern of the start's weekday is a weekly rule).
void AppendExactRepetition(Writing& w) {
  const NoteRecord& note = w.note;
  const std::string until = note.repeatUntil == 0             ? std::string("0")
                            : InTimeWindow(note.repeatUntil) ? NoteTimeText(note, note.repeatUntil)
                                                             : std::to_string(note.repeatUntil);
  w.Line(std::string(kRepeatProperty) + ":EVERY=" + std::to_string(note.repeatEvery) +
         ";PATTERN=" + std::to_string(note.repeatPattern) + ";UNTIL=" + until +
         ";RULE=" + std::to_string(note.repeatRule));
}

// ---- times ---------------------------------------------------------------------------------

void AppendTimes(Writing& w) {
  const NoteRecord& note = w.note;
  const bool dated = InTimeWindow(note.startTime);
  const bool dates = WrittenAsDates(note);
  const std::string rule = dated && HasRepeatRule(note) ? RuleOf(note) : std::string();
  // A repeating note keeps its local wall-clock time across daylight-saving changes, which a
  // floating time says; a single time is exact in UTC.
  const bool utc = rule.empty() || (note.repeatRule & kRuleKeepsUtc) != 0;
  auto at = [&](const char* name, TimeValue t) {
    if (dates) return std::string(name) + ";VALUE=DATE:" + LocalStamp(t, true);
    return std::string(name) + ":" + (utc ? UtcStamp(t) : LocalStamp(t, false));
  };
  // What a reader takes from the standard properties alone, to say what they leave out.
  TimeValue readStart = 0, readEnd = 0;
  if (dated) {
    // A date reads as its local midnight.
    readStart = dates ? DateStart(note.startTime) : note.startTime;
    if (w.kind == ComponentKind::kToDo) {
      w.Line(at("DUE", note.startTime));
    } else {
      w.Line(at("DTSTART", note.startTime));
      if (note.endTime > note.startTime && InTimeWindow(note.endTime)) {
        // A last day ends with the next day's midnight: the reader's end is the second before.
        if (dates) {
          w.Line(std::string("DTEND;VALUE=DATE:") + NextDateStamp(note.endTime));
          readEnd = NextMidnight(note.endTime) - 1;
        } else {
          w.Line(at("DTEND", note.endTime));
          readEnd = note.endTime;
        }
      }
    }
    if (!rule.empty()) w.Line("RRULE:" + rule);
  }
  if (!w.whole) return;
  if (note.timeUnit != UnitOfStart(note.startTime, dates)) w.Number(kUnitProperty, note.timeUnit);
  if (dated && readStart != note.startTime)
    w.Line(std::string(kStartProperty) + ":" + NoteTimeText(note, note.startTime));
  if (note.endTime != readEnd && InTimeWindow(note.endTime))
    w.Line(std::string(kEndProperty) + ":" + NoteTimeText(note, note.endTime));
  const TimeValue end = InTimeWindow(note.endTime) ? note.endTime : readEnd;
  const TimeValue readDuration = end > note.startTime ? end - note.startTime : 0;
  if (note.duration != readDuration) w.Number(kDurationProperty, note.duration);
  if (dated && HasRepeatRule(note)) AppendExactRepetition(w);
}

// ---- texts and states ----------------------------------------------------------------------

// The alarm a reader can bring back: one before a start.
bool HasWrittenAlarm(const NoteRecord& note) {
  return note.alarmTime != 0 && InTimeWindow(note.alarmTime) && InTimeWindow(note.startTime) &&
         note.alarmTime < note.startTime;
}

void AppendTexts(Writing& w) {
  const NoteRecord& note = w.note;
  const std::string who = CleanText(FieldText(note.who));
  const std::string what = CleanText(FieldText(note.what));
  // The summary is what the note is about; a note that says only who gets that.
  AppendText(&w.out, "SUMMARY", what.empty() ? who : what);
  if (w.whole && what.empty() && !who.empty()) w.Line(std::string(kSummaryProperty) + ":who");
  AppendText(&w.out, "CONTACT", who);
  AppendText(&w.out, "LOCATION", CleanText(FieldText(note.where)));
  const std::string comment = CleanText(FieldText(note.comment));
  const std::string description = comment + CleanText(FieldText(note.commentMore));
  AppendText(&w.out, "DESCRIPTION", description);
  if (w.whole && comment.size() != NaturalCommentLength(description))
    w.Number(kCommentSplitProperty, static_cast<long long>(comment.size()));

  // PRIORITY runs from 1 (highest) to 9; the note's 10 to 100 are the lowest there.
  if (note.priority >= 1 && note.priority <= 100)
    w.Number("PRIORITY", note.priority <= 9 ? note.priority : 9);
  if (w.whole && note.priority != -1 && !(note.priority >= 1 && note.priority <= 9))
    w.Number(kPriorityProperty, note.priority);

  const std::string status = StandardStatus(w.kind, note.status);
  if (!status.empty()) w.Line("STATUS:" + status);
  if (w.whole && StatusOfStandard(w.kind, status, HasWrittenAlarm(note)) != note.status)
    w.Line(std::string(kStatusProperty) + ":" + CalendarStatusWord(note.status));
  // A notation takes no time: calendars do not count it as busy.
  if (note.noteType == kNoteNotation && w.kind == ComponentKind::kEvent) w.Line("TRANSP:TRANSPARENT");
  if (!w.whole) return;

  const char* share = ClassOfShare(note.shareState);
  w.Line(std::string("CLASS:") + share);
  if (ShareOfClass(share) != note.shareState) w.Number(kShareProperty, note.shareState);
  const NoteNames names = w.options.namesOf ? w.options.namesOf(note) : NoteNames();
  if (!names.group.empty()) {
    AppendText(&w.out, "CATEGORIES", names.group);
    AppendText(&w.out, kGroupProperty, names.group);
  }
  AppendText(&w.out, kOwnerProperty, names.owner);
  if (note.deferUntil != 0) w.Line(std::string(kDeferProperty) + ":" + UtcStamp(note.deferUntil));
  if (note.reminderStyle != kNewReminderStyle) w.Number(kReminderProperty, note.reminderStyle);
  if (note.displayNext != 0) w.Number(kDisplayNextProperty, note.displayNext);
  if (note.timesCount != 0) w.Number(kTimesProperty, note.timesCount);
  if (note.noteFlags != 0) w.Number(kFlagsProperty, note.noteFlags);
}

// ---- the alarm -----------------------------------------------------------------------------

void AppendAlarm(Writing& w) {
  const NoteRecord& note = w.note;
  if (!HasWrittenAlarm(note)) return;
  w.Line("BEGIN:VALARM");
  w.Line("ACTION:DISPLAY");
  const std::string what = CleanText(FieldText(note.what));
  AppendText(&w.out, "DESCRIPTION", what.empty() ? std::string("Reminder") : what);
  // Before the start, which keeps a date's alarm on its date in every zone.
  const TimeValue lead = note.startTime - note.alarmTime;
  w.Line("TRIGGER:-PT" + std::to_string(lead) + "S");
  w.Line("END:VALARM");
}

}  // namespace

std::string NoteComponentText(const NoteRecord& note, const CalendarExport& options) {
  if (IsPhoneBookEntry(note)) return {};
  const Visibility visibility = VisibilityOf(note, options);
  if (visibility == Visibility::kLeftOut) return {};
  const TimeValue now = options.now != 0 ? options.now : ClockNow();
  Writing w{note, options, ComponentKindOf(note), options.wholeNotes && visibility == Visibility::kWhole, {}};
  const char* name = w.kind == ComponentKind::kToDo      ? "VTODO"
                     : w.kind == ComponentKind::kJournal ? "VJOURNAL"
                                                         : "VEVENT";
  w.Line(std::string("BEGIN:") + name);
  w.Line("UID:" + NoteUid(note.noteId, options.database));
  w.Line("DTSTAMP:" + UtcStamp(NoteStamp(note, now)));
  if (w.whole && NoteChangeTime(note) != 0 && NoteChangeTime(note) <= now)
    w.Line("LAST-MODIFIED:" + UtcStamp(NoteChangeTime(note)));
  w.Line(std::string(kTypeProperty) + ":" + CalendarTypeWord(note.noteType));
  AppendTimes(w);
  if (visibility == Visibility::kTimeOnly) {
    AppendText(&w.out, "SUMMARY", kHiddenText);
    w.Line("CLASS:PRIVATE");
  } else {
    AppendTexts(w);
  }
  if (w.whole) AppendAlarm(w);
  w.Line(std::string("END:") + name);
  return w.out;
}

}  // namespace quince::kex
