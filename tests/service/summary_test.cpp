// Summary lists: the model sent, chunks received, the list published, sorted and marked.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>

#include "common/selection.h"
#include "platform/os2_codes.h"
#include "protocol/buffer_layout.h"
#include "protocol/request_ids.h"
#include "scripted_service.h"
#include "service/background.h"
#include "service/connection.h"
#include "service/summary_list.h"
#include "service_fixture.h"
#include "support/local_time.h"
#include "support/note_builder.h"
#include "support/packed_value.h"
#include "timetext/calendar.h"

namespace quince {
namespace {

using testing::Local;
using testing::MakeBuffer;
using testing::ScriptedService;
using testing::ServiceClientTest;
using testing::Value;

// The number of whole records that fit behind the header of the largest service buffer; the
// integer division drops any remainder, so a chunk of this many notes never outgrows its buffer.
constexpr std::size_t kPerChunk = (kMaxServiceBuffer - kBufferHeaderSize) / kRecordSize;

NoteRecord Appointment(std::uint32_t id, TimeValue start, TimeValue end, const char* what) {
  return testing::MakeNote({.id = id,
                            .type = kNoteAppointment,
                            .start = start,
                            .end = end,
                            .unit = kUnitMinute,
                            .what = what});
}

// Plays both ends of a summary exchange. Ask sends a model and the scripted service only records
// it; the test then decides what comes back by calling Deliver, which also takes the message from
// the queue and dispatches it. Because the reading happens in the test itself, the list's state
// can be checked as soon as Deliver returns.
class SummaryTest : public ServiceClientTest {
 protected:
  void SetUp() override {
    ServiceClientTest::SetUp();
    // Buffer requests get an answer at once, since the client needs a buffer to send a model in. A
    // summary request is recorded but not answered, so no list arrives until a test delivers one.
    service_ = std::make_unique<ScriptedService>([this](ScriptedService& s, ServiceMessage& m) {
      if (m.id == kRequestBuffer) s.Answer(m.pid, kRequestBuffer, MakeBuffer(kMaxServiceBuffer));
      if (m.id == kRequestSummary) {
        // The record is copied out of the raw bytes, which asks nothing of its alignment there,
        // and stays readable after the message has gone.
        std::memcpy(&sent_, m.buffer.data() + RecordOffset(0), sizeof sent_);
        sentSequence_ = m.buffer.U32(kBufferSequence);
      }
    });
    ASSERT_EQ(OpenServiceConnection(kRoleClient), os2::NO_ERROR);
  }
  // Takes down in the reverse order of SetUp: the client's connection first, then the service it
  // talks to, then the base fixture.
  void TearDown() override {
    ResetServiceConnection();
    service_.reset();
    ServiceClientTest::TearDown();
  }

  // Sends a model and waits until the service has it.
  void Ask(const NoteRecord& model, std::uint8_t kind) {
    // Counted before sending: the service may see the request before the next line runs, and a
    // count taken then would wait for one request too many. On a second Ask, before is 1 and the
    // wait is for 2.
    const int before = service_->CountSeen(kRequestSummary);
    ASSERT_EQ(SetSummaryDisplayModel(model, kind), os2::NO_ERROR);
    ASSERT_EQ(service_->WaitFor(kRequestSummary, before + 1), before + 1);
  }

  // Delivers notes as one chunk (the first or one to append, chunk number) and lets the client
  // take it as its background thread would.
  void Deliver(const std::vector<NoteRecord>& notes, std::uint8_t id, std::uint16_t chunk,
               std::uint32_t sequence = 0) {
    // The offset of the record after the last one is also the size of the header and all the
    // notes, so the buffer has exactly the room that the copies below fill.
    ServiceBuffer buffer = MakeBuffer(RecordOffset(notes.size()),
                                      static_cast<std::int16_t>(notes.size()));
    buffer.SetU16(kBufferChunk, chunk);
    // A sequence of 0 stands for the latest model's own number, which works because real numbers
    // are above 0 (TheModelSent checks that). Tests of late chunks pass an older number instead.
    buffer.SetU32(kBufferSequence, sequence != 0 ? sequence : sentSequence_);
    for (std::size_t i = 0; i < notes.size(); ++i)
      std::memcpy(buffer.data() + RecordOffset(i), &notes[i], sizeof notes[i]);
    ASSERT_EQ(service_->Deliver(getpid(), id, std::move(buffer)), os2::NO_ERROR);
    ServiceMessage message;
    ASSERT_EQ(ReadRequestQueue(&message), os2::NO_ERROR);
    DispatchRequest(&message);
  }

