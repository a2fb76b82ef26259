// Emulator speed: a headless run of the whole firmware with the PPM model
// sending (throttle low, so the throttle check lets the output start),
// reported as simulated seconds per wall-clock second (counter "sim_s_per_s").
// A module image loads only into the program it was linked against, so the
// volume carries the PPM image built for this benchmark.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "emu/app.h"

namespace {

void HeadlessRun(benchmark::State& state) {
    const double seconds = static_cast<double>(state.range(0));
    char dir[] = "/tmp/qvbench-XXXXXX";
    if (!mkdtemp(dir)) return state.SkipWithError("no scratch directory");
    const std::string image = std::string(dir) + "/tazu.img", script = std::string(dir) + "/throttle.txt";
    const std::string put = "cp " QV_DEFAULT_IMAGE " " + image + " && mcopy -o -i " + image + " " QV_BENCH_PPM
                            " ::protocol/PPM.mod";
    if (std::system(put.c_str()) != 0) return state.SkipWithError("cannot put the PPM image on the volume");
    if (FILE* f = std::fopen(script.c_str(), "w")) {
        std::fputs("0 stick LEFT_V -100\n", f);
        std::fclose(f);
    }
    int status = 0;
    for (auto _ : state)
        status = emu::app_main(
            {"--headless", "--until", std::to_string(seconds), "--image", image, "--script", script});
    std::remove(image.c_str());
    std::remove(script.c_str());
    rmdir(dir);
    if (status != 0) state.SkipWithError("the run did not end with a normal power-off");
    state.counters["sim_s_per_s"] =
        benchmark::Counter(seconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(HeadlessRun)->Arg(60)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
