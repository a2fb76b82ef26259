/*
 * Turns interrupt numbers into vectors and passes them to the simulated interrupt controller.
 */
#include "cm3/nvic.h"

#include "access.h"

void nvic_enable_irq(int irqn) { cm3host::access().nvic.enable(sim::vector_of_irq(irqn)); }
void nvic_disable_irq(int irqn) { cm3host::access().nvic.disable(sim::vector_of_irq(irqn)); }

void nvic_set_pending_irq(int irqn) {
    // Pend first, then let the access dispatch it if it outranks the caller.
    sim::mcu().nvic.pend(sim::vector_of_irq(irqn));
    cm3host::access();
}

void nvic_clear_pending_irq(int irqn) { cm3host::access().nvic.unpend(sim::vector_of_irq(irqn)); }

uint8_t nvic_get_pending_irq(int irqn) {
    return cm3host::access().nvic.is_pending(sim::vector_of_irq(irqn)) ? 1 : 0;
}

// Only the upper four priority bits count, as on the part: 0x1f is stored as 0x10, so the two
// values give the same level.
void nvic_set_priority(int irqn, uint8_t priority) {
    cm3host::access().nvic.set_priority(sim::vector_of_irq(irqn), priority & 0xf0);
}
