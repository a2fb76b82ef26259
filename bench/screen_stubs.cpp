// The display's SPI data register and chip-select pin in the Cortex-M3
// screen benchmarks: a store each, like the real ones (this machine has no
// STM32 peripherals). Linked ahead of the peripheral library's definitions.
#include "screen_stubs.h"

#include <string.h>

#include "config/display.h"
#include "config/tx.h"
#include "gui/gui.h"
#include "pages/text/pages.h"

namespace {
volatile u16 spi_data;
volatile u16 pin_levels;
}  // namespace

uint16_t spi_xfer(uint32_t, uint16_t data) {
    spi_data = data;
    return spi_data;
}
void gpio_set(uint32_t, uint16_t pins) { pin_levels = static_cast<u16>(pin_levels | pins); }
void gpio_clear(uint32_t, uint16_t pins) { pin_levels = static_cast<u16>(pin_levels & ~pins); }

namespace bench {

void start_pages(void) {
    memset(&Display, 0, sizeof Display);
    Display.font[LABEL_STYLE_DEFAULT].font = 1;
    Transmitter.splash_delay = 0;
    GUI_HandleButtons(1);
    PAGE_Init();
    GUI_RefreshScreen();
}

}  // namespace bench
