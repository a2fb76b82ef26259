// Key to screen in virtual time: the whole firmware boots on the default
// volume; ENTER is pressed on the main page at many phases of the 100 ms
// refresh, and the time to the first change the display chip shows is taken
// (the main menu opening). EXIT brings the main page back between presses.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "cm3/host.h"
#include "sim/board/board.h"
#include "support/volume.h"

int tazu_firmware_main(void);

namespace {

constexpr int kPresses = 25;
constexpr sim::Time kFirst = sim::ms(6000);  // the welcome page has given way
constexpr sim::Time kEvery = sim::ms(1007);  // walks the press through the refresh phases

struct Latency {
    sim::Time pressed_at = 0;
    uint64_t generation = 0;
    double min_ms = 1e9, max_ms = 0, sum_ms = 0;
    int count = 0;
} latency;

void watch() {
    if (sim::board().display.generation() != latency.generation) {
        const double ms = static_cast<double>(sim::mcu().now() - latency.pressed_at) / 1e6;
        latency.min_ms = std::min(latency.min_ms, ms);
        latency.max_ms = std::max(latency.max_ms, ms);
        latency.sum_ms += ms;
        ++latency.count;
        return;
    }
    sim::mcu().sched.at(sim::mcu().now() + sim::us(100), watch);
}

void press_enter() {
    latency.pressed_at = sim::mcu().now();
    latency.generation = sim::board().display.generation();
    sim::board().press(sim::Button::Enter);
    watch();
}

void schedule(sim::Time at, sim::Button b, bool down) {
    sim::mcu().sched.at(at, [b, down] { down ? sim::board().press(b) : sim::board().release(b); });
}

void measure() {
    qvtest::Volume volume;
    if (!volume.copy_default()) return;
    volume.fit();
    cm3_host_power_on();
    sim::board().set_stick(sim::Stick::LeftV, -100);  // throttle low: no safety dialog
    latency = {};
    for (int k = 0; k < kPresses; ++k) {
        const sim::Time t = kFirst + k * kEvery;
        sim::mcu().sched.at(t, press_enter);
        schedule(t + sim::ms(150), sim::Button::Enter, false);
        schedule(t + sim::ms(500), sim::Button::Exit, true);
        schedule(t + sim::ms(650), sim::Button::Exit, false);
    }
    sim::mcu().sched.at(kFirst + kPresses * kEvery, [] { sim::board().set_power_switch(false); });
    try {
        tazu_firmware_main();
    } catch (const sim::Halt&) {
    }
}

void BM_KeyToScreen(benchmark::State& state) {
    for (auto _ : state) measure();
    state.counters["presses"] = latency.count;
    state.counters["min_ms"] = latency.min_ms;
    state.counters["mean_ms"] = latency.count ? latency.sum_ms / latency.count : 0;
    state.counters["max_ms"] = latency.max_ms;
}
BENCHMARK(BM_KeyToScreen)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
