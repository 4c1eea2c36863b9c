// The dialogs' field helpers on the headless backend: message texts by number, the error
// box, the numeric field table, a note's time fields against its start, and the
// direction glyphs.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dialogs/field_helpers.h"
#include "dialogs/number_field.h"
#include "dialogs/time_field.h"
#include "platform/pm/dialogs.h"
#include "platform/pm/drive.h"
#include "platform/pm/message_box.h"
#include "platform/pm/message_queue.h"
#include "platform/pm/messages.h"
#include "platform/pm/resources.h"
#include "platform/time_zone.h"
#include "pm/pm_fixture.h"
#include "support/local_time.h"
#include "support/test_support.h"
#include "timetext/client_context.h"
#include "timetext/format_time.h"

namespace quince {
namespace {

using namespace os2;
using testing::Local;

constexpr ULONG kDialog = 1100;
// The one entry field on the test dialog. The tests pass the id for the table of limits
// separately, so this control can serve for fields with quite different rules.
constexpr USHORT kField = 301;

// Shared by the dialog procedure, a plain function, and the tests; SetUp empties it.
std::vector<USHORT>& FieldErrors() {
  static std::vector<USHORT> errors;
  return errors;
}

MRESULT DialogProcedure(HWND dialog, ULONG message, MPARAM mp1, MPARAM mp2) {
  // The low word of mp1 is the id of the control with the error. The message then goes on to the
  // default procedure like the others.
  if (message == kFieldErrorMessage) FieldErrors().push_back(SHORT1FROMMP(mp1));
  return WinDefDlgProc(dialog, message, mp1, mp2);
}

// Loads a small dialog on the headless backend, with message strings, a time zone and a current
// time that do not depend on the machine.
class FieldHelpersTest : public testing::HeadlessPmTest {
 protected:
  void SetUp() override {
    HeadlessPmTest::SetUp();
    // zone_ and now_ are members and so are set before SetUp runs; the time zone read here is
    // already the test's own.
    SetProcessTimeZone();
    ResetFieldHelpers();
    ResetContext();
    FieldErrors().clear();
    // Message ids can be negative, but the string table is keyed by unsigned 16-bit numbers: -999
    // is found under 65536 - 999 = 64537.
    RegisterStrings(0, {{64537, "Sorry, cannot display help information."},
                        {20004, "QuinceWeb Help"},
                        {77, "A message that runs on for much longer than any message box line should, "
                             "past the one hundred and twenty-eighth character of the shared buffer, "
                             "which cuts it there"}});
    RegisterDialog(0, kDialog,
                   DialogTemplate{"Field", WS_VISIBLE, 0, 0,
                                  {EntryField(kField, 60), PushButton(107, "<"), PushButton(109, "o"),
                                   PushButton(108, ">"), PushButton(DID_OK, "OK", WS_VISIBLE | BS_DEFAULT)}});
    // The template has to be registered before it can be loaded.
    dialog_ = WinLoadDlg(HWND_DESKTOP, NULLHANDLE, DialogProcedure, 0, kDialog, nullptr);
    ASSERT_NE(dialog_, NULLHANDLE);
    // Loading the dialog may leave records of its own, so the logs are emptied last and a test can
    // count from zero.
    ClearPmRecords();
  }

  testing::ScopedEnv zone_{"QUINCE_TZ", "PST8PDT"};
  testing::ScopedEnv now_{"QUINCE_NOW", "2026-03-02T09:00:00"};
  HWND dialog_ = NULLHANDLE;
};

TEST_F(FieldHelpersTest, MessageTextsComeFromTheStringTable) {
  EXPECT_STREQ(LoadMessageText(anchor_, -999), "Sorry, cannot display help information.");
  // The anchor block given once serves the calls without one.
  EXPECT_STREQ(LoadMessageText(NULLHANDLE, 20004), "QuinceWeb Help");
  // No string is registered under this number, and the result is an empty text rather than a null
  // pointer.
  EXPECT_STREQ(LoadMessageText(NULLHANDLE, 65335), "");
  EXPECT_EQ(std::strlen(LoadMessageText(NULLHANDLE, 77)), 128u);
}

TEST_F(FieldHelpersTest, ErrorBoxHasCancelAndHelpWhereAsked) {
  // The three calls show when Help appears: with a message id and no flag. The second call has
  // flag 0x01 and the third has id 0, so both offer Cancel alone. A text given by the caller wins
  // over the one in the table.
  EXPECT_EQ(ShowErrorBox(anchor_, dialog_, 0, -999, ""), 12);
  EXPECT_EQ(ShowErrorBox(anchor_, dialog_, 0x01, -999, "Own text"), 12);
  EXPECT_EQ(ShowErrorBox(anchor_, dialog_, 0, 0, "No id"), 12);
  const std::vector<MessageBoxRecord>& boxes = MessageBoxLog();
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0].text, "Sorry, cannot display help information.");
  EXPECT_EQ(boxes[0].caption, "Quince");
  EXPECT_EQ(boxes[0].icon, MB_ERROR);
  EXPECT_NE(boxes[0].style & MB_MOVEABLE, 0u);
  EXPECT_EQ(boxes[0].buttons, (std::vector<ULONG>{MBID_CANCEL, MBID_HELP}));
  EXPECT_EQ(boxes[1].text, "Own text");
  EXPECT_EQ(boxes[1].buttons, std::vector<ULONG>{MBID_CANCEL});
  EXPECT_EQ(boxes[2].buttons, std::vector<ULONG>{MBID_CANCEL});
}

