// iCalendar to notes, through libical.
//
// Layout: times; repetition rules (which the note holds, which are expanded); the three
// component kinds; the entry point.
#include <libical/ical.h>
#include <strings.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <deque>
#include <map>
#include <memory>
#include <optional>

#include "kex/export/calendar_export.h"
#include "kex/import/note_import.h"
#include "kex/store/repetition.h"
#include "platform/local_time.h"
#include "timetext/calendar.h"

namespace quince::kex {
namespace {

constexpr TimeValue kExpandSpan = 2 * 365 * 86400 + 86400;  // two years, a leap day included
constexpr int kMostRuleSteps = 200000;

struct ComponentFree {
  void operator()(icalcomponent* component) const { icalcomponent_free(component); }
};
using ComponentPtr = std::unique_ptr<icalcomponent, ComponentFree>;

// --- times

struct NoteTime {
  TimeValue value = 0;
  bool allDay = false;
};

std::optional<NoteTime> ToNoteTime(icaltimetype t) {
  if (icaltime_is_null_time(t) || !icaltime_is_valid_time(t)) return std::nullopt;
  NoteTime result;
  result.allDay = t.is_date != 0;
  std::int64_t value = 0;
  if (t.is_date || (t.zone == nullptr && !icaltime_is_utc(t))) {
    // Dates and floating times are the user's local ones; a time in the autumn's repeated
    // hour is its first pass, as calendars read it.
    const std::tm fields = t.is_date ? WallClockFields(t.year, t.month, t.day)
                                     : WallClockFields(t.year, t.month, t.day, t.hour,
                                                       t.minute, t.second);
    value = LocalTimeOf(fields, DaylightRule::kGapForwardRepeatDaylight);
  } else {
    value = icaltime_as_timet_with_zone(
        t, t.zone != nullptr ? t.zone : icaltimezone_get_utc_timezone());
  }
  if (value < EarliestTime || value > LatestTime) return std::nullopt;
  result.value = static_cast<TimeValue>(value);
  return result;
}

// A start given in UTC: its repetitions keep the UTC time (RFC 5545), where a local or
// zoned start keeps its wall-clock time.
bool IsUtcStart(const icaltimetype& t) {
  return !t.is_date && (icaltime_is_utc(t) || t.zone == icaltimezone_get_utc_timezone());
}

// --- repetition

bool Present(const short* array, int size) {
  return size > 0 && array[0] != ICAL_RECURRENCE_ARRAY_MAX;
}

int Count(const short* array, int size) {
  int n = 0;
  while (n < size && array[n] != ICAL_RECURRENCE_ARRAY_MAX) ++n;
  return n;
}

enum class RuleFit { kHeld, kExpand };

// The pattern bits of BYDAY entries that each carry the same position (or none).
std::optional<std::uint16_t> PatternOfDays(const icalrecurrencetype& rule, bool positionsNeeded) {
  const int days = Count(rule.by_day, ICAL_BY_DAY_SIZE);
  if (days == 0) return std::nullopt;
  std::uint16_t weekdays = 0;
  std::optional<int> position;
  for (int i = 0; i < days; ++i) {
    const int weekday = icalrecurrencetype_day_day_of_week(rule.by_day[i]);  // 1 Sunday
    const int at = icalrecurrencetype_day_position(rule.by_day[i]);
    if (weekday < 1 || weekday > 7) return std::nullopt;
    if (position && *position != at) return std::nullopt;
    position = at;
    weekdays |= static_cast<std::uint16_t>(1u << (weekday - 1));
  }
  std::uint16_t weeks = 0;
  if (*position >= 1 && *position <= 5)
    weeks = static_cast<std::uint16_t>(0x0100u << (*position - 1));
  else if (*position == -1)
    weeks = 0x8000;
  else if (*position != 0)
    return std::nullopt;
  if (positionsNeeded && weeks == 0) return std::nullopt;
  return static_cast<std::uint16_t>(weekdays | weeks);
}

// Fills the note's repetition fields when the rule fits them. The days of a rule are those
// of the start's clock: UTC days for a start in UTC.
RuleFit FitRule(const icalrecurrencetype& rule, bool utc, NoteRecord* note) {
  TimeUnit unit = 0;
  switch (rule.freq) {
    case ICAL_DAILY_RECURRENCE:
      unit = kUnitDay;
      break;
    case ICAL_WEEKLY_RECURRENCE:
      unit = kUnitWeek;
      break;
    case ICAL_MONTHLY_RECURRENCE:
      unit = kUnitMonth;
      break;
    case ICAL_YEARLY_RECURRENCE:
      unit = kUnitYear;
      break;
    default:
      return RuleFit::kExpand;
  }
  const int interval = rule.interval <= 0 ? 1 : rule.interval;
  if (interval > 12) return RuleFit::kExpand;
  if (Present(rule.by_second, ICAL_BY_SECOND_SIZE) ||
      Present(rule.by_minute, ICAL_BY_MINUTE_SIZE) || Present(rule.by_hour, ICAL_BY_HOUR_SIZE) ||
      Present(rule.by_year_day, ICAL_BY_YEARDAY_SIZE) ||
      Present(rule.by_week_no, ICAL_BY_WEEKNO_SIZE) ||
      Present(rule.by_set_pos, ICAL_BY_SETPOS_SIZE))
    return RuleFit::kExpand;
  const std::tm start = RepeatFields(note->startTime, utc);
  const int monthDays = Count(rule.by_month_day, ICAL_BY_MONTHDAY_SIZE);
  const int months = Count(rule.by_month, ICAL_BY_MONTH_SIZE);
  const bool ownDay = monthDays == 0 || (monthDays == 1 && rule.by_month_day[0] == start.tm_mday);
  const bool ownMonth = months == 0 || (months == 1 && rule.by_month[0] == start.tm_mon + 1);
  const bool hasDays = Present(rule.by_day, ICAL_BY_DAY_SIZE);

  if (!hasDays && ownDay && ownMonth && (unit != kUnitDay || (monthDays == 0 && months == 0)) &&
      (unit != kUnitWeek || (monthDays == 0 && months == 0))) {
    note->repeatEvery = static_cast<std::uint16_t>(unit | (interval << 8));
    return RuleFit::kHeld;
  }
  if (!hasDays || monthDays != 0 || interval != 1) return RuleFit::kExpand;
  if (unit == kUnitWeek && months == 0) {
    auto pattern = PatternOfDays(rule, false);
    if (!pattern || (*pattern & 0xFF00)) return RuleFit::kExpand;
    if (*pattern == (1u << start.tm_wday)) {
      note->repeatEvery = static_cast<std::uint16_t>(kUnitWeek | (1 << 8));
    } else {
      note->repeatPattern = *pattern;
    }
    return RuleFit::kHeld;
  }
  if ((unit == kUnitMonth && months == 0) || (unit == kUnitYear && ownMonth && months == 1)) {
    auto pattern = PatternOfDays(rule, true);
    if (!pattern) return RuleFit::kExpand;
    note->repeatPattern = static_cast<std::uint16_t>(*pattern | (unit == kUnitYear ? 0x4000 : 0));
    return RuleFit::kHeld;
  }
  return RuleFit::kExpand;
}

// The occurrences of the rule from the component's start, as TimeValues, until limit.
std::vector<TimeValue> Occurrences(const icalrecurrencetype& rule, icaltimetype dtstart,
                                   TimeValue limit, std::size_t most) {
  std::vector<TimeValue> found;
  icalrecur_iterator* iterator = icalrecur_iterator_new(rule, dtstart);
  if (iterator == nullptr) return found;
  for (int step = 0; step < kMostRuleSteps && found.size() < most; ++step) {
    icaltimetype next = icalrecur_iterator_next(iterator);
    if (icaltime_is_null_time(next)) break;
    auto time = ToNoteTime(next);
    if (!time) {
      if (next.year > 2038) break;
      continue;
    }
    if (time->value > limit) break;
    found.push_back(time->value);
  }
  icalrecur_iterator_free(iterator);
  return found;
}

std::vector<TimeValue> ExcludedTimes(icalcomponent* component) {
  std::vector<TimeValue> excluded;
  for (icalproperty* p = icalcomponent_get_first_property(component, ICAL_EXDATE_PROPERTY);
       p != nullptr; p = icalcomponent_get_next_property(component, ICAL_EXDATE_PROPERTY)) {
    if (auto time = ToNoteTime(icalproperty_get_exdate(p))) excluded.push_back(time->value);
  }
  return excluded;
}

// --- components

std::string Text(const char* text) { return text != nullptr ? text : ""; }

std::string PersonOf(icalproperty* property) {
  if (icalparameter* cn = icalproperty_get_first_parameter(property, ICAL_CN_PARAMETER))
    if (const char* name = icalparameter_get_cn(cn); name != nullptr && *name != '\0') return name;
  std::string address = Text(icalproperty_get_value_as_string(property));
  if (address.size() > 7 && strncasecmp(address.c_str(), "mailto:", 7) == 0)
    address = address.substr(7);
  return address;
}

void FillTexts(icalcomponent* component, NoteRecord* note, ImportReport* report) {
  PutImportText(note->what, sizeof note->what, Text(icalcomponent_get_summary(component)), report);
  PutImportText(note->where, sizeof note->where, Text(icalcomponent_get_location(component)),
                report);
  PutImportComment(note, Text(icalcomponent_get_description(component)), report);
  SetNoteUid(note, Text(icalcomponent_get_uid(component)));
}

void FillAlarm(icalcomponent* component, NoteRecord* note) {
  icalcomponent* alarm = icalcomponent_get_first_component(component, ICAL_VALARM_COMPONENT);
  if (alarm == nullptr || !InTimeWindow(note->startTime)) return;
  icalproperty* trigger = icalcomponent_get_first_property(alarm, ICAL_TRIGGER_PROPERTY);
  if (trigger == nullptr) return;
  const icaltriggertype value = icalproperty_get_trigger(trigger);
  std::int64_t at = 0;
  if (!icaltime_is_null_time(value.time)) {
    auto time = ToNoteTime(value.time);
    if (!time) return;
    at = time->value;
  } else {
    at = static_cast<std::int64_t>(note->startTime) + icaldurationtype_as_int(value.duration);
  }
  if (at < EarliestTime || at >= note->startTime) return;
  note->alarmTime = static_cast<TimeValue>(at);
  note->alarmLead = note->startTime - note->alarmTime;
  if (note->status == kStatusNew) note->status = kStatusAlarmSet;
}

NoteRecord NewNote(std::int16_t type) {
  NoteRecord note;
  std::memset(&note, 0, sizeof note);
  InitNoteRecord(&note);
  note.noteId = 0;
  note.noteType = type;
  return note;
}

void SetTimes(NoteRecord* note, const NoteTime& start, std::optional<NoteTime> end) {
  note->startTime = start.value;
  std::tm fields;
  BreakDownTime(start.value, &fields);
  note->timeUnit = start.allDay ? kUnitDay : fields.tm_sec != 0 ? kUnitSecond : kUnitMinute;
  if (end && end->value > start.value) {
    // An all-day end is the next day's midnight; the note ends the second before.
    note->endTime = end->allDay ? end->value - 1 : end->value;
    note->duration = note->endTime - note->startTime;
  }
}

// Adds the note, or its expanded occurrences when its rule does not fit the note: from the
// component's own start (a series that ended long ago is imported as it was) up to two
// years past now, or past the start when that lies later. Of a rule with more occurrences
// than the bound the latest are kept.
void AddWithRule(icalcomponent* component, icaltimetype dtstart, NoteRecord note, TimeValue now,
                 std::vector<NoteRecord>* notes, ImportReport* report) {
  icalproperty* rrule = icalcomponent_get_first_property(component, ICAL_RRULE_PROPERTY);
  if (rrule == nullptr || !InTimeWindow(note.startTime)) {
    notes->push_back(note);
    return;
  }
  const icalrecurrencetype rule = icalproperty_get_rrule(rrule);
  const bool exceptions =
      icalcomponent_get_first_property(component, ICAL_EXDATE_PROPERTY) != nullptr ||
      icalcomponent_get_first_property(component, ICAL_RDATE_PROPERTY) != nullptr ||
      icalcomponent_get_next_property(component, ICAL_RRULE_PROPERTY) != nullptr;
  const bool utc = IsUtcStart(dtstart);
  NoteRecord held = note;
  if (!exceptions && FitRule(rule, utc, &held) == RuleFit::kHeld) {
    if (utc) held.repeatRule |= kRepeatRuleUtc;
    if (!icaltime_is_null_time(rule.until)) {
      auto until = ToNoteTime(rule.until);
      held.repeatUntil = until ? until->value : LatestTime;
      if (until && until->allDay) held.repeatUntil = until->value + 86399;
    } else if (rule.count > 0) {
      auto all = Occurrences(rule, dtstart, LatestTime, static_cast<std::size_t>(rule.count));
      held.repeatUntil = all.empty() ? held.startTime : all.back();
    }
    notes->push_back(held);
    ++report->repeating;
    return;
  }
  ++report->expandedRules;
  const std::vector<TimeValue> excluded = ExcludedTimes(component);
  const std::int64_t from = std::max(now, note.startTime);
  const auto limit =
      static_cast<TimeValue>(std::min<std::int64_t>(from + kExpandSpan, LatestTime));
  std::deque<TimeValue> kept;
  for (TimeValue at : Occurrences(rule, dtstart, limit, kMostRuleSteps)) {
    if (std::find(excluded.begin(), excluded.end(), at) != excluded.end()) continue;
    kept.push_back(at);
    if (kept.size() > kMostExpandedPerRule) {
      kept.pop_front();
      ++report->leftOut;
    }
  }
  const std::int64_t span = note.endTime > note.startTime ? note.endTime - note.startTime : 0;
  for (TimeValue at : kept) {
    if (report->expandedNotes >= kMostExpandedPerFile) {
      ++report->leftOut;
      continue;
    }
    NoteRecord copy = note;
    copy.noteId = 0;  // one note per occurrence: the UID's tag finds them all again
    copy.startTime = at;
    copy.endTime = span > 0 ? static_cast<TimeValue>(at + span) : 0;
    if (note.alarmTime != 0) copy.alarmTime = at - note.alarmLead;
    notes->push_back(copy);
    ++report->expandedNotes;
  }
}

// An all-day event that its calendar marks free (TRANSP:TRANSPARENT: a holiday, a birthday,
// a day away) takes none of the day's time: it is a notation, which overlaps no note.
bool IsFreeDay(icalcomponent* component, const NoteTime& start) {
  if (!start.allDay) return false;
  icalproperty* transp = icalcomponent_get_first_property(component, ICAL_TRANSP_PROPERTY);
  return transp != nullptr && icalproperty_get_transp(transp) == ICAL_TRANSP_TRANSPARENT;
}

void ReadEvent(icalcomponent* component, TimeValue now, std::vector<NoteRecord>* notes,
               ImportReport* report) {
  const bool meeting =
      icalcomponent_get_first_property(component, ICAL_ATTENDEE_PROPERTY) != nullptr;
  NoteRecord note = NewNote(meeting ? kNoteMeeting : kNoteAppointment);
  const icaltimetype dtstart = icalcomponent_get_dtstart(component);
  auto start = ToNoteTime(dtstart);
  if (!start) {
    ++report->skipped;
    return;
  }
  if (IsFreeDay(component, *start)) note.noteType = kNoteNotation;
  SetTimes(&note, *start, ToNoteTime(icalcomponent_get_dtend(component)));
  FillTexts(component, &note, report);
  std::string who;
  if (meeting) {
    for (icalproperty* p = icalcomponent_get_first_property(component, ICAL_ATTENDEE_PROPERTY);
         p != nullptr; p = icalcomponent_get_next_property(component, ICAL_ATTENDEE_PROPERTY)) {
      if (!who.empty()) who += ", ";
      who += PersonOf(p);
    }
  } else if (icalproperty* organizer =
                 icalcomponent_get_first_property(component, ICAL_ORGANIZER_PROPERTY)) {
    who = PersonOf(organizer);
  }
  PutImportText(note.who, sizeof note.who, who, report);
  switch (icalcomponent_get_status(component)) {
    case ICAL_STATUS_TENTATIVE:
      note.status = kStatusTentative;
      break;
    case ICAL_STATUS_CANCELLED:
      note.status = kStatusCancelled;
      break;
    case ICAL_STATUS_CONFIRMED:
      note.status = kStatusOpen;
      break;
    default:
      break;
  }
  FillAlarm(component, &note);
  AddWithRule(component, dtstart, note, now, notes, report);
}

void ReadToDo(icalcomponent* component, TimeValue now, std::vector<NoteRecord>* notes,
              ImportReport* report) {
  NoteRecord note = NewNote(kNoteToDo);
  icaltimetype dtstart = icalcomponent_get_dtstart(component);
  auto due = ToNoteTime(icalcomponent_get_due(component));
  auto start = ToNoteTime(dtstart);
  // A to-do item is listed at its due date; without one at its start; else it floats.
  if (due)
    SetTimes(&note, *due, std::nullopt);
  else if (start)
    SetTimes(&note, *start, std::nullopt);
  else
    note.timeUnit = kUnitYearNoStart;
  if (due && !start) dtstart = icalcomponent_get_due(component);
  FillTexts(component, &note, report);
  switch (icalcomponent_get_status(component)) {
    case ICAL_STATUS_COMPLETED:
      note.status = kStatusCompleted;
      break;
    case ICAL_STATUS_CANCELLED:
      note.status = kStatusCancelled;
      break;
    case ICAL_STATUS_NEEDSACTION:
    case ICAL_STATUS_INPROCESS:
      note.status = kStatusOpen;
      break;
    default:
      break;
  }
  if (icalcomponent_get_first_property(component, ICAL_COMPLETED_PROPERTY) != nullptr)
    note.status = kStatusCompleted;
  if (icalproperty* priority =
          icalcomponent_get_first_property(component, ICAL_PRIORITY_PROPERTY)) {
    const int value = icalproperty_get_priority(priority);
    if (value >= 1 && value <= 9) note.priority = static_cast<std::int16_t>(value);
  }
  FillAlarm(component, &note);
  if (InTimeWindow(note.startTime))
    AddWithRule(component, dtstart, note, now, notes, report);
  else
    notes->push_back(note);
}

void ReadJournal(icalcomponent* component, std::vector<NoteRecord>* notes, ImportReport* report) {
  NoteRecord note = NewNote(kNoteNotation);
  if (auto start = ToNoteTime(icalcomponent_get_dtstart(component)))
    SetTimes(&note, *start, std::nullopt);
  else
    note.timeUnit = kUnitYearNoStart;
  FillTexts(component, &note, report);
  notes->push_back(note);
}

// Whether a parse error of libical concerns a property that gives a note its times. Errors
// in other properties (an empty DESCRIPTION, a LOCATION with VALUE=URI, an RDATE written
// with a stray "Z") only lose that property, as libical reports; the file still imports.
bool ConcernsTimes(const std::string& text) {
  for (const char* name : {"DTSTART", "DTEND", "DUE", "DURATION", "RRULE"}) {
    for (const char* lead : {"in ", "for "}) {
      if (text.find(std::string(lead) + name + " property") != std::string::npos) return true;
    }
  }
  return false;
}

// The first parse error libical marked in the tree, with the line of its component.
bool FindParseError(icalcomponent* component, const ScannedFile& file,
                    std::map<std::string, std::size_t>* seen, std::string* error) {
  const std::string name = Text(icalcomponent_kind_to_string(icalcomponent_isa(component)));
  const std::size_t index = (*seen)[name]++;
  for (icalproperty* problem = icalcomponent_get_first_property(component, ICAL_XLICERROR_PROPERTY);
       problem != nullptr;
       problem = icalcomponent_get_next_property(component, ICAL_XLICERROR_PROPERTY)) {
    const std::string text = Text(icalproperty_get_xlicerror(problem));
    if (!ConcernsTimes(text)) continue;  // libical dropped a property the notes do not use
    std::size_t line = LineOfComponent(file, name, index);
    *error = "line " + std::to_string(line == 0 ? 1 : line) + ": in " + name + ": " + text;
    return true;
  }
  for (icalcomponent* child = icalcomponent_get_first_component(component, ICAL_ANY_COMPONENT);
       child != nullptr; child = icalcomponent_get_next_component(component, ICAL_ANY_COMPONENT)) {
    if (FindParseError(child, file, seen, error)) return true;
  }
  return false;
}

}  // namespace

bool ReadCalendarNotes(const ScannedFile& file, TimeValue now, std::vector<NoteRecord>* notes,
                       ImportReport* report, std::string* error) {
  if (!file.error.empty()) {
    *error = file.error;
    return false;
  }
  icalerror_set_errors_are_fatal(0);
  ComponentPtr root(icalparser_parse_string(file.text.c_str()));
  if (!root) {
    *error = "line 1: libical could not read the calendar";
    return false;
  }
  std::map<std::string, std::size_t> seen;
  if (FindParseError(root.get(), file, &seen, error)) return false;

  // The notes stand in calendars, or alone (one bare component, or several of them and
  // calendars side by side under libical's XROOT).
  std::vector<icalcomponent*> components;
  auto collect = [&components](icalcomponent* container) {
    for (icalcomponent* c = icalcomponent_get_first_component(container, ICAL_ANY_COMPONENT);
         c != nullptr; c = icalcomponent_get_next_component(container, ICAL_ANY_COMPONENT))
      components.push_back(c);
  };
  const icalcomponent_kind rootKind = icalcomponent_isa(root.get());
  if (rootKind == ICAL_VCALENDAR_COMPONENT) {
    collect(root.get());
  } else if (rootKind == ICAL_XROOT_COMPONENT) {
    std::vector<icalcomponent*> top;
    for (icalcomponent* c = icalcomponent_get_first_component(root.get(), ICAL_ANY_COMPONENT);
         c != nullptr; c = icalcomponent_get_next_component(root.get(), ICAL_ANY_COMPONENT))
      top.push_back(c);
    for (icalcomponent* c : top) {
      if (icalcomponent_isa(c) == ICAL_VCALENDAR_COMPONENT)
        collect(c);
      else
        components.push_back(c);
    }
  } else {
    components.push_back(root.get());
  }
  std::vector<NoteRecord> read;
  for (icalcomponent* c : components) {
    switch (icalcomponent_isa(c)) {
      case ICAL_VEVENT_COMPONENT:
        ReadEvent(c, now, &read, report);
        break;
      case ICAL_VTODO_COMPONENT:
        ReadToDo(c, now, &read, report);
        break;
      case ICAL_VJOURNAL_COMPONENT:
        ReadJournal(c, &read, report);
        break;
      default:
        break;
    }
  }
  report->notes += read.size();
  notes->insert(notes->end(), read.begin(), read.end());
  return true;
}

}  // namespace quince::kex
