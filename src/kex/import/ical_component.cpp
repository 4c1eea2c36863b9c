// One calendar component to one note, through libical.
//
// Layout: times (and the window they must lie in); repetition rules (which the note holds,
// which are expanded, where a series begun before the window starts in it); texts and
// people; our own properties; states and the alarm; the component.
#include "kex/import/ical_component.h"

#include <strings.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <ctime>
#include <deque>
#include <limits>
#include <optional>

#include "kex/export/calendar_fields.h"
#include "kex/store/repetition.h"
#include "platform/local_time.h"
#include "timetext/calendar.h"

namespace quince::kex {
namespace {

constexpr TimeValue kExpandSpan = 2 * 365 * 86400 + 86400;  // two years, a leap day included
constexpr int kMostRuleSteps = 200000;

// ---- times ---------------------------------------------------------------------------------

enum class TimeFit { kNone, kInWindow, kOutside };

struct NoteTime {
  TimeFit fit = TimeFit::kNone;
  TimeValue value = 0;  // in the window
  bool allDay = false;
};

NoteTime ReadTime(icaltimetype t) {
  NoteTime result;
  if (icaltime_is_null_time(t) || !icaltime_is_valid_time(t)) return result;
  result.allDay = t.is_date != 0;
  std::int64_t value = 0;
  if (t.is_date || (t.zone == nullptr && !icaltime_is_utc(t))) {
    // Dates and floating times are the user's local ones; a time in the autumn's repeated
    // hour is its first pass, as calendars read it.
    const std::tm fields = t.is_date ? WallClockFields(t.year, t.month, t.day)
                                     : WallClockFields(t.year, t.month, t.day, t.hour,
                                                       t.minute, t.second);
    value = LocalTimeOf(fields, DaylightRule::kGapForwardRepeatDaylight);
    // A date of the window's years keeps its date where the window holds only part of it
    // (its first day east of the Pacific, its last one west of it), as the stores do.
    const bool windowDate =
        t.is_date && t.year >= 1980 && (t.year <= 2037 || (t.year == 2038 && t.month == 1 && t.day == 1));
    if (windowDate) value = std::clamp<std::int64_t>(value, EarliestTime, LatestTime);
  } else {
    value = icaltime_as_timet_with_zone(
        t, t.zone != nullptr ? t.zone : icaltimezone_get_utc_timezone());
  }
  result.fit = value < EarliestTime || value > LatestTime ? TimeFit::kOutside : TimeFit::kInWindow;
  if (result.fit == TimeFit::kInWindow) result.value = static_cast<TimeValue>(value);
  return result;
}

std::optional<NoteTime> ToNoteTime(icaltimetype t) {
  const NoteTime time = ReadTime(t);
  if (time.fit != TimeFit::kInWindow) return std::nullopt;
  return time;
}

// A start given in UTC: its repetitions keep the UTC time (RFC 5545), where a local or
// zoned start keeps its wall-clock time.
bool IsUtcStart(const icaltimetype& t) {
  return !t.is_date && (icaltime_is_utc(t) || t.zone == icaltimezone_get_utc_timezone());
}

// ---- repetition ----------------------------------------------------------------------------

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

// An iterator over the rule from dtstart; one that began long before the window is moved
// to the window's start first (which a rule with COUNT, counted from its start, cannot be).
icalrecur_iterator* IteratorInWindow(const icalrecurrencetype& rule, icaltimetype dtstart) {
  icalrecur_iterator* iterator = icalrecur_iterator_new(rule, dtstart);
  if (iterator != nullptr && rule.count == 0 && dtstart.year < 1979) {
    icaltimetype from = dtstart;
    from.year = 1979;
    from.month = 12;
    from.day = 30;
    icalrecur_iterator_set_start(iterator, from);
  }
  return iterator;
}

// The occurrences of the rule inside the window, as TimeValues, until limit.
std::vector<TimeValue> Occurrences(const icalrecurrencetype& rule, icaltimetype dtstart,
                                   TimeValue limit, std::size_t most) {
  std::vector<TimeValue> found;
  icalrecur_iterator* iterator = IteratorInWindow(rule, dtstart);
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

// The first occurrence of the rule inside the window, for a series begun before it.
std::optional<icaltimetype> FirstInWindow(const icalrecurrencetype& rule, icaltimetype dtstart) {
  std::optional<icaltimetype> first;
  icalrecur_iterator* iterator = IteratorInWindow(rule, dtstart);
  if (iterator == nullptr) return first;
  for (int step = 0; step < kMostRuleSteps; ++step) {
    const icaltimetype next = icalrecur_iterator_next(iterator);
    if (icaltime_is_null_time(next) || next.year > 2038) break;
    if (ReadTime(next).fit == TimeFit::kInWindow) {
      first = next;
      break;
    }
  }
  icalrecur_iterator_free(iterator);
  return first;
}

std::vector<TimeValue> ExcludedTimes(icalcomponent* component) {
  std::vector<TimeValue> excluded;
  for (icalproperty* p = icalcomponent_get_first_property(component, ICAL_EXDATE_PROPERTY);
       p != nullptr; p = icalcomponent_get_next_property(component, ICAL_EXDATE_PROPERTY)) {
    if (auto time = ToNoteTime(icalproperty_get_exdate(p))) excluded.push_back(time->value);
  }
  return excluded;
}

// The note holds the rule when it fits, else the rule's occurrences are listed: from the
// component's own start (a series that ended long ago is imported as it was) up to two
// years past now, or past the start when that lies later. Of a rule with more occurrences
// than the bound the latest are kept.
void ApplyRule(icalcomponent* component, icaltimetype dtstart, TimeValue now, CalendarItem* item,
               ImportReport* report) {
  NoteRecord& note = item->note;
  icalproperty* rrule = icalcomponent_get_first_property(component, ICAL_RRULE_PROPERTY);
  if (rrule == nullptr || !InTimeWindow(note.startTime)) return;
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
      icaltimetype until = rule.until;
      // A last date takes in that whole day.
      if (until.is_date) {
        until.is_date = 0;
        until.hour = 23;
        until.minute = 59;
        until.second = 59;
      }
      auto last = ToNoteTime(until);
      held.repeatUntil = last ? last->value : LatestTime;
    } else if (rule.count > 0) {
      auto all = Occurrences(rule, dtstart, LatestTime, static_cast<std::size_t>(rule.count));
      held.repeatUntil = all.empty() ? held.startTime : all.back();
    }
    note = held;
    ++report->repeating;
    return;
  }
  ++report->expandedRules;
  item->expanded = true;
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
  item->occurrences.assign(kept.begin(), kept.end());
}

// ---- texts and people ----------------------------------------------------------------------

std::string Text(const char* text) { return text != nullptr ? text : ""; }

std::string PersonOf(icalproperty* property) {
  if (icalparameter* cn = icalproperty_get_first_parameter(property, ICAL_CN_PARAMETER))
    if (const char* name = icalparameter_get_cn(cn); name != nullptr && *name != '\0') return name;
  std::string address = Text(icalproperty_get_value_as_string(property));
  if (address.size() > 7 && strncasecmp(address.c_str(), "mailto:", 7) == 0)
    address = address.substr(7);
  return address;
}

// The who text: the CONTACT, else the attendees, else the organizer.
std::string WhoOf(icalcomponent* component) {
  if (icalproperty* contact = icalcomponent_get_first_property(component, ICAL_CONTACT_PROPERTY))
    return Text(icalproperty_get_contact(contact));
  std::string who;
  for (icalproperty* p = icalcomponent_get_first_property(component, ICAL_ATTENDEE_PROPERTY);
       p != nullptr; p = icalcomponent_get_next_property(component, ICAL_ATTENDEE_PROPERTY)) {
    if (!who.empty()) who += ", ";
    who += PersonOf(p);
  }
  if (who.empty())
    if (icalproperty* organizer = icalcomponent_get_first_property(component, ICAL_ORGANIZER_PROPERTY))
      who = PersonOf(organizer);
  return who;
}

// ---- our own properties --------------------------------------------------------------------

std::optional<std::string> OwnValue(icalcomponent* component, const char* name) {
  for (icalproperty* p = icalcomponent_get_first_property(component, ICAL_X_PROPERTY); p != nullptr;
       p = icalcomponent_get_next_property(component, ICAL_X_PROPERTY)) {
    const char* xname = icalproperty_get_x_name(p);
    if (xname != nullptr && strcasecmp(xname, name) == 0) return Text(icalproperty_get_x(p));
  }
  return std::nullopt;
}

// A whole number of the type's range; nothing for any other text.
template <class Integer>
std::optional<Integer> NumberOf(const std::optional<std::string>& text) {
  if (!text || text->empty()) return std::nullopt;
  long long value = 0;
  const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
  if (error != std::errc() || end != text->data() + text->size()) return std::nullopt;
  if (value < static_cast<long long>(std::numeric_limits<Integer>::min()) ||
      value > static_cast<long long>(std::numeric_limits<Integer>::max()))
    return std::nullopt;
  return static_cast<Integer>(value);
}

// A time of ours: a wall-clock time without a zone (a date-only note's) or one in UTC.
std::optional<TimeValue> OwnTime(const std::optional<std::string>& text) {
  if (!text || text->size() < 15) return std::nullopt;
  auto time = ToNoteTime(icaltime_from_string(text->c_str()));
  if (!time) return std::nullopt;
  return time->value;
}

template <std::size_t N>
void PutText(char (&field)[N], const std::string& text, ImportReport* report) {
  PutImportText(field, N, text, report);
}

// The repetition exactly as we wrote it, "EVERY=n;PATTERN=n;UNTIL=time;RULE=n"; false for a
// text that is not ours (the RRULE is read instead).
bool ReadOwnRepetition(const std::string& text, NoteRecord* note) {
  std::optional<std::uint16_t> every, pattern;
  std::optional<std::uint32_t> rule;
  std::optional<TimeValue> until;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find(';', at);
    if (end == std::string::npos) end = text.size();
    const std::string part = text.substr(at, end - at);
    const std::size_t equals = part.find('=');
    const std::string name = part.substr(0, equals);
    const std::optional<std::string> value =
        equals == std::string::npos ? std::nullopt : std::optional(part.substr(equals + 1));
    if (name == "EVERY") every = NumberOf<std::uint16_t>(value);
    else if (name == "PATTERN") pattern = NumberOf<std::uint16_t>(value);
    else if (name == "RULE") rule = NumberOf<std::uint32_t>(value);
    else if (name == "UNTIL") until = value == "0" ? std::optional<TimeValue>(0) : OwnTime(value);
    at = end + 1;
  }
  if (!every || !pattern || !rule || !until) return false;
  const int unit = *every & 0xFF, interval = *every >> 8;
  if ((unit != 0 && (unit < kUnitDay || unit > kUnitYear)) || interval > 12) return false;
  note->repeatEvery = *every;
  note->repeatPattern = *pattern;
  note->repeatRule = *rule;
  note->repeatUntil = *until;
  return HasRepeatRule(*note);
}

