// DMA1 (ISR, IFCR and the seven channels' CCR, CNDTR, CPAR, CMAR) and ADC1
// (status, control, sample times, the regular sequence, data).
#include "sim/arm/peripherals.h"

namespace sim::arm {
namespace {

// Register face over the DMA model. A true return means the access was handled; false marks an
// offset the face does not model.
class DmaRegs : public Face {
  public:
    explicit DmaRegs(Dma& d) : d_(d) {}
    bool read(uint32_t off, unsigned, uint32_t& v) override {
        if (off == 0x00) { v = d_.isr(); return true; }
        // The flag-clear register holds nothing, so it reads as zero.
        if (off == 0x04) { v = 0; return true; }
        const int ch = channel(off);
        if (ch < 0) return false;
        const Dma::Channel& c = d_.channel(ch);
        const uint32_t f[] = {c.ccr, c.cndtr, c.cpar, c.cmar};
        v = f[field(off)];
        return true;
    }
    bool write(uint32_t off, unsigned, uint32_t v) override {
        // Seven channels with four flags each fill the low 28 bits, hence the mask.
        if (off == 0x04) { d_.clear_flags(v & 0x0fffffffu); return true; }
        const int ch = channel(off);
        if (ch < 0) return false;
        Dma::Channel& c = d_.channel(ch);
        switch (field(off)) {
        case 0: d_.set_ccr(ch, v & 0x7fffu); break;
        case 1: if (!d_.enabled(ch)) d_.set_cndtr(ch, v); break;  // writable only while the channel is off
        // The two addresses are written straight into the channel's state, while control and count
        // go through the model's setters.
        case 2: c.cpar = v; break;
        default: c.cmar = v; break;
        }
        return true;
    }

  private:
    // Channel blocks start at 0x08 and are 20 bytes apart, with four registers and then a reserved
    // word. Channels count from 1, and -1 means no channel register. Offset 0x20 is 24 bytes in:
    // 24 / 20 + 1 gives channel 2, and field() gives 24 % 20 / 4 = 1, its count. Offset 0x18 lands
    // on channel 1's reserved word and gives -1.
    static int channel(uint32_t off) {
        if (off < 0x08 || off >= 0x08 + 20 * Dma::kChannels || (off - 0x08) % 20 >= 16) return -1;
        return static_cast<int>((off - 0x08) / 20) + 1;
    }
    static int field(uint32_t off) { return static_cast<int>((off - 0x08) % 20 / 4); }
    Dma& d_;
};

class AdcRegs : public Face {
  public:
    explicit AdcRegs(Adc& a) : a_(a) {}
    bool read(uint32_t off, unsigned, uint32_t& v) override {
        switch (off) {
        case 0x00: v = a_.sr(); return true;
        case 0x04: v = a_.cr1(); return true;
        case 0x08: v = a_.cr2(); return true;
        // The register number counts from 1: 0x0C gives 1 and 0x10 gives 2. The sequence registers
        // below follow the same rule, 0x2C to 0x34 giving 1 to 3.
        case 0x0C: case 0x10: v = a_.smpr(static_cast<int>(off - 0x0C) / 4 + 1); return true;
        case 0x2C: case 0x30: case 0x34: v = a_.sqr(static_cast<int>(off - 0x2C) / 4 + 1); return true;
        case 0x4C: v = a_.read_dr(); return true;
        default: return false;
        }
    }
    bool write(uint32_t off, unsigned, uint32_t v) override {
        switch (off) {
        case 0x04: a_.set_cr1(v); return true;
        case 0x08: a_.set_cr2(v); return true;
        case 0x0C: case 0x10: a_.set_smpr(static_cast<int>(off - 0x0C) / 4 + 1, v); return true;
        case 0x2C: case 0x30: case 0x34: a_.set_sqr(static_cast<int>(off - 0x2C) / 4 + 1, v); return true;
        default: return false;
        }
    }

  private:
    Adc& a_;
};

}  // namespace

void Peripherals::add_dma_adc() {
    // The last two arguments name the clock enable: AHBENR bit 0 for DMA1, APB2ENR bit 9 for ADC1.
    add(0x40020000, 0x400, "DMA1", std::make_unique<DmaRegs>(mcu_.dma1), 0, 0);
    add(0x40012400, 0x400, "ADC1", std::make_unique<AdcRegs>(mcu_.adc1), 1, 9);
}

}  // namespace sim::arm
