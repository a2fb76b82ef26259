// A powered board (the firmware from a true reset) with the clock running,
// the stand-ins and the probe module's answers reset, and module image files
// at hand.
#pragma once
#include <cstring>
#include <string>
#include <vector>

#include "cm3/gpio.h"
#include "config/model.h"
#include "config/tx.h"
#include "inputs.h"
#include "mixer.h"
#include "protocol/probe.h"
#include "protocol/protocol.h"
#include "support/board.h"
#include "support/screen.h"
#include "support/module_volume.h"
#include "target/drivers/mcu/stm32/clock.h"
#include "target/drivers/mcu/stm32/power.h"
#include "target/drivers/serial/uart.h"
#include "target/drivers/storage/spi_flash.h"
#include "target/tx/tazu/common/spi_proto.h"
#include "telemetry.h"

namespace qvtest {

class ProtocolFixture : public PoweredBoard {
  protected:
    void SetUp() override {
        QV_REQUIRE_TOOLS();
        ASSERT_TRUE(files.make_blank());
        PoweredBoard::SetUp();
        std::memset(probe_answers, 0, sizeof(uintptr_t) * (PROTOCMD_MAX_ID + 1));
        std::memset(probe_calls, 0, sizeof(u32) * (PROTOCMD_MAX_ID + 1));
        PWR_Init();
        CLOCK_Init();
        SPIFlash_Init();
        UART_Initialize();
        start_screen();
    }
    static u32 loaded_word() { return *reinterpret_cast<volatile u32*>(static_cast<uintptr_t>(MODULE_AREA)); }
    static void fit_radio(Radio r) { Transmitter.module_enable[r].port = 1; }
    // The module switch's own select on a processor pin, and the bus started.
    static void fit_switch() {
        Transmitter.module_enable[MULTIMOD] = {GPIOA, GPIO8};
        SPI_ProtoInit();
    }
    // Puts the image under the name the loader looks for.
    void serve(u8 protocol, const std::vector<uint8_t>& image) { files.put(module_path(protocol), image); }
    qvtest::ModuleVolume files;
};

}  // namespace qvtest
