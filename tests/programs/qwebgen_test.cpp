// qwebgen as a whole program: its usage, what it does without a service, and the pages it
// makes from the notes of a real service, read back by an HTML parser.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <thread>

#include "support/service_harness.h"
#include "platform/queue.h"
#include "protocol/request_ids.h"
#include "support/test_support.h"

namespace quince {
namespace {

using testing::ProgramRun;
using testing::RawClient;
using testing::ReadFileBytes;
using testing::WriteFileBytes;
using testing::RunProgram;
using testing::ServiceProcess;
using testing::ServiceWorld;
using testing::ScopedEnv;
using testing::TempDir;
using testing::TestHome;
using quince::QueueReading;

TEST(QwebgenTest, BadUsage) {
  const std::vector<std::vector<std::string>> cases = {
      {"--view", "year"}, {"--todo", "some"}, {"--hide", "type,colour"}, {"--bgcolor", "12345"},
      {"--time", "soon"}, {"--frobnicate"},   {"--note", "a", "--pod", "b"}, {"-o"},
      {"-o", std::string(260, 'p')},  // longer than a page path: it would be cut
  };
  for (const auto& args : cases) {
    const auto run = RunProgram("qwebgen", args);
    EXPECT_EQ(run.status, 2) << args[0];
    EXPECT_EQ(run.err.rfind("qwebgen: ", 0), 0u) << run.err;
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;  // one line
  }
  EXPECT_EQ(RunProgram("qwebgen", {"--help"}).status, 0);
  // A path of exactly 259 characters is still a path.
  const auto longest = RunProgram("qwebgen", {"-o", std::string(259, 'p'), "--frobnicate"});
  EXPECT_EQ(longest.err, "qwebgen: unknown argument \"--frobnicate\" (qwebgen --help says more)\n");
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
  std::filesystem::create_directories(home.path() / "HTML");
  const auto run = RunProgram(alone.string(), {"--view", "day"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "qwebgen: Error communicating with KEX Service process\n");
  // Nothing was made in the current directory, nothing is left in the temporary one.
  EXPECT_FALSE(std::filesystem::exists(home.path() / "qweb.tmp"));
  EXPECT_FALSE(std::filesystem::exists(home.path() / "Note.log"));
  EXPECT_TRUE(std::filesystem::is_empty(home.path() / "HTML"));
}

// Interrupted while it waits for a service that does not answer, qwebgen ends by the
// signal at once, says goodbye, takes its queues away and leaves the old page as it was.
TEST(QwebgenTest, AnInterruptedRunEndsCleanly) {
  TestHome home;
  TempDir runtime;
  ScopedEnv runtimeEnv("QUINCE_RUNTIME", runtime.path().string());
  ScopedEnv responseWait("QuinceResponseWait", "60");
  const std::filesystem::path html = home.path() / "HTML";
  std::filesystem::create_directories(html);
  WriteFileBytes(html / "day.htm", "the old page");
  os2::Queue silent;  // stands for the service, and never answers
  ASSERT_EQ(quince::CreateQueue(&silent, "\\QUEUES\\VOVEVARE", QueueReading::kDirect), 0);

  const pid_t pid =
      testing::StartProgram("qwebgen", {"--view", "day", "-o", (html / "day.htm").string()});
  ASSERT_GT(pid, 0);
  // Its hello and its request for the context: now it waits for the answer.
  os2::QueueMessage message;
  ASSERT_EQ(os2::DosReadQueue(silent, &message, std::chrono::seconds(5)), 0);
  EXPECT_EQ(message.request, kHelloClient);
  ASSERT_EQ(os2::DosReadQueue(silent, &message, std::chrono::seconds(5)), 0);
  EXPECT_EQ(message.request, kRequestContext);

  const auto sent = std::chrono::steady_clock::now();
  kill(pid, SIGINT);
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    ASSERT_LT(std::chrono::steady_clock::now() - sent, std::chrono::seconds(5)) << "still waiting";
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  EXPECT_EQ(WTERMSIG(status), SIGINT);
  ASSERT_EQ(os2::DosReadQueue(silent, &message, std::chrono::seconds(1)), 0);
  EXPECT_EQ(message.request, kGoodbyeClient);
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(runtime.path() / "QUEUES"))
    left.push_back(entry.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"VOVEVARE"});
  EXPECT_EQ(ReadFileBytes(html / "day.htm"), "the old page");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(html),
                          std::filesystem::directory_iterator()),
            1);
}

