// Test fixture: a freshly powered simulated transmitter, with the test body
// acting as the firmware's thread mode.
#pragma once
#include <gtest/gtest.h>

#include "cm3/host.h"
#include "sim/board/board.h"
#include "target/drivers/filesystems/file.h"
#include "target/drivers/mcu/stm32/clock.h"
#include "target/drivers/mcu/stm32/power.h"
#include "target/drivers/storage/spi_flash.h"

namespace qvtest {

constexpr int kVecSysTick = 15;
constexpr int kVecExti1 = 16 + 7;  // mixer
constexpr int kVecExti2 = 16 + 8;  // watchdog trap
constexpr int kVecTim4 = 16 + 30;  // protocol timer
constexpr int kVecExti9_5 = 16 + 23;  // trainer input edges

class PoweredBoard : public ::testing::Test {
  protected:
    void SetUp() override { cm3_host_power_on(); }
    static sim::Mcu& mcu() { return sim::mcu(); }
    static sim::Board& board() { return sim::board(); }
    static sim::Time now() { return sim::mcu().now(); }
    static void run_for(sim::Time ns) { sim::mcu().run_until(sim::mcu().now() + ns); }
    static uint64_t dispatches(int vec) { return sim::mcu().nvic.dispatches(vec); }
    // Start-up as far as a mounted volume: power, clock, the flash chip
    // (writable) and the file system; false when the volume does not mount.
    static bool start_to_volume() {
        PWR_Init();
        CLOCK_Init();
        SPIFlash_Init();
        SPIFlash_BlockWriteEnable(1);
        return FS_Init();
    }
};

}  // namespace qvtest
