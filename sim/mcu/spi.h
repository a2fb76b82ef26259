// SPI master model: each frame takes its time on the bus clock and is
// exchanged with every device whose chip select is low. The bus routes by
// the select's real level, lets observers watch every frame, and lets a test
// put a fault between the bus and one device.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "sim/mcu/gpio.h"
#include "sim/mcu/scheduler.h"
#include "sim/mcu/listeners.h"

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

// A chip-select line as the chip sees it, low selecting.
class SelectLine {
  public:
    virtual ~SelectLine() = default;
    virtual bool level() const = 0;
    // Told of every change of the level.
    virtual void listen(std::function<void(bool level)> fn) = 0;
};

// A select line another model drives rather than an MCU pin: the module
// switch drives the selects of the radios wired to it from the module-enable
// lines it is told. High (idle) until driven.
class DrivenLine : public SelectLine {
  public:
    void set(bool level) {
        if (level == level_) return;
        level_ = level;
        listeners_(level);
    }
    bool level() const override { return level_; }
    void listen(std::function<void(bool)> fn) override { listeners_.add(std::move(fn)); }

  private:
    bool level_ = true;
    Listeners<bool> listeners_;
};

// A test's fault between the bus and one device. It gets each byte the MCU
// sends while the device is selected, `index` 0 the first after the select,
// and returns what the bus carries back: the device's own answer
// (dev.exchange(mosi)), a changed one (a corrupted reply, a status that
// stays busy), or, without calling the device, 0xff (a chip that hears
// nothing and does not answer).
using SpiFault = std::function<uint8_t(int index, uint8_t mosi, SpiDevice& dev)>;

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
    // A device selected by an MCU pin, or by a line another model drives
    // (which must outlive the bus).
    void attach(SpiDevice& dev, GpioPort& port, int cs_pin);
    void attach(SpiDevice& dev, SelectLine& cs);
    // Sees every frame: what went out and what came back.
    void observe(std::function<void(uint16_t mosi, uint16_t miso)> fn) { observers_.push_back(std::move(fn)); }
    void trace(Tracer t) { tracers_.push_back(std::move(t)); }
    // Puts a fault before an attached device (an empty one takes it away);
    // std::invalid_argument for a device not on this bus.
    void fault(const SpiDevice& dev, SpiFault fn);

  private:
    struct Slot {
        SpiDevice* dev;
        SelectLine* cs;
        std::unique_ptr<SelectLine> own_cs;
        int index = 0;  // bytes since the select went low
        SpiFault fault;
    };
    uint8_t exchange(Slot& s, uint8_t mosi);
    Mcu& mcu_;
    std::function<uint32_t()> pclk_hz_;
    uint32_t cr1_ = 0;
    std::deque<Slot> slots_;  // stable addresses: the select listeners hold them
    std::vector<std::function<void(uint16_t, uint16_t)>> observers_;
    std::vector<Tracer> tracers_;
};

}  // namespace sim
