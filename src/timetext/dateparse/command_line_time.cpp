// Command-line times: the forms the tools read before the date parser, tried in order, and
// the parser for every other text.
//
// Layout: the ISO 8601 form (shape, fields, window); the days counted from today
// ("yesterday", "last monday", "in 3 days", "2 weeks ago"); the list of forms; the entry
// points.
#include "timetext/dateparse/command_line_time.h"

#include <cctype>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "platform/clock.h"
#include "platform/local_time.h"
#include "timetext/calendar.h"
#include "timetext/dateparse/date_parser.h"

namespace quince {
namespace {

// What a form reads: the period and its unit, or the message of a text it refuses.
struct CommandLineResult {
  TimeValue start = 0;
  TimeValue end = 0;
  TimeUnit unit = 0;
};

void Refuse(FieldMessage* message, const char* piece, std::size_t length) {
  SetFieldMessage(message, kParseNotUseful,
                  "Sorry, \"" + std::string(piece, length) + "\" is not useful.");
}

// ---- ISO 8601: YYYY-MM-DD, then optionally a blank or T and hh:mm or hh:mm:ss ------------

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// 'D' a digit, 'T' the date/time separator; any other character stands for itself.
bool HasShape(const char* text, const char* shape) {
  for (; *shape != '\0'; ++shape, ++text) {
    const char c = *text;
    if (*shape == 'D' ? !IsDigit(c)
                      : *shape == 'T' ? c != ' ' && c != 'T' && c != 't' : c != *shape)
      return false;
  }
  return *text == '\0';
}

int Number(const char* digits, int count) {
  int value = 0;
  for (int i = 0; i < count; ++i) value = value * 10 + (digits[i] - '0');
  return value;
}

using LocalFields = std::tuple<int, int, int, int, int, int>;

LocalFields FieldsOf(TimeValue t) {
  std::tm fields;
  BreakDownTime(t, &fields);
  return {fields.tm_year + 1900, fields.tm_mon + 1, fields.tm_mday,
          fields.tm_hour,        fields.tm_min,     fields.tm_sec};
}

// Whether a local date (and time) lies in the window of times the system holds; a date
// alone counts when any of its day does.
bool InWindow(const LocalFields& wanted, bool dateOnly) {
  LocalFields first = FieldsOf(EarliestTime);
  LocalFields last = FieldsOf(LatestTime);
  if (dateOnly) {
    std::get<3>(first) = std::get<4>(first) = std::get<5>(first) = 0;
    std::get<3>(last) = std::get<4>(last) = std::get<5>(last) = 0;
  }
  return first <= wanted && wanted <= last;
}

// The two digits of the first field out of range, or nullptr when all are in range.
const char* FieldOutOfRange(const char* text, bool dateOnly, bool withSeconds) {
  const int year = Number(text, 4), month = Number(text + 5, 2);
  if (month < 1 || month > 12) return text + 5;
  const int day = Number(text + 8, 2);
  if (day < 1 || day > DaysInMonth(year, month)) return text + 8;
  if (dateOnly) return nullptr;
  if (Number(text + 11, 2) > 23) return text + 11;
  if (Number(text + 14, 2) > 59) return text + 14;
  if (withSeconds && Number(text + 17, 2) > 59) return text + 17;
  return nullptr;
}

bool ReadIsoDateTime(const char* text, TimeValue /*reference*/, FieldMessage* message,
                     CommandLineResult* out) {
  const bool dateOnly = HasShape(text, "DDDD-DD-DD");
  const bool withSeconds = HasShape(text, "DDDD-DD-DDTDD:DD:DD");
  if (!dateOnly && !withSeconds && !HasShape(text, "DDDD-DD-DDTDD:DD")) return false;
  if (const char* wrong = FieldOutOfRange(text, dateOnly, withSeconds)) {
    Refuse(message, wrong, 2);
    return true;
  }
  const int minute = dateOnly ? 0 : Number(text + 14, 2);
  const int second = withSeconds ? Number(text + 17, 2) : 0;
  const LocalFields wanted{Number(text, 4),   Number(text + 5, 2), Number(text + 8, 2),
                           dateOnly ? 0 : Number(text + 11, 2), minute, second};
  if (!InWindow(wanted, dateOnly)) {
    Refuse(message, text, 4);
    return true;
  }
  // The parser reads the stamp the system writes as exactly this local time, as it reads
  // the same date and time in words (the standard-time reading in the autumn's repeated
  // hour included).
  char stamp[20] = "0000-00-00 00:00:00";
  std::memcpy(stamp, text, 10);
  if (!dateOnly) std::memcpy(stamp + 11, text + 11, withSeconds ? 8 : 5);
  ParseTimeText(message, 0, kUnitDay, 0, stamp, &out->start, &out->end, &out->unit);
  // A written time is never the whole day, even at midnight.
  if (!dateOnly) out->unit = second != 0 ? kUnitSecond : minute != 0 ? kUnitMinute : kUnitHour;
  out->end = out->start;
  return true;
}

// ---- days counted from today -----------------------------------------------------------
//
// "yesterday", "last monday" (the latest Monday before today), "last week", "last month",
// "last year" (the whole period before the current one), "in 3 days", "in a week",
// "2 weeks ago", "in 2 hours", "30 minutes ago". Counted from the reference the caller
// reads against (now, or for an end its start); days, weeks, months and years name a day,
// hours and minutes a minute. Words in any letter case, separated by blanks.

std::vector<std::string> LowerWords(const char* text) {
  std::vector<std::string> words;
  std::string word;
  for (const char* c = text;; ++c) {
    if (*c == '\0' || *c == ' ' || *c == '\t') {
      if (!word.empty()) words.push_back(word);
      word.clear();
      if (*c == '\0') break;
      continue;
    }
    word += static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
  }
  return words;
}

// 0 Sunday .. 6 Saturday; -1 for a word that names no weekday.
int WeekdayOfWord(const std::string& word) {
  static const char* const kNames[][4] = {
      {"sunday", "sun", nullptr, nullptr},       {"monday", "mon", nullptr, nullptr},
      {"tuesday", "tue", "tues", nullptr},       {"wednesday", "wed", nullptr, nullptr},
      {"thursday", "thu", "thur", "thurs"},      {"friday", "fri", nullptr, nullptr},
      {"saturday", "sat", nullptr, nullptr},
  };
  for (int day = 0; day < 7; ++day)
    for (const char* name : kNames[day])
      if (name != nullptr && word == name) return day;
  return -1;
}

// The unit a word names ("day", "weeks", ...); 0 for none.
TimeUnit UnitOfWord(std::string word) {
  if (word.size() > 1 && word.back() == 's') word.pop_back();
  if (word == "minute" || word == "min") return kUnitMinute;
  if (word == "hour") return kUnitHour;
  if (word == "day") return kUnitDay;
  if (word == "week") return kUnitWeek;
  if (word == "month") return kUnitMonth;
  if (word == "year") return kUnitYear;
  return 0;
}

// A count: 1 to 9999 in digits, or "a", "an", "one".
int CountOfWord(const std::string& word) {
  if (word == "a" || word == "an" || word == "one") return 1;
  if (word.empty() || word.size() > 4) return 0;
  int count = 0;
  for (char c : word) {
    if (!IsDigit(c)) return 0;
    count = count * 10 + (c - '0');
  }
  return count;
}

// The midnight that starts the local day of fields after the calendar steps were added
// (a day of the month past its end is carried, as mktime does); -1 when not representable.
std::int64_t DayStart(std::tm fields) {
  fields.tm_hour = fields.tm_min = fields.tm_sec = 0;
  fields.tm_isdst = -1;
  return LocalTimeOf(fields, DaylightRule::kGapForwardRepeatDaylight);
}

// The day count units from the reference's day; a month or year step onto a day the
// target month lacks takes that month's last day (a month after January 31st is the end
// of February).
std::int64_t StepDays(TimeValue reference, TimeUnit unit, int count) {
  std::tm fields;
  BreakDownTime(reference, &fields);
  if (unit == kUnitDay || unit == kUnitWeek) {
    fields.tm_mday += unit == kUnitWeek ? 7 * count : count;
    return DayStart(fields);
  }
  const int months = unit == kUnitMonth ? count : 12 * count;
  const int total = fields.tm_year * 12 + fields.tm_mon + months;
  fields.tm_year = total >= 0 ? total / 12 : (total - 11) / 12;
  fields.tm_mon = total - fields.tm_year * 12;
  const int last = DaysInMonth(fields.tm_year + 1900, fields.tm_mon + 1);
  if (fields.tm_mday > last) fields.tm_mday = last;
  return DayStart(fields);
}

bool ReadCountedDays(const char* text, TimeValue reference, FieldMessage* message,
                     CommandLineResult* out) {
  const std::vector<std::string> words = LowerWords(text);
  if (reference == 0) reference = ClockNow();
  std::int64_t start = -1;
  TimeUnit unit = kUnitDay;
  if (words.size() == 1 && words[0] == "yesterday") {
    start = StepDays(reference, kUnitDay, -1);
  } else if (words.size() == 2 && words[0] == "last" && WeekdayOfWord(words[1]) >= 0) {
    std::tm fields;
    BreakDownTime(reference, &fields);
    int back = (fields.tm_wday - WeekdayOfWord(words[1]) + 7) % 7;
    if (back == 0) back = 7;  // "last monday" on a Monday is a week ago
    start = StepDays(reference, kUnitDay, -back);
  } else if (words.size() == 2 && words[0] == "last" &&
             (words[1] == "week" || words[1] == "month" || words[1] == "year")) {
    unit = UnitOfWord(words[1]);
    const TimeValue current = StartOfUnit(unit, reference);
    if (current > EarliestTime) start = StartOfUnit(unit, current - 1);
  } else {
    // "in N units" or "N units ago".
    int count = 0;
    TimeUnit step = 0;
    int sign = 1;
    if (words.size() == 3 && words[0] == "in") {
      count = CountOfWord(words[1]);
      step = UnitOfWord(words[2]);
    } else if (words.size() == 3 && words[2] == "ago") {
      count = CountOfWord(words[0]);
      step = UnitOfWord(words[1]);
      sign = -1;
    }
    if (count == 0 || step == 0) return false;
    if (step == kUnitMinute || step == kUnitHour) {
      const std::int64_t seconds = static_cast<std::int64_t>(count) * (step == kUnitHour ? 3600 : 60);
      start = static_cast<std::int64_t>(reference) / 60 * 60 + sign * seconds;
      unit = kUnitMinute;
    } else {
      start = StepDays(reference, step, sign * count);
    }
  }
  if (start < EarliestTime || start > LatestTime) {
    // A count that leaves the window of times the system holds.
    Refuse(message, text, std::strlen(text));
    return true;
  }
  out->start = out->end = static_cast<TimeValue>(start);
  out->unit = unit;
  return true;
}

// ---- the forms, tried in order ---------------------------------------------------------

// A form takes a text of its shape (returning true): it fills out, or it sets message when
// the text names no time the system holds.
using CommandLineForm = bool (*)(const char* text, TimeValue reference, FieldMessage* message,
                                 CommandLineResult* out);

constexpr CommandLineForm kCommandLineForms[] = {
    ReadIsoDateTime,
    ReadCountedDays,
};

}  // namespace

int ParseCommandLineTime(FieldMessage* message, TimeValue reference, TimeUnit defaultUnit,
                         std::uint16_t flags, const char* text, TimeValue* start, TimeValue* end,
                         TimeUnit* unit) {
  if (text == nullptr) text = "";
  for (CommandLineForm form : kCommandLineForms) {
    FieldMessage refusal;
    CommandLineResult read;
    if (!form(text, reference, &refusal, &read)) continue;
    if (refusal.code != kFieldOk) {
      // Refused: the period is what a text that names nothing gives, the reference at the
      // default unit, as the parser hands back with its own messages.
      ParseTimeText(message, reference, defaultUnit, flags, "", start, end, unit);
      *message = refusal;
      return 0;
    }
    ClearFieldMessage(message);
    *start = read.start;
    *end = read.end;
    *unit = read.unit;
    return 0;
  }
  return ParseTimeText(message, reference, defaultUnit, flags, text, start, end, unit);
}

int ParseCommandLineStartTime(FieldMessage* message, TimeValue reference, TimeUnit defaultUnit,
                              std::uint16_t flags, const char* text, TimeValue* start,
                              TimeUnit* unit) {
  TimeValue end = 0;
  return ParseCommandLineTime(message, reference, defaultUnit, flags, text, start, &end, unit);
}

}  // namespace quince
