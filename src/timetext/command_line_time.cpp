// Command-line times: the forms the tools read before the date parser, tried in order, and
// the parser for every other text.
//
// Layout: the ISO 8601 form (shape, fields, window); the list of forms; the entry points.
#include "timetext/command_line_time.h"

#include <cstring>
#include <ctime>
#include <string>
#include <tuple>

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

bool ReadIsoDateTime(const char* text, FieldMessage* message, CommandLineResult* out) {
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

// ---- the forms, tried in order ---------------------------------------------------------

// A form takes a text of its shape (returning true): it fills out, or it sets message when
// the text names no time the system holds.
using CommandLineForm = bool (*)(const char* text, FieldMessage* message,
                                 CommandLineResult* out);

constexpr CommandLineForm kCommandLineForms[] = {
    ReadIsoDateTime,
};

}  // namespace

int ParseCommandLineTime(FieldMessage* message, TimeValue reference, TimeUnit defaultUnit,
                         std::uint16_t flags, const char* text, TimeValue* start, TimeValue* end,
                         TimeUnit* unit) {
  if (text == nullptr) text = "";
  for (CommandLineForm form : kCommandLineForms) {
    FieldMessage refusal;
    CommandLineResult read;
    if (!form(text, &refusal, &read)) continue;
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
