// Parses per second of the date parser over a mix of the texts users and the system type:
// weekdays, dates in each form, times, ranges, day parts and the machine stamps. The goal
// is at least 200,000 parses per second on one core.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <iterator>

#include "platform/time_zone.h"
#include "timetext/dateparse/date_parser.h"

namespace {

using namespace quince;

constexpr TimeValue kReference = 1797444000;  // Wednesday 2026-12-16 10:00 Pacific

constexpr const char* kTexts[] = {
    "next friday",
    "monday",
    "tomorrow",
    "dec 25th 97",
    "12/25/97",
    "1430",
    "quarter to noon",
    "half past 3",
    "9 to 5",
    "10 pm to 2",
    "this week",
    "weekend",
    "after christmas",
    "dec 5 through dec 9",
    "this afternoon",
    "tomorrow morning",
    "the day after tomorrow",
    "20261216T103000",
    "2026-12-16 10:00:00",
    "monday through friday",
};

void BM_ParseTimeText(benchmark::State& state) {
  FieldMessage message;
  TimeValue start = 0, end = 0;
  TimeUnit unit = 0;
  std::size_t next = 0;
  for (auto _ : state) {
    ParseTimeText(&message, kReference, kUnitDay, kParseForward | kParseInferAmPm, kTexts[next],
                  &start, &end, &unit);
    benchmark::DoNotOptimize(start);
    benchmark::DoNotOptimize(end);
    next = next + 1 == std::size(kTexts) ? 0 : next + 1;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ParseTimeText);

}  // namespace

int main(int argc, char** argv) {
  unsetenv("QUINCE_TZ");
  unsetenv("QUINCE_NOW");
  SetProcessTimeZone();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
