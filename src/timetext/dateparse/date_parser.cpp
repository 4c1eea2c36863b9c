// The parser's entry points: settings for the call, the steps in order, the unit the text
// was precise to, and the result within the window of valid times.
#include "timetext/dateparse/date_parser.h"

#include <cstring>

#include "platform/clock.h"
#include "timetext/calendar.h"
#include "timetext/client_context.h"
#include "timetext/dateparse/date_parse_work.h"

namespace quince {
namespace {

using namespace dateparse;

constexpr int kLastSecondOfDay = 86399;

int ClampTimeOfDay(std::uint32_t seconds) {
  return seconds > kLastSecondOfDay ? kLastSecondOfDay : static_cast<int>(seconds);
}

ParseSettings SettingsFor(std::uint16_t flags, TimeUnit defaultUnit) {
  ParseSettings settings;
  settings.forward = (flags & kParseForward) != 0;
  settings.dayMonthYear = (flags & kParseDayMonthYear) != 0;
  settings.dashIsDate = (flags & kParseDashIsDate) != 0;
  settings.bare20IsYear = (flags & kParseBare20IsTime) == 0 || defaultUnit > kUnitDay;
  settings.inferAmPm = (flags & kParseInferAmPm) != 0;
  const ClientContext& context = CurrentContext();
  if ((context.options & kContextUseDayRange) != 0) {
    settings.dayStart = ClampTimeOfDay(context.dayStart);
    settings.dayEnd = ClampTimeOfDay(context.dayEnd);
  } else {
    settings.dayStart = 0;
    settings.dayEnd = kLastSecondOfDay;
  }
  return settings;
}

// The finest field the text gave decides; a day part or a minute counts as an hour when
// both sides resolved to whole hours.
TimeUnit UnitOf(const ParseWork& work) {
  const GivenUnits& given = work.givenUnits;
  int unit = given.finest;
  const bool wholeHours = work.resolvedMinute[kStart] == 0 && work.resolvedMinute[kEnd] == 0;
  auto finer = [&unit](int candidate) {
    if (unit == kUnset || candidate < unit) unit = candidate;
  };
  if (given.dayPart) finer(wholeHours ? kUnitHour : kUnitDay);
  if (given.minute) finer(wholeHours ? kUnitHour : kUnitMinute);
  return unit == kUnset ? kUnitNone : static_cast<TimeUnit>(unit);
}

TimeValue KeepInWindow(TimeValue t) {
  if (t < EarliestTime) return EarliestTime;
  if (t > LatestTime) return LatestTime;
  return t;
}

}  // namespace

int ParseTimeText(FieldMessage* message, TimeValue reference, TimeUnit defaultUnit,
                  std::uint16_t flags, const char* text, TimeValue* start, TimeValue* end,
                  TimeUnit* unit) {
  ParseWork work;
  work.settings = SettingsFor(flags, defaultUnit);
  work.now = ClockNow();
  work.reference = reference < EarliestTime ? work.now : reference;
  BreakDownCivil(work.now, &work.nowTime);
  BreakDownCivil(work.reference, &work.referenceTime);

  char rewritten[kMaxSourceChars + 1];
  if (text == nullptr) text = "";
  if (RewriteMachineForm(text, &work.settings, rewritten)) text = rewritten;
  work.sourceLength = static_cast<int>(strnlen(text, kMaxSourceChars));
  std::memcpy(work.source, text, work.sourceLength);
  work.source[work.sourceLength] = '\0';

  Tokenize(&work);
  FilterDirection(&work);
  MarkNumberPairs(&work);
  ReadPhrases(&work);
  ApplyPairs(&work);
  work.rejectedFirst = kUnset;
  work.rejectedLast = kUnset;
  RejectImpossibleDates(&work);
  NoteGivenUnits(&work);
  const TokenMask used = UsedTokens(work);
  CompleteRange(&work);
  // A month or year the other side lent may not hold a day this side gave ("feb 28 to 30th").
  RejectImpossibleDays(&work);
  DefaultEmptySides(&work);
  FillSides(&work);
  ResolveSides(&work);

  TimeUnit result = UnitOf(work);
  TimeValue first = work.found[kStart] ? work.times[kStart] : work.reference;
  TimeValue last = work.times[kEnd];
  bool lastFound = work.found[kEnd];
  const bool nothingUsable = result == kUnitNone;
  if (nothingUsable) {
    // Nothing usable: the reference (or what was found) at the caller's unit.
    result = defaultUnit < kUnitMinute ? kUnitMinute : defaultUnit;
    lastFound = true;
  }
  // The window's first second is midnight of 1 January 1980 only on the Pacific clock: east
  // of it that day (or week, month, year) begins earlier, before any time a record holds.
  // Such a period starts at the window's first second and is no longer one whole unit.
  const TimeValue unitStart = StartOfUnit(result, KeepInWindow(first));
  const bool cutAtWindow = unitStart < EarliestTime;
  first = cutAtWindow ? EarliestTime : unitStart;
  if (nothingUsable) last = first;
  if (!lastFound || last > LatestTime) {
    last = LatestTime;
  } else if (result >= kUnitDay) {
    // A text that names exactly one unit ends where it starts; a longer period ends at
    // its last second.
    const TimeValue next = cutAtWindow ? StartOfUnit(result, StepForward(result, first, first))
                                       : StepForward(result, first, first);
    if (last == next && !cutAtWindow) {
      last = first;
    } else if (last >= next) {
      --last;
    }
  }

  ClearFieldMessage(message);
  if (!ReportNotMeaningful(work, message) && !ReportNotUseful(work, used, message) &&
      last >= EarliestTime && last < first) {
    ReportBadRange(message);
  }
  *start = first;
  *end = last;
  *unit = result;
  return 0;
}

int ParseStartTime(FieldMessage* message, TimeValue reference, TimeUnit defaultUnit,
                   std::uint16_t flags, const char* text, TimeValue* start, TimeUnit* unit) {
  TimeValue end = 0;
  return ParseTimeText(message, reference, defaultUnit, flags, text, start, &end, unit);
}

}  // namespace quince
