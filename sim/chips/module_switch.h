// The module switch: a small controller on the radio bus that drives the
// chip-select and chip-enable lines of the modules wired to it. A pulse on
// the bus clock line (PB13 as a plain output, the bus off) addresses it; it
// then takes the next two bytes, answering 0xA5 and then a non-zero byte:
// the levels of its outputs 0..7 while its own select line is high, and
// while it is low. Each output is a select line a chip on the bus can hang on.
#pragma once
#include <cstdint>
#include "sim/mcu/gpio.h"
#include "sim/mcu/spi.h"

namespace sim {

class ModuleSwitch : public SpiDevice {
  public:
    static constexpr int kClockPin = 13;  // PB13
    // `select` is the switch's own select line (the MultiMod slot's pin).
    ModuleSwitch(GpioPort& select_port, int select_pin);
    uint8_t exchange(uint8_t mosi) override;
    // The bus clock line as a select: high then low is the addressing pulse.
    void selected(bool low) override;

    bool output(int n) const { return (select_low_ ? low_ : high_) >> n & 1; }
    // Output `n` (0..7) as a select line.
    DrivenLine& line(int n) { return lines_[n & 7]; }
    // What the switch was last told: (levels while deselected, while selected).
    uint8_t high_levels() const { return high_; }
    uint8_t low_levels() const { return low_; }
    unsigned commands() const { return commands_; }

  private:
    void apply();
    uint8_t levels() const { return select_low_ ? low_ : high_; }
    bool clock_high_ = false;
    int expect_ = 0;  // bytes still to take after the pulse
    uint8_t high_ = 0xFF, low_ = 0xFF;
    bool select_low_ = false;
    unsigned commands_ = 0;
    DrivenLine lines_[8];
};

}  // namespace sim
