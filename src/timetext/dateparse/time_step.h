// What the view dialog's time-stepping keys make of a typed time: F4 (today), F5 and F6
// (one unit back and forward), F7 and F8 (a finer and a coarser unit), acting on the
// Starting or the Ending field. The texts, the current time and the client context's two
// option words go in; the field's new text comes out. The dialog reads its fields, calls
// this, and writes the answer back.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "timetext/time_value.h"

namespace quince {

enum class TimeStepKey { kToday, kBack, kForward, kFiner, kCoarser };
enum class TimeStepField { kStart, kEnd };

struct TimeStepTexts {
  std::string start;  // the Starting field
  std::string end;    // the Ending field
};

// The new text of `field` after `key`. The start text is read against `now` and the end
// text against the start, with the list word of the client context. Today is the current
// time at the start's unit for the start field, and for the end field the start stepped
// forward by whole units to at least ten minutes after it; both then begin their unit.
// The other keys read the field's own text towards the future, at the start's natural
// unit, and move it by one unit or change its unit. Nothing when the key leaves the field
// as it is: an empty text, or one the parser cannot read (every key but today).
// `shownFormat` is the word the field is written with.
std::optional<std::string> SteppedTimeText(TimeStepField field, TimeStepKey key, const TimeStepTexts& texts,
                                           TimeValue now, std::uint16_t listFormat, std::uint16_t shownFormat);

}  // namespace quince
