// Core operations: interrupt masking, idle wait, the calibrated delay loop.
#pragma once
#include "cm3/common.h"

void cm_enable_interrupts(void);
void cm_disable_interrupts(void);
bool cm_is_masked_interrupts(void);
void cm_wait_for_interrupt(void);
// Spins `passes` turns of a two-instruction count-down loop (3 cycles a turn).
void cm_delay_loop(uint32_t passes);
uint32_t cm_get_msp(void);
// The top of the main stack, where its pointer starts.
uint32_t* cm_stack_top(void);
// A callable address for code at `addr` (the Thumb bit on the part).
uintptr_t cm_code_address(uint32_t addr);

namespace cm3 {
// Masks interrupts for a read-modify-write shared with an interrupt; restores
// the previous mask state, so guards nest.
class IrqMask {
  public:
    IrqMask() : was_masked_(cm_is_masked_interrupts()) { cm_disable_interrupts(); }
    ~IrqMask() { if (!was_masked_) cm_enable_interrupts(); }
    IrqMask(const IrqMask&) = delete;
    IrqMask& operator=(const IrqMask&) = delete;
  private:
    bool was_masked_;
};
}  // namespace cm3
