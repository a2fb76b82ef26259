// Test fixture: a powered transmitter with the clock, the module-port UART
// and an 8-channel mixer started, ready for a protocol unit to drive the port.
#pragma once
#include "config/model.h"
#include "mixer.h"
#include "support/board.h"
#include "target/drivers/mcu/stm32/clock.h"
#include "target/drivers/mcu/stm32/power.h"
#include "target/drivers/serial/uart.h"

namespace qvtest {

class ModulePort : public PoweredBoard {
  protected:
    void SetUp() override {
        PoweredBoard::SetUp();
        PWR_Init();
        CLOCK_Init();
        UART_Initialize();
        Model.num_channels = 8;
        MIXER_Init();
    }
};

}  // namespace qvtest
