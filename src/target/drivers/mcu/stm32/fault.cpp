// Entry of the two fault paths: the hard-fault exception and the software
// watchdog trap (EXTI line 2, raised by the tick).
#include "target/drivers/mcu/stm32/fault.h"

#include "cm3/cortex.h"
#include "cm3/vectors.h"

extern "C" void isr_hard_fault(void) {
    fault_handler_c(reinterpret_cast<u32*>(static_cast<uintptr_t>(cm_get_msp())), FAULT_HARD);
}

extern "C" void isr_exti2(void) {
    fault_handler_c(reinterpret_cast<u32*>(static_cast<uintptr_t>(cm_get_msp())), FAULT_WATCHDOG);
}

// The crash log comes with its writer; until then a fault stops the loop and
// the hardware watchdog resets the part.
void init_err_handler(void) {}
void fault_handler_c(u32*, int) {
    for (;;) cm_wait_for_interrupt();
}
