// STM32F103 vector table and reset handler: copy .data, clear .bss, run the
// (side-effect free) constructors, enter main. Unused vectors park the core
// so the watchdog resets it.
#include <stdint.h>

#include "cm3/vectors.h"

extern "C" {
extern uint32_t _stack;
extern uint32_t _data_loadaddr, _data, _edata, _bss, _ebss;
extern void (*__init_array_start[])(void);
extern void (*__init_array_end[])(void);
int main(void);
void isr_reset(void);
void isr_default(void);
}

extern "C" void isr_default(void) {
    for (;;) {
    }
}

#define CM3_WEAK_ALIAS(index, name) extern "C" void name(void) __attribute__((weak, alias("isr_default")));
CM3_VECTORS(CM3_WEAK_ALIAS)
#undef CM3_WEAK_ALIAS

namespace {
using Vector = void (*)(void);
struct VectorTable {
    uint32_t* initial_sp;
    Vector vectors[CM3_VECTOR_COUNT - 1];
};
constexpr VectorTable make_table() {
    VectorTable t{&_stack, {}};
    for (auto& e : t.vectors) e = isr_default;
    t.vectors[0] = isr_reset;
#define CM3_FILL(index, name) t.vectors[(index) - 1] = name;
    CM3_VECTORS(CM3_FILL)
#undef CM3_FILL
    return t;
}
}  // namespace

// The linker script places this first in flash, at the firmware's entry.
extern "C" __attribute__((section(".vectors"), used)) constinit const VectorTable vector_table = make_table();

extern "C" void isr_reset(void) {
    uint32_t* src = &_data_loadaddr;
    for (uint32_t* dst = &_data; dst < &_edata;) *dst++ = *src++;
    for (uint32_t* dst = &_bss; dst < &_ebss;) *dst++ = 0;
    for (auto* f = __init_array_start; f < __init_array_end; ++f) (*f)();
    main();
    for (;;) {
    }
}
