// kexnote sync against Radicale and Xandikos started for each case: the first sync, the
// server's changes, the notes' changes and deletions, a sync with nothing to do, a
// conflict, a wrong password, a server that goes away mid-sync, discovery from the
// server's root, an address book.
#include <gtest/gtest.h>

#include <algorithm>

#include "sync_cases.h"

namespace quince::testing {
namespace {

// Runs the real sync program between a note store and a live calendar server, and judges it by its
// exit status, its printed summary and what each side holds afterwards. A case usually puts
// objects on the server or adds notes, calls Link() for the first sync, changes one or both sides,
// then syncs again. Server() acts as a second client, so its requests change the collection
// without the sync knowing. World() and Server() are usable only after SetUp has built the world,
// which is new for each case, so no link or note carries over.
class ServerSync : public ::testing::TestWithParam<DavServerKind> {
 protected:
  void SetUp() override {
    world_ = std::make_unique<SyncWorld>(GetParam(), StoreKind::kFile);
    // A skip in SetUp keeps the case's body from running, so the bodies may assume a started
    // server. Why() covers both a program that is not installed and a start that failed.
    if (!world_->Ready()) GTEST_SKIP() << world_->Why();
  }
  SyncWorld& World() { return *world_; }
  DavServer& Server() { return world_->Server(); }
  // Links the calendar; the output of that first sync.
  ProgramRun Link() {
    ProgramRun run = world_->Sync({Server().CalendarUrl()});
    // ASSERT_EQ needs a function that returns void, so a failed link is only recorded here and the
    // case goes on with the run it gets back.
    EXPECT_EQ(run.status, 0) << run.err;
    return run;
  }
  std::string Object(const std::string& path) {
    std::string body;
    // The status is dropped, so a caller notices a failed GET only by the answer lacking the text
    // it looks for.
    Server().Request("GET", path, "", {}, &body);
    return body;
  }

