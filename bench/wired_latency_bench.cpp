// Stick-to-frame latency of CRSF in virtual time: from a step of the aileron
// input to the first start bit of the first frame carrying the new value,
// over steps at many phases of the 4 ms frame cycle.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "cm3/host.h"
#include "inputs.h"
#include "placeholders.h"
#include "protocol/crsf_uart.h"
#include "sim/board.h"
#include "sim/wired_frames.h"
#include "support/mixer_lines.h"
#include "target/drivers/mcu/stm32/clock.h"
#include "target/drivers/mcu/stm32/power.h"
#include "target/drivers/serial/uart.h"

namespace {

struct Latency {
    double min_us = 1e9, max_us = 0, mean_us = 0;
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
    CLOCK_SetMsecCallback(MEDIUM_PRIORITY, 5);
    busy = 0;
    UART_Initialize();
    Model = {};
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

Latency measure(int steps) {
    std::vector<Seen> seen;
    boot_with_crsf(seen);
    const sim::Time cycle0 = seen.front().start;
    constexpr sim::Time kCycle = sim::us(4000);
    Latency l;
    for (int k = 0; k < steps; ++k) {
        // Step k lands k/steps of the way into a cycle, counted from a frame.
        const sim::Time phase = kCycle * k / steps;
        const sim::Time next = cycle0 + ((sim::mcu().now() - cycle0) / kCycle + 2) * kCycle + phase;
        sim::mcu().run_until(next);
        const s32 value = (k % 2) ? -10000 : 10000;
        const int field = value > 0 ? 1792 : 192;
        const sim::Time step = sim::mcu().now();
        placeholder_log.inputs[INP_AILERON] = value;
        seen.clear();
        while (std::none_of(seen.begin(), seen.end(), [&](const Seen& s) { return s.ch1 == field; })) run_for(sim::us(50));
        const auto hit = std::find_if(seen.begin(), seen.end(), [&](const Seen& s) { return s.ch1 == field; });
        const double us = static_cast<double>(hit->start - step) / 1000.0;
        l.min_us = std::min(l.min_us, us);
        l.max_us = std::max(l.max_us, us);
        l.mean_us += us / steps;
    }
    return l;
}

void BM_StickToCrsfFrame(benchmark::State& state) {
    Latency l;
    for (auto _ : state) l = measure(static_cast<int>(state.range(0)));
    state.counters["min_us"] = l.min_us;
    state.counters["mean_us"] = l.mean_us;
    state.counters["max_us"] = l.max_us;
    state.counters["goal_us"] = 4000 + 200;
}
BENCHMARK(BM_StickToCrsfFrame)->Arg(97)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
