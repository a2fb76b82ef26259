// The display chip model's bus side where the driver alone does not show it:
// traffic for the other chip on the shared bus, and the reset command.
#include "cm3/gpio.h"
#include "cm3/spi.h"
#include "support/board.h"
#include "target/drivers/mcu/stm32/power.h"
#include "target/drivers/storage/spi_flash.h"

namespace {

class Ia9211Model : public qvtest::PoweredBoard {
  protected:
    void SetUp() override {
        PoweredBoard::SetUp();
        PWR_Init();
        SPIFlash_Init();
    }
    static void frame(std::initializer_list<uint8_t> bytes) {
        gpio_clear(GPIOB, GPIO0);
        for (uint8_t b : bytes) spi_xfer(SPI1, b);
        gpio_set(GPIOB, GPIO0);
    }
    static std::string line(int y) { return board().display.text()[y]; }
};

TEST_F(Ia9211Model, BytesOutsideAChipSelectFrameAreIgnored) {
    // Chip select still floating: a burst for the flash chip must not land.
    for (uint8_t b : {0xC0, 0x11, 0x12, 0x7F}) spi_xfer(SPI1, b);
    gpio_set_mode(GPIOB, GPIO_MODE_OUTPUT_50_MHZ, GPIO_CNF_OUTPUT_PUSHPULL, GPIO0);
    gpio_set(GPIOB, GPIO0);
    EXPECT_EQ(line(0), std::string(24, ' '));
    frame({0xC0, 0x11, 0x12, 0x7F});
    EXPECT_EQ(line(0).substr(0, 2), "AB");
}

TEST_F(Ia9211Model, ResetBlanksTheCharactersAndMakesRowsSingle) {
    gpio_set_mode(GPIOB, GPIO_MODE_OUTPUT_50_MHZ, GPIO_CNF_OUTPUT_PUSHPULL, GPIO0);
    gpio_set(GPIOB, GPIO0);
    frame({0x98, 0x42});
    frame({0x88, 0x40});
    frame({0xC0, 0x11, 0x7F});
    EXPECT_TRUE(board().display.double_height(2));
    EXPECT_EQ(line(2), "A                       ");
    EXPECT_EQ(line(3), line(2));
    frame({0x00});
    EXPECT_FALSE(board().display.double_height(2));
    EXPECT_EQ(line(2), std::string(24, ' '));
}

}  // namespace
