// qwebgen as a whole program: its usage, what it does without a service, and the pages it
// makes from the notes of a real service, read back by an HTML parser.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "service_harness.h"
#include "support/test_support.h"

namespace quince {
namespace {

using testing::ProgramRun;
using testing::RunProgram;
using testing::ServiceProcess;
using testing::ServiceWorld;
using testing::ScopedEnv;
using testing::TempDir;
using testing::TestHome;

TEST(QwebgenTest, BadUsage) {
  const std::vector<std::vector<std::string>> cases = {
      {"--view", "year"}, {"--todo", "some"}, {"--hide", "type,colour"}, {"--bgcolor", "12345"},
      {"--time", "soon"}, {"--frobnicate"},   {"--note", "a", "--pod", "b"}, {"-o"},
  };
  for (const auto& args : cases) {
    const auto run = RunProgram("qwebgen", args);
    EXPECT_EQ(run.status, 2) << args[0];
    EXPECT_EQ(run.err.rfind("qwebgen: ", 0), 0u) << run.err;
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;  // one line
  }
  EXPECT_EQ(RunProgram("qwebgen", {"--help"}).status, 0);
}

TEST(QwebgenTest, NoServiceToReach) {
  TestHome home;
  TempDir runtime;
  ScopedEnv runtimeEnv("QUINCE_RUNTIME", runtime.path().string());
  ScopedEnv startup("QuinceStartupWait", "1");
  std::filesystem::current_path(home.path());
  // A copy of its own, so that no service program lies in its program directory.
  const std::filesystem::path alone = home.path() / "bin" / "qwebgen";
  std::filesystem::create_directories(alone.parent_path());
  std::filesystem::copy_file(testing::ProgramPath("qwebgen"), alone);
  const auto run = RunProgram(alone.string(), {"--view", "day"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "qwebgen: Error communicating with KEX Service process\n");
  // Its scratch files are gone.
  EXPECT_FALSE(std::filesystem::exists(home.path() / "qweb.tmp"));
}

// --start and --end as a script gives them: ISO 8601 dates and times as the tools print
// them, and dates the calendar does not hold refused with the parser's message.
TEST(QwebgenTest, PeriodTextsOfAScript) {
  ServiceWorld world;
  ServiceProcess service({"-db", world.Database().string()});
  ASSERT_TRUE(service.Ready());
  const std::filesystem::path programs = world.Home().Drive('c') / "QUINCE";
  std::filesystem::create_directories(programs / "HTML");
  std::filesystem::copy_file(testing::ProgramPath("qwebgen"), programs / "qwebgen");
  std::filesystem::current_path(programs);
  auto make = [&](std::vector<std::string> args) {
    args.insert(args.end(), {"-o", "C:\\QUINCE\\HTML\\p.htm"});
    return RunProgram((programs / "qwebgen").string(), args);
  };
  const ProgramRun day = make({"--view", "day", "--start", "2026-12-21"});
  ASSERT_EQ(day.status, 0) << day.err;
  EXPECT_NE(testing::ReadFileBytes(programs / "HTML" / "p.htm").find("Dec 21 2026"),
            std::string::npos);
  const ProgramRun period =
      make({"--view", "period", "--start", "2026-12-21 09:00", "--end", "2026-12-23T17:30"});
  EXPECT_EQ(period.status, 0) << period.err;

  const struct {
    std::vector<std::string> args;
    std::string err;
  } refused[] = {
      {{"--view", "day", "--start", "feb 30"}, "qwebgen: \"feb 30\": Sorry, \"30\" is not useful.\n"},
      {{"--view", "day", "--start", "jan 1 2040"},
       "qwebgen: \"jan 1 2040\": Sorry, \"2040\" is not useful.\n"},
      {{"--view", "day", "--start", "2026-02-30"},
       "qwebgen: \"2026-02-30\": Sorry, \"30\" is not useful.\n"},
      {{"--view", "period", "--start", "dec 21 2026", "--end", "2026-12-21 25:00"},
       "qwebgen: \"2026-12-21 25:00\": Sorry, \"25\" is not useful.\n"},
  };
  for (const auto& c : refused) {
    const ProgramRun run = make(c.args);
    EXPECT_EQ(run.status, 2) << c.args[3];
    EXPECT_EQ(run.err, c.err);
  }
}

// The cells of every table row of a page as Python's HTML parser reads them, each row a
// list of "TD text" or "TH text"; the names of every start tag of the page go to tags.
std::vector<std::vector<std::string>> ParsedRows(const std::filesystem::path& page,
                                                 std::string* tags) {
  std::vector<std::vector<std::string>> rows;
  const std::filesystem::path script = testing::SourceTree() / "tests/programs/page_cells.py";
  const ProgramRun run = RunProgram("/usr/bin/python3", {script.string(), page.string()});
  EXPECT_EQ(run.status, 0) << run.err;
  std::istringstream lines(run.out);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind("TAGS ", 0) == 0) {
      *tags = line.substr(5);
      continue;
    }
    std::vector<std::string> cells;
    std::size_t from = 0;
    for (std::size_t at; (at = line.find('\x1f', from)) != std::string::npos; from = at + 1)
      cells.push_back(line.substr(from, at - from));
    cells.push_back(line.substr(from));
    rows.push_back(cells);
  }
  return rows;
}

// A week of the real service made into a page: the table has the caption, a header row
// and one row per note, every row as many cells as there are headers; the note whose text
// is markup shows that text and adds no tag to the page.
TEST(QwebgenTest, WeekPageOfARealServiceReadsBackAsItsNotes) {
  if (!std::filesystem::exists("/usr/bin/python3")) GTEST_SKIP() << "no /usr/bin/python3 here";
  ServiceWorld world;
  const std::vector<std::vector<std::string>> notes = {
      {"appointment", "--start", "dec 16 2026 9am", "--end", "10am", "--what", "Dentist"},
      {"meeting", "--start", "dec 16 2026 9:30am", "--end", "11am", "--what",
       "<script>alert(1)</script> & co"},
      {"call", "--start", "dec 17 2026 2pm", "--what", "Call Bob"},
      {"meeting", "--start", "dec 3 2026 8am", "--end", "8:30am", "--what", "Standup", "--repeat",
       "weekly"},
  };
  for (auto args : notes) {
    args.insert(args.begin(), "add");
    const ProgramRun added = world.Kexnote(args);
    ASSERT_EQ(added.status, 0) << added.err;
  }
  ServiceProcess service({"-db", world.Database().string()});
  ASSERT_TRUE(service.Ready());

  const std::filesystem::path programs = world.Home().Drive('c') / "QUINCE";
  std::filesystem::create_directories(programs / "HTML");
  std::filesystem::copy_file(testing::ProgramPath("qwebgen"), programs / "qwebgen");
  std::filesystem::current_path(programs);
  const ProgramRun run = RunProgram((programs / "qwebgen").string(),
                                    {"--view", "week", "--start", "dec 16 2026", "-o",
                                     "C:\\QUINCE\\HTML\\w.htm"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "C:\\QUINCE\\HTML\\w.htm\n");

  std::string tags;
  const auto rows = ParsedRows(programs / "HTML" / "w.htm", &tags);
  std::string shown;
  for (const auto& row : rows) {
    for (const std::string& cell : row) shown += cell + " | ";
    shown += "\n";
  }
  // The caption, the headers and a row for each note of the week (the standup of the 17th).
  ASSERT_EQ(rows.size(), 2u + 4u) << shown;
  EXPECT_EQ(rows[0], (std::vector<std::string>{
                         "TH Weekly Schedule\\n 4 Notes\\n Week of Sun Dec 13 2026"}));
  const std::size_t columns = rows[1].size();
  for (const std::string& header : rows[1]) EXPECT_EQ(header.substr(0, 3), "TH ");
  std::vector<std::string> descriptions;
  for (std::size_t i = 2; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].size(), columns) << "row " << i;
    descriptions.push_back(rows[i].back());
  }
  EXPECT_EQ(descriptions, (std::vector<std::string>{"TD Dentist",
                                                     "TD <script>alert(1)</script> & co",
                                                     "TD Standup", "TD Call Bob"}));
  EXPECT_EQ(rows[4][2], "TD [Future Repetition]");
  EXPECT_EQ(tags.find("script"), std::string::npos) << tags;
  // Nothing of the making is left beside the page.
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(programs / "HTML"))
    files += entry.is_regular_file();
  EXPECT_EQ(files, 1);
}

}  // namespace
}  // namespace quince
