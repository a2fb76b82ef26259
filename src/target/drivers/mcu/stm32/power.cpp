// Power: PA2 holds the supply latched, PA3 reads the power switch (high = off).
// The switch only asks for power-off; the firmware releases the latch after
// saving, and only once the switch has read off for more than 99 ms.
#include "target/drivers/mcu/stm32/power.h"

#include "cm3/cortex.h"
#include "cm3/gpio.h"
#include "cm3/rcc.h"
#include "cm3/scb.h"
#include "target/drivers/backlight/backlight.h"
#include "target/drivers/mcu/stm32/clock.h"

namespace {
constexpr u32 kVectorTableOffset = 0x3000;
constexpr u32 kDebounceMs = 99;
u32 switch_off_since;
}  // namespace

void PWR_Init(void) {
    scb_set_vtor(0x08000000u + kVectorTableOffset);
    scb_set_sleeponexit(false);
    rcc_clock_setup_in_hse_8mhz_out_72mhz();
    rcc_periph_clock_enable(RCC_AFIO);
    rcc_periph_clock_enable(RCC_GPIOA);
    gpio_primary_remap(AFIO_MAPR_SWJ_CFG_JTAG_OFF_SW_OFF, 0);
    gpio_set_mode(GPIOA, GPIO_MODE_OUTPUT_50_MHZ, GPIO_CNF_OUTPUT_PUSHPULL, GPIO2 | GPIO13 | GPIO14);
    gpio_set(GPIOA, GPIO2 | GPIO13 | GPIO14);
    gpio_set_mode(GPIOA, GPIO_MODE_INPUT, GPIO_CNF_INPUT_FLOAT, GPIO3);
    switch_off_since = 0;
}

int PWR_CheckPowerSwitch(void) {
    if (!gpio_get(GPIOA, GPIO3)) {
        switch_off_since = 0;
        return 0;
    }
    const u32 now = CLOCK_getms();
    if (switch_off_since == 0) switch_off_since = now;
    return switch_off_since != 0 && now - switch_off_since > kDebounceMs;
}

void PWR_Shutdown(void) {
    BACKLIGHT_Brightness(0);
    rcc_osc_on(RCC_HSI);
    rcc_wait_for_osc_ready(RCC_HSI);
    rcc_set_sysclk_source(RCC_SYSCLK_HSI);
    gpio_clear(GPIOA, GPIO2);
    for (;;) CLOCK_ResetWatchdog();
}

void PWR_Sleep(void) { cm_wait_for_interrupt(); }

// No LED on this transmitter.
void LED_Init(void) {}
void LED_Status(u8) {}