// Without -o the page goes into the HTML directory of the settings; when that is missing
// the user is told which it is and how to choose another, before any service is asked.
TEST(QwebgenTest, MissingHtmlDirectoryIsNamed) {
  TestHome home;
  std::filesystem::current_path(home.path());
  const auto run = RunProgram("qwebgen", {"--view", "day"});
  EXPECT_EQ(run.status, 1);
  const std::string dir = (home.path() / "HTML").string();
  EXPECT_NE(run.err.find("qwebgen: the HTML directory "), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("(" + dir + ") does not exist"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("qprf set Qweb.ini UserOptions DefaultDir DIRECTORY"),
            std::string::npos);
}

// Files named on the command line that are not there, or are folders, are said to be so.
TEST(QwebgenTest, MissingInputFilesAreNamed) {
  TestHome home;
  std::filesystem::current_path(home.path());
  std::filesystem::create_directories(home.path() / "folder.pod");
  const struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"--pod", "missing.pod"}, "qwebgen: missing.pod: No such file\n"},
      {{"--pod", "folder.pod"}, "qwebgen: folder.pod: is a directory\n"},
      {{"--note", "gone.dat", "-o", "x.htm"}, "qwebgen: gone.dat: No such file\n"},
  };
  for (const auto& c : cases) {
    const auto run = RunProgram("qwebgen", c.args);
    EXPECT_EQ(run.status, 1) << c.args[1];
    EXPECT_EQ(run.err, c.err);
  }
}

