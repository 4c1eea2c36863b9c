// Parameter string normalisation.
#include <benchmark/benchmark.h>

#include <string>

#include "pages/param_string.h"

namespace {

using namespace quince;

// A request of 40 pairs in which the collapsed name occurs four times.
ParamString FortyPairs() {
  ParamString params = "?";
  for (int i = 0; i < 40; ++i) {
    // True for 3, 13, 23 and 33.
    if (i % 10 == 3) ParamAppend(&params, "ViewType", "View" + std::to_string(i));
    else ParamAppend(&params, "Name" + std::to_string(i), "Value" + std::to_string(i));
  }
  return params;
}

void BM_ParamCollapse(benchmark::State& state) {
  const ParamString original = FortyPairs();
  for (auto _ : state) {
    // ParamCollapse changes its argument, so each iteration needs a fresh copy; the copying is
    // part of the measured time.
    ParamString params = original;
    ParamCollapse(&params, "ViewType");
    benchmark::DoNotOptimize(params);
  }
}
BENCHMARK(BM_ParamCollapse);

void BM_ParamGet(benchmark::State& state) {
  const ParamString params = FortyPairs();
  // Name38 is the last pair but one, so a search from the front passes nearly the whole string.
  for (auto _ : state) benchmark::DoNotOptimize(ParamGet(params, "Name38"));
}
BENCHMARK(BM_ParamGet);

}  // namespace

BENCHMARK_MAIN();
