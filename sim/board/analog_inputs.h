// The pots and the battery divider in front of the ADC: each sets the code
// its channel converts to.
#pragma once
#include <cstdint>

#include "sim/mcu/adc.h"
#include "sim/board/controls.h"

namespace sim {

class AnalogInputs {
  public:
    static constexpr unsigned kDefaultBatteryMv = 8000;
    explicit AnalogInputs(Adc& adc);
    // -100..100 % of travel (+100: right, up, knob fully clockwise).
    void set_stick(Stick s, int percent);
    int stick(Stick s) const { return percent_[static_cast<int>(s)]; }
    // The divider code nearest to `mv` (one code is 3.24 mV of battery).
    void set_battery_mv(unsigned mv);

  private:
    Adc& adc_;
    int percent_[5] = {};
};

}  // namespace sim
