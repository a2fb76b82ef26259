// Host figures for one mixer pass (Google Benchmark).
#include <benchmark/benchmark.h>

#include "mixer.h"
#include "mixer_scenarios.h"

namespace {

void BM_MixerPass(benchmark::State& state, void (*setup)()) {
    // Runs once, outside the timed loop, so the passes counted all start from a settled model and
    // follow each other 5 ms apart.
    setup();
    for (auto _ : state) {
        bench::run_pass();
        benchmark::DoNotOptimize(Channels);
    }
}
BENCHMARK_CAPTURE(BM_MixerPass, typical_plane, bench::setup_typical_plane);
BENCHMARK_CAPTURE(BM_MixerPass, worst_case, bench::setup_worst_case);

}  // namespace

BENCHMARK_MAIN();
