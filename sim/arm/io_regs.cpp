// GPIO ports A..E (CRL/CRH nibbles, IDR, ODR, BSRR, BRR), AFIO (remap, EXTI
// line sources) and EXTI (mask, edges, software trigger, pending).
#include "sim/arm/peripherals.h"

namespace sim::arm {
namespace {

// Pin levels live in the port model. The configuration words are kept here as well, so that they
// read back as written and a write can be compared with the previous one.
class Gpio : public Face {
  public:
    explicit Gpio(GpioPort& p) : p_(p) {}
    bool read(uint32_t off, unsigned, uint32_t& v) override {
        switch (off) {
        case 0x00: case 0x04: v = cr_[off / 4]; return true;
        case 0x08: v = p_.idr(); return true;
        case 0x0C: v = p_.odr(); return true;
        case 0x18: v = lckr_; return true;
        default: return false;
        }
    }
    bool write(uint32_t off, unsigned, uint32_t v) override {
        switch (off) {
        case 0x00: case 0x04: configure(off / 4, v); return true;
        case 0x0C: p_.write_odr(static_cast<uint16_t>(v)); return true;
        // The upper half clears and the lower half sets; the cast drops the upper half left by the
        // OR. With output 0x0001, writing 0x00030002 clears pins 0 and 1, then sets pin 1, giving
        // 0x0002.
        case 0x10: p_.write_odr(static_cast<uint16_t>((p_.odr() & ~(v >> 16)) | v)); return true;  // set wins
        case 0x14: p_.write_odr(static_cast<uint16_t>(p_.odr() & ~v)); return true;
        case 0x18: lckr_ = v; return true;
        default: return false;
        }
    }

  private:
    // Pins whose nibble changed, grouped by their new nibble.
    void configure(uint32_t half, uint32_t v) {
        // The old word must be saved before it is replaced, as only pins that differ are passed
        // on.
        const uint32_t old = cr_[half];
        cr_[half] = v;
        // One call serves all pins that took the same new nibble. If the low word goes from
        // 0x44444444 to 0x44444433, nibble 3 collects pins 0 and 1, and the model gets mode 3,
        // configuration 0, pins 0x0003. In the high word the same change gives pins 0x0300.
        for (uint32_t nib = 0; nib < 16; ++nib) {
            uint16_t pins = 0;
            for (int p = 0; p < 8; ++p)
                if (((v >> (4 * p)) & 0xfu) == nib && ((old >> (4 * p)) & 0xfu) != nib) pins |= 1u << (p + 8 * half);
            if (pins) p_.configure(nib & 3u, nib >> 2, pins);
        }
    }
    GpioPort& p_;
    // The reset state: nibble 4, a floating input, on each pin.
    uint32_t cr_[2] = {0x44444444, 0x44444444};
    uint32_t lckr_ = 0;
};

class Afio : public Face {
  public:
    explicit Afio(Exti& e) : e_(e) {}
    bool read(uint32_t off, unsigned, uint32_t& v) override {
        // Also the bound of regs_: 0x14 / 4 is 5, its last index.
        if (off > 0x14) return false;
        v = off == 0x04 ? regs_[1] & ~(7u << 24) : regs_[off / 4];  // SWJ_CFG reads 0
        return true;
    }
    bool write(uint32_t off, unsigned, uint32_t v) override {
        if (off > 0x14) return false;
        regs_[off / 4] = v;
        if (off >= 0x08)
            for (int k = 0; k < 4; ++k) e_.select_port(1u << (4 * (off / 4 - 2) + k), static_cast<int>((v >> (4 * k)) & 0xfu));
        return true;
    }

  private:
    Exti& e_;
    uint32_t regs_[6] = {};
};

class ExtiRegs : public Face {
  public:
    explicit ExtiRegs(Exti& e) : e_(e) {}
    bool read(uint32_t off, unsigned, uint32_t& v) override {
        switch (off) {
        case 0x00: v = e_.imr(); return true;
        case 0x04: v = emr_; return true;
        case 0x08: v = rtsr_; return true;
        case 0x0C: v = ftsr_; return true;
        case 0x10: v = 0; return true;
        case 0x14: v = e_.pending(); return true;
        default: return false;
        }
    }
    bool write(uint32_t off, unsigned, uint32_t v) override {
        v &= kLines;
        switch (off) {
        // Lines absent from the value are disabled and the others enabled, so the model's mask
        // ends up equal to what was written.
        case 0x00: e_.disable(~v & kLines); e_.enable(v); return true;
        case 0x04: emr_ = v; return true;
        case 0x08: rtsr_ = v; edges(); return true;
        case 0x0C: ftsr_ = v; edges(); return true;
        case 0x10: e_.software_trigger(v); return true;
        case 0x14: e_.clear(v); return true;
        default: return false;
        }
    }

  private:
    static constexpr uint32_t kLines = 0xfffff;
    void edges() {
        e_.set_trigger(rtsr_ & ftsr_, true, true);
        e_.set_trigger(rtsr_ & ~ftsr_, true, false);
        e_.set_trigger(~rtsr_ & ftsr_, false, true);
        e_.set_trigger(~rtsr_ & ~ftsr_ & kLines, false, false);
    }
    Exti& e_;
    uint32_t emr_ = 0, rtsr_ = 0, ftsr_ = 0;
};

}  // namespace

void Peripherals::add_io() {
    static const char* const kNames[] = {"GPIOA", "GPIOB", "GPIOC", "GPIOD", "GPIOE"};
    // Ports lie 0x400 apart, and their clock enables are APB2ENR bits 2 to 6.
    for (int i = 0; i < 5; ++i)
        add(0x40010800 + 0x400 * i, 0x400, kNames[i], std::make_unique<Gpio>(mcu_.gpio[i]), 1, 2 + i);
    add(0x40010000, 0x400, "AFIO", std::make_unique<Afio>(mcu_.exti), 1, 0);
    // No clock enable is passed, so this face counts as always clocked.
    add(0x40010400, 0x400, "EXTI", std::make_unique<ExtiRegs>(mcu_.exti));
}

}  // namespace sim::arm
