// The server's row policies, tried by a raw libpq client as another user would try them:
// what it may not read it does not see (or sees without details), what it may not write
// it cannot change, whatever it sends. And the same through the service and kexnote.
#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "server_environment.h"
#include "support/service_harness.h"
#include "support/packed_value.h"
#include "timetext/note_record.h"

namespace quince {
namespace {

using testing::AddNote;
using testing::DatedTemplate;
using testing::LocalTime;
using testing::NetTest;
using testing::RawClient;
using testing::ScopedEnv;
using testing::ServiceProcess;
using testing::ServiceWorld;
using testing::StoreKind;

// What a statement did: its state (SQLSTATE, "" when it worked), rows and first column.
struct Answer {
  std::string state;
  int rows = 0;
  std::int64_t affected = 0;
  std::vector<std::string> first;  // the first column of each row, as bytes
};

// A connection of a role of its own choosing, straight to the server.
class RawServerClient {
 public:
  RawServerClient(const std::string& database, const std::string& role) {
    const std::string host = testing::NetServer()->SocketFolder();
    const char* keys[] = {"host", "port", "dbname", "user", nullptr};
    const char* values[] = {host.c_str(), testing::PgCluster::kPort, database.c_str(), role.c_str(),
                            nullptr};
    conn_ = PQconnectdbParams(keys, values, 0);
    EXPECT_EQ(PQstatus(conn_), CONNECTION_OK) << PQerrorMessage(conn_);
  }
  ~RawServerClient() { PQfinish(conn_); }

  // Text parameters, then (when given) a record of 480 bytes in binary.
  Answer Run(const std::string& sql, const std::vector<std::string>& text,
             const void* record = nullptr) {
    std::vector<const char*> values;
    std::vector<int> lengths;
    std::vector<int> formats;
    for (const std::string& value : text) {
      values.push_back(value.c_str());
      lengths.push_back(0);
      formats.push_back(0);
    }
    if (record != nullptr) {
      values.push_back(static_cast<const char*>(record));
      lengths.push_back(kNoteRecordSize);
      formats.push_back(1);
    }
    PGresult* result = PQexecParams(conn_, sql.c_str(), static_cast<int>(values.size()), nullptr,
                                    values.data(), lengths.data(), formats.data(), 1);
    Answer answer;
    const ExecStatusType status = PQresultStatus(result);
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
      const char* state = PQresultErrorField(result, PG_DIAG_SQLSTATE);
      answer.state = state != nullptr ? state : "?";
    } else {
      answer.rows = PQntuples(result);
      const char* affected = PQcmdTuples(result);
      answer.affected = affected != nullptr && *affected ? std::atoll(affected) : 0;
      for (int row = 0; row < answer.rows; ++row)
        answer.first.emplace_back(PQgetvalue(result, row, 0), PQgetlength(result, row, 0));
    }
    PQclear(result);
    return answer;
  }

