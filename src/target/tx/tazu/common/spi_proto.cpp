// The radio module bus (SPI2) and the module pin table.
#include "target/tx/tazu/common/spi_proto.h"

#include "cm3/gpio.h"
#include "config/model.h"
#include "config/tx.h"

// Bus set-up comes with the radio chip drivers.
void SPI_ProtoInit(void) {}

// Before hardware.ini is read only the CYRF6936 slot is wired: PB12 is its
// enable line, held high (inactive), and the slot has an amplifier.
void MCU_InitModules(void) {
    gpio_set_mode(GPIOB, GPIO_MODE_OUTPUT_50_MHZ, GPIO_CNF_OUTPUT_PUSHPULL, GPIO12);
    gpio_set(GPIOB, GPIO12);
    Transmitter.module_enable[CYRF6936] = {GPIOB, GPIO12};
    Transmitter.module_poweramp = 1;
}
