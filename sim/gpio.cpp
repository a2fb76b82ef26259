/*
 * Models a 16-pin port whose levels are not stored but computed from pin kinds, output register,
 * peripheral levels and what the board drives. Every method that changes state takes levels()
 * first and passes it to update(), which tells listeners_ only about pins that moved. Register
 * writes also run writers_, even if no level changed.
 */
#include "sim/gpio.h"

namespace sim {

void GpioPort::configure(uint8_t mode, uint8_t cnf, uint16_t pins) {
    const uint16_t before = levels();
    for (int p = 0; p < 16; ++p) {
        if (!(pins & (1u << p))) continue;
        Kind k;
        if (mode == 0) k = cnf == 0 ? Kind::Analog : cnf == 1 ? Kind::Floating : Kind::Pull;
        else k = (cnf & 2) ? Kind::AltFn : Kind::Output;
        kind_[p] = k;
        // For inputs the low cnf bit is not a drain setting, so the flag is cleared.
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

void GpioPort::release(int pin) {
    const uint16_t before = levels();
    driven_ &= ~(1u << pin);
    update(before);
}

void GpioPort::set_af_level(int pin, bool level) {
    const uint16_t before = levels();
    if (level) af_level_ |= 1u << pin;
    else af_level_ &= ~(1u << pin);
    update(before);
}

bool GpioPort::level(int pin) const { return levels() & (1u << pin); }

uint16_t GpioPort::idr() const { return levels(); }

uint16_t GpioPort::levels() const {
    uint16_t v = 0;
    for (int p = 0; p < 16; ++p) {
        const uint16_t bit = 1u << p;
        bool l;
        switch (kind_[p]) {
        case Kind::Output: l = odr_ & bit; break;
        case Kind::AltFn: l = af_level_ & bit; break;
        // Without a board driver, the output register bit selects pull-up or pull-down.
        case Kind::Pull: l = (driven_ & bit) ? (drive_level_ & bit) : (odr_ & bit); break;
        // An undriven floating or analog pin reads low.
        default: l = (driven_ & bit) && (drive_level_ & bit); break;
        }
        // An open-drain output only pulls low; the board may still pull it down.
        if ((kind_[p] == Kind::Output || kind_[p] == Kind::AltFn) && (open_drain_ & bit))
            l = l && !((driven_ & bit) && !(drive_level_ & bit));
        if (l) v |= bit;
    }
    return v;
}

void GpioPort::update(uint16_t before) {
    // Taken once: a listener that moves a pin runs a nested update(), and the remaining listeners
    // here still receive the earlier level afterwards.
    const uint16_t after = levels();
    const uint16_t changed = before ^ after;
    if (!changed) return;
    for (int p = 0; p < 16; ++p)
        if (changed & (1u << p))
            for (auto& l : listeners_) l(p, after & (1u << p));
}

}  // namespace sim
