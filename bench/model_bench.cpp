// Model load and save over the simulated flash: a typical model (model 1 of
// the default volume) and one that fills its 4 KB file. Each run reports the
// virtual time the firmware spends, flash traffic included ("virtual_ms"),
// next to the host time Google Benchmark measures.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>

#include "cm3/host.h"
#include "config/model.h"
#include "sim/mcu.h"
#include "support/volume.h"
#include "target/drivers/filesystems/file.h"
#include "target/drivers/storage/spi_flash.h"

namespace {

std::string read_file(const std::string& path) {
    std::ostringstream s;
    s << std::ifstream(path).rdbuf();
    return s.str();
}

// A complex channel of mixers with curves: about 4000 bytes of text.
std::string big_model() {
    std::string t = "name=Big\n[radio]\nprotocol=PPM\n\n[channel1]\ntemplate=complex\n";
    for (int i = 0; t.size() < 3950; ++i)
        t += "[mixer]\nsrc=AIL\ndest=Ch1\nswitch=FMODE" + std::to_string(i % 3) +
             "\nscalar=" + std::to_string(10 + i) + "\ncurvetype=5point\npoints=-100,-50,0,50,100\n";
    return t;
}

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

double virtual_ms(void (*op)()) {
    const sim::Time start = sim::mcu().now();
    op();
    return static_cast<double>(sim::mcu().now() - start) / 1e6;
}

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
    static const std::string t = read_file(QV_SOURCE_DIR "/fs/models/model1.ini");
    return t;
}
const std::string& big() {
    static const std::string t = big_model();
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
