// The logs over the simulated flash, in virtual time ("virtual_ms"): the
// start-up scan for the end of a data log of 64 KB and 1 MB (one-byte
// records, the most entries a file can hold), and the crash record's writing
// on every flash chip family, up to its last flash command and its last UART
// character ("record_ms"; the hardware watchdog resets about 1 s after a
// software-watchdog trap, so that is the budget).
#include <benchmark/benchmark.h>

#include <string>

#include "cm3/host.h"
#include "config/model.h"
#include "datalog.h"
#include "sim/board/board.h"
#include "sim/mcu/mcu.h"
#include "support/volume.h"
#include "target/drivers/filesystems/file.h"
#include "target/drivers/mcu/stm32/clock.h"
#include "target/drivers/mcu/stm32/power.h"
#include "target/drivers/serial/uart.h"
#include "target/drivers/storage/spi_flash.h"

namespace {

void boot(qvtest::Volume& volume, uint32_t id) {
    volume.fit(id);
    cm3_host_power_on();
    PWR_Init();
    CLOCK_Init();
    UART_Initialize();
    SPIFlash_Init();
    SPIFlash_BlockWriteEnable(1);
    FS_Init();
}

void BM_EndOfLogScan(benchmark::State& state) {
    const size_t bytes = static_cast<size_t>(state.range(0)) * 1024;
    qvtest::Volume volume;
    volume.mkfs("-S 4096 -s 1 -F 12 -f 2 -r 512");
    std::string log(16, '\0');
    log[0] = 0x05;
    log[1] = static_cast<char>(0xF7);
    log += std::string(bytes - 16, '\xff');
    volume.put("datalog.bin", log);
    double ms = 0;
    for (auto _ : state) {
        boot(volume, 0xEF4017);
        memset(&Model, 0, sizeof Model);
        const sim::Time start = sim::mcu().now();
        DATALOG_Init();
        ms = static_cast<double>(sim::mcu().now() - start) / 1e6;
        if (DATALOG_Remaining() != 0) state.SkipWithError("the scan did not reach the end of the file");
    }
    state.counters["virtual_ms"] = ms;
}
BENCHMARK(BM_EndOfLogScan)->Arg(64)->Arg(1024)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_CrashRecord(benchmark::State& state) {
    const uint32_t id = static_cast<uint32_t>(state.range(0));
    const sim::FlashChip chip = *sim::flash_chip_for(id);
    qvtest::Volume volume;
    volume.mkfs("-S 4096 -s 1 -F 12 -f 2 -r 512", chip.bytes / 1024);
    volume.put("errors.txt", "x");
    double ms = 0;
    for (auto _ : state) {
        boot(volume, id);
        sim::Mcu& m = sim::mcu();
        sim::Time last = 0;
        m.spi1.observe([&m, &last](uint16_t, uint16_t) { last = m.now(); });
        m.usart1.on_frame([&m, &last](sim::Time t, const std::vector<uint8_t>& b) {
            last = std::max(last, t + b.size() * m.usart1.char_time());
        });
        CLOCK_StartWatchdog();
        const sim::Time start = m.now();
        m.raise_hard_fault({0x10, 0x11, 0x12, 0x13, 0x1c, 0x0800abcd, 0x08001234, 0x21000000, 0x08004001});
        try {
            m.run_until(m.now() + sim::ms(5000));
        } catch (const sim::Halt&) {
        }
        ms = static_cast<double>(last - start) / 1e6;
    }
    state.counters["record_ms"] = ms;
}
BENCHMARK(BM_CrashRecord)
    ->ArgName("jedec")
    ->Arg(0xEF4017)->Arg(0xBF2541)->Arg(0xBF2641)->Arg(0xC22016)->Arg(0x9D6016)->Arg(0x1F4401)->Arg(0x7F9D46)
    ->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
