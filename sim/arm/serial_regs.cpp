// SPI1 and SPI2 as masters (a frame goes out as DR is written; the core
// waits the frame's time, then RXNE holds the answer) and USART1.
#include "sim/arm/peripherals.h"

namespace sim::arm {
namespace {

// Status register bits: bit 0 says an answer waits in DR, bit 1 that DR can take another frame.
constexpr uint32_t kRxne = 1u << 0, kTxe = 1u << 1;

class SpiRegs : public Face {
  public:
    explicit SpiRegs(Spi& s) : s_(s) {}
    bool read(uint32_t off, unsigned, uint32_t& v) override {
        switch (off) {
        case 0x00: v = s_.cr1(); return true;
        case 0x04: v = cr2_; return true;
        // kTxe is set on each read, because a DR write finishes its whole transfer before it
        // returns and no frame is ever left queued. The status is therefore 2 when idle and 3 with
        // an answer waiting.
        case 0x08: v = kTxe | (full_ ? kRxne : 0); return true;
        // Taking the answer drops RXNE until the next transfer. rx_ itself stays, so a second read
        // gives the same value.
        case 0x0C: v = rx_; full_ = false; return true;
        default: return false;
        }
    }
    bool write(uint32_t off, unsigned, uint32_t v) override {
        switch (off) {
        case 0x00: s_.set_cr1(v & 0xffffu); return true;
        case 0x04: cr2_ = v; return true;
        case 0x0C:
            if (!s_.enabled()) halt(1, "firmware fault: SPI transfer on a disabled bus");
            // The bus is full duplex: xfer returns what the device sent during this same frame. A
            // further DR write before the answer is read replaces it.
            rx_ = s_.xfer(static_cast<uint16_t>(v));
            full_ = true;
            return true;
        default: return false;
        }
    }

  private:
    Spi& s_;
    uint32_t cr2_ = 0, rx_ = 0;
    bool full_ = false;
};

class UsartRegs : public Face {
  public:
    explicit UsartRegs(Usart& u) : u_(u) {}
    bool read(uint32_t off, unsigned, uint32_t& v) override {
        switch (off) {
        case 0x00: v = u_.sr(); return true;
        case 0x04: v = u_.read_dr(); return true;
        case 0x08: v = u_.brr(); return true;
        case 0x0C: v = u_.cr1(); return true;
        case 0x10: v = u_.cr2(); return true;
        case 0x14: v = u_.cr3(); return true;
        default: return false;
        }
    }
    bool write(uint32_t off, unsigned, uint32_t v) override {
        switch (off) {
        // Nine bits is the widest frame the USART can carry.
        case 0x04: u_.write_dr(v & 0x1ffu); return true;
        case 0x08: u_.set_brr(v & 0xffffu); return true;
        case 0x0C: u_.set_cr1(v); return true;
        case 0x10: u_.set_cr2(v); return true;
        case 0x14: u_.set_cr3(v); return true;
        default: return false;
        }
    }

  private:
    Usart& u_;
};

}  // namespace

void Peripherals::add_serial() {
    // Each face keeps a reference to a peripheral inside mcu_ and holds no copy of it, so mcu_ has
    // to outlive the faces handed over here.
    add(0x40013000, 0x400, "SPI1", std::make_unique<SpiRegs>(mcu_.spi1), 1, 12);
    add(0x40003800, 0x400, "SPI2", std::make_unique<SpiRegs>(mcu_.spi2), 2, 14);
    add(0x40013800, 0x400, "USART1", std::make_unique<UsartRegs>(mcu_.usart1), 1, 14);
}

}  // namespace sim::arm
