// kexbuild -net and kexnote --net against the tests' server: the schema made once and kept
// at its version, users made from roles, the tools' work on the shared calendar, and no
// password on any command line or in any message.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server_environment.h"
#include "support/service_harness.h"

namespace quince {
namespace {

using testing::NetServer;
using testing::NetTest;
using testing::RunProgram;
using testing::ScopedEnv;
using testing::ServiceWorld;
using testing::StoreKind;

using NetTools = NetTest;

TEST_F(NetTools, KexbuildMakesTheSchemaOnceAndItsUsers) {
  ServiceWorld world(StoreKind::kServer);  // kexbuild -net --user ann has run
  auto again = world.BuildServer({"--user", testing::kServerUser, "--user", "carl=Carl Jones"});
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_NE(again.out.find("is at version 2; left as it is"), std::string::npos) << again.out;
  EXPECT_NE(again.out.find("ann is a user already, person 1"), std::string::npos) << again.out;
  EXPECT_NE(again.out.find("carl is a user now, person 2 (Carl Jones)"), std::string::npos)
      << again.out;
  EXPECT_EQ(again.err, "");
  EXPECT_EQ(world.Kexnote({"person", "list"}).out, "1\tann\n2\tCarl Jones\n");

  // A role that exists but is no user of this calendar is told so.
  ASSERT_TRUE(NetServer()->Sql(world.ServerDatabase(), "CREATE ROLE dora LOGIN"));
  {
    ScopedEnv user("PGUSER", "dora");
    const auto run = world.Kexnote({"list"});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("the database role dora is not a user of the calendar"),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("kexbuild -net --user dora"), std::string::npos);
  }

  // A schema that a newer program made is left alone and refused.
  ASSERT_TRUE(NetServer()->Sql(world.ServerDatabase(),
                               "INSERT INTO quince.migrations (version) VALUES (3)"));
  const auto newer = world.BuildServer({});
  EXPECT_EQ(newer.status, 1);
  EXPECT_NE(newer.err.find("made by a newer program"), std::string::npos) << newer.err;
  const auto service = RunProgram("vovevare", world.ServiceArgs());
  EXPECT_EQ(service.status, 1);
  EXPECT_NE(service.err.find("made by a newer program"), std::string::npos) << service.err;
}

TEST_F(NetTools, ADatabaseWithoutTheSchemaIsNamed) {
  const std::string empty = NetServer()->NewDatabase();
  ASSERT_FALSE(empty.empty());
  ScopedEnv host("PGHOST", NetServer()->SocketFolder());
  ScopedEnv database("PGDATABASE", empty);
  ScopedEnv user("PGUSER", testing::PgCluster::kAdmin);
  const auto run = RunProgram("kexnote", {"list", "--net"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("there is no note schema in the note server (database " + empty),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("(kexbuild -net makes it)"), std::string::npos);
}

// kexnote's work on the shared calendar: notes are the user's own, sharing is chosen per
// note, and what the user may not change is refused with the reason.
TEST_F(NetTools, KexnoteKeepsTheUsersNotes) {
  ServiceWorld world(StoreKind::kServer);
  auto add = world.Kexnote({"add", "meeting", "--start", "2026-12-21 10:00", "--end", "11am",
                            "--what", "Plan", "--share", "busy"});
  ASSERT_EQ(add.status, 0) << add.err;
  const std::string id = add.out.substr(0, add.out.size() - 1);
  EXPECT_EQ(world.Kexnote({"add", "call", "--share", "everyone"}).status, 2);
  EXPECT_EQ(world.Kexnote({"group", "add", "Board"}).status, 0);
  EXPECT_EQ(world.Kexnote({"done", id}).status, 0);
  const auto list = world.Kexnote({"list", "--from", "2026-12-21", "--to", "2026-12-21"});
  EXPECT_EQ(list.out, id + "\t2026-12-21 10:00\t2026-12-21 11:00\tmeeting\tcompleted\tPlan\n");
  EXPECT_EQ(world.Kexnote({"delete", id}).status, 0);
  EXPECT_EQ(world.Kexnote({"delete", id}).status, 1);
  EXPECT_EQ(world.Kexnote({"context", "timeFormat", "0x0036"}).status, 0);
  EXPECT_NE(world.Kexnote({"context"}).out.find("timeFormat 0x0036"), std::string::npos);
}

// --net and --db stand before the command as well as among its arguments.
TEST_F(NetTools, TheDatabaseOptionsMayStandBeforeTheCommand) {
  ServiceWorld world(StoreKind::kServer);
  const std::string uri = "postgresql://" + std::string(testing::kServerUser) + "@/" +
                          world.ServerDatabase() + "?host=" + NetServer()->SocketFolder();
  const auto added = RunProgram("kexnote", {"--net", "add", "call", "--start", "2026-12-21 09:00",
                                            "--what", "Front desk"});
  ASSERT_EQ(added.status, 0) << added.err;
  const std::string line = added.out.substr(0, added.out.size() - 1) +
                           "\t2026-12-21 09:00\t-\tcall\tnew\tFront desk\n";
  ScopedEnv noDatabase("PGDATABASE", "nowhere");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--net", "--db", uri, "list"},
        std::vector<std::string>{"--db", uri, "--net", "list"},
        std::vector<std::string>{"--net", "--db=" + uri, "list"},
        std::vector<std::string>{"--net", "list", "--db", uri}}) {
    const auto run = RunProgram("kexnote", {args.begin(), args.end()});
    EXPECT_EQ(run.status, 0) << args[0] << " " << args[1] << ": " << run.err;
    const auto listed = RunProgram("kexnote", [&] {
      std::vector<std::string> all = args;
      for (const char* more : {"--from", "2026-12-21", "--to", "2026-12-21"}) all.push_back(more);
      return all;
    }());
    EXPECT_EQ(listed.out, line) << args[0] << " " << args[1];
  }
  // Commands without a database say that the option is not theirs.
  const auto refused = RunProgram("kexnote", {"--net", "parse", "monday"});
  EXPECT_EQ(refused.status, 2);
  EXPECT_NE(refused.err.find("--net is an option of the database commands"), std::string::npos)
      << refused.err;
}

