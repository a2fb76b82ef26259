// Button matrix: one column at a time is pulled low; a pressed button pulls
// its row low with it. The scan ends with the add-on switches, which share
// the column pins.
#include "target/drivers/input/button_matrix.h"

#include "cm3/gpio.h"
#include "cm3/rcc.h"
#include "target/drivers/input/addon_switch.h"

namespace {
constexpr u16 kColumns = GPIO5 | GPIO6 | GPIO7 | GPIO8;  // GPIOB
constexpr u16 kRows = GPIO6 | GPIO7 | GPIO8 | GPIO9;     // GPIOC
constexpr int kSize = 4;
// Button number at each matrix position, column * 4 + row. 15 and 16 are
// positions with no named button.
constexpr u8 buttonmap[kSize * kSize] = {9, 10, 13, 15, 11, 12, 14, 16, 7, 8, 5, 6, 1, 3, 2, 4};
}  // namespace

void Initialize_ButtonMatrix(void) {
    rcc_periph_clock_enable(RCC_GPIOB);
    rcc_periph_clock_enable(RCC_GPIOC);
    gpio_set_mode(GPIOB, GPIO_MODE_OUTPUT_50_MHZ, GPIO_CNF_OUTPUT_OPENDRAIN, kColumns);
    gpio_set(GPIOB, kColumns);
    gpio_set_mode(GPIOC, GPIO_MODE_INPUT, GPIO_CNF_INPUT_PULL_UPDOWN, kRows);
    gpio_set(GPIOC, kRows);
}

u32 ScanButtons(void) {
    u32 result = 0;
    gpio_set(GPIOB, kColumns);
    for (int col = 0; col < kSize; ++col) {
        const u16 column = static_cast<u16>(GPIO5 << col);
        gpio_clear(GPIOB, column);
        const u16 rows = gpio_port_read(GPIOC);
        gpio_set(GPIOB, column);
        for (int row = 0; row < kSize; ++row)
            if (!(rows & (GPIO6 << row))) result |= 1u << (buttonmap[col * kSize + row] - 1);
    }
    return ADDON_Handle_ExtraSwitches(result);
}
