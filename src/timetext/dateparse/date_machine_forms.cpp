// The machine forms: stamps that the system and its files write (the compact stamp,
// YYYY-MM-DD hh:mm:ss with or without a fraction, YYYYMMDD, dates with a two-digit year).
// Each is rewritten into a text the ordinary rules read as exactly that date and time.
#include <cstring>

#include "timetext/dateparse/date_parse_work.h"

namespace quince::dateparse {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Pattern letters: 'D' a digit, 'T' the date/time separator (blank, T or t); any other
// character stands for itself.
bool Matches(const char* text, const char* pattern) {
  for (; *pattern != '\0'; ++pattern, ++text) {
    const char c = *text;
    if (*pattern == 'D') {
      if (!IsDigit(c)) return false;
    } else if (*pattern == 'T') {
      if (c != ' ' && c != 'T' && c != 't') return false;
    } else if (c != *pattern) {
      return false;
    }
  }
  return true;
}

// A four-digit year the stamps may carry: 19xx, or 20xx to 23xx.
bool IsStampYear(const char* year) {
  return (year[0] == '1' && year[1] == '9') || (year[0] == '2' && year[1] >= '0' && year[1] <= '3');
}

struct StampForm {
  const char* pattern;
  bool dashes;
  int month, day, hour, minute, second;  // offsets; second -1 when the form has none
};

constexpr StampForm kStampForms[] = {
    {"DDDD-DD-DDTDD:DD:DD", true, 5, 8, 11, 14, 17},
    {"DDDD-DD-DDTDD:DD", true, 5, 8, 11, 14, -1},
    {"DDDDDDDDTDDDDDD", false, 4, 6, 9, 11, 13},
    {"DDDDDDDDTDDDD", false, 4, 6, 9, 11, -1},
};

// Writes "MM/DD/YYYY hh:mm[:ss]" for a stamp of the given form.
void WriteStamp(const char* text, const StampForm& form, char* out) {
  auto put = [&out](const char* from, int count) {
    std::memcpy(out, from, count);
    out += count;
  };
  put(text + form.month, 2);
  *out++ = '/';
  put(text + form.day, 2);
  *out++ = '/';
  put(text, 4);
  const bool zeroSeconds = form.second < 0 || std::memcmp(text + form.second, "00", 2) == 0;
  const bool midnight = std::memcmp(text + form.hour, "00", 2) == 0 &&
                        std::memcmp(text + form.minute, "00", 2) == 0 && zeroSeconds;
  // A dashed stamp at 00:00 is a plain date; the compact stamp keeps its time.
  if (!(form.dashes && midnight)) {
    *out++ = ' ';
    put(text + form.hour, 2);
    *out++ = ':';
    put(text + form.minute, 2);
    if (!zeroSeconds) {
      *out++ = ':';
      put(text + form.second, 2);
    }
  }
  *out = '\0';
}

bool RewriteStamp(const char* text, std::size_t length, ParseSettings* settings, char* out) {
  char trimmed[32];
  // A fraction of a second is dropped.
  if (length == 29 && Matches(text, "DDDD-DD-DDTDD:DD:DD.DDDDDDDDD")) {
    std::memcpy(trimmed, text, 19);
    trimmed[19] = '\0';
    text = trimmed;
    length = 19;
  }
  for (const StampForm& form : kStampForms) {
    const std::size_t size = std::strlen(form.pattern);
    // One trailing blank is allowed after each form.
    if (length != size && !(length == size + 1 && text[size] == ' ')) continue;
    if (!Matches(text, form.pattern) || !IsStampYear(text)) continue;
    WriteStamp(text, form, out);
    settings->dayMonthYear = false;
    settings->inferAmPm = false;
    if (form.dashes) settings->dashIsDate = true;
    return true;
  }
  return false;
}

}  // namespace

bool RewriteMachineForm(const char* text, ParseSettings* settings, char* out) {
  const std::size_t length = strnlen(text, kMaxSourceChars + 1);
  // The stamp of "no time" that some files carry.
  if (std::strcmp(text, "0002-02-02 02:02:02") == 0) {
    out[0] = '\0';
    return true;
  }
  if (RewriteStamp(text, length, settings, out)) return true;
  // YYYYMMDD is read as MMDDYYYY under the caller's own settings.
  if (length == 8 && Matches(text, "DDDDDDDD") && IsStampYear(text)) {
    std::memcpy(out, text + 4, 4);
    std::memcpy(out + 4, text, 4);
    out[8] = '\0';
    return true;
  }
  // nn/nn/nn with a year 00..39 at the end: the year is of this century.
  if (length >= 8 && length <= 49 && Matches(text + length - 8, "DD/DD/DD") &&
      text[length - 2] >= '0' && text[length - 2] <= '3') {
    std::memcpy(out, text, length - 2);
    out[length - 2] = '2';
    out[length - 1] = '0';
    std::memcpy(out + length, text + length - 2, 2);
    out[length + 2] = '\0';
    return true;
  }
  return false;
}

}  // namespace quince::dateparse
