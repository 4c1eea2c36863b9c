// The view dialog's time stepping (time_step.h): the fields' texts read with the parser,
// the value moved with the calendar's steps, the result written with FormatTime.
#include "timetext/dateparse/time_step.h"

#include "timetext/calendar.h"
#include "timetext/dateparse/date_parser.h"
#include "timetext/field_message.h"
#include "timetext/format_time.h"

namespace quince {

std::optional<std::string> SteppedTimeText(TimeStepField field, TimeStepKey key, const TimeStepTexts& texts,
                                           TimeValue now, std::uint16_t listFormat, std::uint16_t shownFormat) {
  FieldMessage message;
  TimeValue start = 0, end = 0;
  TimeUnit startUnit = kUnitNone, endUnit = kUnitNone;
  ParseStartTime(&message, now, kUnitNone, listFormat, texts.start.c_str(), &start, &startUnit);
  ParseStartTime(&message, start, startUnit, listFormat, texts.end.c_str(), &end, &endUnit);

  TimeValue value = 0;
  TimeUnit unit = kUnitNone;
  if (key == TimeStepKey::kToday) {
    if (field == TimeStepField::kStart) {
      unit = startUnit;
      value = now;
    } else {
      unit = endUnit;
      // The first boundary of the end's unit at least ten minutes after the start.
      value = StepForward(unit, start, start + 600);
    }
    return FormatTime(unit, StartOfUnit(unit, value), shownFormat);
  }
  const std::string& text = field == TimeStepField::kStart ? texts.start : texts.end;
  if (text.empty()) return std::nullopt;
  FieldMessage read;
  ParseStartTime(&read, start, NaturalUnit(start), listFormat | kParseForward, text.c_str(), &value, &unit);
  if (read.code != kFieldOk) return std::nullopt;
  switch (key) {
    case TimeStepKey::kBack: value = StepBack(unit, value, value); break;
    case TimeStepKey::kForward: value = StepForward(unit, value, value); break;
    case TimeStepKey::kFiner: unit = FinerUnit(unit); break;
    case TimeStepKey::kCoarser: unit = CoarserUnit(unit); break;
    case TimeStepKey::kToday: break;
  }
  return FormatTime(unit, value, shownFormat);
}

}  // namespace quince
