// The note record: its layout as a file sees it, the values of a new note, the predicates
// and the phone-book form.
#include <gtest/gtest.h>

#include <cstring>

#include "common/selection.h"
#include "support/note_builder.h"
#include "support/packed_value.h"
#include "support/test_support.h"
#include "timetext/note_record.h"

namespace quince {
namespace {

using testing::NewNote;
using testing::Value;

using testing::ScopedEnv;

// Low byte first, whatever the byte order of the machine, so the image is the same everywhere.
void Put16(std::uint8_t* at, std::uint16_t v) {
  at[0] = static_cast<std::uint8_t>(v);
  at[1] = static_cast<std::uint8_t>(v >> 8);
}
// 3600 is 0x0E10 and goes out as 10 0E 00 00. Writing single bytes needs no alignment, which
// matters for offsets such as 26 that are not a multiple of 4.
void Put32(std::uint8_t* at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// A record image written byte by byte from the field table, read through the struct.
TEST(NoteRecord, FieldsSitWhereTheTableSays) {
  // The zero fill also ends the texts below, which are copied without a terminator.
  std::uint8_t image[480] = {};
  Put16(image + 0, 90);
  Put16(image + 2, 0x0102);
  Put32(image + 4, 0x11111111);
  Put32(image + 8, 0x22222222);
  Put32(image + 12, 0x33333333);
  Put32(image + 16, 0x44444444);
  Put32(image + 20, 3600);
  Put16(image + 24, 0xFFF7);  // -9
  Put32(image + 26, 0x55555555);
  Put32(image + 30, 0x66666666);
  Put32(image + 34, 0x77777777);
  // From here on many values equal their own offset, so a field read from the wrong place shows in
  // the failure where it was read.
  Put32(image + 38, 38);
  Put32(image + 42, 42);
  Put32(image + 46, 46);
  Put32(image + 50, 50);
  Put32(image + 54, 54);
  Put16(image + 58, 58);
  Put16(image + 60, 60);
  Put16(image + 62, 4);
  std::memcpy(image + 64, "who", 3);
  std::memcpy(image + 144, "what", 4);
  std::memcpy(image + 224, "where", 5);
  std::memcpy(image + 304, "comment", 7);
  std::memcpy(image + 384, "more", 4);
  Put32(image + 424, 424);
  Put16(image + 428, 100);
  Put16(image + 430, 0x0306);
  Put32(image + 432, 432);
  Put16(image + 436, 436);
  Put16(image + 438, 0x0207);
  Put32(image + 440, 440);
  Put32(image + 444, 444);
  Put16(image + 448, 2);
  Put16(image + 450, 8);
  Put16(image + 452, 0x0010);
  Put16(image + 454, 454);
  Put16(image + 456, 456);
  Put32(image + 458, 458);
  Put32(image + 462, 462);
  Put32(image + 466, 466);
  Put16(image + 470, 0x0013);
  Put32(image + 472, 472);
  Put32(image + 476, 476);

  NoteRecord n;
  // Copies sizeof n bytes out of a 480-byte image, so the test relies on the struct being no
  // larger than that.
  std::memcpy(&n, image, sizeof n);
  // EXPECT_EQ takes its arguments by reference, which a packed field does not allow; hence Value
  // around the fields.
  EXPECT_EQ(Value(n.version), 90);
  EXPECT_EQ(Value(n.selectFlags), 0x0102);
  EXPECT_EQ(Value(n.noteId), 0x11111111u);
  EXPECT_EQ(Value(n.groupId), 0x22222222u);
  EXPECT_EQ(Value(n.endTime), 0x33333333u);
  EXPECT_EQ(Value(n.startTime), 0x44444444u);
  EXPECT_EQ(Value(n.duration), 3600u);
  // 0xFFF7 must be read as a signed 16-bit number; an unsigned field would give 65527.
  EXPECT_EQ(Value(n.status), -9);
  EXPECT_EQ(Value(n.snoozeTime), 0x55555555u);
  EXPECT_EQ(Value(n.alarmTime), 0x66666666u);
  EXPECT_EQ(Value(n.deferUntil), 0x77777777u);
  EXPECT_EQ(Value(n.reserved38), 38u);
  EXPECT_EQ(Value(n.reserved42), 42u);
  EXPECT_EQ(Value(n.repeatLink), 46u);
  EXPECT_EQ(Value(n.repeatParent), 50u);
  EXPECT_EQ(Value(n.ownerId), 54u);
  EXPECT_EQ(Value(n.timesCount), 58);
  EXPECT_EQ(Value(n.displayNext), 60);
  EXPECT_EQ(Value(n.noteType), 4);
  EXPECT_EQ(FieldText(n.who), "who");
  EXPECT_EQ(FieldText(n.what), "what");
  EXPECT_EQ(FieldText(n.where), "where");
  EXPECT_EQ(FieldText(n.comment), "comment");
  EXPECT_EQ(FieldText(n.commentMore), "more");
  EXPECT_EQ(Value(n.memoId), 424u);
  EXPECT_EQ(Value(n.priority), 100);
  EXPECT_EQ(NoteUnit(n), 6);  // only the low byte
  EXPECT_EQ(Value(n.repeatRule), 432u);
  EXPECT_EQ(Value(n.repeatPattern), 436);
  EXPECT_EQ(Value(n.repeatEvery), 0x0207);
  EXPECT_EQ(Value(n.alarmLead), 440u);
  EXPECT_EQ(Value(n.repeatUntil), 444u);
  EXPECT_EQ(Value(n.reminderStyle), 2);
  EXPECT_EQ(Value(n.reserved450), 8);
  EXPECT_EQ(Value(n.noteFlags), 0x0010);
  EXPECT_EQ(Value(n.reserved454), 454);
  EXPECT_EQ(Value(n.reserved456), 456);
  EXPECT_EQ(Value(n.reserved458), 458u);
  EXPECT_EQ(Value(n.handledTime), 462u);
  EXPECT_EQ(Value(n.handledBy), 466u);
  EXPECT_EQ(Value(n.shareState), 0x0013);
  EXPECT_EQ(Value(n.reserved472), 472u);
  EXPECT_EQ(Value(n.reserved476), 476u);
}

// Filled with x, the 40-byte field has no terminator, and FieldText must not run on into memoId
// behind it. SetFieldText does leave room for one: of 50 characters it keeps 39.
TEST(NoteRecord, FieldTextStopsAtTheEndOfAFullField) {
  NoteRecord n;
  std::memset(&n, 'x', sizeof n);
  EXPECT_EQ(FieldText(n.commentMore).size(), 40u);
  SetFieldText(n.commentMore, std::string(50, 'y'));
  EXPECT_EQ(FieldText(n.commentMore), std::string(39, 'y'));
}

TEST(NoteRecord, InitialValuesByteForByte) {
  ScopedEnv now("QUINCE_NOW", "1797444000");  // 0x6B22D3A0
  NoteRecord n;
  // The 0xAA fill tells the bytes InitNoteRecord writes from those it leaves alone; over a zero
  // fill both would look the same.
  std::memset(&n, 0xAA, sizeof n);
  EXPECT_EQ(InitNoteRecord(&n), 0);
  std::uint8_t expected[480];
  std::memset(expected, 0, sizeof expected);
  Put16(expected + 0, 90);
  // A new note takes the current time as its id, which is why the clock is pinned above.
  Put32(expected + 4, 1797444000);
  Put16(expected + 24, 1);
  Put16(expected + 62, 9);
  for (int field : {64, 144, 224, 304})  // the texts keep all but their first byte
    std::memset(expected + field + 1, 0xAA, 79);
  // commentMore has 40 bytes where the other texts have 80, so 39 remain after its first.
  std::memset(expected + 385, 0xAA, 39);
  Put16(expected + 428, 0xFFFF);
  Put16(expected + 430, 2);
  Put16(expected + 448, 6);
  Put16(expected + 450, 8);
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(&n);
  // Compared byte by byte so that a failure gives the offset, which leads to the field through the
  // table test above.
  for (int i = 0; i < 480; ++i)
    EXPECT_EQ(bytes[i], expected[i]) << "byte " << i;
}

// A phone-book entry needs both marks, the phone-call type and PhoneBookTime, so each is tried
// without the other.
TEST(NoteRecord, Predicates) {
  NoteRecord n = NewNote();
  n.noteType = kNotePhoneCall;
  n.startTime = PhoneBookTime;
  EXPECT_TRUE(IsPhoneBookEntry(n));
  n.startTime = 1797444000;
  EXPECT_FALSE(IsPhoneBookEntry(n));
  n.noteType = kNoteAppointment;
  n.startTime = PhoneBookTime;
  EXPECT_FALSE(IsPhoneBookEntry(n));

  // Owner 0 and the user's own id both make the note the user's, with its details visible even in
  // mode 0. For another owner the mode in the low bits of share decides: 0x31 counts as mode 1.
  // Mode 3 also compares handledBy with the user.
  struct Case {
    std::uint32_t owner, handledBy;
    std::uint16_t share;
    std::uint32_t user;
    bool own, details;
  } cases[] = {
      {0, 0, 0, 9, true, true},     // nobody's note
      {9, 0, 0, 9, true, true},     // the user's own
      {5, 0, 0, 9, false, false},   // mode 0
      {5, 0, 1, 9, false, true},    // mode 1
      {5, 0, 2, 9, false, false},   // mode 2: details are empty, not shown
      {5, 9, 3, 9, false, true},    // mode 3, the user handled it
      {5, 7, 3, 9, false, false},   // mode 3, someone else did
      {5, 0, 0x31, 9, false, true}, // accepted/returned bits do not change the mode
      {5, 0, 7, 9, false, false},   // unknown mode
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    // n is shared by all rows, so each row must set all three fields or it would inherit values
    // from the row before.
    n.ownerId = c.owner;
    n.handledBy = c.handledBy;
    n.shareState = c.share;
    EXPECT_EQ(IsOwnNote(n, c.user), c.own) << "row " << i + 1;
    EXPECT_EQ(CanSeeDetails(n, c.user), c.details) << "row " << i + 1;
  }

  NoteRecord r = NewNote();
  // The id must not be 0 for the first checks: an id of 0 by itself makes a note a repeat
  // occurrence, as the last check shows.
  r.noteId = 5;
  EXPECT_FALSE(HasRepeatRule(r));
  EXPECT_FALSE(IsRepeatOccurrence(r));
  r.repeatPattern = 0x0102;
  EXPECT_TRUE(HasRepeatRule(r));
  // Cleared again so that repeatEvery alone must make the next result true; the same is done
  // before repeatRule is tried.
  r.repeatPattern = 0;
  r.repeatEvery = 0x0106;
  EXPECT_TRUE(HasRepeatRule(r));
  r.repeatEvery = 0;
  r.repeatRule = 1;
  EXPECT_TRUE(HasRepeatRule(r));
  r.repeatParent = 3;
  EXPECT_TRUE(IsRepeatOccurrence(r));
  r.repeatParent = 0;
  r.noteId = 0;
  EXPECT_TRUE(IsRepeatOccurrence(r));
}

TEST(NoteRecord, MakePhoneBookEntry) {
  ResetSelection();
  // MakePhoneBookEntry gives the entry to the current person, so 31 is chosen to differ from the
  // old owner 4.
  SetCurrentPerson(31, "Pat", 0);
  NoteRecord n = NewNote();
  n.startTime = 1797444000;
  n.endTime = 1797447600;
  n.duration = 3600;
  n.ownerId = 4;
  n.shareState = 0x0032;
  n.handledBy = 8;
  n.handledTime = 99;
  n.repeatLink = 7;
  // A nonzero parent is what makes MakePhoneBookEntry clear the repetition fields; the second note
  // below has none and keeps them.
  n.repeatParent = 6;
  n.displayNext = 3;
  n.repeatRule = 2;
  n.repeatPattern = 0x0102;
  n.repeatEvery = 0x0107;
  n.reserved38 = 38;
  n.reserved42 = 42;
  n.noteFlags = 0x7011;
  MakePhoneBookEntry(&n);
  EXPECT_EQ(Value(n.startTime), PhoneBookTime);
  EXPECT_EQ(Value(n.endTime), PhoneBookTime);
  EXPECT_EQ(Value(n.duration), 0u);
  EXPECT_EQ(Value(n.noteType), kNotePhoneCall);
  EXPECT_EQ(Value(n.ownerId), 31u);
  // Just part of the value is cleared: 0x0032 loses 0x0030 and keeps mode 2.
  EXPECT_EQ(Value(n.shareState), 0x0002);
  EXPECT_EQ(Value(n.handledBy), 0u);
  EXPECT_EQ(Value(n.handledTime), 0u);
  EXPECT_EQ(Value(n.repeatLink), 0u);
  EXPECT_EQ(Value(n.repeatParent), 0u);
  EXPECT_EQ(Value(n.displayNext), 0);
  EXPECT_EQ(Value(n.repeatRule), 0u);
  EXPECT_EQ(Value(n.repeatPattern), 0);
  EXPECT_EQ(Value(n.repeatEvery), 0);
  EXPECT_EQ(Value(n.reserved38), 0u);
  EXPECT_EQ(Value(n.reserved42), 42u);
  // 0x7011 loses the bits 0x6000 and keeps the rest.
  EXPECT_EQ(Value(n.noteFlags), 0x1011);
  EXPECT_TRUE(IsPhoneBookEntry(n));

  // Without a parent the repetition fields are left alone.
  NoteRecord m = NewNote();
  m.displayNext = 3;
  m.repeatEvery = 0x0107;
  MakePhoneBookEntry(&m);
  EXPECT_EQ(Value(m.displayNext), 3);
  EXPECT_EQ(Value(m.repeatEvery), 0x0107);
  // The current person outlives the test, so it is reset for the ones that follow.
  ResetSelection();
}

}  // namespace
}  // namespace quince
