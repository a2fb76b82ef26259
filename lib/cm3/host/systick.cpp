/*
 * Operates the simulated SysTick, mostly through its control register: bit 0 runs the counter, bit
 * 1 enables its interrupt and bit 2 selects the clock.
 */
#include "cm3/systick.h"

#include "access.h"

void systick_set_clocksource(uint8_t source) {
    sim::SysTick& s = cm3host::access().systick;
    // Any non-zero source selects the core clock, and 0 selects the slower reference clock.
    s.set_ctrl((s.ctrl() & ~4u) | (source ? 4u : 0u));
}
void systick_set_reload(uint32_t value) { cm3host::access().systick.set_load(value); }
uint32_t systick_get_value(void) { return cm3host::access().systick.value(); }
void systick_interrupt_enable(void) {
    sim::SysTick& s = cm3host::access().systick;
    s.set_ctrl(s.ctrl() | 2u);
}
void systick_interrupt_disable(void) {
    sim::SysTick& s = cm3host::access().systick;
    s.set_ctrl(s.ctrl() & ~2u);
}
void systick_counter_enable(void) {
    sim::SysTick& s = cm3host::access().systick;
    s.set_ctrl(s.ctrl() | 1u);
}
void systick_counter_disable(void) {
    sim::SysTick& s = cm3host::access().systick;
    s.set_ctrl(s.ctrl() & ~1u);
}