// ---- states and the alarm ------------------------------------------------------------------

// The alarm before the start; whether there is one.
bool FillAlarm(icalcomponent* component, NoteRecord* note) {
  icalcomponent* alarm = icalcomponent_get_first_component(component, ICAL_VALARM_COMPONENT);
  if (alarm == nullptr || !InTimeWindow(note->startTime)) return false;
  icalproperty* trigger = icalcomponent_get_first_property(alarm, ICAL_TRIGGER_PROPERTY);
  if (trigger == nullptr) return false;
  const icaltriggertype value = icalproperty_get_trigger(trigger);
  std::int64_t at = 0;
  if (!icaltime_is_null_time(value.time)) {
    auto time = ToNoteTime(value.time);
    if (!time) return false;
    at = time->value;
  } else {
    at = static_cast<std::int64_t>(note->startTime) + icaldurationtype_as_int(value.duration);
  }
  if (at < EarliestTime || at >= note->startTime) return false;
  note->alarmTime = static_cast<TimeValue>(at);
  note->alarmLead = note->startTime - note->alarmTime;
  return true;
}

std::string StandardStatusOf(icalcomponent* component) {
  icalproperty* status = icalcomponent_get_first_property(component, ICAL_STATUS_PROPERTY);
  return status != nullptr ? Text(icalproperty_get_value_as_string(status)) : std::string();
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
  note->timeUnit = UnitOfStart(start.value, start.allDay);
  if (end && end->value > start.value) {
    // An all-day end is the next day's midnight; the note ends the second before.
    note->endTime = end->allDay ? end->value - 1 : end->value;
    note->duration = note->endTime - note->startTime;
  }
}

