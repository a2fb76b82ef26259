// Host backend: watchdog, system control block, device ID and core operations.
#include "access.h"
#include "cm3/cortex.h"
#include "cm3/desig.h"
#include "cm3/iwdg.h"
#include "cm3/scb.h"

void iwdg_set_period_ms(uint32_t period) { cm3host::access().iwdg.set_period_ms(period); }
void iwdg_start(void) { cm3host::access().iwdg.start(); }
// Must be called again within the period once iwdg_start has run; on the part the watchdog cannot
// be stopped.
void iwdg_reset(void) { cm3host::access().iwdg.reload(); }

void scb_set_vtor(uint32_t offset) { cm3host::access().vtor = offset; }
void scb_set_sleeponexit(bool on) { cm3host::access().sleeponexit = on; }
uint32_t scb_get_fault_register(scb_fault_register reg) { return cm3host::access().fault.status[reg]; }

void desig_get_unique_id(uint32_t result[3]) {
    sim::Mcu& m = cm3host::access();
    for (int i = 0; i < 3; ++i) result[i] = m.uid[i];
}

void cm_enable_interrupts(void) {
    // Unmasked first, so an interrupt held back until now can be taken at the access that follows.
    sim::mcu().nvic.set_primask(false);
    cm3host::access();
}
// Masking spends no bus access, so it adds no preemption point of its own.
void cm_disable_interrupts(void) { sim::mcu().nvic.set_primask(true); }
bool cm_is_masked_interrupts(void) { return sim::mcu().nvic.primask(); }
void cm_wait_for_interrupt(void) { sim::mcu().idle(); }

// At 72 MHz, 24 passes are 72 cycles: 72 * 1000000000 / 72000000 = 1000 ns. Dividing last keeps
// short delays from rounding down to nothing.
void cm_delay_loop(uint32_t passes) {
    sim::Mcu& m = sim::mcu();
    // Three core cycles a pass.
    m.spend(static_cast<sim::Time>(passes) * 3 * 1000000000ull / m.sysclk_hz);
}

// The fault entries read the simulated fault stack (cm_host_exception_frame).
uint32_t cm_get_msp(void) { return 0; }
// Host code needs no Thumb bit, so the address comes back unchanged.
uintptr_t cm_code_address(uint32_t addr) { return addr; }

uint32_t* cm_stack_top(void) { return sim::mcu().fault.top(); }
uint32_t* cm_host_exception_frame(void) { return sim::mcu().fault.frame(); }
