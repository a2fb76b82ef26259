// The 4x4 button matrix (columns PB5..PB8, rows PC6..PC9) and the add-on
// switches wired into it. A pressed button joins its column and row; an
// add-on contact joins a column to row PC6 through a diode, so it pulls the
// column low only while PC6 is low. Pins resolve from what the MCU drives,
// after every change it makes to either port.
#pragma once
#include "sim/board/controls.h"
#include "sim/mcu/gpio.h"

namespace sim {

class ButtonMatrix {
  public:
    ButtonMatrix(GpioPort& columns, GpioPort& rows, AddonSwitches fitted);
    void press(Button b);
    void release(Button b);

    void fit(AddonSwitches kind);
    AddonSwitches fitted() const { return fitted_; }
    // Positions of SW A or SW B as fitted (0 when absent).
    static int positions(Switch s, AddonSwitches kind);
    int positions(Switch s) const { return positions(s, fitted_); }
    bool set(Switch s, int position);
    int position(Switch s) const;

  private:
    static uint32_t bit(Button b) { return 1u << (static_cast<int>(b) - 1); }
    // Column closed to PC6 by add-on switch `sw` in its current position.
    int contact(int sw) const;
    void resolve();
    // Both ports' pins the MCU pulls low, columns in the low half.
    uint32_t mcu_low() const;

    GpioPort& columns_;
    GpioPort& rows_;
    uint32_t pressed_ = 0;
    AddonSwitches fitted_;
    int addon_pos_[2] = {0, 0};  // SW A, SW B
    uint32_t mcu_low_ = UINT32_MAX;  // mcu_low() at the last resolve
};

}  // namespace sim
