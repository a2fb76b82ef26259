// Stick-to-frame latency of CRSF in virtual time: from a step of the aileron
// stick (right horizontal pot) to the first start bit of the first frame
// carrying the new value, over steps at many phases of the 4 ms frame cycle.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "cm3/host.h"
#include "inputs.h"
#include "protocol/crsf_uart.h"
#include "inputs/inputs_board.h"
#include "sim/board/board.h"
#include "sim/observers/wired_frames.h"
#include "support/mixer_lines.h"
#include "target/drivers/mcu/stm32/clock.h"
#include "target/drivers/mcu/stm32/power.h"
#include "target/drivers/serial/uart.h"

namespace {

struct Stats {
    double min_us = 1e9, max_us = 0, mean_us = 0;
    void add(double us, int of) {
        min_us = std::min(min_us, us);
        max_us = std::max(max_us, us);
        mean_us += us / of;
    }
};
// To the first frame that moved off the old value, and to the first that
// carries the new one (the input filter averages a 1.47 ms window).
struct Latency {
    Stats moved, full;
};

struct Seen {
    sim::Time start;
    int ch1;
};

void run_for(sim::Time ns) { sim::mcu().run_until(sim::mcu().now() + ns); }

void boot_with_crsf(std::vector<Seen>& seen) {
    cm3_host_power_on();
    PWR_Init();
    CLOCK_Init();
    CHAN_Init();
    for (StickCalibration& c : Transmitter.calibration) c = qvtest::kDefaultCalibration;
    CLOCK_SetMsecCallback(MEDIUM_PRIORITY, 5);
    UART_Initialize();
    Model.num_channels = 8;
    qvtest::open_limits();
    qvtest::add_line(INP_AILERON, 0);
    MIXER_Init();
    sim::mcu().usart1.on_frame([&seen](sim::Time t, const std::vector<uint8_t>& b) {
        if (auto f = sim::decode_wired_frame(b)) seen.push_back({t, f->values[0]});
    });
    CLOCK_StartMixer();
    CRSF_Cmds(PROTOCMD_INIT);
    run_for(sim::ms(20));
}

// Time from `step` to the first frame after it that `pred` accepts.
template <class Pred>
double until_frame(std::vector<Seen>& seen, sim::Time step, Pred pred) {
    auto hit = seen.end();
    while ((hit = std::find_if(seen.begin(), seen.end(), pred)) == seen.end()) run_for(sim::us(50));
    return static_cast<double>(hit->start - step) / 1000.0;
}

Latency measure(int steps) {
    std::vector<Seen> seen;
    boot_with_crsf(seen);
    const sim::Time cycle0 = seen.front().start;
    constexpr sim::Time kCycle = sim::us(4000);
    Latency l;
    int old_field = 992;
    for (int k = 0; k < steps; ++k) {
        // Step k lands k/steps of the way into a cycle, counted from a frame.
        const sim::Time phase = kCycle * k / steps;
        sim::mcu().run_until(cycle0 + ((sim::mcu().now() - cycle0) / kCycle + 2) * kCycle + phase);
        const int percent = (k % 2) ? -100 : 100;
        const int field = percent > 0 ? 1792 : 192;
        const sim::Time step = sim::mcu().now();
        sim::board().set_stick(sim::Stick::RightH, percent);
        seen.clear();
        l.moved.add(until_frame(seen, step, [&](const Seen& s) { return s.ch1 != old_field; }), steps);
        l.full.add(until_frame(seen, step, [&](const Seen& s) { return s.ch1 == field; }), steps);
        old_field = field;
    }
    return l;
}

void BM_StickToCrsfFrame(benchmark::State& state) {
    Latency l;
    for (auto _ : state) l = measure(static_cast<int>(state.range(0)));
    state.counters["moved_min_us"] = l.moved.min_us;
    state.counters["moved_mean_us"] = l.moved.mean_us;
    state.counters["moved_max_us"] = l.moved.max_us;
    state.counters["full_min_us"] = l.full.min_us;
    state.counters["full_mean_us"] = l.full.mean_us;
    state.counters["full_max_us"] = l.full.max_us;
    state.counters["goal_us"] = 4000 + 200;
}
BENCHMARK(BM_StickToCrsfFrame)->Arg(97)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
