// kexnote show as a user runs it on note files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>

#include "support/local_time.h"
#include "support/test_support.h"
#include "timetext/note_record.h"

namespace quince {
namespace {

using testing::Local;
using testing::RunProgram;
using testing::ScopedEnv;
using testing::TempDir;

// Writes note records to files as raw bytes, runs kexnote show on them and checks the printed
// fields, the summary line and the refusals. SetUp fills one appointment, note_; a test changes it
// or a copy, and Write or WriteNote puts the bytes in a temporary folder and gives back the path
// for the command line. The file holds the record as it was at the moment of writing, so a change
// must come before the write.
class KexnoteShow : public ::testing::Test {
 protected:
  void SetUp() override {
    // Clears the reserved fields and any padding too, so the bytes written are fixed and fields
    // not set below print as 0 or as empty text.
    std::memset(&note_, 0, sizeof note_);
    note_.version = 90;
    note_.noteId = 1000;
    note_.startTime = ten_;
    note_.endTime = eleven_;
    note_.duration = 3600;
    note_.status = 3;
    note_.alarmTime = nineFortyFive_;
    note_.noteType = 2;
    SetFieldText(note_.who, "Dr Lee");
    SetFieldText(note_.what, "Checkup");
    SetFieldText(note_.where, "Clinic");
    SetFieldText(note_.comment, "Bring card");
    note_.priority = -1;
    note_.timeUnit = 4;
    note_.repeatEvery = 0x0107;
    // 900 seconds are the 15 minutes from alarmTime, 9:45, to startTime, 10:00, as duration 3600
    // is 11:00 less 10:00. They are set by hand, so keep them in step with the times.
    note_.alarmLead = 900;
    note_.reminderStyle = 1;
    note_.reserved450 = 8;
    note_.noteFlags = 0x0010;
  }

  // Takes the size apart from the bytes so that a test can write a cut or an empty file. A second
  // write under the same name replaces the first, so two notes in one test need two names.
  std::string Write(const void* bytes, std::size_t size, const char* name = "note.dat") {
    const std::string path = (dir_.path() / name).string();
    // The stream is a temporary that ends with this statement, so the file is flushed and closed
    // before the program opens it.
    std::ofstream(path, std::ios::binary)
        .write(static_cast<const char*>(bytes), static_cast<long>(size));
    return path;
  }
  std::string WriteNote() { return Write(&note_, sizeof note_); }

  // The summary line: the last line of the output, without its name.
  static std::string SummaryOf(const std::string& out) {
    const std::size_t at = out.rfind("\nsummary ");
    // Without this check npos + 9 would wrap round to 8 and pick out some other text.
    if (at == std::string::npos) return "(no summary line)";
    // The mark is 9 characters long: a line feed, the seven letters of the word and a space.
    std::string line = out.substr(at + 9);
    if (!line.empty() && line.back() == '\n') line.pop_back();
    return line;
  }

