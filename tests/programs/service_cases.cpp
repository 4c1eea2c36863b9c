// The service's cases that hold for either store, as one table run against each: the
// protocol points of the service contract, the summaries of every selection, the database
// watch and the service's robustness, seen from a raw client. Each test program
// instantiates them for the stores it runs (StoreService, with a StoreKind).
#include "service_cases.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <thread>

#include "common/id_list.h"
#include "platform/os2_codes.h"
#include "support/service_harness.h"
#include "support/packed_value.h"
#include "timetext/client_context.h"

namespace quince {
namespace {

using testing::AddNote;
using testing::DatedTemplate;
using testing::LocalTime;
using testing::RawClient;
using testing::Received;
using testing::ServiceProcess;
using testing::ServiceWorld;
using testing::StoreAppointments;

}  // namespace

// Runs once for each store the test program instantiates. Groups are added before the service
// starts, so the lookups don't depend on the service noticing a later change of the database.
TEST_P(StoreService, HelloBuffersContextAndTypedItems) {
  ServiceWorld world(GetParam());
  ASSERT_EQ(world.Kexnote({"group", "add", "Work"}).status, 0);
  ASSERT_EQ(world.Kexnote({"group", "add", "Home"}).status, 0);
  ServiceProcess service(world.ServiceArgs());
  ASSERT_TRUE(service.Ready());
  RawClient client;

  // Hello of role 5: the person list arrives as message 95.
  ASSERT_EQ(client.Send(55), 0);
  Received persons = client.ReadRequest();
  ASSERT_EQ(persons.code, 0);
  EXPECT_EQ(persons.id, 95u);
  // The list's block starts at byte 84 of the message, and its length is whatever is left of the
  // buffer. A wrong offset shows up as a failed parse or a wrong kind before the ids are looked
  // at.
  IdList list;
  ASSERT_EQ(IdListFromBlock(persons.buffer.data() + 84, persons.buffer.size() - 84, &list), 0);
  EXPECT_EQ(list.kind(), kIdListNamed);
  ASSERT_EQ(list.count(), 1);
  EXPECT_EQ(list.IdAt(0), 1u);

  // A buffer got from the service goes back to it with message 10. The move hands it over, so
  // nothing may read it afterwards; the context below is copied into a record before its buffer
  // goes back the same way.
  quince::ServiceBuffer buffer = client.GetBuffer();
  EXPECT_GE(buffer.size(), 1000u);
  client.Send(10, std::move(buffer));

  // The context: one record of 520 bytes, the user of kexbuild.
  client.Send(18);
  Received context = client.ReadResponse();
  ASSERT_EQ(context.id, 18u);
  // The record starts at byte 40, after the message's own fields, which leaves 520 - 40 = 480
  // bytes for it.
  EXPECT_EQ(context.buffer.size(), 520u);
  ClientContext record;
  std::memcpy(&record, context.buffer.data() + 40, sizeof record);
  EXPECT_EQ(testing::Value(record.userId), 1u);
  EXPECT_EQ(testing::Value(record.timeFormat), 0x0016);
  EXPECT_EQ(testing::Value(record.listTimeFormat), 0x0004);
  client.Send(10, std::move(context.buffer));

  std::uint8_t item[480];
  EXPECT_EQ(client.TypedItem(35, 0, 1, "", item), 1);
  EXPECT_EQ(item[10], 5);
  EXPECT_EQ(client.TypedItem(35, 0, 12345, "", item), 0);

  // The walk of the groups: each lookup gives the next id, then nothing.
  std::vector<std::string> names;
  // Each lookup starts at the id after the last one found. With two groups the calls give "Work",
  // then "Home", and the third finds nothing and ends the loop. The limit of 5 keeps a lookup that
  // went on answering from hanging the test.
  std::uint32_t next = 0;
  for (int i = 0; i < 5; ++i) {
    if (client.TypedItem(36, 4, next, "", item) == 0) break;
    names.emplace_back(reinterpret_cast<const char*>(item + 20));
    std::uint32_t id;
    std::memcpy(&id, item + 4, 4);
    next = id + 1;
  }
  // This is the order in which the groups were added, not the alphabet, which would put "Home"
  // first.
  EXPECT_EQ(names, (std::vector<std::string>{"Work", "Home"}));
  // A lookup by name ignores case: "home" finds the group, and the item carries the name as it was
  // stored.
  EXPECT_EQ(client.TypedItem(36, 4, 0, "home", item), 1);
  EXPECT_STREQ(reinterpret_cast<const char*>(item + 20), "Home");
  EXPECT_EQ(client.TypedItem(36, 4, 0, "Nowhere", item), 0);
}

// One set of notes is asked for by day, week and month. The expected counts depend on how the
// repetitions fall, so a note added here can change several of them.
TEST_P(StoreService, DatedSummariesOfADayAWeekAcrossDaylightSavingAndAMonth) {
  ServiceWorld world(GetParam());
  const auto dentist = AddNote(
      world, {"appointment", "--start", "dec 21 2026 10am", "--end", "11am", "--what", "Dentist"});
  AddNote(world, {"call", "--start", "dec 22 2026 9am", "--what", "Call Bob"});
  // The first walk, on Oct 30, lies before the week asked for below, so all seven walks found
  // there are repetitions and carry this note's id as their parent.
  const auto daily =
      AddNote(world, {"appointment", "--start", "oct 30 2026 9am", "--end", "9:30am", "--what",
                      "Walk", "--repeat", "daily", "--until", "nov 10 2026"});
  const auto weekly = AddNote(world, {"meeting", "--start", "dec 3 2026 2pm", "--end", "3pm",
                                      "--what", "Team", "--repeat", "weekly"});
  ServiceProcess service(world.ServiceArgs());
  ASSERT_TRUE(service.Ready());
  RawClient client;

  auto day = client.Summary(
      DatedTemplate(LocalTime("2026-12-21T00:00:00"), LocalTime("2026-12-21T23:59:59")));
  // Only the dentist is left on this Monday: the call is a day later, the daily walk ended on Nov
  // 10, and the team meets on Thursdays, the 17th and the 24th.
  ASSERT_EQ(day.size(), 1u);
  EXPECT_EQ(testing::Value(day[0].noteId), dentist);

  // The week of Nov 1 2026 (daylight saving ends that Sunday): every walk at 9:00.
  auto week = client.Summary(
      DatedTemplate(LocalTime("2026-11-01T00:00:00"), LocalTime("2026-11-07T23:59:59")));
  ASSERT_EQ(week.size(), 7u);
  for (std::size_t i = 0; i < week.size(); ++i) {
    char text[48];
    // Index 0 gives 2026-11-01T09:00:00. Repetitions must keep the clock time: adding 86,400
    // seconds to 9:00 on Oct 31 would give 8:00 on Nov 1, because the clock goes back an hour that
    // night.
    std::snprintf(text, sizeof text, "2026-11-%02zuT09:00:00", i + 1);
    EXPECT_EQ(testing::Value(week[i].startTime), LocalTime(text)) << i;
    // 9:00 to 9:30 is 1,800 seconds; a repetition keeps the length of its original.
    EXPECT_EQ(week[i].endTime - week[i].startTime, 1800u) << i;
    EXPECT_EQ(testing::Value(week[i].repeatParent), daily);
  }

  // December: the weekly meeting five times (the first as itself), then the others.
  auto month = client.Summary(
      DatedTemplate(LocalTime("2026-12-01T00:00:00"), LocalTime("2026-12-31T23:59:59")));
  std::vector<TimeValue> meetings;
  for (const NoteRecord& note : month) {
    if (note.noteId != weekly) continue;
    meetings.push_back(note.startTime);
    // The occurrence on the note's own date is the note itself and has parent 0. The later ones
    // share its id, so only the parent tells a repetition from the original.
    EXPECT_EQ(testing::Value(note.repeatParent),
              note.startTime == LocalTime("2026-12-03T14:00:00") ? 0u : weekly);
  }
  EXPECT_EQ(meetings, (std::vector<TimeValue>{
                          LocalTime("2026-12-03T14:00:00"), LocalTime("2026-12-10T14:00:00"),
                          LocalTime("2026-12-17T14:00:00"), LocalTime("2026-12-24T14:00:00"),
                          LocalTime("2026-12-31T14:00:00")}));
  // Five meetings, the dentist and the call.
  EXPECT_EQ(month.size(), 7u);
  for (std::size_t i = 1; i < month.size(); ++i)
    EXPECT_LE(testing::Value(month[i - 1].startTime), testing::Value(month[i].startTime));

  // A type filter: calls only.
  NoteRecord calls =
      DatedTemplate(LocalTime("2026-12-01T00:00:00"), LocalTime("2026-12-31T23:59:59"));
  calls.noteType = 4;
  auto onlyCalls = client.Summary(calls);
  ASSERT_EQ(onlyCalls.size(), 1u);
  EXPECT_STREQ(onlyCalls[0].what, "Call Bob");
}

// The to-do items are added out of date order, so the lists below show that the service sorts
// them.
TEST_P(StoreService, ToDoFiltersAndThePhoneBook) {
  ServiceWorld world(GetParam());
  const auto later = AddNote(world, {"todo", "--start", "dec 20 2026", "--what", "Later"});
  const auto sooner = AddNote(world, {"todo", "--start", "dec 18 2026", "--what", "Sooner"});
  const auto floating = AddNote(world, {"todo", "--what", "Someday"});
  const auto done =
      AddNote(world, {"todo", "--start", "dec 1 2026", "--what", "Done", "--status", "completed"});
  const auto smith = AddNote(world, {"phonebook", "--who", "Anna Smith", "--what", "555-1"});
  const auto adams = AddNote(world, {"phonebook", "--who", "Zed Adams", "--what", "555-2"});
  ServiceProcess service(world.ServiceArgs());
  ASSERT_TRUE(service.Ready());
  RawClient client;

  auto ids = [](const std::vector<NoteRecord>& notes) {
    std::vector<std::uint32_t> out;
    for (const NoteRecord& note : notes) out.push_back(note.noteId);
    return out;
  };
  // The period runs from 0 to the latest time, so dates exclude nothing and only the flags and the
  // status select.
  NoteRecord todo = DatedTemplate(0, LatestTime);
  todo.selectFlags = 0x2000;
  // Ordered by date: Dec 1, 18 and 20, with the undated item last. The status is not looked at
  // yet, so the completed item is among them.
  EXPECT_EQ(ids(client.Summary(todo)), (std::vector<std::uint32_t>{done, sooner, later, floating}));
  // 0xA000 is the 0x2000 of before plus 0x8000, which makes the template's status count: -1
  // selects the completed item, 1 the three open ones.
  todo.selectFlags = 0xA000;
  todo.status = -1;
  EXPECT_EQ(ids(client.Summary(todo)), (std::vector<std::uint32_t>{done}));
  todo.status = 1;
  EXPECT_EQ(ids(client.Summary(todo)), (std::vector<std::uint32_t>{sooner, later, floating}));

  NoteRecord phone = DatedTemplate(PhoneBookTime, PhoneBookTime);
  phone.selectFlags = 0x0080;
  // Anna Smith comes before Zed Adams, so the entries are not ordered by surname.
  EXPECT_EQ(ids(client.Summary(phone)), (std::vector<std::uint32_t>{smith, adams}));

  // Overdue: open to-do items before the period's end.
  NoteRecord overdue =
      DatedTemplate(LocalTime("2026-12-19T00:00:00"), LocalTime("2026-12-19T23:59:59"));
  overdue.selectFlags = 0x1000;
  // Of the four items only the one of Dec 18 qualifies: Dec 20 is after the period, the item of
  // Dec 1 is completed, and the last has no date.
  EXPECT_EQ(ids(client.Summary(overdue)), (std::vector<std::uint32_t>{sooner}));
}

// All 12,000 notes lie in the month asked for, so the 9,999 come from the limit and not from the
// period.
TEST_P(StoreService, ALargeDeliveryIsCutTo9999InChunks) {
  ServiceWorld world(GetParam());
  const TimeValue first = LocalTime("2026-12-01T00:00:00");
  // The step of 7,919 seconds, wrapped at 30 days, scatters the times: note 327 falls late on Dec
  // 30, while note 328 wraps to 5,432 seconds, 1:30:32 on Dec 1. The notes are thus stored out of
  // time order, and the order check at the end means something.
  ASSERT_TRUE(StoreAppointments(
      world, 12000, 1000, [&](std::uint32_t i) { return first + (i * 7919u) % (30 * 86400); }));
  ServiceProcess service(world.ServiceArgs());
  ASSERT_TRUE(service.Ready());
  RawClient client;
  std::vector<int> chunks;
  auto notes = client.Summary(
      DatedTemplate(LocalTime("2026-12-01T00:00:00"), LocalTime("2026-12-31T23:59:59")), &chunks);
  EXPECT_EQ(notes.size(), 9999u);
  ASSERT_GT(chunks.size(), 2u);
  // Chunks are numbered from 1 and the last is numbered 0, which is how a client knows the list is
  // complete. At 136 notes a chunk, 9,999 notes make 73 full chunks and a last one of 71.
  for (std::size_t i = 0; i + 1 < chunks.size(); ++i) EXPECT_EQ(chunks[i], static_cast<int>(i + 1));
  EXPECT_EQ(chunks.back(), 0);
  for (std::size_t i = 1; i < notes.size(); ++i)
    ASSERT_LE(testing::Value(notes[i - 1].startTime), testing::Value(notes[i].startTime));
}

// A chunk holds 136 notes: a list of exactly one or two chunks ends with a full chunk 0,
// never with an empty one; an empty list is one empty chunk 0.
TEST_P(StoreService, ChunksOfAListThatFillsThemExactly) {
  ServiceWorld world(GetParam());
  const TimeValue day = LocalTime("2026-12-01T00:00:00");
  // One note a minute, 273 in all: two full chunks of 136 and one note more.
  ASSERT_TRUE(StoreAppointments(world, 273, 1000, [&](std::uint32_t i) { return day + i * 60; }));
  ServiceProcess service(world.ServiceArgs());
  ASSERT_TRUE(service.Ready());
  RawClient client;
  const struct {
    TimeValue last;
    std::size_t notes;
    std::vector<int> chunks;
  } cases[] = {{day + 135 * 60, 136, {0}},
               {day + 271 * 60, 272, {1, 0}},
               {day + 272 * 60, 273, {1, 2, 0}},
               {day - 1, 0, {0}}};
  std::uint32_t sequence = 100;
  for (const auto& c : cases) {
    std::vector<int> chunks;
    const auto notes =
        client.Summary(DatedTemplate(c.last < day ? day - 60 : day, c.last), &chunks, sequence++);
    EXPECT_EQ(notes.size(), c.notes) << c.notes;
    EXPECT_EQ(chunks, c.chunks) << c.notes;
  }
}

// The changes are made by other means than the client, which sends nothing after its hello; what
// it reads then was pushed to it.
TEST_P(StoreService, ChangesOfTheDatabaseArePushed) {
  ServiceWorld world(GetParam());
  ServiceProcess service(world.ServiceArgs());
  ASSERT_TRUE(service.Ready());
  RawClient client;
  client.Send(55);
  // The person list that answers the hello has to be read first, or it would be taken for the
  // first pushed message below.
  ASSERT_EQ(client.ReadRequest().id, 95u);

  ASSERT_EQ(world.Kexnote({"context", "timeFormat", "0x0036"}).status, 0);
  // The service has to notice the change by itself, hence the long wait. A pushed context has id
  // 19, while one that was asked for comes as a response with id 18.
  Received changed = client.ReadRequest(std::chrono::seconds(6));
  ASSERT_EQ(changed.code, 0);
  EXPECT_EQ(changed.id, 19u);
  ClientContext record;
  std::memcpy(&record, changed.buffer.data() + 40, sizeof record);
  EXPECT_EQ(testing::Value(record.timeFormat), 0x0036);

  ASSERT_TRUE(world.AddPerson("bert"));
  Received persons = client.ReadRequest(std::chrono::seconds(6));
  ASSERT_EQ(persons.code, 0);
  EXPECT_EQ(persons.id, 95u);
  IdList list;
  ASSERT_EQ(IdListFromBlock(persons.buffer.data() + 84, persons.buffer.size() - 84, &list), 0);
  // The person who was there from the start, and bert.
  EXPECT_EQ(list.count(), 2);
}

// The client says hello first, so that the service knows whom to tell. The notice must arrive
// before the service ends with status 0.
TEST_P(StoreService, Request4SendsTheShutdownNoticeAndEnds) {
  ServiceWorld world(GetParam());
  ServiceProcess service(world.ServiceArgs());
  ASSERT_TRUE(service.Ready());
  RawClient client;
  client.Send(55);
  ASSERT_EQ(client.ReadRequest().id, 95u);
  client.Send(4);
  Received notice = client.ReadRequest();
  EXPECT_EQ(notice.code, 0);
  EXPECT_EQ(notice.id, 110u);
  EXPECT_EQ(service.Wait(std::chrono::seconds(5)), 0);
  os2::Queue probe;
  // The name must be gone from the system, not just unanswered, once the service has ended.
  EXPECT_EQ(os2::DosOpenQueue(&probe, "\\QUEUES\\VOVEVARE"), os2::ERROR_QUE_NAME_NOT_EXIST);
}

// The dying client runs in a process of its own, so that its end takes its queue's reader with it
// at a moment when much of the delivery is still to come.
TEST_P(StoreService, AClientKilledMidDeliveryIsForgotten) {
  ServiceWorld world(GetParam());
  const TimeValue second = LocalTime("2026-12-02T00:00:00");
  ASSERT_TRUE(
      StoreAppointments(world, 3000, 5000, [&](std::uint32_t i) { return second + i * 60; }));
  ServiceProcess service(world.ServiceArgs());
  ASSERT_TRUE(service.Ready());
  // The fork comes before the parent makes its client, so the two processes share no client.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Ask for the month, take the first chunk and die without reading the rest.
    RawClient dying;
    dying.Send(55);
    quince::ServiceBuffer buffer = dying.GetBuffer();
    NoteRecord templ =
        DatedTemplate(LocalTime("2026-12-01T00:00:00"), LocalTime("2026-12-31T23:59:59"));
    std::memcpy(buffer.data() + 40, &templ, sizeof templ);
    dying.Send(27, std::move(buffer));
    dying.ReadRequest();
    // Ends without running destructors, so the client takes no leave of the service, and the child
    // does not destroy its copies of the world and the service that the parent still uses.
    _exit(0);
  }
  int status = 0;
  // The child must be gone before the next client asks; otherwise the test would not cover a dead
  // client.
  waitpid(child, &status, 0);
  RawClient client;
  auto notes = client.Summary(
      DatedTemplate(LocalTime("2026-12-02T00:00:00"), LocalTime("2026-12-02T00:09:59")));
  // One note a minute from midnight: minutes 0 to 9 lie before 00:09:59.
  EXPECT_EQ(notes.size(), 10u);
}

