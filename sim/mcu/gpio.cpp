/*
 * Models a port whose pin levels are computed from masks, not stored. Each mutator takes levels()
 * first, changes the masks, then has update() tell the listeners which pins differ. Changes made
 * by the MCU also notify the writers, after the level listeners.
 */
#include "sim/mcu/gpio.h"

namespace sim {

void GpioPort::configure(uint8_t mode, uint8_t cnf, uint16_t pins) {
    const uint16_t before = levels();
    for (int p = 0; p < 16; ++p) {
        if (!(pins & (1u << p))) continue;
        Kind k;
        // Mode 0 is an input, with `cnf` choosing its kind; in the other modes bit 1 of `cnf`
        // selects the alternate function and bit 0 open drain.
        if (mode == 0) k = cnf == 0 ? Kind::Analog : cnf == 1 ? Kind::Floating : Kind::Pull;
        else k = (cnf & 2) ? Kind::AltFn : Kind::Output;
        kind_[p] = k;
        const uint16_t bit = 1u << p;
        // A pin sits in at most one of these three masks; levels() relies on that when it combines
        // them.
        out_mask_ = k == Kind::Output ? out_mask_ | bit : out_mask_ & ~bit;
        af_mask_ = k == Kind::AltFn ? af_mask_ | bit : af_mask_ & ~bit;
        pull_mask_ = k == Kind::Pull ? pull_mask_ | bit : pull_mask_ & ~bit;
        if (mode != 0 && (cnf & 1)) open_drain_ |= 1u << p;
        else open_drain_ &= ~(1u << p);
    }
    update(before);
    mcu_wrote();
}

void GpioPort::write_odr(uint16_t value) {
    const uint16_t before = levels();
    odr_ = value;
    update(before);
    mcu_wrote();
}

void GpioPort::mcu_wrote() {
    for (auto& w : writers_) w();
}

void GpioPort::drive(int pin, bool level) {
    const uint16_t before = levels();
    driven_ |= 1u << pin;
    if (level) drive_level_ |= 1u << pin;
    else drive_level_ &= ~(1u << pin);
    update(before);
}

// The pin's old drive_level_ bit may stay, as levels() ignores it while the pin is not driven.
void GpioPort::release(int pin) {
    const uint16_t before = levels();
    driven_ &= ~(1u << pin);
    update(before);
}

void GpioPort::drive_low(uint16_t pins, uint16_t low) {
    low &= pins;
    // With `pins` 0x0f and `low` 0x03, pins 0 and 1 are driven low, 2 and 3 released and the rest
    // kept.
    const uint16_t driven = (driven_ & ~pins) | low, level = drive_level_ & ~low;
    if (driven == driven_ && level == drive_level_) return;
    const uint16_t before = levels();
    driven_ = driven;
    drive_level_ = level;
    update(before);
}

void GpioPort::set_af_level(int pin, bool level) {
    const uint16_t before = levels();
    if (level) af_level_ |= 1u << pin;
    else af_level_ &= ~(1u << pin);
    update(before);
}

void GpioPort::update(uint16_t before) {
    const uint16_t after = levels();
    const uint16_t changed = before ^ after;
    if (!changed) return;
    // Clears the lowest set bit each round, so pins are reported in ascending order, with the
    // levels captured in `after`.
    for (uint32_t bits = changed; bits; bits &= bits - 1) {
        const int p = __builtin_ctz(bits);
        for (auto& l : listeners_) l(p, after & (1u << p));
    }
}

}  // namespace sim
