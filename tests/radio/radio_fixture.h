// A powered board with the radio bus started on the default wiring (the
// CC2500 selected by PA4), and what crossed SPI2 and the air.
#pragma once
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "cm3/gpio.h"
#include "config/model.h"
#include "config/tx.h"
#include "support/board.h"
#include "target/drivers/mcu/stm32/clock.h"
#include "target/tx/tazu/common/spi_proto.h"

namespace qvtest {

// One driver call and the bytes it must put on the bus, in order.
struct BusRow {
    const char* name;
    std::function<void()> call;
    std::vector<uint8_t> bytes;
};

class RadioBus : public PoweredBoard {
  protected:
    void SetUp() override {
        PoweredBoard::SetUp();
        saved_tx_ = Transmitter;
        for (mcu_pin& p : Transmitter.module_enable) p = {0, 0};
        std::fill(std::begin(Transmitter.module_config), std::end(Transmitter.module_config), 0);
        Transmitter.module_enable[CC2500] = {GPIOA, GPIO4};
        CLOCK_Init();
        SPI_ProtoInit();
        mcu().spi2.observe([this](uint16_t mosi, uint16_t) { bus.push_back(static_cast<uint8_t>(mosi)); });
        board().cc2500.on_warning([this](const std::string& w) { warnings.push_back(w); });
        board().air.observe([this](const sim::AirPacket& p) { air.push_back(p); });
    }
    void TearDown() override { Transmitter = saved_tx_; }
    // Runs for `t`, feeding the watchdog as the main loop does (else the
    // 5 ms mixer tick stops after 2 s).
    static void run_fed(sim::Time t) {
        for (const sim::Time end = now() + t; now() < end;) {
            run_for(std::min<sim::Time>(end - now(), sim::ms(500)));
            CLOCK_ResetWatchdog();
        }
    }
    std::vector<uint8_t> bus;  // every byte the MCU sent on SPI2
    std::vector<std::string> warnings;
    std::vector<sim::AirPacket> air;

  private:
    Transmitter_t saved_tx_;
};

}  // namespace qvtest
