// The module port: --uart-log (USART1 line settings and DMA frames), --vcd
// (the module-port pin with each UART character bit by bit, both SPI buses
// edge by edge with their chip selects, the buzzer and the vibration motor)
// and the terminal UI's protocol-output lines (the PPM train on PA9 or the UART).
#include <cinttypes>
#include <cstdio>
#include <memory>

#include "extension.h"
#include "run.h"
#include "sim/board/board.h"
#include "sim/observers/ppm_decoder.h"
#include "sim/observers/uart_log.h"
#include "sim/observers/vcd.h"

namespace emu {
namespace {

enum : int { A = 0, B = 1, D = 3 };
// The radio selects are the CYRF6936 slot's default PB12 and the CC2500 and
// NRF24L01 of the default hardware.ini.
const std::vector<sim::Vcd::Pin> kVcdPins = {
    {A, 9}, {B, 0}, {B, 2}, {A, 5}, {A, 6}, {A, 7}, {B, 13}, {B, 14}, {B, 15}, {A, 1}, {B, 12}, {A, 4}, {A, 13}, {D, 2},
};
constexpr sim::Time kStale = sim::ms(100);

struct UartSeen {
    sim::Usart::Settings settings;
    bool configured = false;
    sim::Time last_frame = 0;
    size_t last_bytes = 0;
    uint64_t frames = 0;
};

std::unique_ptr<sim::Vcd> g_vcd;
std::unique_ptr<sim::PpmDecoder> g_ppm;
UartSeen g_uart;

void attach(Run& run) {
    sim::Mcu& m = sim::mcu();
    if (Output& log = run.output("--uart-log"); log.is_open()) sim::log_uart(m.usart1, log.file());
    if (Output& vcd = run.output("--vcd"); vcd.is_open()) {
        g_vcd = std::make_unique<sim::Vcd>(m, vcd.file(), kVcdPins);
        g_vcd->trace(m.usart1, {A, 9});
        g_vcd->trace(m.spi1, {A, 5}, {A, 6}, {A, 7});
        g_vcd->trace(m.spi2, {B, 13}, {B, 14}, {B, 15});
    }
    g_ppm = std::make_unique<sim::PpmDecoder>(m.gpio[A], 9);
    g_uart = UartSeen{};
    m.usart1.on_settings([](sim::Time, const sim::Usart::Settings& s) {
        g_uart.settings = s;
        g_uart.configured = true;
    });
    m.usart1.on_frame([](sim::Time t, const std::vector<uint8_t>& bytes) {
        g_uart.last_frame = t;
        g_uart.last_bytes = bytes.size();
        ++g_uart.frames;
    });
}

void finish(Run&) {
    if (g_vcd) g_vcd->finish();
    g_vcd.reset();
}

std::vector<std::string> panel() {
    char buf[64];
    const sim::Time now = sim::mcu().now();
    if (g_ppm && g_ppm->frames() && now - g_ppm->last().start < kStale) {
        const sim::PpmDecoder::Frame& f = g_ppm->last();
        std::snprintf(buf, sizeof buf, "PPM on PA9: %zu ch, frame %.1f ms", f.slots_us.size(), f.period / 1e6);
        std::string slots = "slots us:";
        for (uint32_t s : f.slots_us) slots += " " + std::to_string(s);
        return {buf, slots};
    }
    if (!g_uart.configured) return {"module port idle"};
    const sim::Usart::Settings& s = g_uart.settings;
    std::snprintf(buf, sizeof buf, "UART %" PRIu32 " %d%c%s %s duplex", s.rate, s.bits, s.parity, s.stop,
                  s.half_duplex ? "half" : "full");
    std::string second = "no DMA frames";
    if (g_uart.frames) {
        char f[64];
        std::snprintf(f, sizeof f, "%" PRIu64 " frames, last %zu bytes at %s s", g_uart.frames, g_uart.last_bytes,
                      seconds_text(g_uart.last_frame).c_str());
        second = f;
    }
    return {buf, second};
}

const bool registered = add_extension({
    .name = "module port",
    .options = {},
    .outputs = {"--uart-log", "--vcd"},
    .actions = {},
    .accept = {},
    .attach = attach,
    .finish = finish,
    .panel = panel,
});

}  // namespace
}  // namespace emu