 private:
  std::unique_ptr<SyncWorld> world_;
};

// Ends each case's name with the server's name instead of an index, so a failure says which server
// it was.
std::string NameOf(const ::testing::TestParamInfo<DavServerKind>& info) {
  return DavServerName(info.param);
}

TEST_P(ServerSync, FirstSyncBringsBothSidesTogether) {
  const std::string calendar = Server().CalendarPath();
  // 18:00 UTC is 10:00 in the tests' Pacific standard time, which is the hour the note list must
  // show below.
  ASSERT_EQ(Server().Put(calendar + "dentist.ics",
                         EventText("dentist@phone", "Dentist", "20261221T180000Z",
                                   "20261221T190000Z", "LOCATION:Main St 5\r\n")),
            201);
  ASSERT_NE(AddNote(World().Notes(), {"appointment", "--start", "2026-12-22 12:00", "--end",
                                      "13:00", "--what", "Lunch with Bo"}),
            0u);
  const ProgramRun run = Link();
  EXPECT_NE(run.out.find("1 note from the server, 1 note sent"), std::string::npos) << run.out;

  const auto notes = World().December();
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_EQ(LinesWith(notes, "2026-12-21 10:00\t2026-12-21 11:00\tappointment\tnew\tDentist"), 1);
  const auto members = Server().Members(calendar);
  ASSERT_EQ(members.size(), 2u);
  // The listing's order is not relied on: the uploaded object is told from dentist.ics by the
  // "quince-" in its path.
  const auto sent = std::find_if(members.begin(), members.end(), [](const std::string& path) {
    return path.find("quince-") != std::string::npos;
  });
  ASSERT_NE(sent, members.end());
  const std::string text = Object(*sent);
  EXPECT_NE(text.find("SUMMARY:Lunch with Bo"), std::string::npos) << text;
  // The note's local 12:00 goes up as 20:00 UTC, eight hours on, the reverse of the shift checked
  // for Dentist.
  EXPECT_NE(text.find("DTSTART:20261222T200000Z"), std::string::npos) << text;

  const ProgramRun list = World().Sync({"--list"});
  EXPECT_EQ(list.status, 0);
  EXPECT_NE(list.out.find(Server().CalendarUrl() + "\t2 notes\t(new notes go here)"), std::string::npos)
      << list.out;
}

TEST_P(ServerSync, ChangesOnTheServerArrive) {
  const std::string calendar = Server().CalendarPath();
  for (const char* name : {"a", "b"})
    ASSERT_EQ(Server().Put(calendar + name + ".ics",
                           EventText(std::string(name) + "@phone", std::string("Event ") + name,
                                     "20261221T180000Z", "20261221T190000Z")),
              201);
  Link();
  // Both events must be here before the server changes; otherwise the next sync could not report
  // one as changed and one as deleted.
  ASSERT_EQ(World().December().size(), 2u);
  // Another client changes a, deletes b and adds c.
  ASSERT_EQ(Server().Put(calendar + "a.ics", EventText("a@phone", "Event a moved", "20261223T180000Z",
                                                        "20261223T190000Z")),
            Server().Put(calendar + "a.ics", EventText("a@phone", "Event a moved", "20261223T180000Z",
                                                        "20261223T190000Z")));
  // Dividing by 100 keeps the status class, so 200 and 204 both count as success.
  ASSERT_EQ(Server().Request("DELETE", calendar + "b.ics") / 100, 2);
  ASSERT_EQ(Server().Put(calendar + "c.ics",
                         EventText("c@phone", "Event c", "20261224T180000Z", "20261224T190000Z")),
            201);
  const ProgramRun run = World().Sync();
  ASSERT_EQ(run.status, 0) << run.err;
  // One count for each change: c is new, a is changed, b is deleted. Two notes plus one less one
  // leaves the two expected below.
  EXPECT_NE(run.out.find("1 note from the server, 1 note changed from the server, 1 note deleted "
                         "as on the server"),
            std::string::npos)
      << run.out;
  const auto notes = World().December();
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_EQ(LinesWith(notes, "2026-12-23 10:00\t2026-12-23 11:00\tappointment\tnew\tEvent a moved"), 1);
  EXPECT_EQ(LinesWith(notes, "Event c"), 1);
  EXPECT_EQ(LinesWith(notes, "Event b"), 0);
}

TEST_P(ServerSync, ChangesAndDeletionsHereGoUp) {
  Link();
  const std::uint32_t report =
      AddNote(World().Notes(), {"todo", "--start", "2026-12-20", "--what", "Report"});
  const std::uint32_t party = AddNote(World().Notes(), {"appointment", "--start", "2026-12-24 18:00",
                                                       "--what", "Party"});
  // AddNote gives 0 when it fails, and the product is 0 if either id is, so one check covers both.
  ASSERT_NE(report * party, 0u);
  ProgramRun run = World().Sync();
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("2 notes sent"), std::string::npos) << run.out;
  ASSERT_EQ(Server().Members(Server().CalendarPath()).size(), 2u);

  ASSERT_EQ(World().Kexnote({"done", std::to_string(report)}).status, 0);
  ASSERT_EQ(World().Kexnote({"delete", std::to_string(party)}).status, 0);
  run = World().Sync();
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("1 change sent, 1 deletion sent"), std::string::npos) << run.out;
  const auto members = Server().Members(Server().CalendarPath());
  ASSERT_EQ(members.size(), 1u);
  const std::string text = Object(members.front());
  EXPECT_NE(text.find("SUMMARY:Report"), std::string::npos) << text;
  EXPECT_NE(text.find("STATUS:COMPLETED"), std::string::npos) << text;
}

