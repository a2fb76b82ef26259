// SPI master model: each frame takes its time on the bus clock and is
// exchanged with every device whose chip-select pin is low.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "sim/mcu/gpio.h"
#include "sim/mcu/scheduler.h"

namespace sim {

class Mcu;

// The bus-facing side of a chip on an SPI bus.
class SpiDevice {
  public:
    virtual ~SpiDevice() = default;
    virtual uint8_t exchange(uint8_t mosi) = 0;
    // Chip select went low (true) or high (false).
    virtual void selected(bool) {}
};

class Spi {
  public:
    // A frame on the wire, for traces of the pins.
    struct Frame {
        Time start;
        uint32_t divider, pclk_hz;  // one bit is `divider` clocks
        int bits;
        bool lsb_first, cpol, cpha;
        uint16_t mosi, miso;
        // The edge `halves` half bits after the start.
        Time at(unsigned halves) const {
            return start + static_cast<Time>(uint64_t{halves} * divider * 1000000000ull / (2ull * pclk_hz));
        }
    };
    struct Tracer {
        // As a frame starts, before its time passes: what fires meanwhile
        // happens during the frame.
        std::function<void()> begin;
        // Once both words are known.
        std::function<void(const Frame&)> end;
    };

    Spi(Mcu& m, std::function<uint32_t()> pclk_hz) : mcu_(m), pclk_hz_(std::move(pclk_hz)) {}
    void set_cr1(uint32_t v) { cr1_ = v; }
    uint32_t cr1() const { return cr1_; }
    bool enabled() const { return cr1_ & (1u << 6); }
    uint16_t xfer(uint16_t data);
    void attach(SpiDevice& dev, GpioPort& port, int cs_pin);
    // Sees every frame: what went out and what came back.
    void observe(std::function<void(uint16_t mosi, uint16_t miso)> fn) { observers_.push_back(std::move(fn)); }
    void trace(Tracer t) { tracers_.push_back(std::move(t)); }

  private:
    struct Slot {
        SpiDevice* dev;
        GpioPort* port;
        int pin;
    };
    Mcu& mcu_;
    std::function<uint32_t()> pclk_hz_;
    uint32_t cr1_ = 0;
    std::vector<Slot> slots_;
    std::vector<std::function<void(uint16_t, uint16_t)>> observers_;
    std::vector<Tracer> tracers_;
};

}  // namespace sim
