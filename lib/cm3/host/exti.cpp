#include "cm3/exti.h"

#include "access.h"
#include "cm3/nvic.h"

namespace {
int irq_of_line(int line) {
    if (line <= 4) return NVIC_EXTI0_IRQ + line;
    return line <= 9 ? NVIC_EXTI9_5_IRQ : NVIC_EXTI15_10_IRQ;
}
}  // namespace

void exti_select_source(uint32_t lines, uint32_t gpioport) {
    sim::Mcu& m = cm3host::access();
    for (int l = 0; l < 16; ++l)
        if (lines & (1u << l)) m.exti_port[l] = static_cast<uint8_t>((gpioport - 0x40010800u) / 0x400u);
}

void exti_set_trigger(uint32_t lines, exti_trigger_type trig) {
    sim::Mcu& m = cm3host::access();
    m.exti_rtsr = (trig != EXTI_TRIGGER_FALLING) ? (m.exti_rtsr | lines) : (m.exti_rtsr & ~lines);
    m.exti_ftsr = (trig != EXTI_TRIGGER_RISING) ? (m.exti_ftsr | lines) : (m.exti_ftsr & ~lines);
}

void exti_enable_request(uint32_t lines) { cm3host::access().exti_imr |= lines; }
void exti_disable_request(uint32_t lines) { cm3host::access().exti_imr &= ~lines; }
void exti_reset_request(uint32_t lines) { cm3host::access().exti_pr &= ~lines; }
uint32_t exti_get_flag_status(uint32_t lines) { return cm3host::access().exti_pr & lines; }

void exti_set_software_trigger(uint32_t lines) {
    sim::Mcu& m = sim::mcu();
    for (int l = 0; l < 16; ++l) {
        if (!(lines & m.exti_imr & (1u << l))) continue;
        m.exti_pr |= 1u << l;
        m.pend_irq(irq_of_line(l));
    }
    cm3host::access();
}
