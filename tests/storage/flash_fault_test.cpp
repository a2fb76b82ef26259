// The flash driver against a chip given faults on its bus: one that never
// finishes a write, one that does not answer.
#include <string>

#include "storage/flash_support.h"
#include "support/board.h"
#include "target/drivers/mcu/stm32/clock.h"
#include "target/drivers/storage/spi_flash.h"

namespace {

constexpr uint8_t kReadStatus = 0x05;

class FlashFaults : public qvtest::PoweredBoard {
  protected:
    void SetUp() override {
        qvtest::fit_blank_flash(*sim::flash_chip_for(0xEF4017));
        PoweredBoard::SetUp();
    }
    void fault(sim::SpiFault fn) { mcu().spi1.fault(board().flash(), std::move(fn)); }
};

TEST_F(FlashFaults, AWriteThatNeverFinishesHoldsTheDriverUntilTheWatchdogResets) {
    ASSERT_EQ(SPIFlash_Init(), 2048u);
    SPIFlash_BlockWriteEnable(1);
    const sim::Time start = now();
    CLOCK_StartWatchdog();
    uint8_t command = 0;
    fault([&command](int index, uint8_t mosi, sim::SpiDevice& dev) -> uint8_t {
        if (index == 0) command = mosi;
        const uint8_t answer = dev.exchange(mosi);
        return command == kReadStatus && index > 0 ? answer | 1 : answer;  // busy for ever
    });
    try {
        SPIFlash_EraseSector(0);
        ADD_FAILURE() << "the erase returned while the chip was busy";
    } catch (const sim::Halt& h) {
        EXPECT_EQ(h.status, 1);
        EXPECT_NE(h.why.find("watchdog"), std::string::npos) << h.why;
    }
    // The wait has no limit of its own: the hardware watchdog ends it.
    EXPECT_GE(now() - start, sim::ms(3000));
    EXPECT_LT(now() - start, sim::ms(3001));
}

TEST_F(FlashFaults, AChipThatDoesNotAnswerIsNotTakenForAVolume) {
    fault([](int, uint8_t, sim::SpiDevice&) -> uint8_t { return 0xff; });
    EXPECT_EQ(SPIFlash_Init(), 0u);
    EXPECT_EQ(Mass_Block_Count, 0u);
}

}  // namespace
