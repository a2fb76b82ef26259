#include "sim/mcu/exti.h"

namespace sim {
namespace {
// IRQ numbers: lines 0..4 have their own, 5..9 and 10..15 share one each.
int irq_of_line(int line) {
    if (line <= 4) return 6 + line;
    return line <= 9 ? 23 : 40;
}
}  // namespace

void Exti::select_port(uint32_t lines, int port) {
    for (int l = 0; l < 16; ++l)
        if (lines & (1u << l)) port_[l] = static_cast<uint8_t>(port);
}

void Exti::set_trigger(uint32_t lines, bool rising, bool falling) {
    rtsr_ = rising ? (rtsr_ | lines) : (rtsr_ & ~lines);
    ftsr_ = falling ? (ftsr_ | lines) : (ftsr_ & ~lines);
}

void Exti::software_trigger(uint32_t lines) { request(lines); }

void Exti::pin_changed(int port, int pin, bool level) {
    const uint32_t line = 1u << pin;
    if (port_[pin] != port) return;
    if ((level ? rtsr_ : ftsr_) & line) request(line);
}

// A masked line neither sets its pending bit nor interrupts.
void Exti::request(uint32_t lines) {
    for (int l = 0; l < 16; ++l) {
        const uint32_t bit = 1u << l;
        if (!(lines & imr_ & bit)) continue;
        pr_ |= bit;
        raise_(irq_of_line(l));
    }
}

}  // namespace sim
