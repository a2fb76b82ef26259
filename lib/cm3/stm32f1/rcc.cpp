// STM32F1 reset and clock control.
#include "cm3/rcc.h"

#include "cm3/memorymap.h"
#include "mmio.h"

using namespace cm3reg;

// Bus clocks in Hz, kept in step with the hardware by the functions that switch the system clock.
// The USART code derives its divisors from them, so set the clock first and the baud rate
// afterwards.
uint32_t rcc_ahb_frequency = 8000000;
uint32_t rcc_apb1_frequency = 8000000;
uint32_t rcc_apb2_frequency = 8000000;

namespace {
constexpr uint32_t CR = PERIPH_RCC + 0x00, CFGR = PERIPH_RCC + 0x04;
constexpr uint32_t FLASH_ACR = PERIPH_FLASH + 0x00;
constexpr uint32_t osc_on_bit(rcc_osc o) { return o == RCC_HSI ? 1u << 0 : o == RCC_HSE ? 1u << 16 : 1u << 24; }
}  // namespace

void rcc_osc_on(rcc_osc osc) { set_bits(CR, osc_on_bit(osc)); }

void rcc_wait_for_osc_ready(rcc_osc osc) {
    // Each ready flag sits one bit above its enable: HSE is enabled by bit 16 and reports on bit
    // 17.
    const uint32_t rdy = osc_on_bit(osc) << 1;
    while (!(r32(CR) & rdy)) {
    }
}

void rcc_set_sysclk_source(rcc_sysclk src) {
    modify(CFGR, 3u, src);
    // The status field shows the switch has really happened; the dividers below may change only
    // then.
    while (((r32(CFGR) >> 2) & 3u) != src) {
    }
    if (src == RCC_SYSCLK_HSI) {
        modify(CFGR, (0xfu << 4) | (7u << 8) | (7u << 11), 0);
        rcc_ahb_frequency = rcc_apb1_frequency = rcc_apb2_frequency = 8000000;
    }
}

void rcc_clock_setup_in_hse_8mhz_out_72mhz(void) {
    rcc_osc_on(RCC_HSI);
    rcc_wait_for_osc_ready(RCC_HSI);
    // Running from HSI keeps the core clocked while flash timing, dividers and PLL are changed.
    rcc_set_sysclk_source(RCC_SYSCLK_HSI);
    rcc_osc_on(RCC_HSE);
    rcc_wait_for_osc_ready(RCC_HSE);
    // Two wait states above 48 MHz, prefetch on.
    r32(FLASH_ACR) = (1u << 4) | 2u;
    // AHB /1, APB1 /2, APB2 /1, ADC /6, PLL source HSE, PLL x9, USB /1.5.
    modify(CFGR, (0xfu << 4) | (7u << 8) | (7u << 11) | (3u << 14) | (1u << 16) | (1u << 17) |
                     (0xfu << 18) | (1u << 22),
           (4u << 8) | (2u << 14) | (1u << 16) | (7u << 18));
    // The PLL source and factor can be written only while it is off, so they come first: 8 MHz x 9
    // = 72 MHz.
    rcc_osc_on(RCC_PLL);
    rcc_wait_for_osc_ready(RCC_PLL);
    rcc_set_sysclk_source(RCC_SYSCLK_PLL);
    rcc_ahb_frequency = 72000000;
    rcc_apb1_frequency = 36000000;
    rcc_apb2_frequency = 72000000;
}

// clken packs a register offset above a five-bit bit number: 0x302 is bit 2 of the register at
// 0x18.
void rcc_periph_clock_enable(rcc_periph clken) { set_bits(PERIPH_RCC + (clken >> 5), 1u << (clken & 31)); }

void rcc_periph_clock_disable(rcc_periph clken) { clear_bits(PERIPH_RCC + (clken >> 5), 1u << (clken & 31)); }

void rcc_periph_reset_pulse(rcc_periph_rst rst) {
    set_bits(PERIPH_RCC + (rst >> 5), 1u << (rst & 31));
    clear_bits(PERIPH_RCC + (rst >> 5), 1u << (rst & 31));
}

void rcc_set_adcpre(uint32_t adcpre) { modify(CFGR, 3u << 14, adcpre << 14); }
