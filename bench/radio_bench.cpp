// The radio protocols on the simulated chips, in virtual time: per packet
// the SPI bytes and their bus time, the longest protocol-timer interrupt,
// the packet period, and the bind time with the simulated receiver.
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include <algorithm>

#include "cm3/gpio.h"
#include "cm3/host.h"
#include "config/model.h"
#include "config/tx.h"
#include "protocol/interface.h"
#include "protocol/protocol.h"
#include "sim/board/board.h"
#include "sim/peers/propel_rx.h"
#include "sim/peers/radiolink_rx.h"
#include "sim/peers/redpine_rx.h"
#include "support/board.h"
#include "support/mixer_lines.h"
#include "target/drivers/mcu/stm32/clock.h"
#include "target/drivers/mcu/stm32/power.h"
#include "target/tx/tazu/common/spi_proto.h"

extern "C" uintptr_t REDPINE_Cmds(enum ProtoCmds cmd);
extern "C" uintptr_t RADIOLINK_Cmds(enum ProtoCmds cmd);
extern "C" uintptr_t PROTO_Cmds(enum ProtoCmds cmd);

namespace {

// The receiver is a factory rather than an object because it attaches to the simulated MCU's
// scheduler and the air, and run_case powers on a fresh MCU before it calls the factory.
struct Case {
    const char* name;
    uintptr_t (*cmds)(enum ProtoCmds);
    ProtoCmds start;
    std::function<std::unique_ptr<sim::Receiver>()> receiver;
};

struct Figures {
    uint64_t packets = 0, bytes = 0, irqs = 0;
    // Both are virtual nanoseconds; bound_at counts from the start of the case, and 0 means no
    // bind has been seen.
    sim::Time longest_irq = 0, bound_at = 0;
    std::vector<sim::Time> starts;  // of the last second's packets
};

void run_case(const Case& c) {
    // Power-on comes first: it drops the previous case's interrupt listeners, and those registered
    // below belong to the new MCU.
    cm3_host_power_on();
    PWR_Init();
    CLOCK_Init();
    // Must precede the Model fields set below, and keeps settings from carrying over between
    // cases.
    std::memset(&Model, 0, sizeof Model);
    // Clears every module's pin first, so only the two radios assigned next have one when
    // SPI_ProtoInit runs.
    for (mcu_pin& p : Transmitter.module_enable) p = {0, 0};
    Transmitter.module_enable[CC2500] = {GPIOA, GPIO4};
    Transmitter.module_enable[NRF24L01] = {GPIOA, GPIO13};
    SPI_ProtoInit();
    CLOCK_SetMsecCallback(MEDIUM_PRIORITY, 5);
    Model.num_channels = 16;
    Model.tx_power = TXPOWER_100mW;
    qvtest::open_limits();
    sim::Mcu& m = sim::mcu();
    Figures f;
    auto rx = c.receiver();
    const sim::Time t0 = m.now();
    rx->on_event([&f, t0](sim::Time t, const std::string& e) {
        // rfind with position 0 is a prefix test. Only the first matching event is kept, so a
        // later rebind does not move the bind time.
        if (!f.bound_at && e.rfind("bound", 0) == 0) f.bound_at = t - t0;
    });
    constexpr int kTim4 = qvtest::kVecTim4;
    bool in_irq = false;
    sim::Time entered = 0;
    m.nvic.on_enter([&](int v) {
        if (v != kTim4) return;
        in_irq = true;
        entered = m.now();
    });
    m.nvic.on_return([&](int v) {
        if (v != kTim4) return;
        in_irq = false;
        ++f.irqs;
        f.longest_irq = std::max(f.longest_irq, m.now() - entered);
    });
    // Counts a transfer only while the TIM4 handler runs, so SPI traffic from the start command
    // itself, issued outside the interrupt, stays out of the per-packet figure.
    m.spi2.observe([&](uint16_t, uint16_t) {
        if (in_irq) ++f.bytes;
    });
    sim::board().air.observe([&](const sim::AirPacket& p) {
        // strcmp gives 0 on a match, so this skips a packet only when its chip is neither of the
        // two.
        if (std::strcmp(p.chip, "CC2500") && std::strcmp(p.chip, "NRF24L01")) return;
        ++f.packets;
        if (p.start >= t0 + sim::ms(9000)) f.starts.push_back(p.start);
    });
    c.cmds(c.start);
    for (int i = 0; i < 20; ++i) {  // 10 s, the watchdog fed as the main loop does
        m.run_until(m.now() + sim::ms(500));
        CLOCK_ResetWatchdog();
    }
    c.cmds(PROTOCMD_DEINIT);
    // SPI2 at 36 MHz / 8: 1.78 us a byte.
    const double byte_us = 8 * 8 / 36.0;
    // lo starts at the largest Time so that the first gap replaces it. For starts at 0, 4.0 and
    // 8.1 ms, lo is 4.0 ms and hi 4.1 ms, printed as a period of 4.000 ms and a jitter of 100.000
    // us.
    sim::Time lo = ~sim::Time{0}, hi = 0;
    for (size_t i = 1; i < f.starts.size(); ++i) {
        lo = std::min(lo, f.starts[i] - f.starts[i - 1]);
        hi = std::max(hi, f.starts[i] - f.starts[i - 1]);
    }
    // Bytes and interrupts are averaged over the packets of the whole run, bind phase included,
    // while period and jitter use only the last second. The period shown is the shortest gap, not
    // the mean.
    std::printf("%-13s %9.1f %10.1f %14.1f %10.3f %10.3f %9.3f %8.2f\n", c.name, double(f.bytes) / double(f.packets),
                double(f.bytes) / double(f.packets) * byte_us, f.longest_irq / 1e3, lo / 1e6, (hi - lo) / 1e3,
                f.bound_at / 1e9, double(f.irqs) / double(f.packets));
}

}  // namespace

int main() {
    // Shared by the two Redpine cases, which differ only in their start command; each call still
    // builds a new receiver.
    const auto redpine = [] { return std::make_unique<sim::RedpineRx>(sim::mcu().sched, sim::board().air, false); };
    const Case cases[] = {
        {"Redpine", REDPINE_Cmds, PROTOCMD_INIT, redpine},
        {"Redpine bind", REDPINE_Cmds, PROTOCMD_BIND, redpine},
        {"Radiolink", RADIOLINK_Cmds, PROTOCMD_INIT,
         [] { return std::make_unique<sim::RadiolinkRx>(sim::mcu().sched, sim::board().air, false); }},
        {"Propel", PROTO_Cmds, PROTOCMD_INIT,
         [] { return std::make_unique<sim::PropelRx>(sim::mcu().sched, sim::board().air); }},
    };
    std::printf("10 s of virtual time from the start; period and jitter over the last second\n");
    std::printf("(Redpine bind: its 8 s of bind packets, then data; its longest interrupt is a set-up slot)\n");
    std::printf("%-13s %9s %10s %14s %10s %10s %9s %8s\n", "protocol", "spi B/pkt", "spi us/pkt", "longest irq us",
                "period ms", "jitter us", "bound s", "irqs/pkt");
    for (const Case& c : cases) run_case(c);
    return 0;
}