TEST_P(ServerSync, NothingChangedWritesNothing) {
  ASSERT_EQ(Server().Put(Server().CalendarPath() + "a.ics",
                         EventText("a@phone", "Event a", "20261221T180000Z", "20261221T190000Z")),
            201);
  // A note from this side makes the first sync upload something, so the later quiet run also shows
  // that the sync does not take its own upload for a server change.
  AddNote(World().Notes(), {"appointment", "--start", "2026-12-22 12:00", "--what", "Lunch"});
  Link();
  // The first sync may go round once more to learn the token of its own uploads.
  ASSERT_EQ(World().Sync().status, 0);
  const std::string before = Server().CollectionTag(Server().CalendarPath());
  // Without this check, two failed lookups would give equal empty tags and the comparison at the
  // end would prove nothing.
  ASSERT_FALSE(before.empty());
  const ProgramRun run = World().Sync({"--verbose"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("nothing changed"), std::string::npos) << run.out;
  // The verbose trace goes to the error stream; the space after each method name ties the match to
  // a request rather than to a longer word.
  for (const char* write : {"PUT ", "DELETE ", "MKCOL ", "PROPPATCH ", "MOVE "})
    EXPECT_EQ(run.err.find(write), std::string::npos) << run.err;
  // A single read has to be enough to learn that nothing changed, however many objects the
  // collection holds.
  EXPECT_NE(run.err.find("1 requests, 0 of them writes"), std::string::npos) << run.err;
  EXPECT_EQ(Server().CollectionTag(Server().CalendarPath()), before);
  EXPECT_EQ(World().December().size(), 2u);
}

TEST_P(ServerSync, AConflictKeepsBothVersions) {
  const std::string path = Server().CalendarPath() + "todo.ics";
  const std::string todo =
      "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Tests//EN\r\nBEGIN:VTODO\r\nUID:todo@phone\r\n"
      "DTSTAMP:20261201T000000Z\r\nDUE;VALUE=DATE:20261220\r\nSUMMARY:SUMMARY_TEXT\r\nEND:VTODO\r\n"
      "END:VCALENDAR\r\n";
  // Copies the template on each call, so the placeholder is there every time; 12 is the length of
  // SUMMARY_TEXT. The UID stays the same, which makes the later PUT a new version of the same
  // item.
  auto with = [&](const std::string& summary) {
    std::string text = todo;
    text.replace(text.find("SUMMARY_TEXT"), 12, summary);
    return text;
  };
  ASSERT_EQ(Server().Put(path, with("Report")), 201);
  Link();
  auto notes = World().December();
  ASSERT_EQ(notes.size(), 1u);
  // The id is the first tab-separated field of a list line.
  const std::string id = notes.front().substr(0, notes.front().find('\t'));
  // Both sides change the item.
  ASSERT_EQ(Server().Put(path, with("Report (final)")) / 100, 2);
  // The server changed the summary and this side only the status. The edits touch different
  // fields, yet the sync must report a conflict and not merge them.
  ASSERT_EQ(World().Kexnote({"done", id}).status, 0);
  const ProgramRun run = World().Sync();
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("1 conflict"), std::string::npos) << run.out;
  // The message names the note by its summary here, "Report", not by the server's new one.
  EXPECT_NE(run.out.find("conflict: note " + id + " \"Report\" was changed here and on the server"),
            std::string::npos)
      << run.out;
  notes = World().December();
  ASSERT_EQ(notes.size(), 2u);
  // The server's version holds, the note as it was here is a copy that says so; both are
  // on the server now.
  EXPECT_EQ(LinesWith(notes, id + "\t2026-12-20 00:00\t-\ttodo\tnew\tReport (final)"), 1);
  // The copy keeps the completed state set here, so the local edit survives under the new summary.
  EXPECT_EQ(LinesWith(notes, "todo\tcompleted\tConflict: Report"), 1);
  EXPECT_EQ(Server().Members(Server().CalendarPath()).size(), 2u);
  EXPECT_NE(Object(path).find("SUMMARY:Report (final)"), std::string::npos);
}

