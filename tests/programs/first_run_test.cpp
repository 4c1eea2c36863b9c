// Programs installed in the system's folders (PREFIX/bin beside PREFIX/share/quinceweb, as
// the package lays them out) on a fresh home: the notes, the pages and the settings go to
// the user's folders by the XDG rules, made on first use, never beside the programs (even
// for a user who could write there), and the service starts when a note is added.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <thread>

#include "support/service_harness.h"
#include "support/test_support.h"

namespace quince {
namespace {

namespace fs = std::filesystem;
using testing::ProgramRun;
using testing::RawClient;
using testing::ReadFileBytes;
using testing::RunProgram;
using testing::ScopedEnv;
using testing::TempDir;
using testing::TestHome;
using testing::WriteFileBytes;

// A prefix with copies of the programs in bin and the start page and icons in
// share/quinceweb/HTML; a fresh home with no XDG variables, no database named, a private
// runtime folder, the zone and the clock pinned.
class FirstRunTest : public ::testing::Test {
 protected:
  FirstRunTest()
      : homeEnv_("HOME", home_.path().string()),
        quinceHome_("QUINCE_HOME", std::nullopt),
        dataHome_("XDG_DATA_HOME", std::nullopt),
        configHome_("XDG_CONFIG_HOME", std::nullopt),
        database_("QUINCE_DB", std::nullopt),
        runtimeEnv_("QUINCE_RUNTIME", runtime_.path().string()),
        zone_("QUINCE_TZ", "PST8PDT"),
        now_("QUINCE_NOW", "2026-12-16T10:00:00") {
    fs::create_directories(bin());
    for (const char* program : {"kexnote", "kexbuild", "vovevare", "qwebgen", "qprf"})
      fs::copy_file(testing::ProgramPath(program), bin() / program);
    const fs::path html = prefix_.path() / "share" / "quinceweb" / "HTML";
    fs::create_directories(html);
    fs::copy_file(testing::SourceTree() / "data" / "QWEB.HTM", html / "QWEB.HTM");
    fs::copy(testing::SourceTree() / "data" / "GRAPHICS", html / "GRAPHICS");
    fs::current_path(work_.path());
  }
  ~FirstRunTest() override {
    // The service a program started ends.
    if (fs::exists(runtime_.path() / "QUEUES" / "VOVEVARE")) RawClient().Send(4);
  }

  fs::path bin() const { return prefix_.path() / "bin"; }
  fs::path data() const { return home_.path() / ".local" / "share" / "quince"; }
  fs::path config() const { return home_.path() / ".config" / "quince"; }
  ProgramRun Run(const std::string& program, const std::vector<std::string>& args) const {
    return RunProgram((bin() / program).string(), args);
  }

  TempDir prefix_, home_, work_, runtime_;
  TestHome drives_;  // puts the working directory back
  ScopedEnv homeEnv_, quinceHome_, dataHome_, configHome_, database_, runtimeEnv_, zone_, now_;
};

TEST_F(FirstRunTest, NotesPagesAndSettingsGoToTheUsersFolders) {
  // A start page the user changed is theirs; the icons that are missing are added.
  fs::create_directories(data() / "HTML");
  WriteFileBytes(data() / "HTML" / "QWEB.HTM", "my own start page");

  const ProgramRun added =
      Run("kexnote", {"add", "appointment", "--start", "tomorrow 9am", "--what", "Dentist"});
  ASSERT_EQ(added.status, 0) << added.err;
  EXPECT_EQ(added.err, "kexnote: the KEX service was not running; started it on the database " +
                           (data() / "NOTE.KEX").string() + "\n");
  EXPECT_TRUE(fs::is_regular_file(data() / "NOTE.KEX"));
  EXPECT_TRUE(fs::exists(runtime_.path() / "QUEUES" / "VOVEVARE"));

  // The service runs now; the page goes where it is told and shows its icons from there.
  const ProgramRun week = Run("qwebgen", {"--view", "week", "-o", "week.htm"});
  ASSERT_EQ(week.status, 0) << week.err;
  EXPECT_EQ(week.err, "");
  const std::string page = ReadFileBytes(work_.path() / "week.htm");
  EXPECT_NE(page.find("Dentist"), std::string::npos) << page;
  std::smatch image;
  ASSERT_TRUE(std::regex_search(page, image, std::regex("<IMG SRC=\"([^\"]+)\"")));
  EXPECT_TRUE(fs::is_regular_file(work_.path() / image[1].str())) << image[1];
  EXPECT_EQ(ReadFileBytes(data() / "HTML" / "QWEB.HTM"), "my own start page");
  EXPECT_TRUE(fs::is_regular_file(data() / "HTML" / "GRAPHICS" / "Appt.GIF"));

  // Without -o the page goes into the user's HTML folder.
  const ProgramRun day = Run("qwebgen", {"--view", "day"});
  ASSERT_EQ(day.status, 0) << day.err;
  EXPECT_EQ(day.out, (data() / "HTML" / "Day.htm").string() + "\n");

  // The settings are the user's Qweb.ini in the configuration folder.
  const fs::path pages = home_.path() / "pages";
  fs::create_directories(pages);
  ASSERT_TRUE(fs::is_directory(config()));
  ASSERT_EQ(Run("qprf", {"set", (config() / "Qweb.ini").string(), "UserOptions", "DefaultDir",
                         pages.string()})
                .status,
            0);
  const ProgramRun chosen = Run("qwebgen", {"--view", "day"});
  EXPECT_EQ(chosen.out, (pages / "Day.htm").string() + "\n") << chosen.err;

  // Nothing went beside the programs, nothing else into the current folder.
  int programs = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(bin())) ++programs;
  EXPECT_EQ(programs, 5);
  int here = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(work_.path())) ++here;
  EXPECT_EQ(here, 1);
}