bool IsFree(icalcomponent* component) {
  icalproperty* transp = icalcomponent_get_first_property(component, ICAL_TRANSP_PROPERTY);
  return transp != nullptr && icalproperty_get_transp(transp) == ICAL_TRANSP_TRANSPARENT;
}

// The summary and date an item outside the window is named by.
std::string OutsideName(icalcomponent* component, icaltimetype date) {
  std::string summary = Text(icalcomponent_get_summary(component));
  if (summary.empty()) summary = "(no summary)";
  char day[32];
  std::snprintf(day, sizeof day, "%04d-%02d-%02d", date.year, date.month, date.day);
  return summary + " (" + day + ")";
}

// Everything of the note but its times and repetition.
void ReadFields(icalcomponent* component, ComponentKind kind, TimeValue now, CalendarItem* item,
                ImportReport* report) {
  NoteRecord& note = item->note;
  const bool whoSummary = OwnValue(component, kSummaryProperty) == "who";
  if (!whoSummary) PutText(note.what, Text(icalcomponent_get_summary(component)), report);
  PutText(note.who, WhoOf(component), report);
  PutText(note.where, Text(icalcomponent_get_location(component)), report);
  const std::string description = Text(icalcomponent_get_description(component));
  if (auto split = NumberOf<std::uint16_t>(OwnValue(component, kCommentSplitProperty)))
    PutImportComment(&note, description, *split, report);
  else
    PutImportComment(&note, description, report);
  SetNoteUid(&note, Text(icalcomponent_get_uid(component)));

  if (auto priority = NumberOf<std::int16_t>(OwnValue(component, kPriorityProperty))) {
    note.priority = *priority;
  } else if (icalproperty* p = icalcomponent_get_first_property(component, ICAL_PRIORITY_PROPERTY)) {
    const int value = icalproperty_get_priority(p);
    if (value >= 1 && value <= 9) note.priority = static_cast<std::int16_t>(value);
  }
  const bool alarm = FillAlarm(component, &note);
  if (auto status = OwnValue(component, kStatusProperty); status && StatusOfCalendarWord(*status)) {
    note.status = *StatusOfCalendarWord(*status);
  } else if (kind == ComponentKind::kToDo &&
             icalcomponent_get_first_property(component, ICAL_COMPLETED_PROPERTY) != nullptr) {
    note.status = kStatusCompleted;
  } else {
    note.status = StatusOfStandard(kind, StandardStatusOf(component), alarm);
  }
  if (auto share = NumberOf<std::uint16_t>(OwnValue(component, kShareProperty)))
    note.shareState = *share;
  else if (icalproperty* p = icalcomponent_get_first_property(component, ICAL_CLASS_PROPERTY))
    note.shareState = ShareOfClass(Text(icalproperty_get_value_as_string(p)));
  if (auto defer = OwnTime(OwnValue(component, kDeferProperty))) note.deferUntil = *defer;
  if (auto style = NumberOf<std::int16_t>(OwnValue(component, kReminderProperty)))
    note.reminderStyle = *style;
  if (auto next = NumberOf<std::int16_t>(OwnValue(component, kDisplayNextProperty)))
    note.displayNext = *next;
  if (auto times = NumberOf<std::uint16_t>(OwnValue(component, kTimesProperty)))
    note.timesCount = *times;
  if (auto flags = NumberOf<std::uint16_t>(OwnValue(component, kFlagsProperty)))
    note.noteFlags = *flags;
  item->names.group = OwnValue(component, kGroupProperty).value_or("");
  item->names.owner = OwnValue(component, kOwnerProperty).value_or("");
  if (icalproperty* p = icalcomponent_get_first_property(component, ICAL_LASTMODIFIED_PROPERTY)) {
    auto changed = ToNoteTime(icalproperty_get_lastmodified(p));
    if (changed && changed->value <= now) SetNoteChangeTime(&note, changed->value);
  }
}

