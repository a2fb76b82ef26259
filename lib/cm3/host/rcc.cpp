/*
 * Holds the clock rates twice, in the simulated MCU and in the rcc_ globals, and changes both
 * together so that dividers computed from either agree. It also gates peripheral clocks and resets
 * the peripherals that have a case below.
 */
#include "cm3/rcc.h"

#include "access.h"

// The part starts on its 8 MHz internal oscillator.
uint32_t rcc_ahb_frequency = 8000000;
uint32_t rcc_apb1_frequency = 8000000;
uint32_t rcc_apb2_frequency = 8000000;

namespace {
// The upper bits of a rcc_periph are the enable register's offset and the low five its bit number:
// 0x30e is offset 0x18, APB2ENR, bit 14, and gives index 1.
int enable_reg(rcc_periph p) {
    switch (p >> 5) {
    case 0x14: return 0;
    case 0x18: return 1;
    default: return 2;
    }
}
}  // namespace

void rcc_clock_setup_in_hse_8mhz_out_72mhz(void) {
    sim::Mcu& m = cm3host::access();
    m.sysclk_hz = 72000000;
    m.apb1_hz = 36000000;
    m.apb2_hz = 72000000;
    m.sysclk_source = RCC_SYSCLK_PLL;
    m.adc_prescaler = 6;
    rcc_ahb_frequency = 72000000;
    rcc_apb1_frequency = 36000000;
    rcc_apb2_frequency = 72000000;
}

void rcc_periph_clock_enable(rcc_periph clken) {
    cm3host::access().clock_enables[enable_reg(clken)] |= 1u << (clken & 31);
}

void rcc_periph_clock_disable(rcc_periph clken) {
    cm3host::access().clock_enables[enable_reg(clken)] &= ~(1u << (clken & 31));
}

void rcc_periph_reset_pulse(rcc_periph_rst rst) {
    sim::Mcu& m = cm3host::access();
    switch (rst) {
    case RST_TIM1: m.tim1.reset(); break;
    case RST_TIM2: m.tim2.reset(); break;
    case RST_TIM3: m.tim3.reset(); break;
    case RST_TIM4: m.tim4.reset(); break;
    case RST_TIM6: m.tim6.reset(); break;
    case RST_ADC1: m.adc1.reset(); break;
    case RST_USART1: m.usart1.reset(); break;
    default: break;
    }
}

// Field values 0 to 3 mean division by 2, 4, 6 and 8.
void rcc_set_adcpre(uint32_t adcpre) { cm3host::access().adc_prescaler = 2 * (adcpre + 1); }

void rcc_osc_on(rcc_osc) { cm3host::access(); }
// Returns at once, as oscillator start-up takes no time here beyond the access.
void rcc_wait_for_osc_ready(rcc_osc) { cm3host::access(); }

void rcc_set_sysclk_source(rcc_sysclk src) {
    sim::Mcu& m = cm3host::access();
    m.sysclk_source = src;
    // Only HSI changes the rates; another source is recorded and leaves them as they were.
    if (src == RCC_SYSCLK_HSI) {
        m.sysclk_hz = m.apb1_hz = m.apb2_hz = 8000000;
        rcc_ahb_frequency = rcc_apb1_frequency = rcc_apb2_frequency = 8000000;
        m.systick.restart();
    }
}