// The XDG variables name the folders; a database a user names is never made for them, and
// no service is started on it.
TEST_F(FirstRunTest, TheXdgFoldersAndANamedDatabase) {
  ScopedEnv data("XDG_DATA_HOME", (home_.path() / "data").string());
  const ProgramRun built = Run("kexbuild", {});
  ASSERT_EQ(built.status, 0) << built.err;
  EXPECT_TRUE(fs::is_regular_file(home_.path() / "data" / "quince" / "NOTE.KEX"));

  ScopedEnv named("QUINCE_DB", (home_.path() / "mine.kex").string());
  const ProgramRun list = Run("kexnote", {"list"});
  EXPECT_EQ(list.status, 1);
  EXPECT_NE(list.err.find("kexbuild"), std::string::npos) << list.err;
  EXPECT_FALSE(fs::exists(home_.path() / "mine.kex"));
  EXPECT_FALSE(fs::exists(runtime_.path() / "QUEUES" / "VOVEVARE"));
}

// In a folder of its own (an installation's, a script's) kexnote makes the default database
// beside itself for the user, and leaves starting the service to whoever runs the programs,
// who may start it next.
TEST(FirstRunInAFolderOfItsOwn, TheDatabaseIsMadeAndNoServiceStarted) {
  TestHome home;
  TempDir runtime;
  ScopedEnv runtimeEnv("QUINCE_RUNTIME", runtime.path().string());
  ScopedEnv database("QUINCE_DB", std::nullopt);
  const fs::path programs = home.Drive('c') / "QUINCE";
  fs::create_directories(programs);
  for (const char* program : {"kexnote", "vovevare"})
    fs::copy_file(testing::ProgramPath(program), programs / program);

  const ProgramRun added = RunProgram((programs / "kexnote").string(),
                                      {"add", "todo", "--what", "Order toner"});
  ASSERT_EQ(added.status, 0) << added.err;
  EXPECT_EQ(added.err, "");
  EXPECT_FALSE(fs::exists(runtime.path() / "QUEUES" / "VOVEVARE"));
  // Made as kexbuild makes it: the user is its first person.
  const ProgramRun persons = RunProgram((programs / "kexnote").string(), {"person", "list"});
  EXPECT_EQ(persons.status, 0) << persons.err;
  EXPECT_EQ(persons.out.rfind("1\t", 0), 0u) << persons.out;
  EXPECT_TRUE(fs::is_regular_file(programs / "NOTE.KEX"));
}

// The service makes a missing default database as kexbuild does, so that a page made from
// it has the user's context and the user as a person.
TEST(FirstRunInAFolderOfItsOwn, TheServiceMakesTheDatabaseForTheUser) {
  TestHome home;
  TempDir runtime;
  ScopedEnv runtimeEnv("QUINCE_RUNTIME", runtime.path().string());
  ScopedEnv database("QUINCE_DB", std::nullopt);
  const fs::path programs = home.Drive('c') / "QUINCE";
  fs::create_directories(programs);
  for (const char* program : {"kexnote", "vovevare"})
    fs::copy_file(testing::ProgramPath(program), programs / program);

  const pid_t service = testing::StartProgram((programs / "vovevare").string(), {});
  ASSERT_GT(service, 0);
  for (int i = 0; i < 500 && !fs::exists(runtime.path() / "QUEUES" / "VOVEVARE"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  RawClient().Send(4);
  int status = -1;
  waitpid(service, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

  const ProgramRun persons = RunProgram((programs / "kexnote").string(), {"person", "list"});
  EXPECT_EQ(persons.status, 0) << persons.err;
  EXPECT_EQ(persons.out.rfind("1\t", 0), 0u) << persons.out;
  const ProgramRun context = RunProgram((programs / "kexnote").string(), {"context"});
  EXPECT_NE(context.out.find("timeFormat 0x0016\n"), std::string::npos) << context.out;
}

}  // namespace
}  // namespace quince
