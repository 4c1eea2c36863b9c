// Calendar and card files of notes.
//
// Layout: UIDs; texts; times; repetition rules; one component; the calendar; the cards.
#include "kex/export/calendar_export.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <algorithm>
#include <set>

#include "timetext/calendar.h"
#include "timetext/utf8_text.h"

namespace quince::kex {
namespace {

constexpr const char kUidDomain[] = "@quinceweb";
constexpr const char kHiddenText[] = "(No details available.)";

// ---- texts -------------------------------------------------------------------------------

// A field as well-formed UTF-8, whatever older writers left in it.
std::string Clean(std::string_view text) {
  std::size_t replaced = 0;
  return IsValidUtf8(text) ? std::string(text) : ReplaceInvalidUtf8(text, &replaced);
}

std::string CommentOf(const NoteRecord& note) {
  return Clean(std::string(FieldText(note.comment)) + std::string(FieldText(note.commentMore)));
}

// Whether the user may read the note's texts, and whether the note goes into the file.
enum class Visibility { kWhole, kTimeOnly, kLeftOut };

Visibility VisibilityOf(const NoteRecord& note, const CalendarExport& options) {
  if (CanSeeDetails(note, options.user)) return Visibility::kWhole;
  return options.leaveOutPrivate ? Visibility::kLeftOut : Visibility::kTimeOnly;
}

// ---- lines -------------------------------------------------------------------------------

// An iCalendar or vCard text value: backslash, comma, semicolon and line breaks escaped.
std::string EscapedText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '\r') continue;
    if (c == '\n') {
      out += "\\n";
      continue;
    }
    if (c == '\\' || c == ',' || c == ';') out.push_back('\\');
    // Other control characters have no place in a text value (RFC 5545, 3.3.11).
    out.push_back(static_cast<unsigned char>(c) < 0x20 && c != '\t' ? ' ' : c);
  }
  return out;
}

// A content line, folded after 75 octets (never inside a character), ended by CRLF.
void AppendLine(std::string* out, std::string_view line) {
  bool first = true;
  while (first || !line.empty()) {
    const std::size_t room = first ? 75 : 74;
    std::size_t take = Utf8CutLength(line, room);
    if (take == 0 && !line.empty()) take = std::min<std::size_t>(line.size(), 4);
    if (!first) out->push_back(' ');
    out->append(line.substr(0, take));
    out->append("\r\n");
    line.remove_prefix(take);
    first = false;
  }
}

void AppendText(std::string* out, std::string_view name, std::string_view text) {
  if (!text.empty()) AppendLine(out, std::string(name) + ":" + EscapedText(text));
}

// ---- times -------------------------------------------------------------------------------

std::string UtcStamp(TimeValue t) {
  const time_t value = static_cast<time_t>(t);
  std::tm fields;
  gmtime_r(&value, &fields);
  char text[48];
  std::snprintf(text, sizeof text, "%04d%02d%02dT%02d%02d%02dZ", fields.tm_year + 1900,
                fields.tm_mon + 1, fields.tm_mday, fields.tm_hour, fields.tm_min, fields.tm_sec);
  return text;
}

// The local date, or the local wall-clock time without a zone (a floating time).
std::string LocalStamp(TimeValue t, bool dateOnly) {
  std::tm fields;
  BreakDownTime(t, &fields);
  char text[48];
  if (dateOnly)
    std::snprintf(text, sizeof text, "%04d%02d%02d", fields.tm_year + 1900, fields.tm_mon + 1,
                  fields.tm_mday);
  else
    std::snprintf(text, sizeof text, "%04d%02d%02dT%02d%02d%02d", fields.tm_year + 1900,
                  fields.tm_mon + 1, fields.tm_mday, fields.tm_hour, fields.tm_min,
                  fields.tm_sec);
  return text;
}

bool IsAllDay(const NoteRecord& note) { return (note.timeUnit & 0xFF) >= kUnitDay; }

// ---- repetition rules --------------------------------------------------------------------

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
    rule += ";UNTIL=" + (IsAllDay(note) && !utc ? LocalStamp(note.repeatUntil, true)
                                                : UtcStamp(note.repeatUntil));
  return rule;
}

// ---- one component -----------------------------------------------------------------------