TEST_F(FieldHelpersTest, NumberFieldsAreCheckedAgainstTheirTable) {
  // Reading skips leading blanks and stops at the first character that is no digit, so " 42abc"
  // gives 42. Empty text depends on the field: 316 gives -1 and 10420 gives 0, both accepted,
  // although 10420 otherwise starts at 5, while 479 refuses its 0. A value out of range is still
  // returned along with the error.
  struct Case {
    USHORT fieldId;
    const char* text;
    std::int32_t value;
    std::int16_t code;
    const char* message;
    const char* written;
  };
  const Case cases[] = {
      {316, "", -1, 0, "", ""},  // priority: empty is "none"
      {316, "0", 0, -221, "Value must be between 1 and 100.", "0"},
      {316, "100", 100, 0, "", "100"},
      {316, " 42abc", 42, 0, "", "42"},
      {319, "61", 61, -221, "Value must be between 0 and 60.", "61"},
      {319, "  ", 0, 0, "", "  "},
      {479, "", 0, -221, "Value must be between 1 and 60.", "0"},
      {481, "3651", 3651, -221, "Value must be between 1 and 3650.", "3651"},
      {968, "+12", 12, 0, "", "12"},
      {10420, "", 0, 0, "", ""},
      {10420, "4", 4, -221, "Value must be between 5 and 1440.", "4"},
      {4242, "-5", -5, 0, "", "-5"},  // not in the table: read, not checked
  };
  for (const Case& entry : cases) {
    SCOPED_TRACE(std::to_string(entry.fieldId) + " \"" + entry.text + "\"");
    // The function writes the text back, so it needs a buffer it may change.
    char text[32];
    std::strcpy(text, entry.text);
    // No row expects 7777, so a value that was never stored shows up as a failure.
    std::int32_t value = 7777;
    FieldMessage message;
    // The call returns 0 even for a refused value; the verdict is in message.code.
    EXPECT_EQ(ValidateNumberField(dialog_, kField, text, sizeof(text), entry.fieldId, kReportSilent, &value, &message), 0);
    EXPECT_EQ(value, entry.value);
    EXPECT_EQ(message.code, entry.code);
    EXPECT_STREQ(message.text, entry.message);
    EXPECT_STREQ(text, entry.written);
  }
  EXPECT_TRUE(MessageBoxLog().empty());
}

TEST_F(FieldHelpersTest, FieldErrorIsShownCopiedOrKeptQuiet) {
  char text[32] = "0";
  std::int32_t value = 0;
  FieldMessage message;
  ValidateNumberField(dialog_, kField, text, sizeof(text), 316, kReportShow, &value, &message);
  ASSERT_EQ(MessageBoxLog().size(), 1u);
  EXPECT_EQ(MessageBoxLog()[0].text, "Value must be between 1 and 100.");
  // The box carries the error code as its window id, so the negative code is sign-extended before
  // it is made unsigned.
  EXPECT_EQ(MessageBoxLog()[0].windowId, static_cast<ULONG>(static_cast<LONG>(-221)));
  // The dialog's notice arrives through the message queue and is seen only after pumping. It names
  // the control on the dialog, not the table id 316.
  PumpMessages();
  EXPECT_EQ(FieldErrors(), std::vector<USHORT>{kField});

  FieldErrorDisplay display;
  std::strcpy(text, "61");
  // In copy mode the message and the field's text go into display, and the number of boxes stays
  // at one.
  ValidateNumberField(dialog_, kField, text, sizeof(text), 319, kReportCopy, &value, &message, &display);
  EXPECT_STREQ(display.message, "Value must be between 0 and 60.");
  EXPECT_STREQ(display.field, "61");
  EXPECT_EQ(MessageBoxLog().size(), 1u);
}

class TimeFieldTest : public FieldHelpersTest {
 protected:
  void SetUp() override {
    FieldHelpersTest::SetUp();
    // The list format is fixed at twelve hours, so that times written back into the field have a
    // known form.
    ClientContext context = CurrentContext();
    context.listTimeFormat = kTimeTwelveHour;
    StoreContext(context, nullptr);
    InitNoteRecord(&note_);
    // The start is one hour after the test's current time of 09:00 on the same day.
    note_.startTime = Local(2026, 3, 2, 10, 0, 0);
    note_.timeUnit = kUnitMinute;
  }

