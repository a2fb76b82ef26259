// Host backend: weak default handlers and the dispatch table the simulated
// interrupt controller calls through.
#include "cm3/host.h"
#include "cm3/vectors.h"
#include "sim/board/board.h"

#define CM3_WEAK_DEFAULT(index, name) extern "C" __attribute__((weak)) void name(void) {}
CM3_VECTORS(CM3_WEAK_DEFAULT)
#undef CM3_WEAK_DEFAULT

namespace {
sim::Handler g_table[CM3_VECTOR_COUNT];
}

void cm3_host_power_on(void) {
    sim::power_on();  // restores this table's memory too, with the firmware's RAM
#define CM3_ENTRY(index, name) g_table[index] = name;
    CM3_VECTORS(CM3_ENTRY)
#undef CM3_ENTRY
    sim::mcu().nvic.install(g_table);
}
