// kexnote --net sync: the workgroup's store keeps each user's links and items, which the
// other users of the calendar can neither read nor change.
#include <gtest/gtest.h>

#include "../sync/sync_cases.h"
#include "server_environment.h"

namespace quince {
namespace {

using testing::DavServerKind;
using testing::NetServer;
using testing::NetTest;
using testing::StoreKind;
using testing::SyncWorld;

using NetSync = NetTest;

TEST_F(NetSync, TheLinksAndItemsAreTheUsersOwn) {
  SyncWorld world(DavServerKind::kRadicale, StoreKind::kServer);
  if (!world.Ready()) GTEST_SKIP() << world.Why();
  testing::DavServer& server = world.Server();
  ASSERT_EQ(server.Put(server.CalendarPath() + "a.ics",
                       testing::EventText("a@phone", "Dentist", "20261221T180000Z", "20261221T190000Z")),
            201);
  ASSERT_NE(testing::AddNote(world.Notes(), {"appointment", "--start", "2026-12-22 12:00", "--what",
                                             "Lunch with Bo"}),
            0u);
  auto run = world.Sync({server.CalendarUrl()});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("1 note from the server, 1 note sent"), std::string::npos) << run.out;
  EXPECT_EQ(world.December().size(), 2u);
  EXPECT_EQ(server.Members(server.CalendarPath()).size(), 2u);
  run = world.Sync();
  EXPECT_NE(run.out.find("nothing changed"), std::string::npos) << run.out;

  // Another user of the calendar sees no link and no item of ann's, and cannot add one.
  ASSERT_TRUE(world.Notes().AddPerson("bert"));
  const std::string database = world.Notes().ServerDatabase();
  auto seen = NetServer()->Sql(database,
                               "SELECT (SELECT count(*) FROM quince.sync_links) || '/' ||"
                               " (SELECT count(*) FROM quince.sync_items)",
                               "bert");
  ASSERT_TRUE(seen.has_value()) << NetServer()->Error();
  EXPECT_NE(seen->find("0/0"), std::string::npos) << *seen;
  auto own = NetServer()->Sql(database, "SELECT count(*) FROM quince.sync_items", "postgres");
  ASSERT_TRUE(own.has_value());
  EXPECT_NE(own->find("2"), std::string::npos) << *own;
  auto forged = NetServer()->Sql(database,
                                 "INSERT INTO quince.sync_items (owner, note, link, href, etag, hash,"
                                 " uid, shared) SELECT 1, 99, id, '/x', '', 0, 'x', 0 FROM"
                                 " quince.sync_links",
                                 "bert");
  // Either refused, or it reached no link of ann's: ann's items stay as they were.
  own = NetServer()->Sql(database, "SELECT count(*) FROM quince.sync_items", "postgres");
  ASSERT_TRUE(own.has_value());
  EXPECT_NE(own->find("2"), std::string::npos) << *own;
  (void)forged;
}

}  // namespace
}  // namespace quince