// The note's own times where the standard ones cannot say them.
void ReadOwnTimes(icalcomponent* component, NoteRecord* note) {
  if (auto start = OwnTime(OwnValue(component, kStartProperty)); start && InTimeWindow(note->startTime))
    note->startTime = *start;
  if (auto end = OwnTime(OwnValue(component, kEndProperty))) note->endTime = *end;
  note->duration = note->endTime > note->startTime ? note->endTime - note->startTime : 0;
  if (auto duration = NumberOf<std::uint32_t>(OwnValue(component, kDurationProperty)))
    note->duration = *duration;
  if (auto unit = NumberOf<std::uint16_t>(OwnValue(component, kUnitProperty));
      unit && (*unit & 0xFF) <= kUnitLast)
    note->timeUnit = *unit;
}

}  // namespace

ItemOutcome ReadComponent(icalcomponent* component, TimeValue now, CalendarItem* item,
                          ImportReport* report) {
  ComponentKind kind;
  switch (icalcomponent_isa(component)) {
    case ICAL_VEVENT_COMPONENT:
      kind = ComponentKind::kEvent;
      break;
    case ICAL_VTODO_COMPONENT:
      kind = ComponentKind::kToDo;
      break;
    case ICAL_VJOURNAL_COMPONENT:
      kind = ComponentKind::kJournal;
      break;
    default:
      return ItemOutcome::kNotAnItem;
  }
  *item = CalendarItem();
  std::int16_t type = kind == ComponentKind::kToDo      ? kNoteToDo
                      : kind == ComponentKind::kJournal ? kNoteNotation
                      : icalcomponent_get_first_property(component, ICAL_ATTENDEE_PROPERTY)
                          ? kNoteMeeting
                          : kNoteAppointment;
  if (auto word = OwnValue(component, kTypeProperty))
    if (auto own = TypeOfCalendarWord(*word)) type = *own;
  item->note = NewNote(type);
  NoteRecord& note = item->note;

  // The time the note is listed at: an event's start; a to-do item's due date, else its
  // start; a journal entry's date. The rule repeats from DTSTART (from DUE when that is all).
  icaltimetype dtstart = icalcomponent_get_dtstart(component);
  icaltimetype listed = dtstart;
  if (kind == ComponentKind::kToDo) {
    // A due date past the window leaves the item at a start inside it.
    const icaltimetype due = icalcomponent_get_due(component);
    const TimeFit dueFit = ReadTime(due).fit, startFit = ReadTime(dtstart).fit;
    if (dueFit == TimeFit::kInWindow || (dueFit == TimeFit::kOutside && startFit != TimeFit::kInWindow))
      listed = due;
    if (startFit == TimeFit::kNone) dtstart = due;
  }
  NoteTime start = ReadTime(listed);
  // An end that the component gives (libical makes one up for a date alone: its day's end,
  // which a note without an end says as well).
  const bool ends = kind == ComponentKind::kEvent &&
                    (icalcomponent_get_first_property(component, ICAL_DTEND_PROPERTY) != nullptr ||
                     icalcomponent_get_first_property(component, ICAL_DURATION_PROPERTY) != nullptr);
  icaltimetype end = ends ? icalcomponent_get_dtend(component) : icaltime_null_time();
  if (start.fit == TimeFit::kOutside) {
    // A series begun before the window starts at its first occurrence inside it, its length
    // kept; anything else outside is named and left out.
    icalproperty* rrule = icalcomponent_get_first_property(component, ICAL_RRULE_PROPERTY);
    std::optional<icaltimetype> first;
    if (rrule != nullptr) first = FirstInWindow(icalproperty_get_rrule(rrule), listed);
    if (!first) {
      report->outsideWindow.push_back(OutsideName(component, listed));
      return ItemOutcome::kOutsideWindow;
    }
    if (!icaltime_is_null_time(end)) end = icaltime_add(*first, icaltime_subtract(end, listed));
    listed = *first;
    start = ReadTime(listed);
    ++report->movedIntoWindow;
  }
  // An all-day event that its calendar marks free (TRANSP:TRANSPARENT: a holiday, a
  // birthday, a day away) takes none of the day's time: it is a notation, which overlaps no
  // note.
  if (kind == ComponentKind::kEvent && start.allDay && !OwnValue(component, kTypeProperty) &&
      IsFree(component))
    note.noteType = kNoteNotation;
  if (start.fit == TimeFit::kNone) {
    if (kind == ComponentKind::kEvent) return ItemOutcome::kNoTime;
    note.timeUnit = kUnitYearNoStart;  // a to-do item or journal entry without a date floats
  } else {
    SetTimes(&note, start, kind == ComponentKind::kEvent ? ToNoteTime(end) : std::nullopt);
  }
  ReadOwnTimes(component, &note);
  ReadFields(component, kind, now, item, report);
  if (InTimeWindow(note.startTime)) {
    if (auto own = OwnValue(component, kRepeatProperty); own && ReadOwnRepetition(*own, &note))
      ++report->repeating;
    else
      ApplyRule(component, dtstart, now, item, report);
  }
  return ItemOutcome::kNote;
}

}  // namespace quince::kex
