// Reset and clock control: clock tree, peripheral clocks and resets.
#pragma once
#include "cm3/common.h"

// A peripheral clock or reset bit: register offset in RCC << 5 | bit number.
enum rcc_periph : uint16_t {
    RCC_DMA1   = (0x14 << 5) | 0,
    RCC_AFIO   = (0x18 << 5) | 0,
    RCC_GPIOA  = (0x18 << 5) | 2,
    RCC_GPIOB  = (0x18 << 5) | 3,
    RCC_GPIOC  = (0x18 << 5) | 4,
    RCC_GPIOD  = (0x18 << 5) | 5,
    RCC_GPIOE  = (0x18 << 5) | 6,
    RCC_ADC1   = (0x18 << 5) | 9,
    RCC_TIM1   = (0x18 << 5) | 11,
    RCC_SPI1   = (0x18 << 5) | 12,
    RCC_USART1 = (0x18 << 5) | 14,
    RCC_TIM2   = (0x1C << 5) | 0,
    RCC_TIM3   = (0x1C << 5) | 1,
    RCC_TIM4   = (0x1C << 5) | 2,
    RCC_TIM6   = (0x1C << 5) | 4,
    RCC_SPI2   = (0x1C << 5) | 14,
    RCC_USB    = (0x1C << 5) | 23,
};
// Reset bits live in APB2RSTR (0x0C) and APB1RSTR (0x10) at the same bit.
enum rcc_periph_rst : uint16_t {
    RST_TIM1   = (0x0C << 5) | 11,
    RST_USART1 = (0x0C << 5) | 14,
    RST_ADC1   = (0x0C << 5) | 9,
    RST_SPI1   = (0x0C << 5) | 12,
    RST_TIM2   = (0x10 << 5) | 0,
    RST_TIM3   = (0x10 << 5) | 1,
    RST_TIM4   = (0x10 << 5) | 2,
    RST_TIM6   = (0x10 << 5) | 4,
    RST_SPI2   = (0x10 << 5) | 14,
};
// ADC clock prescaler from PCLK2 (CFGR ADCPRE).
enum : uint32_t {
    RCC_CFGR_ADCPRE_PCLK2_DIV2 = 0, RCC_CFGR_ADCPRE_PCLK2_DIV4 = 1,
    RCC_CFGR_ADCPRE_PCLK2_DIV6 = 2, RCC_CFGR_ADCPRE_PCLK2_DIV8 = 3,
};
enum rcc_osc : uint8_t { RCC_HSI, RCC_HSE, RCC_PLL };
enum rcc_sysclk : uint8_t { RCC_SYSCLK_HSI = 0, RCC_SYSCLK_HSE = 1, RCC_SYSCLK_PLL = 2 };

// Frequencies after the last clock set-up (8 MHz HSI at reset).
extern uint32_t rcc_ahb_frequency;
extern uint32_t rcc_apb1_frequency;
extern uint32_t rcc_apb2_frequency;

// 8 MHz crystal, PLL x9: SYSCLK 72 MHz, APB1 36 MHz (timers x2 = 72), APB2 72 MHz,
// ADC 12 MHz, two flash wait states.
void rcc_clock_setup_in_hse_8mhz_out_72mhz(void);
void rcc_periph_clock_enable(rcc_periph clken);
void rcc_periph_clock_disable(rcc_periph clken);
void rcc_periph_reset_pulse(rcc_periph_rst rst);
void rcc_set_adcpre(uint32_t adcpre);
void rcc_osc_on(rcc_osc osc);
void rcc_wait_for_osc_ready(rcc_osc osc);
void rcc_set_sysclk_source(rcc_sysclk src);
