// Time texts and calendar steps. BM_LocaltimeStrftime is the floor FormatTime is held
// against: the C library's own conversion and formatting of one time.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>

#include "platform/time_zone.h"
#include "timetext/calendar.h"
#include "timetext/format_time.h"

namespace {

using namespace quince;

constexpr TimeValue kSample = 1797444000;  // 2026-12-16 10:00 Pacific

// Walks through about two years from kSample, so every time stays inside the window and
// the conversions meet both daylight and standard time.
TimeValue SampleTime(std::uint64_t i, TimeValue stride) {
  return kSample + static_cast<TimeValue>(i % 1000000) * stride % (2 * 366 * 86400);
}

void BM_LocaltimeStrftime(benchmark::State& state) {
  char out[64];
  std::uint64_t i = 0;
  for (auto _ : state) {
    std::time_t value = SampleTime(i++, 61);
    std::tm fields;
    localtime_r(&value, &fields);
    std::strftime(out, sizeof out, "%H:%M %b %d %Y", &fields);
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_LocaltimeStrftime);

void BM_FormatTime(benchmark::State& state) {
  const auto unit = static_cast<TimeUnit>(state.range(0));
  const auto flags = static_cast<std::uint16_t>(state.range(1));
  char out[kTimeTextSize];
  std::uint64_t i = 0;
  for (auto _ : state) {
    FormatTime(unit, SampleTime(i++, 61), flags, out);
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_FormatTime)
    ->Args({4, 0x0000})
    ->Args({4, 0x0004})
    ->Args({4, 0x0204})
    ->Args({6, 0x0030})
    ->Args({6, 0x0170})
    ->Args({7, 0x0000})
    ->Args({7, 0x0400});

void BM_FormatTimeString(benchmark::State& state) {
  std::uint64_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(FormatTime(4, SampleTime(i++, 61), 0x0004));
}
BENCHMARK(BM_FormatTimeString);

void BM_StartOfUnit(benchmark::State& state) {
  const auto unit = static_cast<TimeUnit>(state.range(0));
  std::uint64_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(StartOfUnit(unit, SampleTime(i++, 3607)));
}
BENCHMARK(BM_StartOfUnit)->Arg(6)->Arg(7)->Arg(8);

void BM_StepForwardMonth(benchmark::State& state) {
  std::uint64_t i = 0;
  for (auto _ : state) {
    const TimeValue t = SampleTime(i++, 3607);
    benchmark::DoNotOptimize(StepForward(8, t, t));
  }
}
BENCHMARK(BM_StepForwardMonth);

}  // namespace

int main(int argc, char** argv) {
  unsetenv("QUINCE_TZ");
  SetProcessTimeZone();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
