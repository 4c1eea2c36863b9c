// qwebgen --site against a real service: every link of the site opens a file, the calendar
// files read back (by libical and by a reader of their lines) as the same events, other
// users' private notes show as busy or not at all, and a run with nothing changed leaves
// every file as it was; the grid of qwebgen --view month --grid with its day pages.
#include <gtest/gtest.h>
#include <libical/ical.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

#include "support/service_harness.h"
#include "support/test_support.h"

namespace quince {
namespace {

namespace fs = std::filesystem;
using testing::ProgramRun;
using testing::ReadFileBytes;
using testing::RunProgram;
using testing::ServiceProcess;
using testing::ServiceWorld;

// A world with a month of notes around today (Wednesday 16 December 2026), a service on
// it and qwebgen in C:\QUINCE with the icons in its HTML folder.
class SiteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(world_.AddPerson("Dana Fox"));
    const std::vector<std::vector<std::string>> notes = {
        {"notation", "--start", "dec 1 2026", "--what", "First of the month"},
        {"appointment", "--start", "dec 31 2026 11pm", "--end", "11:30pm", "--what", "Last",
         "--comment", "Fireworks at <midnight>"},
        {"appointment", "--start", "dec 30 2026", "--end", "jan 2 2027", "--what", "Trip"},
        {"meeting", "--start", "dec 16 2026 8am", "--end", "9am", "--what", "<b>Standup</b> & co",
         "--repeat", "weekly"},
        {"meeting", "--start", "dec 18 2026 3pm", "--end", "4pm", "--what", "Secret board",
         "--owner", "Dana Fox"},
        {"todo", "--what", "Send the report", "--priority", "1", "--status", "open"},
        {"phonebook", "--who", "Lee, Ann", "--what", "555-0101, ann@example.org",
         "--comment", "12 Oak Street"},
    };
    for (auto args : notes) Add(args);
    for (int k = 0; k < 6; ++k)
      Add({"call", "--start", "dec 21 2026 " + std::to_string(9 + k) + "am", "--what",
           "Call " + std::to_string(k)});
    programs_ = testing::InstallPrograms(world_, {"qwebgen"});
    fs::copy(testing::SourceTree() / "data" / "GRAPHICS", programs_ / "HTML" / "GRAPHICS");
    fs::current_path(programs_);
    service_ = std::make_unique<ServiceProcess>(std::vector<std::string>{"-db", world_.Database().string()});
    ASSERT_TRUE(service_->Ready());
    site_ = world_.Home().path() / "public" / "calendar";
  }

  void Add(std::vector<std::string> args) {
    args.insert(args.begin(), "add");
    const ProgramRun added = world_.Kexnote(args);
    ASSERT_EQ(added.status, 0) << added.err;
  }

  ProgramRun Qwebgen(std::vector<std::string> args) {
    return RunProgram((programs_ / "qwebgen").string(), args);
  }

  ServiceWorld world_;
  fs::path programs_, site_;
  std::unique_ptr<ServiceProcess> service_;
};

std::vector<std::string> Matches(const std::string& text, const std::regex& pattern) {
  std::vector<std::string> found;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern); it != std::sregex_iterator(); ++it)
    found.push_back((*it)[1]);
  return found;
}

// The events of a calendar file as libical reads it: "UID START SUMMARY" each; a parse
// error fails the test.
std::set<std::string> LibicalEvents(const fs::path& file) {
  std::set<std::string> events;
  icalcomponent* calendar = icalparser_parse_string(ReadFileBytes(file).c_str());
  EXPECT_NE(calendar, nullptr) << file;
  if (calendar == nullptr) return events;
  EXPECT_EQ(icalcomponent_count_errors(calendar), 0) << file;
  for (icalcomponent_kind kind : {ICAL_VEVENT_COMPONENT, ICAL_VTODO_COMPONENT})
    for (icalcomponent* c = icalcomponent_get_first_component(calendar, kind); c != nullptr;
         c = icalcomponent_get_next_component(calendar, kind)) {
      const icaltimetype start =
          kind == ICAL_VEVENT_COMPONENT ? icalcomponent_get_dtstart(c) : icalcomponent_get_due(c);
      const char* summary = icalcomponent_get_summary(c);
      events.insert(std::string(icalcomponent_get_uid(c)) + " " +
                    (icaltime_is_null_time(start) ? "" : icaltime_as_ical_string(start)) + " " +
                    (summary != nullptr ? summary : ""));
    }
  icalcomponent_free(calendar);
  return events;
}

