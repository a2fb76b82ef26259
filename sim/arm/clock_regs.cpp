// RCC (oscillators, the clock switch and prescalers, clock enables and
// peripheral resets), the flash interface's ACR, the independent watchdog and
// the system memory's device id and flash size.
#include "sim/arm/peripherals.h"

namespace sim::arm {
namespace {

constexpr uint32_t kHz = 8000000;  // HSI, and the board's HSE crystal
constexpr uint32_t kLsiHz = 40000;

// Keeps CR and CFGR itself; the clock enables and the resulting rates live in Mcu, where other
// code can read them.
class Rcc : public Face {
  public:
    explicit Rcc(Mcu& m) : m_(m) {}
    bool read(uint32_t off, unsigned, uint32_t& v) override {
        switch (off) {
        // Each ready bit sits one above its enable bit: with 0x00010001 written, this reads
        // 0x00030003.
        case 0x00: v = cr_ | ((cr_ & ((1u << 0) | (1u << 16) | (1u << 24))) << 1); return true;  // ready = on
        // SWS shows the source in use, which differs from SW while the selected oscillator is off.
        case 0x04: v = (cfgr_ & ~0xcu) | (uint32_t{m_.sysclk_source} << 2); return true;
        case 0x0C: case 0x10: case 0x20: case 0x24: v = plain_[off]; return true;
        case 0x14: case 0x18: case 0x1C: v = m_.clock_enables[(off - 0x14) / 4]; return true;
        default: return false;
        }
    }
    bool write(uint32_t off, unsigned, uint32_t v) override {
        switch (off) {
        // The mask drops the ready bits, so firmware cannot set them by writing.
        case 0x00: cr_ = v & 0x010D00F9u; switch_clock(); return true;
        case 0x04: cfgr_ = v; switch_clock(); return true;
        // A set bit resets the peripheral once, at the write; it is not held in reset while the
        // bit stays set.
        case 0x0C: plain_[off] = v; reset(v, true); return true;
        case 0x10: plain_[off] = v; reset(v, false); return true;
        case 0x20: case 0x24: plain_[off] = v; return true;
        case 0x14: case 0x18: case 0x1C: m_.clock_enables[(off - 0x14) / 4] = v; return true;
        default: return false;
        }
    }