void AppendComponent(std::string* out, const NoteRecord& note, const CalendarExport& options,
                     Visibility visibility) {
  const bool todo = note.noteType == kNoteToDo;
  const char* kind = todo ? "VTODO" : "VEVENT";
  AppendLine(out, std::string("BEGIN:") + kind);
  AppendLine(out, "UID:" + NoteUid(note.noteId, options.database));
  const TimeValue stamp = options.now != 0          ? options.now
                          : InTimeWindow(note.noteId) ? note.noteId
                                                      : EarliestTime;
  AppendLine(out, "DTSTAMP:" + UtcStamp(stamp));

  const std::string rule = HasRepeatRule(note) ? RuleOf(note) : std::string();
  const bool allDay = IsAllDay(note);
  // A repeating note keeps its local wall-clock time across daylight-saving changes, which a
  // floating time says; a single time is exact in UTC.
  const bool utc = rule.empty() || (note.repeatRule & kRuleKeepsUtc) != 0;
  auto at = [&](const char* name, TimeValue t) {
    if (allDay) return std::string(name) + ";VALUE=DATE:" + LocalStamp(t, true);
    return std::string(name) + ":" + (utc ? UtcStamp(t) : LocalStamp(t, false));
  };
  if (InTimeWindow(note.startTime)) {
    if (todo) {
      AppendLine(out, at("DUE", note.startTime));
    } else {
      AppendLine(out, at("DTSTART", note.startTime));
      // An all-day note ends with the day after its last one.
      if (note.endTime > note.startTime && InTimeWindow(note.endTime))
        AppendLine(out, at("DTEND", allDay ? note.endTime + 1 : note.endTime));
    }
    if (!rule.empty()) AppendLine(out, "RRULE:" + rule);
  }

  if (visibility == Visibility::kTimeOnly) {
    AppendText(out, "SUMMARY", kHiddenText);
    AppendLine(out, "CLASS:PRIVATE");
  } else {
    const std::string who = Clean(FieldText(note.who));
    const std::string what = Clean(FieldText(note.what));
    // The summary is what the note is about; a note that says only who gets that.
    AppendText(out, "SUMMARY", what.empty() ? who : what);
    if (!what.empty()) AppendText(out, "CONTACT", who);
    AppendText(out, "LOCATION", Clean(FieldText(note.where)));
    AppendText(out, "DESCRIPTION", CommentOf(note));
    if (note.priority >= 1 && note.priority <= 9)
      AppendLine(out, "PRIORITY:" + std::to_string(note.priority));
    if (note.status == kStatusCancelled) AppendLine(out, "STATUS:CANCELLED");
    else if (note.status == kStatusTentative && !todo) AppendLine(out, "STATUS:TENTATIVE");
    else if (note.status == kStatusCompleted && todo) AppendLine(out, "STATUS:COMPLETED");
  }
  AppendLine(out, std::string("END:") + kind);
}

// ---- cards -------------------------------------------------------------------------------

std::vector<std::string> SplitList(const std::string& text) {
  std::vector<std::string> parts;
  std::size_t at = 0;
  while (at <= text.size()) {
    std::size_t comma = text.find(',', at);
    if (comma == std::string::npos) comma = text.size();
    std::string part = text.substr(at, comma - at);
    while (!part.empty() && part.front() == ' ') part.erase(part.begin());
    while (!part.empty() && part.back() == ' ') part.pop_back();
    if (!part.empty()) parts.push_back(part);
    at = comma + 1;
  }
  return parts;
}

}  // namespace

std::string NoteUid(std::uint32_t noteId, std::uint32_t database) {
  char stamp[16] = "";
  if (database != 0) std::snprintf(stamp, sizeof stamp, "-%08x", database);
  return "note-" + std::to_string(noteId) + stamp + kUidDomain;
}

bool ReadNoteUid(std::string_view uid, std::uint32_t* noteId, std::uint32_t* database) {
  constexpr std::string_view kLead = "note-";
  const std::string_view domain = kUidDomain;
  // note-ID-SSSSSSSS@quinceweb: the id in decimal, the stamp in 8 hexadecimal digits.
  if (uid.size() < kLead.size() + 1 + 9 + domain.size() || uid.substr(0, kLead.size()) != kLead ||
      uid.substr(uid.size() - domain.size()) != domain)
    return false;
  const std::string_view body = uid.substr(kLead.size(), uid.size() - kLead.size() - domain.size());
  const std::size_t dash = body.find('-');
  if (dash == std::string_view::npos || dash == 0 || dash > 10 || body.size() - dash - 1 != 8)
    return false;
  std::uint64_t id = 0;
  for (char c : body.substr(0, dash)) {
    if (c < '0' || c > '9') return false;
    id = id * 10 + static_cast<std::uint64_t>(c - '0');
  }
  std::uint32_t stamp = 0;
  for (char c : body.substr(dash + 1)) {
    const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    if (digit < 0) return false;
    stamp = stamp * 16 + static_cast<std::uint32_t>(digit);
  }
  if (id == 0 || id > 0xFFFFFFFFull || stamp == 0) return false;
  *noteId = static_cast<std::uint32_t>(id);
  *database = stamp;
  return true;
}