// The same, by a reader of the lines in Python's standard library.
std::set<std::string> PythonEvents(const fs::path& file) {
  const ProgramRun run = RunProgram(
      "/usr/bin/python3", {(testing::SourceTree() / "tests/programs/ics_events.py").string(), file.string()});
  EXPECT_EQ(run.status, 0) << file << ": " << run.err;
  std::set<std::string> events;
  std::istringstream lines(run.out);
  for (std::string line; std::getline(lines, line);) {
    std::vector<std::string> f;
    std::size_t from = 0;
    for (std::size_t at; (at = line.find('\x1f', from)) != std::string::npos; from = at + 1)
      f.push_back(line.substr(from, at - from));
    f.push_back(line.substr(from));
    // Text values are read back unescaped, as libical gives them.
    std::string summary = std::regex_replace(f[3], std::regex(R"(\\([,;\\]))"), "$1");
    events.insert(f[1] + " " + f[2] + " " + summary);
  }
  return events;
}

std::map<std::string, struct timespec> ModificationTimes(const fs::path& root) {
  std::map<std::string, struct timespec> times;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    struct stat info {};
    if (entry.is_regular_file() && stat(entry.path().c_str(), &info) == 0)
      times[fs::relative(entry.path(), root).string()] = info.st_mtim;
  }
  return times;
}

bool SameTimes(const std::map<std::string, struct timespec>& a,
               const std::map<std::string, struct timespec>& b) {
  if (a.size() != b.size()) return false;
  for (const auto& [name, time] : a) {
    auto other = b.find(name);
    if (other == b.end() || other->second.tv_sec != time.tv_sec || other->second.tv_nsec != time.tv_nsec)
      return false;
  }
  return true;
}