// --start and --end as a script gives them: ISO 8601 dates and times as the tools print
// them, and dates the calendar does not hold refused with the parser's message.
TEST(QwebgenTest, PeriodTextsOfAScript) {
  ServiceWorld world;
  ServiceProcess service({"-db", world.Database().string()});
  ASSERT_TRUE(service.Ready());
  const std::filesystem::path programs = testing::InstallPrograms(world, {"qwebgen"});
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

// The end of a period is read forward from its start, also under a time format that reads
// texts towards the past: "jan 15" after Jan 11 2027 is Jan 15 2027, not 2026.
TEST(QwebgenTest, TheEndIsReadForwardFromTheStart) {
  ServiceWorld world;
  ASSERT_EQ(world.Kexnote({"context", "timeFormat", "20"}).status, 0);  // 0x0014: no 0x0002
  ASSERT_NE(testing::AddNote(world, {"appointment", "--start", "2027-01-13 10:00", "--what", "Dentist"}), 0u);
  ServiceProcess service(world.ServiceArgs());
  ASSERT_TRUE(service.Ready());
  const std::filesystem::path programs = testing::InstallPrograms(world, {"qwebgen"});
  std::filesystem::current_path(programs);
  const ProgramRun run = RunProgram((programs / "qwebgen").string(),
                                    {"--view", "period", "--start", "jan 11 2027", "--end", "jan 15",
                                     "-o", "C:\\QUINCE\\HTML\\p.htm"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string page = ReadFileBytes(programs / "HTML" / "p.htm");
  EXPECT_NE(page.find("Dentist"), std::string::npos) << page;
  EXPECT_NE(page.find("Jan 15 2027"), std::string::npos) << page;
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

  const std::filesystem::path programs = testing::InstallPrograms(world, {"qwebgen"});
  std::filesystem::current_path(programs);
  const ProgramRun run = RunProgram((programs / "qwebgen").string(),
                                    {"--view", "week", "--start", "dec 16 2026", "-o",
                                     "C:\\QUINCE\\HTML\\w.htm"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, (programs / "HTML" / "w.htm").string() + "\n");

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

// The icons a page names, found from the page's folder: in the HTML directory and beside a
// GRAPHICS folder of its own as the settings say (".\GRAPHICS"), anywhere else the HTML
// directory's, so that a page saved with -o shows them wherever it was put.
TEST(QwebgenTest, APageSavedAnywhereNamesIconsThatAreThere) {
  ServiceWorld world;
  ASSERT_NE(testing::AddNote(world, {"appointment", "--start", "dec 16 2026 9am", "--what", "X"}),
            0u);
  ServiceProcess service({"-db", world.Database().string()});
  ASSERT_TRUE(service.Ready());
  const std::filesystem::path programs = testing::InstallPrograms(world, {"qwebgen"});
  std::filesystem::copy(testing::SourceTree() / "data" / "GRAPHICS", programs / "HTML" / "GRAPHICS");
  TempDir elsewhere;
  std::filesystem::create_directories(elsewhere.path() / "own" / "GRAPHICS");
  std::filesystem::create_directories(elsewhere.path() / "bare" / "deeper");
  std::filesystem::current_path(programs);

  const struct {
    std::filesystem::path page;
    std::string icons;  // the folder the page's IMG SRC names; empty: ".\GRAPHICS"
  } cases[] = {
      {programs / "HTML" / "a.htm", ""},
      {elsewhere.path() / "own" / "b.htm", ""},
      {elsewhere.path() / "bare" / "deeper" / "c.htm",
       std::filesystem::path(std::filesystem::weakly_canonical(programs / "HTML" / "GRAPHICS"))
           .lexically_relative(std::filesystem::weakly_canonical(elsewhere.path() / "bare" / "deeper"))
           .generic_string()},
  };
  for (const auto& c : cases) {
    const ProgramRun run = RunProgram((programs / "qwebgen").string(),
                                      {"--view", "day", "--start", "2026-12-16", "-o", c.page.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string page = ReadFileBytes(c.page);
    const std::string icons = c.icons.empty() ? ".\\GRAPHICS" : c.icons;
    EXPECT_NE(page.find("<IMG SRC=\"" + icons + "/"), std::string::npos) << c.page << "\n" << page;
    EXPECT_NE(page.find("BACKGROUND=\"" + icons + "\\BACKG.GIF\""), std::string::npos) << page;
    if (!c.icons.empty()) {
      EXPECT_TRUE(std::filesystem::is_regular_file(c.page.parent_path() / c.icons / "BACKG.GIF"));
    }
  }
}

// A user's session: qwebgen run from a folder that holds files of the same names as its
// scratch files and no HTML directory; the service not running yet; a pod and a period.
TEST(QwebgenTest, RunsFromAnyFolderAndLeavesOtherFilesAlone) {
  ServiceWorld world;
  for (std::vector<std::string> args : std::vector<std::vector<std::string>>{
           {"appointment", "--start", "dec 5 2027 9am", "--end", "10am", "--what", "Fifth"},
           {"appointment", "--start", "dec 9 2027 9am", "--end", "10am", "--what", "Ninth"},
           {"appointment", "--start", "dec 10 2027 9am", "--end", "10am", "--what", "Tenth"},
           {"appointment", "--start", "dec 16 2026 9am", "--end", "10am", "--what", "Today"}}) {
    args.insert(args.begin(), "add");
    ASSERT_EQ(world.Kexnote(args).status, 0);
  }
  // The programs in a folder of their own, the service beside qwebgen but not running.
  const std::filesystem::path programs =
      testing::InstallPrograms(world, {"qwebgen", "vovevare", "bakepods"});
  ASSERT_EQ(RunProgram((programs / "bakepods").string(), {}).status, 0);

  TempDir elsewhere;
  std::filesystem::current_path(elsewhere.path());
  WriteFileBytes(elsewhere.path() / "qweb.tmp", "someone's notes");
  std::filesystem::create_symlink(elsewhere.path() / "victim", elsewhere.path() / "Note.log");
  WriteFileBytes(elsewhere.path() / "victim", "someone else's file");
  const std::string qwebgen = (programs / "qwebgen").string();
  const std::filesystem::path out = elsewhere.path() / "out";
  std::filesystem::create_directories(out);

  // The service is started, and the user is told so with the database it uses.
  ProgramRun run = RunProgram(qwebgen, {"--view", "day", "-o", (out / "day.htm").string()});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "qwebgen: the KEX service was not running; started it on the database " +
                         world.Database().string() + "\n");
  EXPECT_EQ(run.out, (out / "day.htm").string() + "\n");
  EXPECT_NE(ReadFileBytes(out / "day.htm").find("Today"), std::string::npos);

  // A start that names a period is that period, its last day included.
  run = RunProgram(qwebgen, {"--view", "period", "--start", "dec 5 2027 through dec 9 2027",
                             "-o", (out / "period.htm").string()});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const std::string period = ReadFileBytes(out / "period.htm");
  EXPECT_NE(period.find("Fifth"), std::string::npos);
  EXPECT_NE(period.find("Ninth"), std::string::npos);
  EXPECT_EQ(period.find("Tenth"), std::string::npos);
  EXPECT_NE(period.find("Thu Dec 9 2027"), std::string::npos);

  // A pod's page is named after the pod and titled by it; the page goes into the HTML
  // directory of the program's settings when run from the program's folder.
  std::filesystem::current_path(programs);
  run = RunProgram(qwebgen, {"--pod", (programs / "PODS" / "Week.pod").string()});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, (programs / "HTML" / "Week.htm").string() + "\n");
  EXPECT_NE(ReadFileBytes(programs / "HTML" / "Week.htm").find("<TITLE>This Week</TITLE>"),
            std::string::npos);

  // What was in the folder is as it was; nothing was added there.
  EXPECT_EQ(ReadFileBytes(elsewhere.path() / "qweb.tmp"), "someone's notes");
  EXPECT_EQ(ReadFileBytes(elsewhere.path() / "victim"), "someone else's file");
  EXPECT_TRUE(std::filesystem::is_symlink(elsewhere.path() / "Note.log"));
  int entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(elsewhere.path()))
    ++entries;
  EXPECT_EQ(entries, 4);
  EXPECT_FALSE(std::filesystem::exists(programs / "qweb.tmp"));

  RawClient client;
  EXPECT_EQ(client.Send(4), 0);  // the service qwebgen started ends
}

}  // namespace
}  // namespace quince
