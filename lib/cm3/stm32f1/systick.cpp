// Cortex-M3 SysTick.
#include "cm3/systick.h"

#include "mmio.h"

using namespace cm3reg;

namespace {
// Set the clock source and reload before enabling the counter.
constexpr uint32_t CTRL = 0xE000E010u, LOAD = 0xE000E014u, VAL = 0xE000E018u;
}

void systick_set_clocksource(uint8_t source) { modify(CTRL, 1u << 2, source ? 1u << 2 : 0); }
// The counter is 24 bits wide and a period lasts value + 1 ticks: 71999 gives 1 ms at 72 MHz.
void systick_set_reload(uint32_t value) { r32(LOAD) = value & 0xffffffu; }
uint32_t systick_get_value(void) { return r32(VAL); }
void systick_interrupt_enable(void) { set_bits(CTRL, 1u << 1); }
void systick_interrupt_disable(void) { clear_bits(CTRL, 1u << 1); }
void systick_counter_enable(void) { set_bits(CTRL, 1u << 0); }
void systick_counter_disable(void) { clear_bits(CTRL, 1u << 0); }
