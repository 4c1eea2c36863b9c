// Summary lines of a schedule. The summary builder makes up to 9,999 of them for one page;
// BM_ScheduleLines makes them for 10,000 varied notes (types, times across a week, markers,
// owners, accepted notes, texts of every length) in the layout of a day schedule, so its
// time per iteration is the cost of a full page of lines.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/selection.h"
#include "platform/time_zone.h"
#include "timetext/format_time.h"
#include "timetext/note_record.h"
#include "timetext/summary_layout.h"
#include "timetext/summary_line.h"
#include "timetext/sort_key.h"

namespace {

using namespace quince;

constexpr TimeValue kWeekStart = 1797062400;  // 2026-12-11 00:00 Pacific (a Friday)
constexpr int kNotes = 10000;
constexpr int kLineWidth = 401;

const char* const kPeople[] = {"Dr Ann Lee", "Mr John Smith Jr.", "Kim", "Lee, Ann",
                               "\"Van Dyke\" Dick", ""};
const char* const kPlaces[] = {"Room 4", "", "Main office, second floor", "Clinic"};
const char* const kWhats[] = {"Budget review with the whole department before the holidays",
                              "Checkup", "", "555-1234"};

std::vector<NoteRecord> VariedNotes() {
  std::vector<NoteRecord> notes(kNotes);
  for (int i = 0; i < kNotes; ++i) {
    NoteRecord& n = notes[i];
    std::memset(&n, 0, sizeof n);
    InitNoteRecord(&n);
    n.noteId = 1000 + i;
    n.noteType = static_cast<std::int16_t>(1 + i % 9);
    n.startTime = kWeekStart + static_cast<TimeValue>(i) * 61;  // ten thousand minutes: a week
    n.endTime = n.startTime + (i % 3) * 1800;
    n.timeUnit = (i % 10 == 0) ? kUnitDay : kUnitMinute;
    n.status = static_cast<std::int16_t>(i % 16);
    n.memoId = (i % 4 == 0) ? 5 : 0;
    n.repeatEvery = (i % 7 == 0) ? 0x0107 : 0;
    n.repeatParent = (i % 11 == 0) ? 3 : 0;
    n.ownerId = (i % 5 == 0) ? 7 : 0;
    n.shareState = static_cast<std::uint16_t>((i % 13 == 0 ? 0x0010 : 0) | (i % 4));
    n.handledBy = 7;
    n.priority = static_cast<std::int16_t>(i % 5 == 0 ? -1 : i % 100);
    SetFieldText(n.who, kPeople[i % std::size(kPeople)]);
    SetFieldText(n.where, kPlaces[i % std::size(kPlaces)]);
    SetFieldText(n.what, kWhats[i % std::size(kWhats)]);
    SetFieldText(n.comment, i % 2 ? "Bring the\r\nfigures" : "");
  }
  return notes;
}

void SetUpPeople() {
  IdList people(kIdListNamed);
  IdListAdd(7, "Kim Park", &people);
  IdListAdd(9, "Pat Doe", &people);
  SetPersonList(&people);
  SetCurrentPerson(9, "Pat Doe", 0);
}

void BM_ScheduleLines(benchmark::State& state) {
  SetUpPeople();
  const std::vector<NoteRecord> notes = VariedNotes();
  // A week's schedule: dates and times in columns, as the builder asks for them (tab form,
  // multi-line details, the blank before a start).
  const SummaryLayout layout = SummaryLineLayout(kSummarySchedule, kUnitWeek, kUnitMinute,
                                                 kTimeTwelveHour, 0x0200);
  const auto flags2 = static_cast<std::uint16_t>(layout.lineFlags2 | 0x3080 | 0x0005);
  const TimeValue periodEnd = kWeekStart + 7 * SecondsPerDay - 1;
  std::size_t bytes = 0;
  for (auto _ : state) {
    for (const NoteRecord& n : notes) {
      std::string line = NoteSummaryLine(n, kLineWidth, layout.lineFlags, flags2, 9,
                                         layout.timeWidth, layout.timeFlags, kWeekStart,
                                         periodEnd);
      bytes += line.size();
      benchmark::DoNotOptimize(line);
    }
  }
  state.SetItemsProcessed(state.iterations() * kNotes);
  state.counters["bytes_per_line"] =
      static_cast<double>(bytes) / static_cast<double>(state.iterations() * kNotes);
  ResetSelection();
}
BENCHMARK(BM_ScheduleLines)->Unit(benchmark::kMillisecond);

void BM_SortKeys(benchmark::State& state) {
  const std::vector<NoteRecord> notes = VariedNotes();
  for (auto _ : state) {
    for (const NoteRecord& n : notes) benchmark::DoNotOptimize(NoteSortKey(n, 0x0300));
  }
  state.SetItemsProcessed(state.iterations() * kNotes);
}
BENCHMARK(BM_SortKeys)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  unsetenv("QUINCE_TZ");
  SetProcessTimeZone();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
