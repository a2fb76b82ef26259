// The module port's observers: --uart-log (USART1 line settings and DMA
// frames) and --vcd (the module-port pin, the SPI buses with their selects,
// the buzzer).
#include <memory>

#include "extension.h"
#include "run.h"
#include "sim/board.h"
#include "sim/uart_log.h"
#include "sim/vcd.h"

namespace emu {
namespace {

enum : int { A = 0, B = 1 };
const std::vector<sim::Vcd::Pin> kVcdPins = {
    {A, 9}, {B, 0}, {B, 2}, {A, 5}, {A, 6}, {A, 7}, {B, 13}, {B, 14}, {B, 15}, {A, 1},
};

std::unique_ptr<sim::Vcd> g_vcd;

void attach(Run& run) {
    if (Output& log = run.output("--uart-log"); log.is_open()) sim::log_uart(sim::mcu().usart1, log.file());
    if (Output& vcd = run.output("--vcd"); vcd.is_open())
        g_vcd = std::make_unique<sim::Vcd>(sim::mcu(), vcd.file(), kVcdPins);
}

void finish(Run&) {
    if (g_vcd) g_vcd->finish();
    g_vcd.reset();
}

const bool registered = add_extension({
    .name = "module port",
    .options = {},
    .outputs = {"--uart-log", "--vcd"},
    .actions = {},
    .attach = attach,
    .finish = finish,
    .panel = {},
});

}  // namespace
}  // namespace emu