// A client that asks for 22 deliveries of 9,999 notes and then reads nothing (stopped, so
// that not even its queue's own thread takes anything in) must not hold up another client:
// the other's answer comes as soon as the service reaches its request.
TEST_P(StoreService, AClientThatDoesNotReadDoesNotHoldUpTheOthers) {
  ServiceWorld world(GetParam());
  const TimeValue first = LocalTime("2026-12-01T00:00:00");
  ASSERT_TRUE(
      StoreAppointments(world, 12000, 9000, [&](std::uint32_t i) { return first + i * 200; }));
  ServiceProcess service(world.ServiceArgs());
  ASSERT_TRUE(service.Ready());
  // The pipe tells the parent when all 22 requests are sent; a fixed pause could start the
  // measurement too early.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(ready[0]);
    RawClient stuck;
    stuck.Send(55);
    for (int i = 0; i < 22; ++i) {
      quince::ServiceBuffer buffer = stuck.GetBuffer();
      // The template is copied to byte 40, so a smaller buffer would be written past its end.
      // Leaving here closes the pipe, and the parent's read then fails instead of waiting.
      if (buffer.size() < 40 + sizeof(NoteRecord)) _exit(3);
      NoteRecord templ =
          DatedTemplate(LocalTime("2026-12-01T00:00:00"), LocalTime("2026-12-31T23:59:59"));
      std::memcpy(buffer.data() + 40, &templ, sizeof templ);
      stuck.Send(27, std::move(buffer));
    }
    const char go = 1;
    if (write(ready[1], &go, 1) != 1) _exit(1);
    // Stops every thread of the process but keeps the process and its queue, unlike the killed
    // client of the test before.
    raise(SIGSTOP);
    _exit(0);
  }
  // The parent has to close its own writing end: while that is open, a child that died early would
  // leave the read below waiting for ever instead of returning 0.
  close(ready[1]);
  char go = 0;
  ASSERT_EQ(read(ready[0], &go, 1), 1) << "the stuck client did not get its buffers";
  const auto asked = std::chrono::steady_clock::now();
  RawClient client;
  auto notes = client.Summary(
      DatedTemplate(LocalTime("2026-12-01T00:00:00"), LocalTime("2026-12-01T00:59:59")));
  const auto took = std::chrono::steady_clock::now() - asked;
  // One note every 200 seconds gives 3,600 / 200 = 18 in the first hour.
  EXPECT_EQ(notes.size(), 18u);
  // Writes that waited for the stuck client took 2 s each, over 20 s in all.
  EXPECT_LT(took, std::chrono::seconds(2))
      << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
  // A stopped process acts on SIGKILL without being continued, so the wait that follows cannot
  // hang.
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  close(ready[0]);
}

