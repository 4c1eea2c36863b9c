// What the dialogs share when they report on their fields: the program's message texts by
// number, the error box, the report of a field's error (shown, silent, or copied for a
// caller that shows it itself), paths in entry fields as a person reads them, and the
// glyphs of the View dialog's direction buttons.
#pragma once

#include <cstddef>
#include <string>

#include "platform/pm/types.h"
#include "timetext/field_message.h"

namespace quince {

// Posted to a dialog after a field's error was shown: mp1 the control's id.
inline constexpr os2::ULONG kFieldErrorMessage = 4097;

// How a field's error is reported.
inline constexpr int kReportShow = 0;     // a message box, then kFieldErrorMessage
inline constexpr int kReportSilent = 1;   // nothing
inline constexpr int kReportCopy = 2;     // copied into the caller's display record

// Where kReportCopy puts the message and the field's text.
struct FieldErrorDisplay {
  char message[kFieldMessageLength + 1] = {};
  char field[kFieldMessageLength + 1] = {};
};

// String `id` of the program's string table (a negative id is also tried as its unsigned
// 16-bit value, so -999 reads entry 64537), in a buffer shared by all callers, cut to 128
// characters; empty when there is none. A null anchor takes the one given before.
const char* LoadMessageText(os2::HAB anchor, long id);

// An error box titled "Quince" with a Cancel button, showing `text`, or string `id` when
// the text is empty. A Help button is added for an id other than 0 unless flags has 0x01.
// Returns 12.
int ShowErrorBox(os2::HAB anchor, os2::HWND owner, unsigned flags, long id, const char* text);

// Reports a field's error by `mode` (above).
void ReportFieldError(os2::HWND dialog, os2::USHORT control, const char* text, int mode,
                      FieldErrorDisplay* display, const FieldMessage& message);

// A path in an entry field that holds `limit` characters: shown as a person reads it (its
// host path, or the path as it is when the host path would not fit), and read back as the
// path it stands for: the text shown, unchanged, is the path it was shown for; a text the
// user typed is taken as typed, a host path as the drive path it lies under.
std::string PathForField(const std::string& path, std::size_t limit);
std::string PathFromField(const std::string& text, const std::string& shownFor, std::size_t limit);

// Buttons 107, 109 and 108 of the View dialog show back, current and forward: the
// triangles and the diamond of the original code page, as Unicode.
void SetDirectionGlyphs(os2::HWND dialog);

// Forgets the remembered anchor block (tests).
void ResetFieldHelpers();

}  // namespace quince