TEST_P(ServerSync, AWrongPasswordChangesNothing) {
  // Only the sync reads this file. Server() goes on using the real password, so the PUT below
  // still succeeds.
  World().WriteNetrc(Server().NetrcLine("not-the-password"));
  ASSERT_EQ(Server().Put(Server().CalendarPath() + "a.ics",
                         EventText("a@phone", "Event a", "20261221T180000Z", "20261221T190000Z")),
            201);
  ProgramRun run = World().Sync({Server().CalendarUrl()});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("the server 127.0.0.1:" + std::to_string(Server().Port()) +
                         " refused the account ann (401 Unauthorized"),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("nothing was changed"), std::string::npos) << run.err;
  // The rejected password must not appear in the error text.
  EXPECT_EQ(run.err.find("not-the-password"), std::string::npos);
  EXPECT_TRUE(World().December().empty());
  // A refused first sync must not leave a link behind, or later runs would keep trying a
  // collection that never worked.
  run = World().Sync({"--list"});
  EXPECT_NE(run.out.find("no calendar or address book is linked"), std::string::npos) << run.out;

  // Linked with the right password, then refused: the notes stay as they were.
  World().WriteNetrc(Server().NetrcLine());
  Link();
  World().WriteNetrc(Server().NetrcLine("not-the-password"));
  // Gives the refused sync something it could get wrong: if it took the refusal for an empty
  // collection, it would delete the note. The one note left at the end shows that it does not.
  ASSERT_EQ(Server().Request("DELETE", Server().CalendarPath() + "a.ics") / 100, 2);
  run = World().Sync();
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("refused the account ann"), std::string::npos) << run.err;
  EXPECT_EQ(World().December().size(), 1u);
}

TEST_P(ServerSync, AServerThatGoesAwayMidSyncIsResumedWithoutCopies) {
  // Enough objects for several batches; the proxy lets the look at the URL, the probe,
  // the listing and one batch through, then the server is gone.
  const std::string calendar = Server().CalendarPath();
  for (int i = 0; i < 300; ++i) {
    // i % 20 gives the days 10 to 29, two digits each, so e0 falls on 20261210 and e19 on
    // 20261229. All lie within the range December() lists.
    const std::string day = std::to_string(10 + i % 20);
    ASSERT_EQ(Server().Put(calendar + "e" + std::to_string(i) + ".ics",
                           EventText("e" + std::to_string(i) + "@phone", "Event " + std::to_string(i),
                                     "202612" + day + "T180000Z", "202612" + day + "T190000Z")),
              201);
  }
  for (int i = 0; i < 3; ++i)
    AddNote(World().Notes(), {"appointment", "--start", "2026-12-2" + std::to_string(i) + " 09:00",
                              "--what", "Here " + std::to_string(i)});
  const int port = Server().StartProxy(4);
  ASSERT_NE(port, 0);
  // The link remembers the proxy's address, so each later proxy has to open on the same port for a
  // plain sync to reach the server again.
  const std::string url = "http://127.0.0.1:" + std::to_string(port) + Server().CalendarPath();
  ProgramRun run = World().Sync({url});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("cannot reach 127.0.0.1:" + std::to_string(port)), std::string::npos) << run.err;
  const std::size_t partial = World().December().size();
  // More than the three notes made here means that part of the download was kept; fewer than 303
  // means that the sync really was cut short.
  EXPECT_GT(partial, 3u);
  EXPECT_LT(partial, 303u);

  // Back, then gone again while the notes here go up (the probe, the listing, the
  // batch left, one upload): the next upload reaches the server, its answer is lost.
  ASSERT_EQ(Server().StartProxy(4, port), port);
  run = World().Sync();
  EXPECT_EQ(run.status, 1) << run.out;
  // With -1 the proxy forwards everything, so this run can finish what the two broken ones left.
  ASSERT_EQ(Server().StartProxy(-1, port), port);
  run = World().Sync();
  ASSERT_EQ(run.status, 0) << run.err;
  // 300 events and 3 notes make 303 on both sides. A higher count on the server would mean that
  // the upload whose answer was lost had been sent again as a second object.
  EXPECT_EQ(World().December().size(), 303u);
  EXPECT_EQ(Server().Members(calendar).size(), 303u);
  run = World().Sync();
  EXPECT_NE(run.out.find("nothing changed"), std::string::npos) << run.out;
}