  // Reads `text` into a copy of the note; the result and the text as written back.
  FieldMessage Read(USHORT fieldId, std::string* text, NoteRecord* note, int mode = kReportSilent) {
    // ParseTimeField may rewrite the text, so it works on a copy, which then goes back to the
    // caller through text.
    char buffer[64];
    std::strcpy(buffer, text->c_str());
    FieldMessage message;
    ParseTimeField(dialog_, kField, buffer, sizeof(buffer), fieldId, mode, note, &message);
    *text = buffer;
    return message;
  }

  NoteRecord note_;
};

TEST_F(TimeFieldTest, NextTimeMustBeFifteenSecondsAfterTheStart) {
  NoteRecord note = note_;
  // The start is 10:00:00, so 14 seconds is the last time refused and 15 the first accepted.
  std::string text = "march 2 10:00:14";
  FieldMessage message = Read(kNextTimeField, &text, &note);
  EXPECT_EQ(message.code, kTooSoonAfterStart);
  EXPECT_STREQ(message.text, "The next time must be at least 15 seconds after the start.");
  EXPECT_EQ(note.endTime, note_.endTime);  // refused: the note keeps its next time

  text = "march 2 10:00:15";
  message = Read(kNextTimeField, &text, &note);
  EXPECT_EQ(message.code, 0);
  EXPECT_EQ(note.endTime, note_.startTime + 15);
  EXPECT_EQ(note.timeUnit, kUnitMinute);  // the next time never changes the note's unit

  text = "march 1 2026";  // read forward, a date without a year would be next year's
  message = Read(kNextTimeField, &text, &note);
  // A time before the start has a code and message of its own, apart from one that is merely too
  // close.
  EXPECT_EQ(message.code, kBeforeStart);
  EXPECT_STREQ(message.text, "The time must not be before the note's start.");
}

TEST_F(TimeFieldTest, CutOffThatNamesADayIsShownAtDayPrecision) {
  NoteRecord note = note_;
  std::string text = "march 9";
  EXPECT_EQ(Read(kCutOffField, &text, &note).code, 0);
  // The note's unit is minutes, yet the cut-off is written back as a day, because the typed text
  // named only a day.
  EXPECT_EQ(text, FormatTime(kUnitDay, Local(2026, 3, 9), kTimeTwelveHour));
  EXPECT_EQ(note.endTime, Local(2026, 3, 9));
  // The next time of a minute-precision note is shown at minutes.
  NoteRecord next = note_;
  // The text is set again, since the first call replaced it with the formatted date.
  text = "march 9";
  EXPECT_EQ(Read(kNextTimeField, &text, &next).code, 0);
  EXPECT_EQ(text, FormatTime(kUnitMinute, Local(2026, 3, 9), kTimeTwelveHour));
}

TEST_F(TimeFieldTest, EmptyAndUnreadableTexts) {
  NoteRecord note = note_;
  // A time is put in first, so that its removal can be seen: an empty field is no error and sets
  // the next time to 0.
  note.endTime = Local(2026, 3, 5);
  std::string text;
  EXPECT_EQ(Read(kNextTimeField, &text, &note).code, 0);
  EXPECT_EQ(note.endTime, 0u);

  text = "blorf";
  const FieldMessage message = Read(kNextTimeField, &text, &note, kReportShow);
  EXPECT_LT(message.code, 0);
  ASSERT_EQ(MessageBoxLog().size(), 1u);
  // The box shows the same text that the caller gets back.
  EXPECT_EQ(MessageBoxLog()[0].text, message.text);
}

TEST_F(TimeFieldTest, CheckOnlyModeSaysNoErrorsWhenTheContextAsks) {
  ClientContext context = CurrentContext();
  // The check-only answer needs both this option in the context and copy mode. The text is a valid
  // cut-off, so kFieldChecked is the result and not an error.
  context.options |= kContextFieldOptions;
  StoreContext(context, nullptr);
  NoteRecord note = note_;
  std::string text = "march 3";
  const FieldMessage message = Read(kCutOffField, &text, &note, kReportCopy);
  EXPECT_EQ(message.code, kFieldChecked);
  EXPECT_STREQ(message.text, "No errors.");
  EXPECT_EQ(note.endTime, note_.endTime);  // a check changes nothing
}

TEST_F(FieldHelpersTest, DirectionButtonsShowTheirGlyphs) {
  SetDirectionGlyphs(dialog_);
  // Each glyph takes three bytes in UTF-8 plus the closing null, so eight bytes are enough. The
  // template gave the buttons plain characters, so these texts can only come from the call above.
  char text[8];
  WinQueryDlgItemText(dialog_, 107, sizeof(text), text);
  EXPECT_STREQ(text, "\u25C4");
  WinQueryDlgItemText(dialog_, 109, sizeof(text), text);
  EXPECT_STREQ(text, "\u2666");
  WinQueryDlgItemText(dialog_, 108, sizeof(text), text);
  EXPECT_STREQ(text, "\u25BA");
}

}  // namespace
}  // namespace quince
