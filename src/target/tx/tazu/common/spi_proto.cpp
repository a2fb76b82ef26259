// The radio module bus (SPI2), the module pin table and chip select with and
// without the module switch.
#include "target/tx/tazu/common/spi_proto.h"

#include "cm3/cortex.h"
#include "cm3/gpio.h"
#include "cm3/rcc.h"
#include "cm3/spi.h"
#include "config/model.h"
#include "config/tx.h"
#include "target/drivers/mcu/stm32/clock.h"

namespace {

constexpr u32 kSwitched = 0xFFFFFFFF;

void drive(const mcu_pin& p, bool high) {
    if (high) gpio_set(p.port, p.pin);
    else gpio_clear(p.port, p.pin);
}

void make_output_high(const mcu_pin& p) {
    gpio_set_mode(p.port, GPIO_MODE_OUTPUT_50_MHZ, GPIO_CNF_OUTPUT_PUSHPULL, p.pin);
    gpio_set(p.port, p.pin);
}

void sck_as_spi(void) { gpio_set_mode(GPIOB, GPIO_MODE_OUTPUT_50_MHZ, GPIO_CNF_OUTPUT_ALTFN_PUSHPULL, GPIO13); }

void select_line(int module, bool high) {
    const mcu_pin& sw = Transmitter.module_enable[MULTIMOD];
    if (SPI_ProtoOnPin(sw)) drive(sw, high);
    const mcu_pin& p = Transmitter.module_enable[module];
    // The switch drives a switched module's line; give it time to follow.
    if (p.port == kSwitched) cm_delay_loop(20);
    else if (SPI_ProtoOnPin(p)) drive(p, high);
}

}  // namespace

bool SPI_ProtoOnPin(const mcu_pin& p) { return p.port != 0 && p.port != kSwitched; }

void SPI_ProtoInit(void) {
    rcc_periph_clock_enable(RCC_GPIOB);
    gpio_set_mode(GPIOB, GPIO_MODE_OUTPUT_50_MHZ, GPIO_CNF_OUTPUT_PUSHPULL, GPIO11);
    gpio_set(GPIOB, GPIO11);
    _usleep(10);
    gpio_clear(GPIOB, GPIO11);
    rcc_periph_clock_enable(RCC_SPI2);
    sck_as_spi();
    gpio_set_mode(GPIOB, GPIO_MODE_OUTPUT_50_MHZ, GPIO_CNF_OUTPUT_ALTFN_PUSHPULL, GPIO15);
    gpio_set_mode(GPIOB, GPIO_MODE_INPUT, GPIO_CNF_INPUT_FLOAT, GPIO14);
    spi_init_master(SPI2, SPI_CR1_BAUDRATE_FPCLK_DIV_8, SPI_CR1_CPOL_CLK_TO_0_WHEN_IDLE,
                    SPI_CR1_CPHA_CLK_TRANSITION_1, SPI_CR1_DFF_8BIT, SPI_CR1_MSBFIRST);
    spi_enable_software_slave_management(SPI2);
    spi_set_nss_high(SPI2);
    spi_enable(SPI2);
    if (SPI_ProtoOnPin(Transmitter.module_enable[MULTIMOD])) make_output_high(Transmitter.module_enable[MULTIMOD]);
    for (int i = CYRF6936; i <= NRF24L01; ++i)
        if (SPI_ProtoOnPin(Transmitter.module_enable[i])) make_output_high(Transmitter.module_enable[i]);
}

void PROTO_CS_LO(int module) { select_line(module, false); }
void PROTO_CS_HI(int module) { select_line(module, true); }

int SPI_ProtoGetPinConfig(int module, int state) {
    if (module < 0 || module >= MAX_MODULES) return 0;
    const mcu_pin& p = Transmitter.module_enable[module];
    if (p.port != kSwitched) return 0;
    if (state == CSN_PIN) return 1 << (p.pin & 0xF);
    if (state == ENABLED_PIN && module == NRF24L01) return 1 << ((p.pin >> 8) & 0xF);
    return 0;
}

int SPI_ConfigSwitch(unsigned csn_high, unsigned csn_low) {
    // A pulse on the clock line while the bus is off addresses the switch.
    gpio_set_mode(GPIOB, GPIO_MODE_OUTPUT_50_MHZ, GPIO_CNF_OUTPUT_PUSHPULL, GPIO13);
    spi_disable(SPI2);
    cm_delay_loop(100);
    gpio_set(GPIOB, GPIO13);
    cm_delay_loop(100);
    gpio_clear(GPIOB, GPIO13);
    sck_as_spi();
    spi_set_baudrate_prescaler(SPI2, SPI_CR1_BAUDRATE_FPCLK_DIV_128);
    spi_enable(SPI2);
    const u8 first = static_cast<u8>(spi_xfer(SPI2, csn_high & 0xFF));
    const u8 second = static_cast<u8>(spi_xfer(SPI2, csn_low & 0xFF));
    cm_delay_loop(100);
    spi_disable(SPI2);
    spi_set_baudrate_prescaler(SPI2, SPI_CR1_BAUDRATE_FPCLK_DIV_8);
    spi_enable(SPI2);
    return first == 0xA5 ? second : 0;
}

// Before hardware.ini is read only the CYRF6936 slot is wired: PB12 is its
// enable line, held high (inactive), and the slot has an amplifier.
void MCU_InitModules(void) {
    gpio_set_mode(GPIOB, GPIO_MODE_OUTPUT_50_MHZ, GPIO_CNF_OUTPUT_PUSHPULL, GPIO12);
    gpio_set(GPIOB, GPIO12);
    Transmitter.module_enable[CYRF6936] = {GPIOB, GPIO12};
    Transmitter.module_poweramp = 1;
}