 private:
  PGconn* conn_ = nullptr;
};

NoteRecord RecordOf(const std::string& bytes) {
  NoteRecord note;
  std::memset(&note, 0, sizeof note);
  std::memcpy(&note, bytes.data(), std::min(bytes.size(), sizeof note));
  return note;
}

constexpr const char* kInsert =
    "INSERT INTO quince.notes (id, start, end_time, type, status, grp, alarm, repeating, long,"
    " record) VALUES ($1, $2, $2, 2, 1, 0, 0, false, false, $3)";

using NetPolicies = NetTest;

TEST_F(NetPolicies, ARawClientCannotReadOrChangeAnotherUsersNotes) {
  ServiceWorld world(StoreKind::kServer);  // ann, person 1
  ASSERT_TRUE(world.AddPerson("bert"));    // person 2
  const auto secret = AddNote(world, {"appointment", "--start", "dec 21 2026 10am", "--what",
                                      "Secret plan", "--who", "Ann only"});
  const auto open = AddNote(world, {"appointment", "--start", "dec 21 2026 11am", "--what",
                                    "Open plan", "--share", "shared"});
  const std::string secretId = std::to_string(secret);
  const std::string openId = std::to_string(open);
  RawServerClient bert(world.ServerDatabase(), "bert");

  // Reads of the table itself: the shared note only.
  Answer read = bert.Run("SELECT record FROM quince.notes ORDER BY id", {});
  ASSERT_EQ(read.state, "");
  ASSERT_EQ(read.rows, 1);
  EXPECT_STREQ(RecordOf(read.first[0]).what, "Open plan");
  EXPECT_EQ(bert.Run("SELECT record FROM quince.notes WHERE id = $1", {secretId}).rows, 0);

  // The view: the private note is there, as a time without any details.
  read = bert.Run("SELECT record FROM quince.note_view WHERE id = $1", {secretId});
  ASSERT_EQ(read.rows, 1);
  const NoteRecord seen = RecordOf(read.first[0]);
  EXPECT_EQ(testing::Value(seen.startTime), LocalTime("2026-12-21T10:00:00"));
  const auto* bytes = reinterpret_cast<const unsigned char*>(&seen);
  bool blank = true;
  for (std::size_t at = 64; at < 428; ++at) blank = blank && bytes[at] == 0;
  EXPECT_TRUE(blank) << seen.what << "/" << seen.who;

  // Writes to ann's notes reach no row, or are refused.
  NoteRecord taken =
      RecordOf(bert.Run("SELECT record FROM quince.note_view WHERE id = $1", {openId}).first[0]);
  std::snprintf(taken.what, sizeof taken.what, "Changed by bert");
  const struct {
    const char* what;
    std::string sql;
    std::vector<std::string> text;
    const NoteRecord* record;
  } writes[] = {
      {"update a private note",
       "UPDATE quince.notes SET status = 9 WHERE id = $1",
       {secretId},
       nullptr},
      {"update a shared note",
       "UPDATE quince.notes SET record = $2 WHERE id = $1",
       {openId},
       &taken},
      {"delete a shared note", "DELETE FROM quince.notes WHERE id = $1", {openId}, nullptr},
      {"delete them all", "DELETE FROM quince.notes", {}, nullptr},
  };
  for (const auto& write : writes) {
    const Answer answer = bert.Run(write.sql, write.text, write.record);
    EXPECT_TRUE(answer.state == "" || answer.state == "42501") << write.what << answer.state;
    EXPECT_EQ(answer.affected, 0) << write.what;
  }

  // A note in ann's name, or one of bert's given to ann, is refused.
  NoteRecord forged = DatedTemplate(LocalTime("2026-12-22T09:00:00"), 0);
  forged.noteId = 4242;
  forged.ownerId = 1;
  EXPECT_EQ(bert.Run(kInsert, {"4242", std::to_string(forged.startTime)}, &forged).state, "42501");
  forged.ownerId = 2;
  ASSERT_EQ(bert.Run(kInsert, {"4242", std::to_string(forged.startTime)}, &forged).state, "");
  forged.ownerId = 1;
  EXPECT_EQ(bert.Run("UPDATE quince.notes SET record = $2 WHERE id = $1", {"4242"}, &forged).state,
            "42501");
  // A note whose columns say one thing and whose record another is refused too.
  forged.ownerId = 2;
  forged.noteId = 4243;
  EXPECT_EQ(bert.Run(kInsert, {"4244", std::to_string(forged.startTime)}, &forged).state, "23514");

  // Nobody makes himself another person, reads another's context or changes the settings.
  std::uint8_t person[480] = {};
  EXPECT_EQ(bert.Run("INSERT INTO quince.items (id, type, name, record, role_name)"
                     " VALUES (99, 5, 'Ann', $1, 'bert2')",
                     {}, person)
                .state,
            "42501");
  EXPECT_EQ(bert.Run("UPDATE quince.items SET role_name = 'bert' WHERE id = 1", {}).state, "42501");
  EXPECT_EQ(bert.Run("SELECT user_id FROM quince.contexts", {}).rows, 1);
  EXPECT_EQ(bert.Run("UPDATE quince.contexts SET second = NULL WHERE user_id = 1", {}).affected, 0);
  EXPECT_EQ(bert.Run("UPDATE quince.settings SET value = 1", {}).state, "42501");
  EXPECT_EQ(bert.Run("SET ROLE ann", {}).state, "42501");

  // Ann's notes are as she left them.
  RawServerClient ann(world.ServerDatabase(), testing::kServerUser);
  read = ann.Run("SELECT record FROM quince.notes WHERE owner = 1 ORDER BY id", {});
  ASSERT_EQ(read.rows, 2);
  EXPECT_STREQ(RecordOf(read.first[0]).what, "Secret plan");
  EXPECT_EQ(testing::Value(RecordOf(read.first[0]).status), 1);
  EXPECT_STREQ(RecordOf(read.first[1]).what, "Open plan");
}

// The same refusals by the family's own road: bert's service and kexnote.
TEST_F(NetPolicies, TheServiceAndKexnoteKeepToThePolicies) {
  ServiceWorld world(StoreKind::kServer);
  ASSERT_TRUE(world.AddPerson("bert"));
  const auto secret = AddNote(world, {"appointment", "--start", "dec 21 2026 10am", "--what",
                                      "Secret plan", "--comment", "Room 4"});
  ScopedEnv user("PGUSER", "bert");
  ServiceProcess service(world.ServiceArgs());
  ASSERT_TRUE(service.Ready());
  RawClient client;
  const auto day = client.Summary(
      DatedTemplate(LocalTime("2026-12-21T00:00:00"), LocalTime("2026-12-21T23:59:59")));
  ASSERT_EQ(day.size(), 1u);
  EXPECT_EQ(testing::Value(day[0].noteId), secret);
  EXPECT_STREQ(day[0].what, "");
  EXPECT_STREQ(day[0].comment, "");
  EXPECT_FALSE(CanSeeDetails(day[0], 2));

  const struct {
    std::vector<std::string> args;
    const char* said;
  } refused[] = {
      {{"delete", std::to_string(secret)}, "another user's"},
      {{"done", std::to_string(secret)}, "another user's"},
      {{"add", "call", "--start", "dec 22 2026 9am", "--owner", "1"}, "not allowed"},
      {{"person", "add", "Carl"}, "kexbuild -net --user"},
  };
  for (const auto& c : refused) {
    const auto run = world.Kexnote(c.args);
    EXPECT_NE(run.status, 0) << c.args[0];
    EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
  }
  ScopedEnv back("PGUSER", testing::kServerUser);
  const auto list = world.Kexnote({"list"});
  EXPECT_NE(list.out.find("Secret plan"), std::string::npos) << list.out;
  EXPECT_NE(list.out.find("\tnew\t"), std::string::npos) << list.out;
}

}  // namespace
}  // namespace quince
