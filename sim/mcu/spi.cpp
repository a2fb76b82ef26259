/*
 * Runs one SPI frame per xfer() call: the bus time is spent first, then each slot whose select is
 * low exchanges its bytes, and observers and tracers get the result. The select listener set up by
 * attach() restarts the slot's byte index and tells the device.
 */
#include "sim/mcu/spi.h"

#include <stdexcept>

#include "sim/mcu/mcu.h"

namespace sim {
namespace {

// A chip select on an MCU pin.
class PinLine : public SelectLine {
  public:
    PinLine(GpioPort& port, int pin) : port_(port), pin_(pin) {}
    bool level() const override { return port_.level(pin_); }
    void listen(std::function<void(bool)> fn) override {
        port_.listen([this, fn = std::move(fn)](int pin, bool level) {
            if (pin == pin_) fn(level);
        });
    }

  private:
    GpioPort& port_;
    int pin_;
};

}  // namespace

uint8_t Spi::exchange(Slot& s, uint8_t mosi) {
    const int index = s.index++;
    return s.fault ? s.fault(index, mosi, *s.dev) : s.dev->exchange(mosi);
}

uint16_t Spi::xfer(uint16_t data) {
    const bool wide = cr1_ & (1u << 11);
    const uint32_t divider = 2u << ((cr1_ >> 3) & 7u);
    const unsigned bits = wide ? 16 : 8;
    const uint32_t pclk = pclk_hz_();
    const Time start = mcu_.now();
    for (const Tracer& t : tracers_) t.begin();
    // With an 8 MHz clock and a divider of 8, an 8-bit frame takes 8 * 8 * 1e9 / 8e6 = 8000 ns.
    // Events and interrupts may run in here, and the selects are read only afterwards.
    mcu_.spend(static_cast<Time>(bits) * divider * 1000000000ull / pclk);
    // The bus reads all ones when no device is selected; ANDing the answers lets any selected
    // device pull a bit low.
    uint16_t miso = wide ? 0xffff : 0xff;
    for (Slot& s : slots_) {
        if (s.cs->level()) continue;
        if (wide) {
            const uint16_t hi = exchange(s, static_cast<uint8_t>(data >> 8));
            miso &= static_cast<uint16_t>((hi << 8) | exchange(s, static_cast<uint8_t>(data)));
        } else {
            miso &= exchange(s, static_cast<uint8_t>(data));
        }
    }
    for (auto& o : observers_) o(data, miso);
    if (!tracers_.empty()) {
        const Frame f{start, divider, pclk, static_cast<int>(bits), static_cast<bool>(cr1_ & (1u << 7)),
                      static_cast<bool>(cr1_ & 2u), static_cast<bool>(cr1_ & 1u), data, miso};
        for (const Tracer& t : tracers_) t.end(f);
    }
    return miso;
}

void Spi::attach(SpiDevice& dev, GpioPort& port, int cs_pin) {
    auto line = std::make_unique<PinLine>(port, cs_pin);
    attach(dev, *line);
    // Moving the pointer leaves the line itself at the same address, so the slot's cs stays valid.
    slots_.back().own_cs = std::move(line);
}

void Spi::attach(SpiDevice& dev, SelectLine& cs) {
    Slot& s = slots_.emplace_back(Slot{&dev, &cs, nullptr, 0, {}});
    cs.listen([&s](bool level) {
        if (!level) s.index = 0;
        s.dev->selected(!level);
    });
}

void Spi::fault(const SpiDevice& dev, SpiFault fn) {
    bool found = false;
    for (Slot& s : slots_) {
        if (s.dev != &dev) continue;
        // A device attached under several selects gets the fault on each of them.
        s.fault = fn;
        found = true;
    }
    if (!found) throw std::invalid_argument("SPI fault for a device that is not on this bus");
}

}  // namespace sim
