/*
 * Turns two-byte commands from the bus into the levels of eight select lines, set again after each
 * byte and on each change of the switch's own select line.
 */
#include "sim/chips/module_switch.h"

namespace sim {

ModuleSwitch::ModuleSwitch(GpioPort& select_port, int select_pin) {
    select_low_ = !select_port.level(select_pin);
    select_port.listen([this, select_pin](int pin, bool level) {
        if (pin != select_pin) return;
        select_low_ = !level;
        apply();
    });
}

void ModuleSwitch::selected(bool low) {
    if (!low) {
        clock_high_ = true;
    } else if (clock_high_) {
        clock_high_ = false;
        expect_ = 2;
    }
}

uint8_t ModuleSwitch::exchange(uint8_t mosi) {
    if (expect_ == 0) return 0xFF;  // not addressed: MISO left alone
    // Counts 2 for the first byte and 1 for the second; further bytes find 0 and are ignored.
    if (expect_-- == 2) {
        high_ = mosi;
        apply();
        return 0xA5;
    }
    low_ = mosi;
    ++commands_;
    apply();
    return 0x01;
}

void ModuleSwitch::apply() {
    const uint8_t now = levels();
    for (int n = 0; n < 8; ++n) lines_[n].set(now >> n & 1);
}

}  // namespace sim