  ScopedEnv zone_{"QUINCE_TZ", "PST8PDT"};
  ScopedEnv now_{"QUINCE_NOW", "2026-12-16T08:00:00"};
  TempDir dir_;
  TimeValue ten_ = Local(2026, 12, 16, 10, 0);
  TimeValue eleven_ = Local(2026, 12, 16, 11, 0);
  TimeValue nineFortyFive_ = Local(2026, 12, 16, 9, 45);
  NoteRecord note_;
};

TEST_F(KexnoteShow, PrintsEveryFieldAndTheSummaryLine) {
  const std::string t = std::to_string(ten_);
  const std::string expected =
      "version 90\n"
      "selectFlags 0x0000\n"
      "noteId 1000\n"
      "groupId 0\n"
      "endTime " + std::to_string(eleven_) + " 11:00 AM Wed Dec 16 2026\n"
      "startTime " + t + " 10:00 AM Wed Dec 16 2026\n"
      "duration 3600\n"
      "status 3\n"
      "snoozeTime 0\n"
      "alarmTime " + std::to_string(nineFortyFive_) + " 9:45 AM Wed Dec 16 2026\n"
      "deferUntil 0\n"
      "reserved38 0\n"
      "reserved42 0\n"
      "repeatLink 0\n"
      "repeatParent 0\n"
      "ownerId 0\n"
      "timesCount 0\n"
      "displayNext 0\n"
      "noteType 2\n"
      "who Dr Lee\n"
      "what Checkup\n"
      "where Clinic\n"
      "comment Bring card\n"
      "commentMore \n"
      "memoId 0\n"
      "priority -1\n"
      "timeUnit 4\n"
      "repeatRule 0\n"
      "repeatPattern 0x0000\n"
      "repeatEvery 0x0107\n"
      "alarmLead 900\n"
      "repeatUntil 0\n"
      "reminderStyle 1\n"
      "reserved450 8\n"
      "noteFlags 0x0010\n"
      "reserved454 0\n"
      "reserved456 0\n"
      "reserved458 0\n"
      "handledTime 0\n"
      "handledBy 0\n"
      "shareState 0x0000\n"
      "reserved472 0\n"
      "reserved476 0\n"
      "summary \x0E \xFE   \t10:00\t\tAppointment: \tDr Lee: Clinic: Checkup\n";
  auto run = RunProgram("kexnote", {"show", WriteNote()});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, expected);
  EXPECT_EQ(run.err, "");
}

TEST_F(KexnoteShow, LayoutsPeriodsAndTheUser) {
  const std::string path = WriteNote();
  NoteRecord other = note_;
  other.ownerId = 5;
  const std::string othersNote = Write(&other, sizeof other, "other.dat");
  // The period runs from 10:30 to 12:00, so the note, 10:00 to 11:00, has already begun when it
  // opens, and arrows stand in place of its time. Kind 9 gives the phone line although the note
  // has noteType 2. The note owned by 5 shows its texts when --user is 5 and hides them when no
  // user is given.
  struct Case {
    std::vector<std::string> args;
    std::string summary;
  } cases[] = {
      {{"show", "--layout", "schedule", path},
       "\x0E \xFE   \t10:00\t\tAppointment: \tDr Lee: Clinic: Checkup"},
      {{"show", "--layout", "todo", path},
       "\x0E \xFE   \t10:00 Dec 16 2026\t\t\tDr Lee: Clinic: Checkup"},
      // The phone book shows the address (the comment) after a tab.
      {{"show", "--layout", "phone", path}, "    \t\t\t\tDr Lee: Clinic: Checkup\tBring card"},
      {{"show", "--kind", "9", path}, "    \t\t\t\tDr Lee: Clinic: Checkup\tBring card"},
      {{"show", "--period", std::to_string(ten_ + 1800), std::to_string(ten_ + 7200), path},
       "\x0E \xFE   \t->->\t\tAppointment: \tDr Lee: Clinic: Checkup"},
      {{"show", othersNote}, "\x0E \xFE   \t10:00\t\tAppointment: \t(No details available.)"},
      {{"show", "--user", "5", othersNote},
       "\x0E \xFE   \t10:00\t\tAppointment: \tDr Lee: Clinic: Checkup"},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    auto run = RunProgram("kexnote", cases[i].args);
    EXPECT_EQ(run.status, 0) << "row " << i + 1 << ": " << run.err;
    EXPECT_EQ(SummaryOf(run.out), cases[i].summary) << "row " << i + 1;
  }
}

TEST_F(KexnoteShow, FilesThatAreNotNotesExitWithStatus2) {
  const std::string shortFile = Write(&note_, 479, "short.dat");
  // The short file was written while the version was still 90, so its length alone is wrong; the
  // next two have the full length and are refused for their version.
  note_.version = 83;
  const std::string old = Write(&note_, sizeof note_, "old.dat");
  note_.version = 300;
  const std::string future = Write(&note_, sizeof note_, "future.dat");
  const std::string empty = Write("", 0, "empty.dat");
  for (const std::string& path :
       {shortFile, old, future, empty, (dir_.path() / "missing.dat").string(),
        dir_.path().string()}) {
    auto run = RunProgram("kexnote", {"show", path});
    EXPECT_EQ(run.status, 2) << path;
    EXPECT_EQ(run.out, "") << path;
    EXPECT_NE(run.err.find(path), std::string::npos) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  }
}

TEST_F(KexnoteShow, BadArgumentsAreUsageErrors) {
  const std::string path = WriteNote();
  // The note itself can be shown, as the other tests do, so a refusal here comes from the
  // arguments.
  const std::vector<std::vector<std::string>> cases = {
      {"show"},
      {"show", path, path},
      {"show", "--layout", "month", path},
      {"show", "--layout"},
      {"show", "--kind", "x", path},
      {"show", "--kind", "256", path},
      {"show", "--period", "1", path},
      {"show", "--period", "1", "yesterday", path},
      {"show", "--user", "-1", path},
      {"show", "--verbose", path},
  };
  for (const auto& args : cases) {
    auto run = RunProgram("kexnote", args);
    EXPECT_EQ(run.status, 2) << ::testing::PrintToString(args);
    EXPECT_EQ(run.out, "");
    EXPECT_FALSE(run.err.empty());
  }
}

}  // namespace
}  // namespace quince