  private:
    // SW selects a clock only once its oscillator runs; SWS follows.
    void switch_clock() {
        const uint32_t sw = cfgr_ & 3u;
        const bool on = sw == 0 ? (cr_ & 1u) : sw == 1 ? (cr_ & (1u << 16)) : sw == 2 ? (cr_ & (1u << 24)) : false;
        // If the selected oscillator is off, the previous source stays, but the prescalers below
        // still take effect.
        const uint8_t source = on ? static_cast<uint8_t>(sw) : m_.sysclk_source;
        uint32_t sys = kHz;
        if (source == 2) {
            // The PLL takes HSE, whole or halved, or HSI / 2. The multiplier is the field plus 2,
            // at most 16: HSE with field 7 gives 8 MHz * 9 = 72 MHz.
            const uint32_t in = (cfgr_ & (1u << 16)) ? kHz / ((cfgr_ & (1u << 17)) ? 2 : 1) : kHz / 2;
            sys = in * std::min<uint32_t>(((cfgr_ >> 18) & 0xfu) + 2, 16);
        }
        const uint32_t hpre = (cfgr_ >> 4) & 0xfu;
        // Values below 8 do not divide. 8 to 11 give /2 to /16, and from 12 on the extra shift
        // skips /32: 12 shifts by 12 - 7 + 1 = 6, which is /64.
        const uint32_t hclk = hpre < 8 ? sys : sys >> (hpre - 7 + (hpre >= 12 ? 1 : 0));
        // ppre 4 to 7 gives /2 to /16: 4 shifts by one.
        const auto apb = [hclk](uint32_t ppre) { return ppre < 4 ? hclk : hclk >> (ppre - 3); };
        const uint32_t before = m_.sysclk_hz;
        m_.sysclk_source = source;
        // Despite its name, sysclk_hz holds the rate after the AHB prescaler; CortexM3 turns
        // instruction counts into time with it.
        m_.sysclk_hz = hclk;
        m_.apb1_hz = apb((cfgr_ >> 8) & 7u);
        m_.apb2_hz = apb((cfgr_ >> 11) & 7u);
        m_.adc_prescaler = 2 * (((cfgr_ >> 14) & 3u) + 1);
        if (m_.sysclk_hz != before) m_.systick.restart();
    }
    void reset(uint32_t bits, bool apb2) {
        if (apb2) {
            if (bits & (1u << 9)) m_.adc1.reset();
            if (bits & (1u << 11)) m_.tim1.reset();
            if (bits & (1u << 14)) m_.usart1.reset();
            return;
        }
        // The position in the table is the bit number in the reset register, so the null entry
        // must stay to keep tim6 at bit 4.
        Timer* t[] = {&m_.tim2, &m_.tim3, &m_.tim4, nullptr, &m_.tim6};
        for (int i = 0; i < 5; ++i)
            if (t[i] && (bits & (1u << i))) t[i]->reset();
    }
    Mcu& m_;
    uint32_t cr_ = 0x83, cfgr_ = 0;
    // Indexed by the register offset itself, hence the size.
    uint32_t plain_[0x28] = {};
};

// IWDG: the key register unlocks PR and RLR, reloads and starts.
class Iwdg : public Face {
  public:
    explicit Iwdg(Mcu& m) : m_(m) {}
    bool read(uint32_t off, unsigned, uint32_t& v) override {
        v = off == 0x04 ? pr_ : off == 0x08 ? rlr_ : 0;  // SR: updates are done at once
        return off <= 0x0C && off != 0x00;
    }
    bool write(uint32_t off, unsigned, uint32_t v) override {
        if (off == 0x00) {
            // Any other key locks again, so a reload or start also ends write access to PR and
            // RLR.
            unlocked_ = (v & 0xffff) == 0x5555;
            if ((v & 0xffff) == 0xAAAA) m_.iwdg.reload();
            if ((v & 0xffff) == 0xCCCC) m_.iwdg.start();
            return true;
        }
        if (off != 0x04 && off != 0x08) return false;
        if (!unlocked_) return true;  // write-protected: ignored, as on the part
        (off == 0x04 ? pr_ : rlr_) = v & (off == 0x04 ? 7u : 0xfffu);
        // The prescaler is 4 << PR, with 6 and 7 both giving 256. The reset values give 4 * 4096 /
        // 40 = 409 ms, rounded down.
        m_.iwdg.set_period_ms((4u << std::min<uint32_t>(pr_, 6)) * (rlr_ + 1) / (kLsiHz / 1000));
        return true;
    }

  private:
    Mcu& m_;
    uint32_t pr_ = 0, rlr_ = 0xfff;
    bool unlocked_ = false;
};

}  // namespace

void Peripherals::add_clocks() {
    add(0x40021000, 0x400, "RCC", std::make_unique<Rcc>(mcu_));
    add(0x40003000, 0x400, "IWDG", std::make_unique<Iwdg>(mcu_));
    // Both lambdas share this one value, which lives on in them after add_clocks returns.
    auto acr = std::make_shared<uint32_t>(0x30);
    add(0x40022000, 0x400, "FLASH", std::make_unique<Regs>(
        [acr](uint32_t off, uint32_t& v) { v = *acr; return off == 0; },
        [acr](uint32_t off, uint32_t v) { *acr = v & 0x3fu; return off == 0; }));
    // F_SIZE (KB) and the 96-bit unique id.
    Mcu& m = mcu_;
    add(0x1FFFF000, 0x1000, "SYSMEM", std::make_unique<Regs>(
        [&m](uint32_t off, uint32_t& v) {
            // The id's three words are at 0x7E8, 0x7EC and 0x7F0; 0x7EC gives uid[1]. Other
            // offsets are reported as unmodelled.
            if (off == 0x7E0) v = 128;
            else if (off >= 0x7E8 && off < 0x7F4 && off % 4 == 0) v = m.uid[(off - 0x7E8) / 4];
            else return false;
            return true;
        },
        [](uint32_t, uint32_t) { return false; }));
}

}  // namespace sim::arm
