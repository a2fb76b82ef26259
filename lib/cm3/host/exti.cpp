/*
 * Passes external interrupt calls to the simulated EXTI, with lines given as a bit mask.
 */
#include "cm3/exti.h"

#include "access.h"

void exti_select_source(uint32_t lines, uint32_t gpioport) {
    // Ports lie 0x400 apart from port A at 0x40010800, so 0x40011000 gives 0x800 / 0x400 = 2, port
    // C.
    cm3host::access().exti.select_port(lines, static_cast<int>((gpioport - 0x40010800u) / 0x400u));
}

void exti_set_trigger(uint32_t lines, exti_trigger_type trig) {
    cm3host::access().exti.set_trigger(lines, trig != EXTI_TRIGGER_FALLING, trig != EXTI_TRIGGER_RISING);
}

void exti_enable_request(uint32_t lines) { cm3host::access().exti.enable(lines); }
void exti_disable_request(uint32_t lines) { cm3host::access().exti.disable(lines); }
void exti_reset_request(uint32_t lines) { cm3host::access().exti.clear(lines); }
uint32_t exti_get_flag_status(uint32_t lines) { return cm3host::access().exti.pending() & lines; }

void exti_set_software_trigger(uint32_t lines) {
    // Raised before the access, so the interrupt can be taken at that preemption point, inside
    // this call.
    sim::mcu().exti.software_trigger(lines);
    cm3host::access();
}
