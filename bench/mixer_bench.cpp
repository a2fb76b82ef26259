// Host figures for one mixer pass (Google Benchmark).
#include <benchmark/benchmark.h>

#include "mixer.h"
#include "mixer_scenarios.h"

namespace {

void BM_MixerPassTypicalPlane(benchmark::State& state) {
    bench::setup_typical_plane();
    for (auto _ : state) {
        bench::run_pass();
        benchmark::DoNotOptimize(Channels);
    }
}
BENCHMARK(BM_MixerPassTypicalPlane);

void BM_MixerPassWorstCase(benchmark::State& state) {
    bench::setup_worst_case();
    for (auto _ : state) {
        bench::run_pass();
        benchmark::DoNotOptimize(Channels);
    }
}
BENCHMARK(BM_MixerPassWorstCase);

}  // namespace

BENCHMARK_MAIN();
