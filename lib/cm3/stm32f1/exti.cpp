// STM32F1 external interrupt controller and its AFIO source selection.
#include "cm3/exti.h"

#include "cm3/memorymap.h"
#include "mmio.h"

using namespace cm3reg;

namespace {
// Routes port pins to interrupt lines, selects edges and handles masking and pending bits. The
// source selection lives in AFIO, whose clock must be on before exti_select_source. A handler has
// to call exti_reset_request, or its interrupt fires again.
enum : uint32_t {
    IMR = PERIPH_EXTI + 0x00, RTSR = PERIPH_EXTI + 0x08, FTSR = PERIPH_EXTI + 0x0C,
    SWIER = PERIPH_EXTI + 0x10, PR = PERIPH_EXTI + 0x14, EXTICR1 = PERIPH_AFIO + 0x08,
};
}

void exti_select_source(uint32_t lines, uint32_t gpioport) {
    // Port register blocks lie 0x400 apart, so GPIOA gives 0 and GPIOC gives 2.
    const uint32_t port = (gpioport - PERIPH_GPIOA) / 0x400u;
    for (uint32_t l = 0; l < 16; ++l)
        if (lines & (1u << l)) modify(EXTICR1 + 4 * (l / 4), 0xfu << (4 * (l % 4)), port << (4 * (l % 4)));
}

void exti_set_trigger(uint32_t lines, exti_trigger_type trig) {
    // Both edge registers are written each time, so going from BOTH to RISING also removes the old
    // falling edge.
    if (trig == EXTI_TRIGGER_FALLING) clear_bits(RTSR, lines); else set_bits(RTSR, lines);
    if (trig == EXTI_TRIGGER_RISING) clear_bits(FTSR, lines); else set_bits(FTSR, lines);
}

void exti_enable_request(uint32_t lines) { set_bits(IMR, lines); }
void exti_disable_request(uint32_t lines) { clear_bits(IMR, lines); }
void exti_reset_request(uint32_t lines) { r32(PR) = lines; }  // write 1 to clear
uint32_t exti_get_flag_status(uint32_t lines) { return r32(PR) & lines; }
void exti_set_software_trigger(uint32_t lines) { r32(SWIER) = lines; }
