// Model load and save over the simulated flash: a typical model (model 1 of
// the default volume) and one that fills its 4 KB file. Each run reports the
// virtual time the firmware spends, flash traffic included ("virtual_ms"),
// next to the host time Google Benchmark measures.
#include <benchmark/benchmark.h>

#include <string>

#include "cm3/host.h"
#include "config/model.h"
#include "model_scenarios.h"
#include "sim/mcu/mcu.h"
#include "support/volume.h"
#include "target/drivers/filesystems/file.h"
#include "target/drivers/storage/spi_flash.h"
#include "virtual_time.h"

namespace {

class Slot {
  public:
    explicit Slot(const std::string& text) {
        volume_.mkfs("-S 4096 -s 1 -F 12 -f 2 -r 512");
        volume_.mtool("mmd", "::models");
        volume_.mtool("mmd", "::layout");
        volume_.put("models/model1.ini", text);
        volume_.fit();
        cm3_host_power_on();
        SPIFlash_Init();
        FS_Init();
    }

  private:
    qvtest::Volume volume_;
};

void run(benchmark::State& state, const std::string& text, void (*op)()) {
    Slot slot(text);
    CONFIG_ReadModel(1);
    double total = 0;
    for (auto _ : state) total += virtual_ms(op);
    state.counters["virtual_ms"] = total / static_cast<double>(state.iterations());
    state.counters["file_bytes"] = static_cast<double>(text.size());
}

void load() { CONFIG_ReadModel(1); }
void save() { CONFIG_WriteModel(1); }

const std::string& typical() {
    static const std::string t = bench::typical_model_text();
    return t;
}
const std::string& big() {
    static const std::string t = bench::big_model_text();
    return t;
}

void LoadTypical(benchmark::State& s) { run(s, typical(), load); }
void SaveTypical(benchmark::State& s) { run(s, typical(), save); }
void Load4K(benchmark::State& s) { run(s, big(), load); }
void Save4K(benchmark::State& s) { run(s, big(), save); }
BENCHMARK(LoadTypical)->Unit(benchmark::kMillisecond);
BENCHMARK(SaveTypical)->Unit(benchmark::kMillisecond);
BENCHMARK(Load4K)->Unit(benchmark::kMillisecond);
BENCHMARK(Save4K)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
