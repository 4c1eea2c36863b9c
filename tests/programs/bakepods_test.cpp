// bakepods: the pods of the standard views, as the viewer reads them.
#include <gtest/gtest.h>

#include <filesystem>

#include "common/profile_access.h"
#include "support/local_time.h"
#include "support/packed_value.h"
#include "support/test_support.h"
#include "timetext/note_record.h"
#include "session/dropped_inputs.h"

namespace quince {
namespace {

using testing::Local;
using testing::RunProgram;
using testing::ScopedEnv;
using testing::TestHome;
using testing::Value;

TEST(Bakepods, WritesThePodsOfTheStandardViews) {
  TestHome home;
  ScopedEnv now("QUINCE_NOW", "2026-12-16T10:00:00");  // a Wednesday
  const std::filesystem::path pods = home.Drive('C') / "QUINCE" / "PODS";
  // Only the parent folder is made here, so the program has to create PODS itself.
  std::filesystem::create_directories(pods.parent_path());
  auto run = RunProgram("bakepods", {"C:\\QUINCE\\PODS"});
  ASSERT_EQ(run.status, 0) << run.err;
  // Paths a shell can open.
  std::string expected;
  for (const char* name : {"Today.pod", "Week.pod", "Month.pod", "Todo.pod", "Phonebk.pod"})
    expected += (pods / name).string() + "\n";
  // The whole output is compared, so the order of the five names counts and any further line fails
  // the test. The argument was a drive path, while the printed paths are those of the host.
  EXPECT_EQ(run.out, expected);

  // One row for each pod. Ends are inclusive, one second before the next period: for Wednesday
  // December 16, the week runs from Sunday the 13th to the last second of Saturday the 19th,
  // written as the start of the 20th minus 1.
  struct Case {
    const char* file;
    const char* title;
    std::int32_t kind;
    std::int32_t relative;
    TimeUnit unit;
    TimeValue start;
    TimeValue end;
    std::int16_t type;
  } cases[] = {
      {"Today.pod", "Today's Schedule", 2, 1, 6, Local(2026, 12, 16), Local(2026, 12, 17) - 1,
       kNoteAny},
      {"Week.pod", "This Week", 2, 1, 7, Local(2026, 12, 13), Local(2026, 12, 20) - 1, kNoteAny},
      {"Month.pod", "This Month", 2, 1, 8, Local(2026, 12, 1), Local(2027, 1, 1) - 1, kNoteAny},
      {"Todo.pod", "To Do List", 3, 0, 6, 0, LatestTime, kNoteToDo},
      {"Phonebk.pod", "Phone Book", 9, 0, 0, PhoneBookTime, 0, kNotePhoneCall},
  };
  for (const Case& c : cases) {
    const std::string path = "C:\\QUINCE\\PODS\\" + std::string(c.file);
    EXPECT_TRUE(IsPodFile(path.c_str())) << c.file;
    // The reads below name no file; they take their values from the profile opened here, so this
    // must succeed before any of them means anything.
    ASSERT_EQ(OpenProfile(0, path.c_str()), 0) << c.file;
    // The title and type are string lists, read as the pod page reads them.
    char title[128] = {}, type[260] = {};
    ReadProfileStrings("Brantle Pod", "PodTitle", "\x07", 1, title, sizeof title);
    ReadProfileStrings("Brantle Pod", "PodType", "\x07", 1, type, sizeof type);
    EXPECT_STREQ(title, c.title);
    EXPECT_STREQ(type, "0");
    // Of the five numbers, the first is the same for all pods, and the third and fourth are
    // compared with the row's kind and relative.
    std::int32_t info[5] = {};
    ReadProfileInts("Brantle Quince", "ViewInfo", 5, info);
    EXPECT_EQ(info[0], 220) << c.file;
    EXPECT_EQ(info[2], c.kind) << c.file;
    EXPECT_EQ(info[3], c.relative) << c.file;
    NoteRecord model{};
    ASSERT_EQ(ReadProfileData("Brantle Quince", "ViewModel", sizeof model, &model), 0);
    EXPECT_EQ(Value(model.noteType), c.type) << c.file;
    // The phone book has no period to compare, so its unit, start and end in the table go unused
    // and the record is tested as a phone book entry instead.
    if (c.kind != 9) {
      EXPECT_EQ(NoteUnit(model), c.unit) << c.file;
      EXPECT_EQ(Value(model.startTime), c.start) << c.file;
      EXPECT_EQ(Value(model.endTime), c.end) << c.file;
    } else {
      EXPECT_TRUE(IsPhoneBookEntry(model));
    }
    // Here the test asks that 104 bytes can be read; their content is not compared.
    std::uint8_t list[104] = {};
    EXPECT_EQ(ReadProfileData("Brantle Quince", "ViewListInfo", sizeof list, list), 0);
    OpenProfile(0, nullptr);
  }
}

TEST(Bakepods, InstallationPodsGetALauncherEach) {
  TestHome home;
  const std::filesystem::path desktop = home.path() / "Desktop";
  ScopedEnv desktopEnv("QUINCE_DESKTOP", desktop.string());
  const std::filesystem::path programs = home.Drive('C') / "QUINCE";
  std::filesystem::create_directories(programs);
  // The program is run without arguments from a copy inside the installation folder, and the
  // launchers are expected to point into that same folder. The qweb they name is not copied, so
  // launchers must be written without it being there.
  std::filesystem::copy_file(testing::ProgramPath("bakepods"), programs / "bakepods");
  // Run twice: the same launchers are updated, none added.
  for (int run = 0; run < 2; ++run) {
    const auto baked = RunProgram((programs / "bakepods").string(), {});
    ASSERT_EQ(baked.status, 0) << baked.err;
  }
  struct Case {
    const char* file;
    const char* name;
    const char* pod;
  } cases[] = {
      {"QWEB_POD_TODAY.desktop", "Today", "Today.pod"},
      {"QWEB_POD_WEEK.desktop", "This Week", "Week.pod"},
      {"QWEB_POD_MONTH.desktop", "This Month", "Month.pod"},
      {"QWEB_POD_TODO.desktop", "To Do List", "Todo.pod"},
      {"QWEB_POD_PHONEBK.desktop", "Phone Book", "Phonebk.pod"},
  };
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(desktop)) ++entries;
  // Five entries after two runs show that the second run reused the file names. A stray file of
  // any other name would raise the count too.
  EXPECT_EQ(entries, 5u);
  for (const Case& c : cases) {
    const std::string launcher = testing::ReadFileBytes(desktop / c.file);
    EXPECT_NE(launcher.find(std::string("Name=") + c.name + "\n"), std::string::npos) << launcher;
    // Eight backslashes in this literal are four in the file. A desktop entry is unescaped twice,
    // first as a string value and then as a quoted Exec argument, so four become two and then one:
    // C:\QUINCE\PODS\Today.pod.
    const std::string exec = "Exec=" + (programs / "qweb").string() + " -notefile \"C:\\\\\\\\QUINCE\\\\\\\\PODS\\\\\\\\" + c.pod + "\"\n";
    EXPECT_NE(launcher.find(exec), std::string::npos) << exec << "\n" << launcher;
    EXPECT_NE(launcher.find("Path=" + programs.string() + "\n"), std::string::npos) << launcher;
  }
}

// An unknown option and a second argument both end with status 2, while asking for help is a
// success, with the usage text on standard output rather than among the errors.
TEST(Bakepods, BadUsage) {
  EXPECT_EQ(RunProgram("bakepods", {"-x"}).status, 2);
  EXPECT_EQ(RunProgram("bakepods", {"a", "b"}).status, 2);
  for (const char* option : {"--help", "-h"}) {
    auto help = RunProgram("bakepods", {option});
    EXPECT_EQ(help.status, 0) << option;
    EXPECT_NE(help.out.find("usage: bakepods"), std::string::npos);
  }
}

}  // namespace
}  // namespace quince
