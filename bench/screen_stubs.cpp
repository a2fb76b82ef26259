// The display's SPI data register and chip-select pin in the Cortex-M3
// screen benchmarks: a store each, like the real ones (this machine has no
// STM32 peripherals). Linked ahead of the peripheral library's definitions.
#include "common.h"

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