std::uint32_t UidTag(std::string_view uid) {
  // FNV-1a: stable from build to build and machine to machine, as a stored tag must be.
  std::uint32_t hash = 2166136261u;
  for (char c : uid) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 16777619u;
  }
  return hash == 0 ? 1 : hash;
}

std::uint32_t NoteUidTag(const NoteRecord& note) { return note.reserved472; }

void SetNoteUid(NoteRecord* note, std::string_view uid) {
  if (uid.empty()) return;
  note->reserved472 = UidTag(uid);
  std::uint32_t id = 0, database = 0;
  if (ReadNoteUid(uid, &id, &database)) {
    note->noteId = id;
    note->reserved476 = database;
  }
}

void SettleNoteUid(NoteRecord* note, std::uint32_t database) {
  if (database == 0 || note->reserved476 != database) note->noteId = 0;
  note->reserved476 = 0;
}

std::string CalendarFileText(const std::vector<NoteRecord>& notes, const CalendarExport& options) {
  std::string out;
  AppendLine(&out, "BEGIN:VCALENDAR");
  AppendLine(&out, "VERSION:2.0");
  AppendLine(&out, "PRODID:-//QuinceWeb//Calendar 1.0//EN");
  std::set<std::uint32_t> written;
  for (const NoteRecord& note : notes) {
    if (IsPhoneBookEntry(note)) continue;
    // A repeating note stands once, with its rule; the list may hold many occurrences.
    if (note.noteId != 0 && HasRepeatRule(note) && !written.insert(note.noteId).second) continue;
    const Visibility visibility = VisibilityOf(note, options);
    if (visibility == Visibility::kLeftOut) continue;
    AppendComponent(&out, note, options, visibility);
  }
  AppendLine(&out, "END:VCALENDAR");
  return out;
}

std::string CardFileText(const std::vector<NoteRecord>& notes, const CalendarExport& options) {
  std::string out;
  for (const NoteRecord& note : notes) {
    if (!IsPhoneBookEntry(note)) continue;
    const Visibility visibility = VisibilityOf(note, options);
    if (visibility == Visibility::kLeftOut) continue;
    out += "BEGIN:VCARD\r\nVERSION:3.0\r\n";
    AppendLine(&out, "UID:" + NoteUid(note.noteId, options.database));
    if (visibility == Visibility::kTimeOnly) {
      AppendLine(&out, std::string("FN:") + kHiddenText);
      out += "CLASS:PRIVATE\r\nEND:VCARD\r\n";
      continue;
    }
    const std::string who = Clean(FieldText(note.who));
    AppendLine(&out, "FN:" + EscapedText(who));
    // "Lee, Ann" is a family name and a given one.
    const std::size_t comma = who.find(", ");
    AppendLine(&out, comma == std::string::npos
                         ? "N:" + EscapedText(who) + ";;;;"
                         : "N:" + EscapedText(who.substr(0, comma)) + ";" +
                               EscapedText(who.substr(comma + 2)) + ";;;");
    for (const std::string& part : SplitList(Clean(FieldText(note.what))))
      AppendLine(&out, (part.find('@') != std::string::npos ? "EMAIL:" : "TEL:") + EscapedText(part));
    const std::string where = Clean(FieldText(note.where));
    if (where.find('@') != std::string::npos) AppendLine(&out, "EMAIL:" + EscapedText(where));
    else if (!where.empty()) AppendLine(&out, "ORG:" + EscapedText(where));
    const std::string address = CommentOf(note);
    if (!address.empty()) {
      // The address is kept a line a part; the card's street takes it whole.
      AppendLine(&out, "ADR:;;" + EscapedText(address) + ";;;;");
    }
    out += "END:VCARD\r\n";
  }
  return out;
}

}  // namespace quince::kex