TEST_P(ServerSync, DiscoveryFromTheServersRoot) {
  // Status 2 tells a choice left to the user from a failure, which gives 1 in the cases above.
  ProgramRun run = World().Sync({Server().Root()});
  // Each server holds a calendar and an address book for the user: both are listed to
  // pick from, and nothing is linked until one is picked.
  EXPECT_EQ(run.status, 2) << run.err;
  EXPECT_NE(run.out.find("2 collections at " + Server().Root()), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("calendar"), std::string::npos);
  EXPECT_NE(run.out.find(Server().CalendarUrl()), std::string::npos) << run.out;
  EXPECT_NE(run.out.find(Server().AddressBookUrl()), std::string::npos) << run.out;
  run = World().Sync({"--list"});
  EXPECT_NE(run.out.find("no calendar or address book is linked"), std::string::npos) << run.out;
  // Given the calendar, the sync links it.
  Link();
  run = World().Sync({"--list"});
  EXPECT_NE(run.out.find(Server().CalendarUrl()), std::string::npos) << run.out;
}

TEST_P(ServerSync, AnAddressBookLinksThePhoneBook) {
  const std::string book = Server().AddressBookPath();
  ASSERT_EQ(Server().Put(book + "bo.vcf",
                         "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:bo@phone\r\nFN:Bo Berg\r\nN:Berg;Bo;;;\r\n"
                         "TEL:+1 555 0111\r\nEND:VCARD\r\n"),
            201);
  // The comma in the name is there on purpose: a vCard needs it escaped, so the uploaded card must
  // read FN:Lee\, Ann.
  ASSERT_NE(AddNote(World().Notes(), {"phonebook", "--who", "Lee, Ann", "--what", "+1 555 0100"}), 0u);
  AddNote(World().Notes(), {"appointment", "--start", "2026-12-22 12:00", "--what", "Lunch"});
  ProgramRun run = World().Sync({Server().AddressBookUrl()});
  ASSERT_EQ(run.status, 0) << run.err;
  // Two notes exist here but only one is sent, because the appointment does not fit an address
  // book.
  EXPECT_NE(run.out.find("1 note from the server, 1 note sent"), std::string::npos) << run.out;
  run = World().Kexnote({"list", "--type", "phonebook"});
  EXPECT_NE(run.out.find("Bo Berg"), std::string::npos) << run.out;
  const auto members = Server().Members(book);
  ASSERT_EQ(members.size(), 2u);
  std::string cards;
  // All cards are joined first, so the checks do not depend on the order in which the server lists
  // them.
  for (const std::string& member : members) cards += Object(member);
  EXPECT_NE(cards.find("FN:Lee\\, Ann"), std::string::npos) << cards;
  // The appointment belongs in a calendar, which is not linked.
  EXPECT_EQ(cards.find("Lunch"), std::string::npos);
}

TEST_P(ServerSync, RunningClientsAreToldWhatASyncChanged) {
  Link();
  // The service runs on the same notes that the sync, a separate program, is about to change.
  ServiceProcess service(World().Notes().ServiceArgs());
  ASSERT_TRUE(service.Ready());
  RawClient client;
  client.Send(55);
  // Taking the answer to the client's own message first leaves the next read for the one the sync
  // causes.
  ASSERT_EQ(client.ReadRequest().id, 95u);
  ASSERT_EQ(Server().Put(Server().CalendarPath() + "a.ics",
                         EventText("a@phone", "Event a", "20261221T180000Z", "20261221T190000Z")),
            201);
  ASSERT_EQ(World().Sync().status, 0);
  // The database-change message, as after any other program's change of the notes.
  const Received changed = client.ReadRequest(std::chrono::seconds(6));
  ASSERT_EQ(changed.code, 0);
  EXPECT_EQ(changed.id, 19u);
  // Asks the running service rather than the store, so it also shows that the service serves the
  // new note. The event's 10:00 local start lies within the day asked for.
  const auto notes = client.Summary(DatedTemplate(LocalTime("2026-12-21T00:00:00"),
                                                  LocalTime("2026-12-21T23:59:59")));
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_STREQ(notes[0].what, "Event a");
}

// Runs every case once for each server kind.
INSTANTIATE_TEST_SUITE_P(Servers, ServerSync,
                         ::testing::Values(DavServerKind::kRadicale, DavServerKind::kXandikos),
                         NameOf);

}  // namespace
}  // namespace quince::testing
