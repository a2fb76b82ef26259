// Fixture: a powered transmitter with its inputs started as at boot, and
// every axis calibrated as the default settings file has it.
#pragma once
#include "config/tx.h"
#include "support/board.h"
#include "target/drivers/input/button_matrix.h"
#include "target/drivers/input/channels.h"
#include "target/drivers/mcu/stm32/clock.h"
#include "target/drivers/mcu/stm32/power.h"

namespace qvtest {

constexpr StickCalibration kDefaultCalibration = {3648, 448, 2048};
// One pass over the whole DMA ring: 70 conversions of 21 us.
constexpr sim::Time kRingTime = sim::us(70 * 21);

class InputsBoard : public PoweredBoard {
  protected:
    void SetUp() override {
        PoweredBoard::SetUp();
        PWR_Init();
        CLOCK_Init();
        Initialize_ButtonMatrix();
        CHAN_Init();
        for (StickCalibration& c : Transmitter.calibration) c = kDefaultCalibration;
    }
};

}  // namespace qvtest
