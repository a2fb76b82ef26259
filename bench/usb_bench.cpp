// The USB disk in virtual time: read and write throughput through the
// simulated computer, and the longest single USB interrupt (a block's first
// packet erases its sector inside it), on the default chip and the SST25 and
// SST26 families. Figures, not limits: full-speed bulk tops out near
// 1.2 MB/s, writes are bound by the 4 KB erase.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <optional>

#include "cm3/host.h"
#include "cm3/nvic.h"
#include "cm3/rcc.h"
#include "sim/board/board.h"
#include "target/drivers/storage/spi_flash.h"
#include "target/drivers/usb/usb.h"

namespace {

constexpr uint32_t kBlock = 4096;
constexpr int kUsbVector = sim::vector_of_irq(NVIC_USB_LP_CAN_RX0_IRQ);

// A transmitter in USB mode on a blank chip, enumerated by the computer.
struct Disk {
    explicit Disk(uint32_t jedec) {
        const sim::FlashChip chip = *sim::flash_chip_for(jedec);
        sim::fit_flash(chip, std::make_shared<sim::FlashStore>(chip.bytes));
        cm3_host_power_on();
        rcc_clock_setup_in_hse_8mhz_out_72mhz();  // as PWR_Init leaves it
        SPIFlash_Init();
        SPIFlash_BlockWriteEnable(1);
        MSC_Enable();
        sim::board().usb_host.plug(true);
        run_until([] { return sim::board().usb_host.ready(); });
        // The listeners live as long as this MCU; the next power-on drops them.
        sim::Nvic& nvic = sim::mcu().nvic;
        nvic.on_enter([this](int vec) {
            if (vec == kUsbVector) entered = sim::mcu().now();
        });
        nvic.on_return([this](int vec) {
            if (vec == kUsbVector) longest = std::max(longest, sim::mcu().now() - entered);
        });
    }
    ~Disk() { cm3_host_power_on(); }

    template <class F>
    static void run_until(F done) {
        while (!done()) sim::mcu().run_until(sim::mcu().now() + sim::us(500));
    }
    // Virtual seconds one command takes, from its command block to its status.
    double timed(sim::ScsiCommand c) {
        std::optional<sim::ScsiResult> r;
        const sim::Time start = sim::mcu().now();
        sim::board().usb_host.queue([&r, c](std::function<void()> next) {
            sim::board().usb_disk.command(c, [&r, next](sim::ScsiResult x) {
                r = std::move(x);
                next();
            });
        });
        run_until([&r] { return r.has_value(); });
        if (!r->passed()) return -1;
        return static_cast<double>(sim::mcu().now() - start) / 1e9;
    }
    sim::Time entered = 0, longest = 0;
};

void bench(benchmark::State& state, uint32_t jedec) {
    const uint16_t blocks = static_cast<uint16_t>(state.range(0));
    Disk disk(jedec);
    const sim::Bytes data(blocks * kBlock, 0x5A);
    double read_s = 0, write_s = 0;
    for (auto _ : state) {
        write_s += disk.timed(sim::MassStorageHost::write10(16, data));
        read_s += disk.timed(sim::MassStorageHost::read10(16, blocks));
    }
    const double n = static_cast<double>(state.iterations()), bytes = static_cast<double>(data.size());
    state.counters["read_KB_per_s"] = bytes * n / read_s / 1024;
    state.counters["write_KB_per_s"] = bytes * n / write_s / 1024;
    state.counters["longest_usb_irq_ms"] = static_cast<double>(disk.longest) / 1e6;
}

BENCHMARK_CAPTURE(bench, W25Q64_EF4017, 0xEF4017u)->Arg(16)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(bench, SST25VF064_BF254B, 0xBF254Bu)->Arg(16)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(bench, SST26VF064_BF2643, 0xBF2643u)->Arg(16)->Iterations(2)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
