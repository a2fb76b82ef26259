#include "sim/mcu/spi.h"

#include "sim/mcu/mcu.h"

namespace sim {

uint16_t Spi::xfer(uint16_t data) {
    const bool wide = cr1_ & (1u << 11);
    const uint32_t divider = 2u << ((cr1_ >> 3) & 7u);
    const unsigned bits = wide ? 16 : 8;
    const uint32_t pclk = pclk_hz_();
    const Time start = mcu_.now();
    for (const Tracer& t : tracers_) t.begin();
    mcu_.spend(static_cast<Time>(bits) * divider * 1000000000ull / pclk);
    uint16_t miso = wide ? 0xffff : 0xff;
    for (const Slot& s : slots_) {
        if (s.port->level(s.pin)) continue;
        if (wide) {
            const uint16_t hi = s.dev->exchange(static_cast<uint8_t>(data >> 8));
            miso &= static_cast<uint16_t>((hi << 8) | s.dev->exchange(static_cast<uint8_t>(data)));
        } else {
            miso &= s.dev->exchange(static_cast<uint8_t>(data));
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
    slots_.push_back({&dev, &port, cs_pin});
    port.listen([&dev, cs_pin](int pin, bool level) {
        if (pin == cs_pin) dev.selected(!level);
    });
}

}  // namespace sim
