// vovevare as a process over a file of its own: the cases of service_cases.cpp, and those
// of the file alone (person filters, foreign files, the database's and runtime folder's
// checks).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <thread>

#include "common/id_list.h"
#include "kex/store/sqlite_note_store.h"
#include "platform/os2_codes.h"
#include "protocol/buffer_layout.h"
#include "protocol/request_ids.h"
#include "protocol/roles.h"
#include "protocol/typed_item_record.h"
#include "service_cases.h"
#include "support/packed_value.h"
#include "support/service_harness.h"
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

// The person filter: Alice's notes and nobody's; a list of one person (-1) likewise. (On a
// server every note is a user's: its tests are the server's own.)
TEST(KexService, PersonFiltersOfOnePersonAndOfAList) {
  ServiceWorld world;
  ASSERT_EQ(world.Kexnote({"person", "add", "Alice"}).status, 0);
  const auto alices = AddNote(world, {"call", "--start", "dec 17 2026 9am", "--owner", "Alice"});
  const auto nobodys = AddNote(world, {"call", "--start", "dec 17 2026 10am"});
  ServiceProcess service;
  ASSERT_TRUE(service.Ready());
  RawClient client;
  auto ids = [](const std::vector<NoteRecord>& notes) {
    std::vector<std::uint32_t> out;
    for (const NoteRecord& note : notes) out.push_back(note.noteId);
    return out;
  };
  std::string aliceId = world.Kexnote({"person", "list"}).out;
  const std::uint32_t alice =
      static_cast<std::uint32_t>(std::stoul(aliceId.substr(aliceId.find('\n') + 1)));
  NoteRecord people =
      DatedTemplate(LocalTime("2026-12-17T00:00:00"), LocalTime("2026-12-17T23:59:59"));
  people.ownerId = alice;
  EXPECT_EQ(ids(client.Summary(people)), (std::vector<std::uint32_t>{alices, nobodys}));
  people.ownerId = 1;
  EXPECT_EQ(ids(client.Summary(people)), (std::vector<std::uint32_t>{nobodys}));
  IdList only;
  IdListAdd(alice, nullptr, &only);
  IdListWriteBlock(only, people.commentMore, sizeof people.commentMore);
  people.ownerId = static_cast<std::uint32_t>(-1);
  EXPECT_EQ(ids(client.Summary(people)), (std::vector<std::uint32_t>{alices}));
}


TEST(KexService, AForeignOrNewerDatabaseIsRefused) {
  ServiceWorld world;
  testing::TempDir dir;
  const auto foreign = dir.path() / "foreign.db";
  testing::WriteFileBytes(foreign, "this is no database at all, just text that is long enough");
  auto run = testing::RunProgram("vovevare", {"-db", foreign.string()});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("not a note database"), std::string::npos) << run.err;
}

// Only kexbuild makes databases: a database named with -db or $QUINCE_DB that is not
// there is an error, not a new empty calendar.
TEST(KexService, ANamedDatabaseMustExist) {
  ServiceWorld world;
  testing::TempDir dir;
  const std::string missing = (dir.path() / "typo.kex").string();
  const std::string said =
      "vovevare: the note database " + missing + " does not exist (kexbuild makes one)\n";
  auto run = testing::RunProgram("vovevare", {"-db", missing});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, said);
  testing::ScopedEnv named("QUINCE_DB", missing);
  run = testing::RunProgram("vovevare", {});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, said);
  EXPECT_FALSE(std::filesystem::exists(missing));
}

// Another user who made the victim's runtime folder first (in a shared temporary folder)
// could end the victim's service or take its place: the service refuses that folder.
TEST(KexService, ARuntimeFolderMadeByAnotherUserIsRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "acting as another user needs root";
  ServiceWorld world;
  testing::TempDir shared;
  chmod(shared.path().c_str(), 01777);  // as /tmp is
  testing::ScopedEnv runtime("QUINCE_RUNTIME", std::nullopt);
  testing::ScopedEnv xdg("XDG_RUNTIME_DIR", std::nullopt);
  testing::ScopedEnv tmpdir("TMPDIR", shared.path().string());
  const std::filesystem::path folder = shared.path() / ("quince-" + std::to_string(geteuid()));
  const pid_t child = fork();
  if (child == 0) {
    if (setresgid(65534, 65534, 65534) != 0 || setresuid(65534, 65534, 65534) != 0) _exit(1);
    if (mkdir(folder.c_str(), 0777) != 0 || mkdir((folder / "QUEUES").c_str(), 0777) != 0)
      _exit(2);
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_EQ(WEXITSTATUS(status), 0);
  const auto run = testing::RunProgram("vovevare", {"-db", world.Database().string()});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("vovevare: the runtime folder " + folder.string() +
                         " is not safe to use: it belongs to another user (uid 65534)"),
            std::string::npos)
      << run.err;
  EXPECT_TRUE(std::filesystem::is_empty(folder / "QUEUES"));
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(File, StoreService, ::testing::Values(testing::StoreKind::kFile));

}  // namespace quince