  // A model of any note type for the day that holds the given time. No end is set; TheModelSent
  // shows that the client works out the day's bounds before it sends.
  NoteRecord DayModel(TimeValue day) {
    return testing::MakeNote({.type = kNoteAny, .start = day, .unit = kUnitDay});
  }

  // Held by pointer so that a test can end the service while the client is still connected; the
  // reset in TearDown then finds it empty and does nothing.
  std::unique_ptr<ScriptedService> service_;
  NoteRecord sent_{};
  std::uint32_t sentSequence_ = 0;
};

TEST_F(SummaryTest, TheModelSent) {
  // Noon rather than midnight, so that the checks below prove the start is moved back to the
  // beginning of the day. The end is inclusive, the day's last second, which makes the duration
  // 86400 - 1 = 86399.
  const TimeValue noon = Local(2026, 12, 16, 12);
  Ask(DayModel(noon), kKindSchedule);
  EXPECT_EQ(Value(sent_.startTime), Local(2026, 12, 16));
  EXPECT_EQ(Value(sent_.endTime), Local(2026, 12, 17) - 1);
  EXPECT_EQ(Value(sent_.duration), 86399u);
  EXPECT_EQ(Value(sent_.noteType), 0);  // "any type" travels as 0
  EXPECT_EQ(Value(sent_.selectFlags), 0x0010);
  // Without a model the title describes the one last sent: a daily schedule here, and the
  // completed to-do list after the second Ask.
  EXPECT_EQ(SummaryTitle(nullptr, 0), "Daily Schedule");
  EXPECT_TRUE(SummaryPending());

  NoteRecord todo = DayModel(0);
  todo.noteType = kNoteToDo;
  todo.endTime = 0;
  // Of these two bits only 0x8000 survives for a to-do list; with the 0x2000 the client adds,
  // 0xA000 is sent. The bit 0x0080 is the one the phone book model gets further down, so it must
  // not slip through here.
  todo.selectFlags = 0x8000 | 0x0080;
  todo.status = -1;
  Ask(todo, kKindToDo);
  EXPECT_EQ(Value(sent_.endTime), LatestTime);      // everything up to the end of time
  EXPECT_EQ(Value(sent_.selectFlags), 0xA000);      // own bits, 0x2000, not 0x0080
  EXPECT_GT(sentSequence_, 0u);
  EXPECT_EQ(SummaryTitle(nullptr, 0), "Completed To Do List");

  const std::uint32_t previous = sentSequence_;
  NoteRecord phone = DayModel(PhoneBookTime);
  Ask(phone, kKindPhoneBook);
  EXPECT_EQ(Value(sent_.selectFlags), 0x0080);
  EXPECT_GT(sentSequence_, previous);  // each model gets a new number
}

TEST_F(SummaryTest, TitlesOfTheKinds) {
  NoteRecord model = DayModel(Local(2026, 12, 16));
  struct Case {
    std::uint8_t kind;
    std::uint16_t unit;
    // The time unit changes the title for kind 2 only among these cases: 6, 7 and 8 give daily,
    // weekly and monthly, while unit 4 falls back to the plain title. Kind 12 gets the plain title
    // as well.
    const char* title;
  } cases[] = {
      {1, 6, "Schedule"},       {2, 6, "Daily Schedule"}, {2, 7, "Weekly Schedule"},
      {2, 8, "Monthly Schedule"}, {2, 4, "Schedule"},    {3, 6, "To Do List"},
      {6, 6, "Overdue List"},   {8, 6, "Inbox"},          {9, 6, "Phone Book"},
      {10, 6, "Floating Notes"}, {12, 6, "Schedule"},
  };
  for (const Case& c : cases) {
    model.timeUnit = c.unit;
    // The kind is widened to int for the message, because a uint8_t would be printed as a
    // character.
    EXPECT_EQ(SummaryTitle(&model, c.kind), c.title) << int(c.kind) << "/" << c.unit;
  }
  model.noteType = kNoteAppointment;
  EXPECT_EQ(SummaryTitle(&model, kKindLookup).rfind("Lookup ", 0), 0u);
  EXPECT_EQ(SummaryTitle(&model, kKindLookup).find(':'), std::string::npos);
}

TEST_F(SummaryTest, ChunksArePublishedWhenTheLastArrives) {
  const TimeValue day = Local(2026, 12, 16);
  Ask(DayModel(day), kKindSchedule);
  std::vector<NoteRecord> notes;
  for (std::uint32_t i = 0; i < 6; ++i)
    notes.push_back(Appointment(100 + i, day + 3600 * (8 + i), day + 3600 * (8 + i) + 1800, "x"));

  // Chunks are numbered from 1 and the last one carries 0 whatever its position, so neither this
  // chunk nor number 2 may make anything visible.
  Deliver({notes[0], notes[1]}, kMessageSummaryFirst, 1);
  EXPECT_EQ(SummaryCount(), 0u);
  Deliver({notes[2], notes[3]}, kMessageSummaryMore, 2);
  EXPECT_EQ(SummaryCount(), 0u);
  EXPECT_TRUE(SummaryPending());
  Deliver({notes[4], notes[5]}, kMessageSummaryMore, 0);
  ASSERT_EQ(SummaryCount(), 6u);
  EXPECT_FALSE(SummaryPending());
  EXPECT_EQ(WaitForSummary(0), os2::NO_ERROR);
  for (std::size_t row = 1; row <= 6; ++row) {
    // Rows count from 1 while the notes start at id 100 and 8:00, hence 99 + row and hour 7 + row:
    // row 1 is note 100 at 8:00. Rows 0 and 7 lie just outside the list and give 0 or an empty
    // text.
    EXPECT_EQ(SummaryEntryNoteId(row), 99 + row);
    EXPECT_EQ(SummaryEntryStart(row), day + 3600 * (7 + row));
  }
  EXPECT_EQ(SummaryEntryNoteId(0), 0u);
  EXPECT_EQ(SummaryEntryNoteId(7), 0u);
  EXPECT_EQ(SummaryEntryText(7), "");
  EXPECT_EQ(service_->WaitFor(kRequestRelease, 3), 3);  // each chunk's buffer went back
}

TEST_F(SummaryTest, AChunkOfAnOlderModelIsIgnored) {
  const TimeValue day = Local(2026, 12, 16);
  Ask(DayModel(day), kKindSchedule);
  const std::uint32_t older = sentSequence_;
  Ask(DayModel(day + 86400), kKindSchedule);
  // The old delivery is complete in itself (first message, chunk 0), so its sequence number is the
  // only thing that can keep it from being published.
  Deliver({Appointment(1, day + 36000, day + 39600, "old")}, kMessageSummaryFirst, 0, older);
  EXPECT_EQ(SummaryCount(), 0u);
  EXPECT_TRUE(SummaryPending());
  Deliver({Appointment(2, day + 86400 + 36000, day + 86400 + 39600, "new")},
          kMessageSummaryFirst, 0);
  ASSERT_EQ(SummaryCount(), 1u);
  EXPECT_EQ(SummaryEntryNoteId(1), 2u);
  // Two deliveries, two releases: the buffer of an ignored chunk has to go back to the service
  // too.
  EXPECT_EQ(service_->WaitFor(kRequestRelease, 2), 2);
}

// The service answers a model in chunks, the page asks for another before the last of them
// came, and the rest of the old delivery arrives late: the new list holds the new notes
// only, whether it comes whole or in chunks.
TEST_F(SummaryTest, AModelReplacedMidDeliveryStartsAFreshList) {
  const TimeValue day = Local(2026, 12, 16);
  for (const bool newInChunks : {false, true}) {
    SCOPED_TRACE(newInChunks ? "new delivery in chunks" : "new delivery whole");
    Ask(DayModel(day), kKindSchedule);
    const std::uint32_t older = sentSequence_;
    // Leaves a half-built list behind, as chunk 1 is not the last. The next model must drop it, or
    // note 1 would turn up among the new ones.
    Deliver({Appointment(1, day + 36000, day + 39600, "stale")}, kMessageSummaryFirst, 1);
    Ask(DayModel(day + 86400), kKindSchedule);
    // The late chunk is numbered 0 and would complete the old list if the older sequence did not
    // rule it out.
    Deliver({Appointment(2, day + 40000, day + 41000, "stale too")}, kMessageSummaryMore, 0, older);
    const TimeValue next = day + 86400;
    if (newInChunks) {
      Deliver({Appointment(3, next + 36000, next + 39600, "new")}, kMessageSummaryFirst, 1);
      Deliver({Appointment(4, next + 40000, next + 41000, "newer")}, kMessageSummaryMore, 0);
    } else {
      Deliver({Appointment(3, next + 36000, next + 39600, "new"),
               Appointment(4, next + 40000, next + 41000, "newer")},
              kMessageSummaryFirst, 0);
    }
    // Exactly two: a third entry would be a stale note that was carried over.
    ASSERT_EQ(SummaryCount(), 2u);
    EXPECT_EQ(SummaryEntryNoteId(1), 3u);
    EXPECT_EQ(SummaryEntryNoteId(2), 4u);
  }
}

TEST_F(SummaryTest, ADeliveryIsCutTo9999Entries) {
  const TimeValue day = Local(2026, 12, 16);
  NoteRecord model = DayModel(day);
  // The 12000 notes start a minute apart and so run over more than eight days, which a model of
  // one day would not span.
  model.timeUnit = kUnitYear;
  Ask(model, kKindDated);
  std::vector<NoteRecord> chunk;
  const std::size_t total = 12000;
  std::uint16_t number = 1;
  for (std::size_t i = 0; i < total; ++i) {
    chunk.push_back(Appointment(static_cast<std::uint32_t>(i + 1), day + 60 * i, 0, "n"));
    // A chunk goes out when it is full or when the notes run out. The last one is sent as chunk 0
    // even if it happens to be full, otherwise the list would never be published.
    if (chunk.size() == kPerChunk || i + 1 == total) {
      Deliver(chunk, number == 1 ? kMessageSummaryFirst : kMessageSummaryMore,
              i + 1 == total ? 0 : number);
      chunk.clear();
      ++number;
    }
  }
  ASSERT_EQ(SummaryCount(), kMaxSummaryEntries);
  EXPECT_EQ(SummaryEntryNoteId(1), 1u);
  // Ids rise with the start times, so note 9999 in row 9999 shows that the surplus is cut from the
  // end, notes 10000 to 12000, and not from the front.
  EXPECT_EQ(SummaryEntryNoteId(9999), 9999u);
}

TEST_F(SummaryTest, OverlappingAppointmentsAreMarkedAsConflicts) {
  const TimeValue day = Local(2026, 12, 16);
  Ask(DayModel(day), kKindSchedule);
  Deliver({Appointment(1, day + 36000, day + 39600, "Review"),    // 10:00-11:00
           Appointment(2, day + 37800, day + 41400, "Lunch"),     // 10:30-11:30
           Appointment(3, day + 46800, day + 50400, "Dentist")},  // 13:00-14:00
          30, 0);
  ASSERT_EQ(SummaryCount(), 3u);
  // One overlap counts once although it marks both of its entries: Lunch begins at 10:30, before
  // Review ends at 11:00.
  EXPECT_EQ(SummaryConflictCount(), 1);
  EXPECT_TRUE(SummaryEntryFlags(1) & kEntryConflict);
  EXPECT_TRUE(SummaryEntryFlags(2) & kEntryConflict);
  EXPECT_FALSE(SummaryEntryFlags(3) & kEntryConflict);
  EXPECT_EQ(SummaryEntryText(1).substr(0, 3), "~* ");
  EXPECT_EQ(SummaryEntryText(2).substr(0, 3), "~* ");
  // Once a list has a conflict, its entries without one get blanks where the marker would be,
  // which keeps the texts lined up.
  EXPECT_EQ(SummaryEntryText(3).substr(0, 2), "  ");
  EXPECT_NE(SummaryEntryText(3).find("Dentist"), std::string::npos);
}

// A notation that lasts the whole day (a holiday, a free all-day event) takes no time: the
// appointments of its day do not conflict with it, only with each other.
TEST_F(SummaryTest, ANotationOfTheWholeDayConflictsWithNothing) {
  const TimeValue day = Local(2026, 12, 16);
  Ask(DayModel(day), kKindSchedule);
  // Covers the day up to its last second, so by times alone it would overlap all three
  // appointments.
  NoteRecord holiday = Appointment(1, day, day + 86399, "Holiday");
  holiday.noteType = kNoteNotation;
  holiday.timeUnit = kUnitDay;
  Deliver({holiday,
           Appointment(2, day + 36000, day + 39600, "Review"),    // 10:00-11:00
           Appointment(3, day + 46800, day + 50400, "Dentist"),   // 13:00-14:00
           Appointment(4, day + 48600, day + 52200, "Call")},     // 13:30-14:30
          30, 0);
  ASSERT_EQ(SummaryCount(), 4u);
  EXPECT_EQ(SummaryConflictCount(), 1);
  for (std::size_t row = 1; row <= 4; ++row) {
    // Judged by note id, not by row, so the check does not depend on where the holiday is sorted.
    // Only notes 3 and 4 overlap, from 13:30 to 14:00.
    const bool appointmentAfternoon = SummaryEntryNoteId(row) >= 3;
    EXPECT_EQ((SummaryEntryFlags(row) & kEntryConflict) != 0, appointmentAfternoon)
        << SummaryEntryText(row);
  }
}

TEST_F(SummaryTest, NoConflictsNoMarkerColumn) {
  const TimeValue day = Local(2026, 12, 16);
  Ask(DayModel(day), kKindSchedule);
  Deliver({Appointment(1, day + 36000, day + 39600, "Review")}, kMessageSummaryFirst, 0);
  ASSERT_EQ(SummaryCount(), 1u);
  EXPECT_NE(SummaryEntryText(1).substr(0, 1), "~");
  EXPECT_NE(SummaryEntryText(1).find("Review"), std::string::npos);
}

TEST_F(SummaryTest, SortedByKeysAscendingAndDescending) {
  const TimeValue day = Local(2026, 12, 16);
  // 0x4004 is the same sort key 0x0004 with the bit 0x4000 added, which turns the order round. The
  // start times rise with the ids, so sorting by time would give 1 2 3 or 3 2 1, and neither is
  // accepted below.
  for (std::uint16_t flags : {std::uint16_t{0x0004}, std::uint16_t{0x4004}}) {
    NoteRecord model = DayModel(day);
    model.noteFlags = flags;
    Ask(model, kKindSchedule);
    Deliver({Appointment(1, day + 3600, 0, "banana"), Appointment(2, day + 7200, 0, "Apple"),
             Appointment(3, day + 10800, 0, "cherry")},
            kMessageSummaryFirst, 0);
    ASSERT_EQ(SummaryCount(), 3u);
    std::vector<std::uint32_t> order{SummaryEntryNoteId(1), SummaryEntryNoteId(2),
                                     SummaryEntryNoteId(3)};
    if (flags & 0x4000) EXPECT_EQ(order, (std::vector<std::uint32_t>{3, 1, 2}));
    else EXPECT_EQ(order, (std::vector<std::uint32_t>{2, 1, 3}));
  }
}

// A delivery that does not come is a failure, not an empty list that looks like a day
// without notes.
TEST_F(SummaryTest, AWaitWithoutDeliveryEndsAtItsTimeout) {
  Ask(DayModel(Local(2026, 12, 16)), kKindSchedule);
  EXPECT_EQ(WaitForSummary(50), os2::ERROR_TIMEOUT);
  EXPECT_EQ(SummaryCount(), 0u);
  EXPECT_TRUE(Logged(" 121 Summary Update wait timeout: %d\n"));
}

// The service goes away after the first chunk of a delivery: the wait ends because it has
// gone (343), not when its 15 seconds run out (121).
TEST_F(SummaryTest, AWaitEndsWhenTheServiceHasGone) {
  const TimeValue day = Local(2026, 12, 16);
  Ask(DayModel(day), kKindSchedule);
  Deliver({Appointment(1, day + 36000, day + 39600, "first chunk")}, kMessageSummaryFirst, 1);
  // The connection stays open on the client's side, so the wait itself has to notice that the
  // service has gone.
  service_.reset();
  EXPECT_EQ(WaitForSummary(15000), os2::ERROR_QUE_NAME_NOT_EXIST);
  // The chunk that did arrive was not the last, so it is not shown as a list.
  EXPECT_EQ(SummaryCount(), 0u);
  EXPECT_TRUE(Logged(" 343 Summary Update wait ended, the service has gone: %d\n"));
}

// The service says that it could not read the notes (its database server went away): the
// wait ends as a failure, the list it held goes and an empty one stands in its place; the
// next delivery is a list again.
TEST_F(SummaryTest, ADeliveryTheServiceCouldNotReadIsAFailure) {
  const TimeValue day = Local(2026, 12, 16);
  Ask(DayModel(day), kKindSchedule);
  Deliver({Appointment(1, day + 36000, day + 39600, "kept before")}, kMessageSummaryFirst, 0);
  ASSERT_EQ(SummaryCount(), 1u);

  Ask(DayModel(day), kKindSchedule);
  Deliver({Appointment(2, day + 36000, day + 39600, "half")}, kMessageSummaryFirst, 1);
  // Built by hand because Deliver takes the record count from its notes: here kDeliveryFailed
  // stands in the count's place and no records follow. It still needs the current sequence, as a
  // message of an older model would be ignored.
  ServiceBuffer failed = MakeBuffer(kBufferHeaderSize, kDeliveryFailed);
  failed.SetU16(kBufferChunk, 0);
  failed.SetU32(kBufferSequence, sentSequence_);
  ASSERT_EQ(service_->Deliver(getpid(), kMessageSummaryMore, std::move(failed)), os2::NO_ERROR);
  ServiceMessage message;
  ASSERT_EQ(ReadRequestQueue(&message), os2::NO_ERROR);
  DispatchRequest(&message);
  EXPECT_FALSE(SummaryPending());
  EXPECT_EQ(WaitForSummary(1000), kSummaryNotRead);
  EXPECT_TRUE(SummaryDeliveryFailed());
  // Both are gone: note 1 of the list published earlier and note 2 of the half-finished delivery.
  EXPECT_EQ(SummaryCount(), 0u);
  EXPECT_TRUE(Logged(" -1 Summary delivery failed at the service: %d\n"));

  Ask(DayModel(day), kKindSchedule);
  Deliver({Appointment(3, day + 36000, day + 39600, "back")}, kMessageSummaryFirst, 0);
  EXPECT_EQ(WaitForSummary(1000), os2::NO_ERROR);
  // The failure belongs to one delivery; a later complete one clears it.
  EXPECT_FALSE(SummaryDeliveryFailed());
  ASSERT_EQ(SummaryCount(), 1u);
  EXPECT_EQ(SummaryEntryNoteId(1), 3u);
}

// The expected value is the offset of the first character after an arrow, a time and the blanks,
// or nothing when no text follows. In "10:00 AM Lunch" that is 5 + 1 + 2 + 1 = 9, in "->10:00
// Lunch" 2 + 5 + 1 = 8. A number later in the text, as in "Lunch at 10", is no prefix and gives 0,
// which is a different answer from nothing.
TEST(SplitTimePrefix, WhereTheTextBegins) {
  struct Case {
    const char* text;
    std::optional<std::size_t> at;
  } cases[] = {
      {"10:00 AM Lunch", 9},  {" 9:30 Lunch", 6},  {"14:05 Review", 6},
      {"->10:00 Lunch", 8},   {"10:00 AM", std::nullopt}, {"10:00", std::nullopt},
      {"-> ", std::nullopt},  {"  Lunch", 2},       {"   ", std::nullopt},
      {"", std::nullopt},     {"Lunch at 10", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitTimePrefix(c.text), c.at) << "'" << c.text << "'";
}

}  // namespace
}  // namespace quince