// A password never goes on a command line, where every user of the machine reads it: a URI
// that holds one is refused, and the message shows it masked.
TEST_F(NetTools, APasswordInAUriIsRefusedAndNeverShown) {
  const std::vector<std::string> uris = {
      "postgresql://ann:s3cret@localhost/calendar",
      "postgres://ann:s3cret@/calendar?host=/tmp",
      "postgresql:///calendar?user=ann&password=s3cret",
      "postgresql:///calendar?%70assword=s3cret",
      "postgresql:///calendar?sslpassword=s3cret",
  };
  for (const std::string& uri : uris) {
    const std::vector<testing::ProgramRun> runs = {
        RunProgram("vovevare", {"-net", "-db", uri}),
        RunProgram("kexbuild", {"-net", "-db", uri}),
        RunProgram("kexnote", {"list", "--net", "--db", uri}),
    };
    for (const auto& run : runs) {
      EXPECT_EQ(run.status, 2) << uri;
      EXPECT_EQ(run.err.find("s3cret"), std::string::npos) << run.err;
      EXPECT_NE(run.err.find("****"), std::string::npos) << run.err;
      EXPECT_NE(run.err.find("~/.pgpass"), std::string::npos) << run.err;
    }
  }
  // The URI names a server without a password: taken as it is.
  ServiceWorld world(StoreKind::kServer);
  const std::string uri = "postgresql://" + std::string(testing::kServerUser) + "@/" +
                          world.ServerDatabase() + "?host=" + NetServer()->SocketFolder();
  ScopedEnv noDatabase("PGDATABASE", "nowhere");
  const auto run = world.Kexnote({"list", "--db", uri});
  EXPECT_EQ(run.status, 0) << run.err;
}

// The arguments of the editions do not mix.
TEST(NetArguments, EachEditionTakesItsOwnKindOfDatabase) {
  const struct {
    const char* program;
    std::vector<std::string> args;
    const char* said;
  } cases[] = {
      {"vovevare", {"-db", "postgresql:///calendar"}, "add -net"},
      {"vovevare", {"-net", "-db", "/tmp/NOTE.KEX"}, "takes a postgresql:// URI"},
      {"kexnote", {"list", "--db", "postgresql:///calendar"}, "add --net"},
      {"kexnote", {"list", "--net", "--db", "/tmp/NOTE.KEX"}, "takes a postgresql:// URI"},
      {"kexbuild", {"-net", "/tmp"}, "takes no folder"},
      {"kexbuild", {"--user", "ann"}, "for the network edition"},
      {"kexbuild", {"-net", "--user", "ann=A name longer than twenty"}, "1 to 20 characters"},
  };
  for (const auto& c : cases) {
    const auto run = RunProgram(c.program, c.args);
    EXPECT_EQ(run.status, 2) << c.program << " " << c.args[0];
    EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
  }
}

}  // namespace
}  // namespace quince
