// Reading a note's time fields.
#include "dialogs/time_field.h"

#include <cstring>

#include "platform/pm/dialogs.h"
#include "timetext/calendar.h"
#include "timetext/client_context.h"
#include "timetext/dateparse/date_parser.h"
#include "timetext/format_time.h"

namespace quince {

namespace {

// The string table has no text for these two; the dialogs show this wording then.
constexpr long kBeforeStartText = 65335;
constexpr long kTooSoonText = 65333;
constexpr char kBeforeStartWording[] = "The time must not be before the note's start.";
constexpr char kTooSoonWording[] = "The next time must be at least 15 seconds after the start.";
constexpr char kNoErrors[] = "No errors.";
// The shortest step from a note's start to its next occurrence.
constexpr TimeValue kShortestRepetition = 15;

// Smaller is finer; the codes that stand for seconds or minutes count as those.
int Precision(TimeUnit unit) {
  switch (unit) {
    case kUnitNone:
    case kUnitUnspecified:
      return kUnitSecond;
    case kUnitMinuteAlt:
      return kUnitMinute;
    default:
      return unit;
  }
}

// On a tie the first argument wins and its own code comes back, not the one it counts as, so
// kUnitMinuteAlt against kUnitMinute stays kUnitMinuteAlt.
TimeUnit Finer(TimeUnit a, TimeUnit b) { return Precision(a) <= Precision(b) ? a : b; }

void SetCodedMessage(FieldMessage* message, std::int16_t code, long textId, const char* wording) {
  const char* text = LoadMessageText(os2::NULLHANDLE, textId);
  SetFieldMessage(message, code, text[0] != '\0' ? text : wording);
}

}  // namespace

// text is both input and output, and textSize must be at least 1. The note is written only in the
// last steps, so a reading that ends in a code leaves it as it was, even where text was already
// rewritten.
int ParseTimeField(os2::HWND dialog, os2::USHORT control, char* text, std::size_t textSize,
                   os2::USHORT fieldId, int mode, NoteRecord* note, FieldMessage* message,
                   FieldErrorDisplay* display) {
  ClearFieldMessage(message);
  const ClientContext& context = CurrentContext();
  const TimeUnit noteUnit = NoteUnit(*note);
  // Empty text skips the parser and keeps these values, so outside mode kReportCopy it stores an
  // endTime of 0.
  TimeValue result = 0;
  TimeUnit unit = noteUnit;
  if (text[0] != '\0') {
    ParseStartTime(message, note->startTime, noteUnit, context.listTimeFormat | kParseForward, text, &result, &unit);
    if (message->code != kFieldOk) {
      ReportFieldError(dialog, control, text, mode, display, *message);
      return 0;
    }
    TimeUnit shown = Finer(unit, noteUnit);
    // With a note in minutes and a cut-off naming a month, Finer would pick minutes; the day is
    // shown instead.
    if (fieldId == kCutOffField && Precision(unit) > kUnitHour && Precision(noteUnit) < Precision(unit)) {
      shown = kUnitDay;
    }
    const std::string formatted = FormatTime(shown, result, context.listTimeFormat);
    // strncpy adds no terminator when it cuts a long text, hence the next line.
    std::strncpy(text, formatted.c_str(), textSize - 1);
    text[textSize - 1] = '\0';
    if (mode != kReportCopy && dialog != os2::NULLHANDLE) os2::WinSetDlgItemText(dialog, control, text);
    if (result >= EarliestTime) {
      if (result < note->startTime) {
        // With a start of S, S - 1 is refused for both fields. S + 14 is refused only as a next
        // time, and S + 15 passes.
        SetCodedMessage(message, kBeforeStart, kBeforeStartText, kBeforeStartWording);
      } else if (fieldId == kNextTimeField && result < note->startTime + kShortestRepetition) {
        SetCodedMessage(message, kTooSoonAfterStart, kTooSoonText, kTooSoonWording);
      }
    }
  }
  // Success becomes a code here so that the block below reports it too.
  if (message->code == kFieldOk && mode == kReportCopy && (context.options & kContextFieldOptions) != 0) {
    SetFieldMessage(message, kFieldChecked, result >= EarliestTime ? kNoErrors : "");
  }
  if (message->code != kFieldOk) {
    ReportFieldError(dialog, control, text, mode, display, *message);
    return 0;
  }
  // Copy mode only reports; it never changes the note.
  if (mode == kReportCopy) return 0;
  note->endTime = result;
  // endTime is stored first, so ShouldAdoptUnit sees the note with its new time.
  if (fieldId != kNextTimeField && InTimeWindow(result) && ShouldAdoptUnit(*note, unit)) note->timeUnit = unit;
  return 0;
}

}  // namespace quince
