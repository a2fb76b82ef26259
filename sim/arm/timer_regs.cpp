// TIM1..TIM4 and TIM6: control, interrupt enables, status (cleared by
// writing 0), update generation, output compare modes and enables, counter,
// prescaler, reload, compare values and TIM1's main output enable.
#include "sim/arm/peripherals.h"

namespace sim::arm {
namespace {

// Registers the timer model acts on are passed to Timer. The others are kept here, some only so
// that the firmware reads back what it wrote, some (CCMR, CCER, BDTR) also unpacked into
// per-channel or output settings on each write.
class TimerRegs : public Face {
  public:
    explicit TimerRegs(Timer& t) : t_(t) {}
    bool read(uint32_t off, unsigned, uint32_t& v) override {
        switch (off) {
        case 0x00: v = t_.cr1(); return true;
        case 0x04: v = t_.cr2(); return true;
        case 0x08: v = smcr_; return true;
        case 0x0C: v = t_.dier(); return true;
        case 0x10: v = t_.sr(); return true;
        // The event generation register is write-only and reads as 0.
        case 0x14: v = 0; return true;
        case 0x18: case 0x1C: v = ccmr_[(off - 0x18) / 4]; return true;
        case 0x20: v = ccer_; return true;
        case 0x24: v = t_.counter(); return true;
        case 0x28: v = t_.psc(); return true;
        case 0x2C: v = t_.arr(); return true;
        case 0x30: v = rcr_; return true;
        // Offsets 0x34 to 0x40 become channels 0 to 3: for 0x3C, 8 / 4 gives channel 2.
        case 0x34: case 0x38: case 0x3C: case 0x40: v = t_.ccr(static_cast<int>(off - 0x34) / 4); return true;
        case 0x44: v = bdtr_; return true;
        default: return false;
        }
    }
    bool write(uint32_t off, unsigned, uint32_t v) override {
        switch (off) {
        case 0x00: t_.set_cr1(v & 0x3ffu); return true;
        case 0x04: t_.set_cr2(v); return true;
        case 0x08: smcr_ = v; return true;
        case 0x0C: t_.set_dier(v); return true;
        // A 0 bit clears its flag and a 1 leaves it alone, so the value is inverted into a mask of
        // flags to clear. Writing 0xFFFFFFFE gives mask 1 and clears just the update flag.
        case 0x10: t_.clear_sr(~v & 0x1fffu); return true;
        // Only the update bit has an effect; the other event bits are accepted and dropped.
        case 0x14: if (v & 1u) t_.generate_update(); return true;
        case 0x18: case 0x1C: compare_modes((off - 0x18) / 4, v); return true;
        case 0x20: enables(v); return true;
        case 0x24: t_.set_counter(v & 0xffffu); return true;
        case 0x28: t_.set_psc(v); return true;
        case 0x2C: t_.set_arr(v & 0xffffu); return true;
        case 0x30: rcr_ = v; return true;
        case 0x34: case 0x38: case 0x3C: case 0x40: t_.set_ccr(static_cast<int>(off - 0x34) / 4, v & 0xffffu); return true;
        // The whole value is kept for reading back, while the timer is told only of bit 15, the
        // main output enable.
        case 0x44: bdtr_ = v; t_.set_moe(v & (1u << 15)); return true;
        default: return false;
        }
    }

  private:
    // A byte a channel: OCxM in bits 6:4, OCxPE in bit 3.
    void compare_modes(uint32_t reg, uint32_t v) {
        ccmr_[reg] = v;
        for (int k = 0; k < 2; ++k) {
            // Register 0 holds channels 0 and 1, register 1 channels 2 and 3. Writing 0x6800 to
            // register 0 gives channel 1 the byte 0x68: preload on, mode 6.
            const int ch = static_cast<int>(2 * reg) + k;
            const uint32_t b = (v >> (8 * k)) & 0xffu;
            t_.set_oc_preload(ch, b & 8u);
            t_.set_oc_mode(ch, static_cast<uint8_t>((b >> 4) & 7u));
        }
    }
    void enables(uint32_t v) {
        ccer_ = v;
        for (int ch = 0; ch < 4; ++ch) {
            // Each channel has four bits, enable lowest and polarity next. A value of 0x3000 makes
            // channel 3 active low and enabled, and switches the other channels off.
            t_.set_oc_polarity_low(ch, v & (2u << (4 * ch)));
            t_.set_oc_enable(ch, v & (1u << (4 * ch)));
        }
    }
    Timer& t_;
    uint32_t smcr_ = 0, ccmr_[2] = {}, ccer_ = 0, rcr_ = 0, bdtr_ = 0;
};

}  // namespace

void Peripherals::add_timers() {
    add(0x40012C00, 0x400, "TIM1", std::make_unique<TimerRegs>(mcu_.tim1), 1, 11);
    add(0x40000000, 0x400, "TIM2", std::make_unique<TimerRegs>(mcu_.tim2), 2, 0);
    add(0x40000400, 0x400, "TIM3", std::make_unique<TimerRegs>(mcu_.tim3), 2, 1);
    add(0x40000800, 0x400, "TIM4", std::make_unique<TimerRegs>(mcu_.tim4), 2, 2);
    add(0x40001000, 0x400, "TIM6", std::make_unique<TimerRegs>(mcu_.tim6), 2, 4);
}

}  // namespace sim::arm