TEST_F(SiteTest, EveryLinkOpensAFileAndTheCalendarFilesReadBack) {
  if (!fs::exists("/usr/bin/python3")) GTEST_SKIP() << "no /usr/bin/python3 here";
  const ProgramRun run = Qwebgen({"--site", site_.string(), "--title", "Ann's calendar"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, (site_ / "index.htm").string() + "\n");
  EXPECT_EQ(run.err, "");

  // The eleven pages, the overfull day of the grid, and a calendar file beside each
  // schedule and the to-do list, a card file beside the phone book.
  for (const char* name :
       {"index.htm", "today.htm", "tomorrow.htm", "week.htm", "next-week.htm",
        "month-2026-12.htm", "month-2027-01.htm", "grid-2026-12.htm", "grid-2027-01.htm",
        "todo.htm", "phone.htm", "day-2026-12-21.htm", "today.ics", "week.ics",
        "month-2026-12.ics", "todo.ics", "day-2026-12-21.ics", "phone.vcf", "GRAPHICS/appt.gif"})
    EXPECT_TRUE(fs::is_regular_file(site_ / name)) << name;

  // Every address of every page opens a file of the site.
  const std::regex href("(?:HREF|SRC)=\"([^\"]*)\"", std::regex::icase);
  int links = 0;
  std::set<std::string> linked;
  for (const auto& entry : fs::directory_iterator(site_)) {
    if (entry.path().extension() != ".htm") continue;
    const std::string page = ReadFileBytes(entry.path());
    EXPECT_EQ(page.find("<b>Standup"), std::string::npos) << entry.path();  // escaped
    EXPECT_EQ(page.find("Secret board"), std::string::npos) << entry.path();
    for (std::string target : Matches(page, href)) {
      if (target.rfind("tel:", 0) == 0 || target.rfind("mailto:", 0) == 0) continue;
      std::replace(target.begin(), target.end(), '\\', '/');
      ++links;
      linked.insert(target);
      EXPECT_TRUE(fs::is_regular_file(site_ / target)) << entry.path().filename() << " -> " << target;
    }
  }
  EXPECT_GT(links, 100);
  EXPECT_TRUE(linked.count("day-2026-12-21.htm"));
  EXPECT_TRUE(linked.count("grid-2027-01.htm"));

  // The site's title, the grid's event classes, the phone book's links.
  EXPECT_NE(ReadFileBytes(site_ / "week.htm").find("<TITLE>Ann's calendar: Week of Dec 13 2026</TITLE>"),
            std::string::npos);
  EXPECT_NE(ReadFileBytes(site_ / "index.htm").find("<TITLE>Ann's calendar</TITLE>"), std::string::npos);
  const std::string grid = ReadFileBytes(site_ / "grid-2026-12.htm");
  EXPECT_NE(grid.find("CLASS=\"h-event\""), std::string::npos);
  const std::string week = ReadFileBytes(site_ / "week.htm");
  EXPECT_NE(week.find("<TR CLASS=\"h-event\">"), std::string::npos);
  EXPECT_NE(week.find("<DATA CLASS=\"dt-start\" VALUE=\"2026-12-16T08:00\"></DATA>"), std::string::npos);
  EXPECT_NE(grid.find("<A HREF=\"day-2026-12-21.htm\">+2 more</A>"), std::string::npos);
  const std::string phone = ReadFileBytes(site_ / "phone.htm");
  EXPECT_NE(phone.find("<A HREF=\"tel:5550101\">555-0101</A>"), std::string::npos);
  EXPECT_NE(phone.find("<A HREF=\"mailto:ann@example.org\">"), std::string::npos);

  // The calendar files read back as the same events by both readers; a note repeats once
  // with its rule; the other user's note is there without its details.
  for (const char* name : {"today.ics", "week.ics", "month-2026-12.ics", "month-2027-01.ics", "todo.ics"}) {
    const std::set<std::string> ours = LibicalEvents(site_ / name);
    EXPECT_FALSE(ours.empty()) << name;
    EXPECT_EQ(ours, PythonEvents(site_ / name)) << name;
  }
  const std::string month = ReadFileBytes(site_ / "month-2026-12.ics");
  EXPECT_EQ(LibicalEvents(site_ / "month-2026-12.ics").size(), 1u + 1u + 1u + 1u + 1u + 6u);
  EXPECT_NE(month.find("RRULE:FREQ=WEEKLY\r\n"), std::string::npos);
  EXPECT_NE(month.find("SUMMARY:(No details available.)\r\nCLASS:PRIVATE\r\n"), std::string::npos);
  EXPECT_EQ(month.find("Secret"), std::string::npos);
  EXPECT_NE(ReadFileBytes(site_ / "phone.vcf").find("TEL:555-0101\r\nEMAIL:ann@example.org\r\n"),
            std::string::npos);
}

TEST_F(SiteTest, ASecondRunWithNothingChangedRewritesNothing) {
  ProgramRun run = Qwebgen({"--site", site_.string(), "--changed"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("grid-2026-12.htm\n"), std::string::npos);  // all new
  const auto before = ModificationTimes(site_);
  {
    // Minutes later on the same day: nothing of the run's own time is in the site.
    testing::ScopedEnv later("QUINCE_NOW", "2026-12-16T10:25:00");
    run = Qwebgen({"--site", site_.string(), "--changed"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
  }
  // The same folder, named with a slash at its end and through a link.
  run = Qwebgen({"--site", site_.string() + "/", "--changed"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "");
  const fs::path link = site_.parent_path() / "link";
  fs::create_directory_symlink(site_, link);
  run = Qwebgen({"--site", link.string(), "--changed"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "");
  fs::remove(link);
  EXPECT_TRUE(SameTimes(before, ModificationTimes(site_)));
  // Nothing is left beside the site.
  EXPECT_EQ(std::distance(fs::directory_iterator(site_.parent_path()), fs::directory_iterator()), 1);

  // A note next month changes the pages that show it, and only those.
  Add({"appointment", "--start", "jan 20 2027 10am", "--what", "Dentist"});
  run = Qwebgen({"--site", site_.string(), "--changed"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "grid-2027-01.htm\nmonth-2027-01.htm\nmonth-2027-01.ics\n");
  const auto after = ModificationTimes(site_);
  EXPECT_EQ(after.at("today.htm").tv_nsec, before.at("today.htm").tv_nsec);
  EXPECT_EQ(after.at("today.htm").tv_sec, before.at("today.htm").tv_sec);
}

// Interrupted while it makes the fresh folder, a run ends by the signal, takes its fresh
// folder away and leaves the site as it was.
TEST_F(SiteTest, AnInterruptedRunLeavesTheSiteAsItWas) {
  ProgramRun run = Qwebgen({"--site", site_.string(), "--months", "12"});
  ASSERT_EQ(run.status, 0) << run.err;
  const auto before = ModificationTimes(site_);
  // A run that got to its end would change the pages of this note.
  Add({"appointment", "--start", "dec 22 2026 10am", "--what", "Dentist"});

  const pid_t pid = testing::StartProgram((programs_ / "qwebgen").string(),
                                          {"--site", site_.string(), "--months", "12"});
  ASSERT_GT(pid, 0);
  // Stopped as soon as its fresh folder is there, then interrupted and let go on.
  const fs::path fresh = site_.parent_path() / (".calendar.new-" + std::to_string(pid));
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  int status = 0;
  bool ended = false;
  while (!fs::exists(fresh) && !ended && std::chrono::steady_clock::now() < limit) {
    ended = waitpid(pid, &status, WNOHANG) == pid;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  ASSERT_FALSE(ended) << "the run ended before its fresh folder was seen";
  ASSERT_TRUE(fs::exists(fresh));
  kill(pid, SIGSTOP);
  kill(pid, SIGINT);
  kill(pid, SIGCONT);
  while (waitpid(pid, &status, 0) < 0) {
  }
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  EXPECT_EQ(WTERMSIG(status), SIGINT);
  EXPECT_FALSE(fs::exists(fresh));
  EXPECT_TRUE(SameTimes(before, ModificationTimes(site_)));
  EXPECT_EQ(std::distance(fs::directory_iterator(site_.parent_path()), fs::directory_iterator()), 1);
}

// A run killed outright leaves its fresh folder; the next run removes it, and every other
// one of this site that holds the marker and whose run has ended; not a running one's, one
// without the marker, nor another site's.
TEST_F(SiteTest, TheFoldersOfKilledRunsGoWithTheNextRun) {
  ASSERT_EQ(Qwebgen({"--site", site_.string()}).status, 0);
  const pid_t pid = testing::StartProgram((programs_ / "qwebgen").string(),
                                          {"--site", site_.string(), "--months", "12"});
  ASSERT_GT(pid, 0);
  const fs::path parent = site_.parent_path();
  const fs::path fresh = parent / (".calendar.new-" + std::to_string(pid));
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  int status = 0;
  bool ended = false;
  while (!fs::exists(fresh / ".qwebgen-site") && !ended && std::chrono::steady_clock::now() < limit) {
    ended = waitpid(pid, &status, WNOHANG) == pid;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  ASSERT_FALSE(ended) << "the run ended before its fresh folder was seen";
  kill(pid, SIGKILL);
  while (waitpid(pid, &status, 0) < 0) {
  }
  ASSERT_TRUE(fs::exists(fresh));  // nothing could take it away

  auto folder = [&](const std::string& name, bool marker) {
    fs::create_directories(parent / name);
    testing::WriteFileBytes(parent / name / "today.htm", "<HTML>");
    if (marker) testing::WriteFileBytes(parent / name / ".qwebgen-site", "");
    return parent / name;
  };
  // Process ids above the system's largest are of no process.
  const fs::path ended2 = folder(".calendar.new-2147483646", true);
  const fs::path running = folder(".calendar.new-" + std::to_string(getpid()), true);
  const fs::path unmarked = folder(".calendar.new-2147483645", false);
  const fs::path otherSite = folder(".journal.new-2147483644", true);
  const ProgramRun run = Qwebgen({"--site", site_.string()});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_FALSE(fs::exists(fresh));
  EXPECT_FALSE(fs::exists(ended2));
  EXPECT_TRUE(fs::exists(running / "today.htm"));
  EXPECT_TRUE(fs::exists(unmarked / "today.htm"));
  EXPECT_TRUE(fs::exists(otherSite / "today.htm"));
  EXPECT_TRUE(fs::exists(site_ / "index.htm"));
}

// A disk that fills up while the site is made is said as such, and the site stays as it
// was. The small disk is a file system in memory of a mount namespace of the test's own.
TEST_F(SiteTest, AFullDiskIsSaidAsSuch) {
  if (RunProgram("/usr/bin/unshare", {"-rm", "/bin/true"}).status != 0)
    GTEST_SKIP() << "no private mount namespaces here";
  const fs::path disk = world_.Home().path() / "small";
  fs::create_directories(disk);
  const std::string script =
      "set -e\n"
      "mount -t tmpfs -o size=1m tmpfs \"$1\"\n"
      "\"$2\" --site \"$1/site\" > /dev/null\n"
      "dd if=/dev/zero of=\"$1/fill\" bs=4096 2> /dev/null || true\n"
      "truncate -s -20K \"$1/fill\"\n"
      "set +e\n"
      "\"$2\" --site \"$1/site\" > /dev/null\n"
      "echo \"status $?\"\n"
      "head -c 6 \"$1/site/index.htm\"\n";
  const ProgramRun run = RunProgram("/usr/bin/unshare", {"-rm", "/bin/sh", "-c", script, "sh",
                                                         disk.string(), (programs_ / "qwebgen").string()});
  ASSERT_NE(run.out.find("status "), std::string::npos) << run.out << run.err;
  EXPECT_NE(run.out.find("status 1\n<HTML>"), std::string::npos) << run.out;
  EXPECT_NE(run.err.find("No space left on device"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("No such file"), std::string::npos) << run.err;
}

// Other users' private notes left out entirely; a folder of someone's files is not replaced.
TEST_F(SiteTest, PrivateNotesLeftOutAndForeignFoldersKept) {
  const ProgramRun run = Qwebgen({"--site", site_.string(), "--no-private", "--monday", "--months", "1"});
  ASSERT_EQ(run.status, 0) << run.err;
  for (const auto& entry : fs::directory_iterator(site_))
    EXPECT_EQ(ReadFileBytes(entry.path()).find("No details available"), std::string::npos)
        << entry.path();
  EXPECT_FALSE(fs::exists(site_ / "grid-2027-01.htm"));
  EXPECT_NE(ReadFileBytes(site_ / "grid-2026-12.htm").find("<TH WIDTH=14%>Monday\n<TH WIDTH=14%>Tuesday"),
            std::string::npos);

  const fs::path foreign = world_.Home().path() / "mine";
  fs::create_directories(foreign);
  testing::WriteFileBytes(foreign / "letter.txt", "dear");
  const ProgramRun refused = Qwebgen({"--site", foreign.string()});
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("holds files of its own"), std::string::npos) << refused.err;
  EXPECT_EQ(ReadFileBytes(foreign / "letter.txt"), "dear");
}

TEST_F(SiteTest, GridPageAndItsDayPages) {
  const ProgramRun run = Qwebgen({"--view", "month", "--grid", "--start", "2026-12-05", "-o",
                                  "C:\\QUINCE\\HTML\\g.htm"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string grid = ReadFileBytes(programs_ / "HTML" / "g.htm");
  EXPECT_NE(grid.find("<TITLE>December 2026</TITLE>"), std::string::npos);
  EXPECT_NE(grid.find("(No details available.)"), std::string::npos);
  EXPECT_NE(grid.find("&lt;b&gt;Standup&lt;/b&gt; &amp; co"), std::string::npos);
  EXPECT_NE(ReadFileBytes(programs_ / "HTML" / "day-2026-12-21.htm").find("Call 5"), std::string::npos);
}

// Each page's title says what it is; a note's comment stands under its text on the
// schedules and the grid, escaped; the grid shows when a note ends.
TEST_F(SiteTest, PagesSayWhatTheyAreAndShowCommentsAndEnds) {
  const ProgramRun run = Qwebgen({"--site", site_.string()});
  ASSERT_EQ(run.status, 0) << run.err;
  const struct {
    const char* page;
    const char* title;
  } titles[] = {
      {"index.htm", "Calendar: Wednesday, Dec 16 2026"},
      {"today.htm", "Wednesday, Dec 16 2026"},
      {"tomorrow.htm", "Thursday, Dec 17 2026"},
      {"week.htm", "Week of Dec 13 2026"},
      {"next-week.htm", "Week of Dec 20 2026"},
      {"month-2026-12.htm", "December 2026"},
      {"grid-2026-12.htm", "December 2026 (grid)"},
      {"month-2027-01.htm", "January 2027"},
      {"day-2026-12-21.htm", "Monday, Dec 21 2026"},
      {"todo.htm", "To do"},
      {"phone.htm", "Phone book"},
  };
  for (const auto& t : titles)
    EXPECT_NE(ReadFileBytes(site_ / t.page).find(std::string("<TITLE>") + t.title + "</TITLE>"),
              std::string::npos)
        << t.page << ": " << ReadFileBytes(site_ / t.page).substr(0, 80);

  const std::string month = ReadFileBytes(site_ / "month-2026-12.htm");
  EXPECT_NE(month.find("<SPAN CLASS=\"p-name\">Last</SPAN><BR>"
                       "<I CLASS=\"p-description\">Fireworks at &lt;midnight&gt;</I>"),
            std::string::npos);
  const std::string grid = ReadFileBytes(site_ / "grid-2026-12.htm");
  EXPECT_NE(grid.find(">11:00 PM</TIME>&ndash;<TIME CLASS=\"dt-end\" DATETIME=\"2026-12-31T23:30\">"
                      "11:30 PM</TIME> <SPAN CLASS=\"p-name\">Last</SPAN><BR>"
                      "<I CLASS=\"p-description\">Fireworks at &lt;midnight&gt;</I>"),
            std::string::npos);
  EXPECT_NE(grid.find(">8:00 AM</TIME>&ndash;<TIME CLASS=\"dt-end\" DATETIME=\"2026-12-16T09:00\">"
                      "9:00 AM</TIME>"),
            std::string::npos);
  // The other user's note keeps its comment to itself, as its text.
  Add({"meeting", "--start", "dec 22 2026 3pm", "--end", "4pm", "--what", "Board two",
       "--comment", "Secret agenda", "--owner", "Dana Fox"});
  ASSERT_EQ(Qwebgen({"--site", site_.string()}).status, 0);
  for (const auto& entry : fs::directory_iterator(site_))
    EXPECT_EQ(ReadFileBytes(entry.path()).find("Secret agenda"), std::string::npos) << entry.path();
}

// The site carries its icons, run from any folder with no icon folder of an installation.
TEST_F(SiteTest, TheSiteCarriesItsIconsWhereverItRunsFrom) {
  fs::remove_all(programs_ / "HTML" / "GRAPHICS");
  fs::current_path(world_.Home().path());
  for (const std::string& program : {(programs_ / "qwebgen").string(), std::string("qwebgen")}) {
    fs::remove_all(site_);
    const ProgramRun run = RunProgram(program, {"--site", site_.string()});
    ASSERT_EQ(run.status, 0) << program << ": " << run.err;
    EXPECT_EQ(run.err, "") << program;
    const std::regex image("(?:SRC|BACKGROUND)=\"([^\"]*)\"", std::regex::icase);
    int images = 0;
    for (const auto& entry : fs::directory_iterator(site_)) {
      if (entry.path().extension() != ".htm") continue;
      for (std::string target : Matches(ReadFileBytes(entry.path()), image)) {
        std::replace(target.begin(), target.end(), '\\', '/');
        ++images;
        EXPECT_TRUE(fs::is_regular_file(site_ / target)) << program << ": " << target;
      }
    }
    EXPECT_GT(images, 20) << program;
    EXPECT_EQ(ReadFileBytes(site_ / "GRAPHICS" / "appt.gif"),
              ReadFileBytes(testing::SourceTree() / "data" / "GRAPHICS" / "appt.gif"));
  }
}

// The phone book of real address books: postal codes and the numbers a full field cut
// short are no numbers to call; the numbers that stand whole are.
TEST_F(SiteTest, PostalCodesAndCutNumbersAreNotCalled) {
  const fs::path cards = testing::SharedTestData() / "vcard";
  if (testing::SharedTestData().empty() || !fs::is_directory(cards))
    GTEST_SKIP() << "no shared test files here";
  for (const char* name : {"ezvcard_rfc2426-example_v30.vcf", "libical_leaktest_v30_multi.vcf",
                           "ezvcard_John_Doe_IPHONE_v30_photo.vcf", "vobject_vcard40_full.vcf"}) {
    const ProgramRun imported = world_.Kexnote({"import", (cards / name).string()});
    ASSERT_EQ(imported.status, 0) << name << ": " << imported.err;
  }
  const ProgramRun run = Qwebgen({"--site", site_.string()});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string phone = ReadFileBytes(site_ / "phone.htm");
  const std::regex tel("<A HREF=\"tel:[^\"]*\">([^<]*)</A>");
  const std::vector<std::string> called = Matches(phone, tel);
  const std::set<std::string> linked(called.begin(), called.end());
  for (const char* postal : {"27613-3502", "98052-6399", "91921-1234"}) {
    EXPECT_NE(phone.find(postal), std::string::npos) << postal;
    EXPECT_EQ(linked.count(postal), 0u) << postal;
  }
  // The field of numbers that reached its end: its last number is cut, the others whole.
  EXPECT_NE(phone.find("905-111-1"), std::string::npos);
  EXPECT_EQ(linked.count("905-111-1"), 0u);
  for (const char* whole : {"905-555-1234", "905-999-1234", "+1-919-676-9515", "+1-425-936-5522", "555-0101"})
    EXPECT_EQ(linked.count(whole), 1u) << whole;
}

// An all-day event its calendar marks free, and a notation, take none of their day's time;
// an all-day event that is busy conflicts with the day's appointments.
TEST_F(SiteTest, AFreeDayConflictsWithNothing) {
  const fs::path file = world_.Home().path() / "days.ics";
  testing::WriteFileBytes(file,
                          "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\n"
                          "BEGIN:VEVENT\r\nUID:free-day@test\r\nDTSTAMP:20261201T000000Z\r\n"
                          "DTSTART;VALUE=DATE:20261222\r\nDTEND;VALUE=DATE:20261223\r\n"
                          "SUMMARY:Day off\r\nTRANSP:TRANSPARENT\r\nEND:VEVENT\r\n"
                          "BEGIN:VEVENT\r\nUID:busy-day@test\r\nDTSTAMP:20261201T000000Z\r\n"
                          "DTSTART;VALUE=DATE:20261223\r\nDTEND;VALUE=DATE:20261224\r\n"
                          "SUMMARY:Conference\r\nTRANSP:OPAQUE\r\nEND:VEVENT\r\n"
                          "END:VCALENDAR\r\n");
  const ProgramRun imported = world_.Kexnote({"import", file.string()});
  ASSERT_EQ(imported.status, 0) << imported.err;
  Add({"notation", "--start", "dec 24 2026", "--end", "dec 25 2026", "--what", "Holiday"});
  for (const char* day : {"dec 22 2026", "dec 23 2026", "dec 24 2026"})
    Add({"appointment", "--start", std::string(day) + " 10am", "--end", "11am", "--what",
         std::string("Meeting on ") + day});
  const ProgramRun run = Qwebgen({"--site", site_.string(), "--conflicts"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string week = ReadFileBytes(site_ / "next-week.htm");
  // The conflict column of each row, by the note's text.
  std::map<std::string, bool> conflict;
  std::size_t at = week.find("<TR CLASS=\"h-event\">");
  while (at != std::string::npos) {
    const std::size_t next = week.find("<TR", at + 4);
    const std::string row = week.substr(at, next == std::string::npos ? std::string::npos : next - at);
    const std::smatch name = [&row] {
      std::smatch m;
      std::regex_search(row, m, std::regex("p-name\">([^<\n]*)"));
      return m;
    }();
    if (!name.empty()) conflict[name[1]] = row.find("<TD ALIGN=CENTER>*") != std::string::npos;
    at = next == std::string::npos ? next : week.find("<TR CLASS=\"h-event\">", next);
  }
  const std::map<std::string, bool> expected = {
      {"Day off", false},    {"Meeting on dec 22 2026", false},
      {"Conference", true},  {"Meeting on dec 23 2026", true},
      {"Holiday", false},    {"Meeting on dec 24 2026", false},
  };
  for (const auto& [text, marked] : expected) {
    ASSERT_TRUE(conflict.count(text)) << text << "\n" << week;
    EXPECT_EQ(conflict.at(text), marked) << text;
  }
  // The free day came in as a notation.
  EXPECT_NE(world_.Kexnote({"list", "--from", "2026-12-22", "--to", "2026-12-22"}).out.find("notation"),
            std::string::npos);
}

TEST(QwebgenSiteOptionsTest, BadUsage) {
  const std::vector<std::vector<std::string>> cases = {
      {"--site"}, {"--site", "x", "-o", "y"}, {"--site", "x", "--view", "day"},
      {"--site", "x", "--months", "0"}, {"--site", "x", "--months", "25"},
      {"--grid", "--view", "week"}, {"--months", "3"}, {"--monday", "--view", "day"},
      {"--no-private", "--view", "day"}, {"--conflicts"},
      {"--site", "x", "--pod", "p.pod"},
  };
  for (const auto& args : cases) {
    const ProgramRun run = RunProgram("qwebgen", args);
    EXPECT_EQ(run.status, 2) << args[0] << " " << (args.size() > 1 ? args[1] : "");
    EXPECT_EQ(run.err.rfind("qwebgen: ", 0), 0u) << run.err;
  }
}

}  // namespace
}  // namespace quince
