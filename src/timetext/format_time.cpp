// FormatTime.
//
// The text is built the way the system always built it: from the fixed 24-character form
// "hh:mm:ss Www Mmm dd yyyy" (time at 0, weekday at 9, month at 13, day at 17, year at 20),
// cut and reshaped by unit, then edited by the option bits in a fixed order. Positions K
// (start of the weekday, where the date part begins) and M (the month) follow the edits; E
// marks the blank that ends the time part, or -1 when there is no time part.
//
// The work happens in a small fixed buffer: the result never exceeds 49 characters.
#include "timetext/format_time.h"

#include <cstdio>
#include <cstring>

#include "timetext/calendar.h"

namespace quince {
namespace {

constexpr const char* kMonthNames[12] = {"January", "February", "March",     "April",
                                         "May",     "June",     "July",      "August",
                                         "September", "October", "November", "December"};
constexpr const char* kWeekdayNames[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                          "Thursday", "Friday", "Saturday"};
constexpr const char kMonthAbbrev[] = "JanFebMarAprMayJunJulAugSepOctNovDec";
constexpr const char kWeekdayAbbrev[] = "SunMonTueWedThuFriSat";

// A bounded text with the few edits FormatTime needs.
struct TimeText {
  char chars[64];
  int length = 0;

  void Erase(int pos, int count) {
    if (pos < 0 || pos >= length) return;
    if (pos + count > length) count = length - pos;
    std::memmove(chars + pos, chars + pos + count, length - pos - count);
    length -= count;
  }
  void Insert(int pos, const char* text, int count) {
    if (pos < 0 || pos > length || length + count >= static_cast<int>(sizeof chars)) return;
    std::memmove(chars + pos + count, chars + pos, length - pos);
    std::memcpy(chars + pos, text, count);
    length += count;
  }
  void Replace(int pos, int count, const char* text) {
    Erase(pos, count);
    Insert(pos, text, static_cast<int>(std::strlen(text)));
  }
  void Cut(int pos) {
    if (pos >= 0 && pos < length) length = pos;
  }
};

void PutTwoDigits(char* at, int value) {
  at[0] = static_cast<char>('0' + value / 10 % 10);
  at[1] = static_cast<char>('0' + value % 10);
}

// "hh:mm:ss Www Mmm dd yyyy": the calendar text with the time in front.
void WriteBaseText(const std::tm& f, TimeText* text) {
  char* c = text->chars;
  PutTwoDigits(c, f.tm_hour);
  c[2] = ':';
  PutTwoDigits(c + 3, f.tm_min);
  c[5] = ':';
  PutTwoDigits(c + 6, f.tm_sec);
  c[8] = ' ';
  std::memcpy(c + 9, kWeekdayAbbrev + 3 * (f.tm_wday % 7), 3);
  c[12] = ' ';
  std::memcpy(c + 13, kMonthAbbrev + 3 * (f.tm_mon % 12), 3);
  c[16] = ' ';
  PutTwoDigits(c + 17, f.tm_mday);
  c[19] = ' ';
  const int year = f.tm_year + 1900;
  PutTwoDigits(c + 20, year / 100);
  PutTwoDigits(c + 22, year % 100);
  text->length = 24;
}

int ColumnWidth(std::uint16_t flags) {
  int width = (flags & kTimeTwelveHour) ? 12 : 9;
  if (flags & kTimeNarrowColumn) width -= 3;
  return width;
}

void Finish(const TimeText& text, char* out) {
  std::memcpy(out, text.chars, text.length);
  out[text.length] = '\0';
}

// Where the edits stand in the text: M, the start of the month name; K, the start of the
// weekday (and of the date part); E, the blank that ends the time part (-1: none).
struct Marks {
  int month = -1;
  int weekday = -1;
  int timeEnd = -1;
};

// Cuts and reshapes the base text to the unit; the marks of what is left.
Marks ShapeToUnit(TimeUnit unit, TimeText* text) {
  Marks marks;
  switch (unit) {
    case kUnitNone:
    case kUnitUnspecified:
    case kUnitSecond:
      marks.month = 13;
      marks.weekday = 9;
      break;
    case kUnitHour:
      text->chars[3] = '0';
      text->chars[4] = '0';
      [[fallthrough]];
    default:  // 1, 4 and every invalid code: minutes
      text->Erase(5, 3);
      marks.month = 10;
      marks.weekday = 6;
      break;
    case kUnitDay:
    case kUnitWeek:
      text->Erase(0, 9);
      marks.month = 4;
      marks.weekday = 0;
      break;
    case kUnitMonth: {
      // "Mmm yyyy", or "Mmm " without the year.
      char shaped[8];
      std::memcpy(shaped, text->chars + 13, 4);
      int length = 4;
      if (text->length > 20) {
        std::memcpy(shaped + 4, text->chars + 20, 4);
        length = 8;
      }
      std::memcpy(text->chars, shaped, length);
      text->length = length;
      marks.month = 0;
      break;
    }
    case kUnitYear:
    case kUnitYearNoStart:
      if (text->length > 20) {
        std::memmove(text->chars, text->chars + 20, 4);
        text->length = 4;
      } else {
        text->length = 0;
      }
      break;
  }
  // The date part starts at the weekday; without one (months and years) the whole text is
  // the date part and there is no time part to end.
  marks.timeEnd = (marks.weekday >= 0 ? marks.weekday : 0) - 1;
  return marks;
}

// The long month name, and the weekday: left out, or written long with a comma.
void NameMonthAndWeekday(std::uint16_t flags, const std::tm& fields, TimeText* text,
                         Marks* marks) {
  if ((flags & kTimeLongMonth) && marks->month >= 0)
    text->Replace(marks->month, 3, kMonthNames[fields.tm_mon % 12]);
  if (marks->weekday >= 0 && !(flags & kTimeWeekday)) {
    text->Erase(marks->weekday, 4);
    marks->weekday = -1;
  }
  if ((flags & kTimeLongWeekday) && marks->weekday >= 0) {
    char longName[16];
    std::snprintf(longName, sizeof longName, "%s,", kWeekdayNames[fields.tm_wday % 7]);
    text->Replace(marks->weekday, 3, longName);
  }
}

// A twelve-hour clock: the hour counted from 12 and "AM " or "PM " before the date part.
void UseTwelveHours(std::uint16_t flags, TimeUnit unit, int dateStart, const std::tm& fields,
                    TimeText* text, Marks* marks) {
  if (!(flags & kTimeTwelveHour) || unit > kUnitHour || dateStart <= 0) return;
  text->Insert(dateStart, fields.tm_hour < 12 ? "AM " : "PM ", 3);
  int hour = fields.tm_hour % 12;
  if (hour == 0) hour = 12;
  PutTwoDigits(text->chars, hour);
  marks->timeEnd += 3;
}

// Leading zeros of the text and of every number after a blank go, or become blanks.
void DropLeadingZeros(std::uint16_t flags, TimeText* text, Marks* marks) {
  if (flags & kTimeLeadingZeros) return;
  const bool blanks = (flags & kTimeZeroAsBlank) != 0;
  if (text->length > 0 && text->chars[0] == '0') {
    if (blanks) {
      text->chars[0] = ' ';
    } else {
      text->Erase(0, 1);
      --marks->timeEnd;
    }
  }
  // Repeated until no blank is followed by a zero: " 00" loses both zeros.
  for (int i = 2; i + 1 < text->length;) {
    if (text->chars[i] != ' ' || text->chars[i + 1] != '0') {
      ++i;
    } else if (blanks) {
      text->chars[i + 1] = ' ';
      ++i;
    } else {
      text->Erase(i + 1, 1);
    }
  }
}

// A week is "Week of ..." ("Week ..." in a narrow 24-hour column).
void PrefixWeek(std::uint16_t flags, TimeText* text, Marks* marks) {
  const char* prefix =
      ((flags & kTimeNarrowColumn) && !(flags & kTimeTwelveHour)) ? "Week " : "Week of ";
  const int prefixLength = static_cast<int>(std::strlen(prefix));
  text->Insert(0, prefix, prefixLength);
  marks->timeEnd = prefixLength - 1;
}

// A column: the time part padded to the column's width, the date part after it (a week
// is right-aligned in the column instead).
void ShapeColumn(std::uint16_t flags, TimeUnit unit, const Marks& marks, TimeText* text) {
  int width = ColumnWidth(flags);
  if (width < marks.timeEnd) width = marks.timeEnd;
  TimeText shaped;
  if (unit == kUnitWeek) {
    const int lead = width - marks.timeEnd - 1 > 0 ? width - marks.timeEnd - 1 : 0;
    std::memset(shaped.chars, ' ', lead);
    shaped.length = lead;
    shaped.Insert(lead, text->chars, text->length);
  } else {
    const int timeEnd = marks.timeEnd;
    const int timeLength = timeEnd > 0 ? (timeEnd < text->length ? timeEnd : text->length) : 0;
    std::memcpy(shaped.chars, text->chars, timeLength);
    std::memset(shaped.chars + timeLength, ' ', width - timeLength);
    shaped.length = width;
    const int rest = timeEnd + 1;
    if (rest < text->length) shaped.Insert(width, text->chars + rest, text->length - rest);
  }
  *text = shaped;
}

}  // namespace

int FormatTime(TimeUnit unit, TimeValue t, std::uint16_t flags, char* out) {
  const bool column = (flags & (kTimeColumn | kTimeNarrowColumn)) != 0;
  TimeText text;

  if (!InTimeWindow(t)) {
    if (column) {
      text.length = ColumnWidth(flags);
      std::memset(text.chars, ' ', text.length);
    }
    Finish(text, out);
    return 0;
  }

  std::tm fields;
  BreakDownTime(t, &fields);
  if (flags & kTimeCompactStamp) {
    // The stamp is whole for every other option, the time-of-day bit included.
    std::strftime(out, kTimeTextSize, "%Y%m%dT%H%M%S", &fields);
    return 0;
  }

  WriteBaseText(fields, &text);
  if (flags & kTimeNoYear) text.Cut(20);
  Marks marks = ShapeToUnit(unit, &text);
  const int dateStart = marks.timeEnd + 1;
  NameMonthAndWeekday(flags, fields, &text, &marks);
  UseTwelveHours(flags, unit, dateStart, fields, &text, &marks);
  DropLeadingZeros(flags, &text, &marks);
  if (flags & kTimeOfDayOnly) {
    if (unit <= kUnitHour && marks.timeEnd > 0) text.Cut(marks.timeEnd);
    else text.length = 0;
  }
  if (unit == kUnitWeek) PrefixWeek(flags, &text, &marks);
  if (column) ShapeColumn(flags, unit, marks, &text);
  Finish(text, out);
  return 0;
}

std::string FormatTime(TimeUnit unit, TimeValue t, std::uint16_t flags) {
  char out[kTimeTextSize];
  FormatTime(unit, t, flags, out);
  return out;
}

}  // namespace quince
