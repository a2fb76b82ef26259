// The built-in switches: each contact grounds a pin the firmware pulls up.
#pragma once
#include "sim/board/controls.h"
#include "sim/mcu/gpio.h"

namespace sim {

class SwitchPanel {
  public:
    SwitchPanel(GpioPort& pb, GpioPort& pc);
    // 2 or 3 for the built-in switches, 0 for the add-on ones.
    static int positions(Switch s);
    // False (and nothing changes) for a position the switch does not have.
    bool set(Switch s, int position);
    int position(Switch s) const { return position_[static_cast<int>(s)]; }

  private:
    GpioPort* port_[2];
    int position_[6] = {};
};

}  // namespace sim