// Every bad request is sent by the same client to the same service, so the good request at the end
// shows that none of them did lasting harm.
TEST_P(StoreService, MalformedRequestsAreAnsweredAsNothingFound) {
  ServiceWorld world(GetParam());
  AddNote(world, {"appointment", "--start", "dec 21 2026 10am", "--what", "Dentist"});
  ServiceProcess service(world.ServiceArgs());
  ASSERT_TRUE(service.Ready());
  RawClient client;

  // A summary request without a template, and with a short one.
  client.Send(27);
  // A summary is answered on the client's queue as message 30 even when nothing could be looked
  // up, so a client waiting for its list is not left hanging.
  Received empty = client.ReadRequest();
  EXPECT_EQ(empty.id, 30u);
  EXPECT_EQ(empty.buffer.U16(38), 0);
  EXPECT_EQ(empty.buffer.U16(26), 0);
  // With the template due at byte 40, only 60 bytes are left for it. The 99 at byte 30 must come
  // back in the answer, so that the client can tell which request it belongs to.
  quince::ServiceBuffer shortBuffer(100);
  shortBuffer.SetU32(30, 99);
  client.Send(27, std::move(shortBuffer));
  Received shortAnswer = client.ReadRequest();
  EXPECT_EQ(shortAnswer.id, 30u);
  EXPECT_EQ(shortAnswer.buffer.U32(30), 99u);
  EXPECT_EQ(shortAnswer.buffer.U16(38), 0);

  // Typed items without an item.
  client.Send(35);
  Received item = client.ReadResponse();
  EXPECT_EQ(item.id, 35u);
  EXPECT_EQ(item.buffer.U16(38), 0);

  // Unknown ids, with and without data: no answer, nothing breaks.
  client.Send(200);
  // Seven bytes are less than the message's own fields, which reach past byte 38, so the service
  // must check the size before it reads any of them.
  client.Send(201, quince::ServiceBuffer(7));

  // Templates with nonsense fields.
  NoteRecord backwards =
      DatedTemplate(LocalTime("2026-12-22T00:00:00"), LocalTime("2026-12-21T00:00:00"));
  EXPECT_TRUE(client.Summary(backwards).empty());
  // The period is the dentist's day, which has a note, so an empty answer can only come from the
  // owner. The field is unsigned: -7 is stored as 4,294,967,289.
  NoteRecord badPerson =
      DatedTemplate(LocalTime("2026-12-21T00:00:00"), LocalTime("2026-12-21T23:59:59"));
  badPerson.ownerId = static_cast<std::uint32_t>(-7);
  EXPECT_TRUE(client.Summary(badPerson).empty());
  NoteRecord noList = badPerson;
  noList.ownerId = static_cast<std::uint32_t>(-1);
  EXPECT_TRUE(client.Summary(noList).empty());

  // Still serving.
  EXPECT_EQ(client
                .Summary(DatedTemplate(LocalTime("2026-12-21T00:00:00"),
                                       LocalTime("2026-12-21T23:59:59")))
                .size(),
            1u);
}

// The second copy must fail without disturbing the first, which still has to be there to take the
// signal.
TEST_P(StoreService, ASecondCopySaysSoAndSigtermEndsCleanly) {
  ServiceWorld world(GetParam());
  ServiceProcess service(world.ServiceArgs());
  ASSERT_TRUE(service.Ready());
  auto second = testing::RunProgram("vovevare", world.ServiceArgs());
  EXPECT_EQ(second.status, 1);
  EXPECT_NE(second.err.find("already running"), std::string::npos) << second.err;
  service.Signal(SIGTERM);
  // Status 0 means that the service handled SIGTERM and left in the ordinary way, with its queue's
  // name removed as after request 4.
  EXPECT_EQ(service.Wait(std::chrono::seconds(5)), 0);
  os2::Queue probe;
  EXPECT_EQ(os2::DosOpenQueue(&probe, "\\QUEUES\\VOVEVARE"), os2::ERROR_QUE_NAME_NOT_EXIST);
}

}  // namespace quince
